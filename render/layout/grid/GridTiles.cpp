#include <algorithm>
#include <cmath>

#include "model/base/CoordInfo.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "render/layout/grid/GridDraw.h"
#include "render/layout/grid/GridDrawShared.h"
#include "render/layout/grid/GridLabels.h"
#include "render/view/VltViewTransform.h"

using namespace grid_detail;

void DrawTileGrid(VltPaint& paint, GridBlock& params, const GridStyle& style) {
  if (paint.IsCancelled() || !params.Grid || !paint.GetDC()) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  info->Recalc();

  // The box twice the view's size, in longitude/latitude.
  const _ROTRECT& view = paint.GetViewRect();
  _FRECT box{};
  for (int i = 0; i < 4; ++i) {
    _FPOINT ll;
    const _FPOINT c{view.cx + (i & 1 ? 1 : -1) * view.width, view.cy + (i & 2 ? 1 : -1) * view.height, 0};
    if (!info->NativeToLonLat(c, ll) || !std::isfinite(ll.x) || !std::isfinite(ll.y)) return;
    if (i == 0) box = _FRECT{ll.x, ll.y, ll.x, ll.y};
    box.minx = std::min(box.minx, ll.x), box.maxx = std::max(box.maxx, ll.x);
    box.miny = std::min(box.miny, ll.y), box.maxy = std::max(box.maxy, ll.y);
  }

  // The zoom the tile background would take for this view.
  const _FRECT& device = paint.GetDeviceRect();
  double west = 0, east = 0;
  for (int i = 0; i < 4; ++i) {
    _FPOINT world, ll;
    paint.DeviceToWorld(_FPOINT{i & 1 ? device.maxx : device.minx, i & 2 ? device.maxy : device.miny, 0}, world);
    if (!info->NativeToLonLat(world, ll)) return;
    if (i == 0) west = east = ll.x;
    west = std::min(west, ll.x), east = std::max(east, ll.x);
  }
  double pixels = device.maxx - device.minx;
  const int32_t dpi = PaintDpi(paint), refDpi = paint.Settings().cjbkDpi;
  if (refDpi > 0 && refDpi < dpi) pixels = pixels * refDpi / dpi;
  const int flags = kCJZoomNoLowerFive | (UseWebMercatorForLayer(paint.GetCurrentDrawLayer()) ? kCJZoomNoLowerBound : 0);
  int z = ZoomFromSpan(east - west, int(pixels), flags);
  if (z < 0) return;
  if (paint.Settings().cjBkFixLevel > 0)
    if (const VltCJBK* bk = paint.GetCJBK()) z = bk->ClampZoom(z, paint.Settings().cjBkFixLevel);
  if (params.GridAuto) {
    params.UsedSpace[0] = params.UsedSpace[1] = z;
  } else {
    const int u = int(std::lround(params.GridSpace[0]));
    if (u < 1 || u > z + 3) return;
    z = u;
  }

  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!LonLatRectToTileRange(box, z, &x0, &y0, &x1, &y1)) return;
  x0 -= 1, y0 -= 1;
  const int64_t cx0 = std::max<int64_t>(0, int64_t(std::floor(x0))), cy0 = std::max<int64_t>(0, int64_t(std::floor(y0)));
  const int64_t cx1 = int64_t(std::ceil(x1)), cy1 = int64_t(std::ceil(y1));
  if (cx1 - cx0 > 4096 || cy1 - cy0 > 4096) return;  // far more tiles than pixels

  auto corner = [&](int64_t x, int64_t y, bool northEast, _FPOINT& out) {
    _FRECT r;
    if (!TileToLonLatRect(int(x), int(y), z, &r)) return false;
    _FPOINT native;
    const _FPOINT ll = northEast ? _FPOINT{r.maxx, r.maxy, 0} : _FPOINT{r.minx, r.miny, 0};
    if (!info->LonLatToNative(ll, native) || !std::isfinite(native.x) || !std::isfinite(native.y)) return false;
    paint.WorldToDevice(native, out);
    return true;
  };
  {
    GridPenScope pen(paint, style.pen);
    auto polyline = [&](bool rows) {
      for (int64_t a = rows ? cy0 : cx0; a <= (rows ? cy1 : cx1); ++a) {
        _FPOINT prev{};
        bool have = false;
        for (int64_t b = rows ? cx0 : cy0; b <= (rows ? cx1 : cy1); ++b) {
          _FPOINT p;
          if (!corner(rows ? b : a, rows ? a : b, false, p)) {
            have = false;
            continue;
          }
          if (have) paint.AddClippedDeviceSegment(prev, p, nullptr);
          prev = p, have = true;
        }
      }
    };
    polyline(true);
    polyline(false);
  }
  if (!params.GridCoord || paint.IsCancelled()) return;

  gfx::DC& dc = *paint.GetDC();
  const uint32_t savedAlign = dc.GetTextAlign();
  const gfx::Font savedFont = dc.GetFont();
  dc.SetTextColor(style.labelColor);
  dc.SetBkMode(gfx::TRANSPARENT);
  dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_BOTTOM);
  bool fitted = false;
  for (int64_t y = cy0; y <= cy1; ++y)
    for (int64_t x = cx0; x <= cx1; ++x) {
      _FPOINT sw, ne;
      if (!corner(x, y, false, sw)) continue;
      const KwString text = KwFormat(u"%d-%lld-%lld", z, (long long)y, (long long)x);
      if (!fitted) {
        if (!corner(x, y, true, ne)) continue;
        gfx::Font font;
        if (!FitGridLabelFont(dc, int32_t(std::fabs(ne.x - sw.x)), text, style.font, font)) {
          dc.SetTextAlign(savedAlign);
          return;
        }
        dc.SelectObject(font);
        fitted = true;
      }
      dc.TextOut(int32_t(std::lround(sw.x)), int32_t(std::lround(sw.y)), text);
    }
  dc.SetTextAlign(savedAlign);
  dc.SelectObject(savedFont);
}
