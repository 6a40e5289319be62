#include <algorithm>
#include <cmath>

#include "foundation/KwProfile.h"
#include "geometry/projection/Mgrs.h"
#include "geometry/projection/TmProjection.h"
#include "model/base/CoordInfo.h"
#include "render/layout/grid/GridDraw.h"
#include "render/layout/grid/GridDrawShared.h"
#include "render/layout/grid/GridLabels.h"

using namespace grid_detail;

namespace {

constexpr int32_t kMinCellPixels = 16;
constexpr COLORREF kWhite = 0xFFFFFF;

KwString Reference(int32_t style, int zone, char band, long e, long n, int span) {
  if (style == 0) return FormatMgrsDashed(unsigned(zone), band, e, n, span);
  if (style == 3) return FormatMgrsShort(unsigned(zone), band, e, n, span);
  return FormatMgrs(unsigned(zone), band, e, n, span);
}

// One zone's grid: `index` 0 the first (or only) zone, 1 the second; `zoneNumber` 0 the zone
// of the view centre.
void DrawZone(VltPaint& paint, GridBlock& params, const GridStyle& style, int32_t index, int zoneNumber, int32_t span,
              int32_t refStyle) {
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  const int32_t dpi = PaintDpi(paint);
  if (span < 1) {
    const int32_t e = int32_t(1.5748031496062993 * dpi);
    double l = paint.DeviceLengthToWorld(4.0 * (e + 1), 1);
    info->NativeLengthToMetresAxis(l, &l, true);
    const double step = std::max(10.0, GridStepDecade(l));
    params.UsedSpace[0] = step;
    span = int32_t(std::lround(step));
  }
  if (span < 1 || span > 100000) return;

  _FRECT box = paint.GetViewRect().GetBounds();
  if (info->IsDegree()) box.miny = std::max(box.miny, -85.0), box.maxy = std::min(box.maxy, 85.0);
  const _ROTRECT& view = paint.GetViewRect();
  _FPOINT centre;
  if (!info->NativeToLonLat(_FPOINT{view.cx, view.cy, 0}, centre)) return;
  int zone = UtmZoneOfLon(centre.x);
  double cm = UtmCentralMeridianOfLon(centre.x);
  if (zoneNumber > 0) {
    zone = zoneNumber;
    cm = 6.0 * zone - 183;
    if (info->IsDegree()) box.minx = std::max(box.minx, cm - 3), box.maxx = std::min(box.maxx, cm + 3);
  }
  double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
  for (int i = 0; i < 4; ++i) {
    _FPOINT ll, u;
    if (!info->NativeToLonLat(_FPOINT{i & 1 ? box.maxx : box.minx, i & 2 ? box.maxy : box.miny, 0}, ll) ||
        !info->DegToTm(ll, u, cm) || !std::isfinite(u.x) || !std::isfinite(u.y))
      return;
    if (i == 0) e0 = e1 = u.x, n0 = n1 = u.y;
    e0 = std::min(e0, u.x), e1 = std::max(e1, u.x), n0 = std::min(n0, u.y), n1 = std::max(n1, u.y);
  }
  e0 = std::floor(e0 / span) * span, n0 = std::floor(n0 / span) * span;
  e1 = std::ceil(e1 / span) * span, n1 = std::ceil(n1 / span) * span;

  ArcPen pen;
  ArcPen::Copy(&pen, &style.pen);
  pen.Color = KeyColor(paint, index == 0 ? u"@GridTextColor11" : u"@GridTextColor21", pen.Color);
  pen.Color2 = KeyColor(paint, index == 0 ? u"@GridTextColor12" : u"@GridTextColor22", pen.Color2);
  const COLORREF text = pen.Color2;
  if ((text & 0xFFFFFF) == kWhite) return;  // white text switches the zone off

  auto toDevice = [&](double e, double n, _FPOINT& device) {
    _FPOINT ll, native;
    if (!info->TmToDeg(_FPOINT{e, n, 0}, ll, zone) || !info->LonLatToNative(ll, native)) return false;
    if (!std::isfinite(native.x) || !std::isfinite(native.y)) return false;
    paint.WorldToDevice(native, device);
    return true;
  };
  _FPOINT a, b;
  if (!toDevice(e0, n0, a) || !toDevice(e0 + span, n0 + span, b)) return;
  const double w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
  if (w < kMinCellPixels || h < kMinCellPixels) return;
  const int64_t nx = int64_t((e1 - e0) / span + 1e-9), ny = int64_t((n1 - n0) / span + 1e-9);
  if (nx > 100000 || ny > 100000) return;
  const bool shifted = index == 1 && KwGetProfileInt(u"SystemEnvMgr", u"UTMGRID_2ND_SHIFT", 0) != 0;

  {
    GridPenScope scope(paint, pen);
    auto segment = [&](double ae, double an, double be, double bn) {
      _FPOINT p, q;
      if (toDevice(ae, an, p) && toDevice(be, bn, q)) paint.AddClippedDeviceSegment(p, q, nullptr);
    };
    for (int64_t k = 0; k <= nx && !paint.IsCancelled(); ++k)
      for (int64_t l = 0; l <= ny; ++l) segment(e0 + k * span, n0 + l * span, e0 + k * span, n0 + (l + 1) * span);
    for (int64_t l = 0; l <= ny && !paint.IsCancelled(); ++l)
      for (int64_t k = 0; k <= nx; ++k) segment(e0 + k * span, n0 + l * span, e0 + (k + 1) * span, n0 + l * span);
  }
  if (!params.GridCoord || paint.IsCancelled()) return;

  gfx::DC& dc = *paint.GetDC();
  const uint32_t savedAlign = dc.GetTextAlign();
  const gfx::Font savedFont = dc.GetFont();
  dc.SetTextColor(text);
  dc.SetBkMode(gfx::TRANSPARENT);
  const int32_t d = dpi * 4 / 96;
  bool fitted = false;
  for (int64_t k = 0; k <= nx; ++k)
    for (int64_t l = 0; l <= ny; ++l) {
      const double e = e0 + k * span, n = n0 + l * span;
      _FPOINT ll;
      if (!info->TmToDeg(_FPOINT{e, n, 0}, ll, zone)) continue;
      const KwString label = Reference(refStyle, zone, UtmLatitudeBand(ll.y), long(std::floor(e + 1e-10)),
                                       long(std::floor(n + 1e-10)), span);
      if (label.empty()) continue;
      if (!fitted) {
        gfx::Font font;
        if (!FitGridLabelFont(dc, int32_t(w), label, style.font, font)) {
          dc.SetTextAlign(savedAlign);
          return;
        }
        dc.SelectObject(font);
        fitted = true;
      }
      // Corner 0 south-west, 1 north-west, 2 north-east, 3 south-east; shifting takes the
      // opposite corner.
      int corner = params.LabelPos;
      double ae = e, an = n;
      int32_t ox = d, oy = -d;
      uint32_t align = gfx::TA_LEFT | gfx::TA_BOTTOM;
      if (corner == 4) {
        const SIZE size = dc.GetTextExtent(label);
        ae = e + span / 2.0, an = n + span / 2.0, align = gfx::TA_LEFT | gfx::TA_TOP;
        ox = -size.cx / 2, oy = -size.cy / 2;
      } else if (corner >= 0 && corner <= 3) {
        if (shifted) corner = (corner + 2) % 4;
        const bool east = corner == 2 || corner == 3, north = corner == 1 || corner == 2;
        ae = east ? e + span : e, an = north ? n + span : n;
        align = (east ? gfx::TA_RIGHT : gfx::TA_LEFT) | (north ? gfx::TA_TOP : gfx::TA_BOTTOM);
        ox = east ? -d : d, oy = north ? d : -d;
      } else if (shifted) {
        ox = 4, oy = -4;
      }
      _FPOINT p;
      if (!toDevice(ae, an, p)) continue;
      dc.SetTextAlign(align);
      dc.TextOut(int32_t(p.x) + ox, int32_t(p.y) + oy, label);
    }
  dc.SetTextAlign(savedAlign);
  dc.SelectObject(savedFont);
}

}  // namespace

void DrawUtmRefGrid(VltPaint& paint, GridBlock& params, const GridStyle& style, int32_t span, int32_t refStyle) {
  if (paint.IsCancelled() || !params.Grid || !paint.GetDC() || !paint.GetProject()) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  info->Recalc();
  const _FRECT box = paint.GetViewRect().GetBounds();
  _FPOINT sw, se;
  if (!info->NativeToLonLat(_FPOINT{box.minx, box.miny, 0}, sw) || !info->NativeToLonLat(_FPOINT{box.maxx, box.miny, 0}, se))
    return;
  const double a = std::floor(sw.x), b = std::ceil(se.x);
  const int z1 = UtmZoneOfLon(std::min(a, b)), z2 = UtmZoneOfLon(std::max(a, b));
  if (z2 == z1 + 1) {
    DrawZone(paint, params, style, 0, z1, span, refStyle);
    if (paint.IsCancelled()) return;
    DrawZone(paint, params, style, 1, z2, span, refStyle);
    return;
  }
  DrawZone(paint, params, style, 0, 0, span, refStyle);
}
