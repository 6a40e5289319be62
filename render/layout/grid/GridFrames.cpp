#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/mesh/MeshCode.h"
#include "model/base/CoordInfo.h"
#include "platform/KwFormat.h"
#include "render/layout/grid/GridDraw.h"
#include "render/layout/grid/GridDrawShared.h"
#include "render/layout/grid/GridLabels.h"

using namespace grid_detail;

namespace {

constexpr int32_t kMinCellPixels = 16, kMaxSheets = 999;

// One kind of named cell.
struct CellKind {
  double dx = 0, dy = 0;
  bool plane = false;        // cells in plane metres (else degrees)
  bool wholeLines = false;   // one segment per grid line (else per cell side)
  int32_t labelShift = 0;    // extra pixels right and up
  std::function<KwString(double x, double y, int64_t k, int64_t l)> name;
};

// The plane zone of the DM sheets: the map's own, or on a degree map the one of the view
// centre; 0 otherwise.
int DmZone(VltPaint& paint, CoordInfo& info) {
  int zone = 0;
  if (info.IsCoordType(CoordInfoData::kTypePlane)) return info.Data().RectKei;
  if (info.IsDegree()) {
    const _ROTRECT& view = paint.GetViewRect();
    _FPOINT xy;
    if (!info.NativeToPlane(_FPOINT{view.cx, view.cy, 0}, xy, &zone)) return 0;
  }
  return zone;
}

void DrawCells(VltPaint& paint, const GridBlock& params, const GridStyle& style, const CellKind& kind) {
  if (paint.IsCancelled() || !params.Grid || !paint.GetDC()) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  info->Recalc();
  const double dx = kind.dx, dy = kind.dy;
  const _ROTRECT& view = paint.GetViewRect();

  // The plane zone of the DM sheets, and the conversions of cell points.
  const int zone = kind.plane ? DmZone(paint, *info) : 0;
  auto toCells = [&](const _FPOINT& native, _FPOINT& out) {
    if (!kind.plane) return info->NativeToLonLat(native, out) != 0;
    int z = 0;  // each corner in the zone that holds it
    return info->NativeToPlane(native, out, &z) != 0;
  };
  auto toDevice = [&](double x, double y, _FPOINT& device) {
    _FPOINT native;
    const bool ok = kind.plane ? info->PlaneToNative(_FPOINT{x, y, 0}, native, zone) != 0
                               : info->LonLatToNative(_FPOINT{x, y, 0}, native) != 0;
    if (!ok || !std::isfinite(native.x) || !std::isfinite(native.y)) return false;
    paint.WorldToDevice(native, device);
    return true;
  };

  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (int i = 0; i < 4; ++i) {
    const _FPOINT corner{view.cx + (i & 1 ? 1 : -1) * view.width, view.cy + (i & 2 ? 1 : -1) * view.height, 0};
    _FPOINT c;
    if (!toCells(corner, c) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
    if (first) x0 = x1 = c.x, y0 = y1 = c.y;
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    first = false;
  }
  x0 = std::floor(x0 / dx) * dx, y0 = std::floor(y0 / dy) * dy;
  x1 = std::ceil(x1 / dx) * dx, y1 = std::ceil(y1 / dy) * dy;

  if (!kind.plane && (x0 < -360 || x1 > 360 || y0 < -90 || y1 > 90)) return;
  _FPOINT a, b;
  if (!toDevice(x0, y0, a) || !toDevice(x0 + dx, y0 + dy, b)) return;
  const double w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
  if (w < kMinCellPixels || h < kMinCellPixels) return;
  const int64_t nx = int64_t((x1 - x0) / dx + 1e-9), ny = int64_t((y1 - y0) / dy + 1e-9);
  if (kind.plane && (nx < 1 || nx > kMaxSheets || ny < 1 || ny > kMaxSheets)) return;
  // Counted: the last column and row stand at x1 and y1 (a safety bound for huge degree boxes).
  if (nx > 100000 || ny > 100000) return;

  auto segment = [&](double ax, double ay, double bx, double by) {
    _FPOINT p, q;
    if (toDevice(ax, ay, p) && toDevice(bx, by, q)) paint.AddClippedDeviceSegment(p, q, nullptr);
  };
  {
    GridPenScope pen(paint, style.pen);
    if (kind.wholeLines) {
      for (int64_t k = 0; k <= nx; ++k) segment(x0 + k * dx, y0, x0 + k * dx, y1);
      for (int64_t l = 0; l <= ny; ++l) segment(x0, y0 + l * dy, x1, y0 + l * dy);
    } else {
      for (int64_t k = 0; k <= nx && !paint.IsCancelled(); ++k)
        for (int64_t l = 0; l <= ny; ++l) segment(x0 + k * dx, y0 + l * dy, x0 + k * dx, y0 + (l + 1) * dy);
      for (int64_t l = 0; l <= ny && !paint.IsCancelled(); ++l)
        for (int64_t k = 0; k <= nx; ++k) segment(x0 + k * dx, y0 + l * dy, x0 + (k + 1) * dx, y0 + l * dy);
    }
  }
  if (!params.GridCoord || paint.IsCancelled()) return;

  gfx::DC& dc = *paint.GetDC();
  const uint32_t savedAlign = dc.GetTextAlign();
  const gfx::Font savedFont = dc.GetFont();
  dc.SetTextColor(style.labelColor);
  dc.SetBkMode(gfx::TRANSPARENT);
  bool fitted = false;
  for (int64_t k = 0; k <= nx; ++k)
    for (int64_t l = 0; l <= ny; ++l) {
      const double x = x0 + k * dx, y = y0 + l * dy;
      const KwString text = kind.name(x, y, k, l);
      if (text.empty()) continue;
      if (!fitted) {
        gfx::Font font;
        if (!FitGridLabelFont(dc, int32_t(w), text, style.font, font)) {
          dc.SetTextAlign(savedAlign);
          return;
        }
        dc.SelectObject(font);
        fitted = true;
      }
      double ax = x, ay = y;
      int32_t ox = 0, oy = 0;
      uint32_t align = gfx::TA_RIGHT | gfx::TA_BOTTOM;
      switch (params.LabelPos) {
        case 0: align = gfx::TA_LEFT | gfx::TA_BOTTOM, ox = 4, oy = -4; break;
        case 1: ay = y + dy, align = gfx::TA_LEFT | gfx::TA_TOP, ox = 4, oy = 4; break;
        case 2: ax = x + dx, ay = y + dy, align = gfx::TA_RIGHT | gfx::TA_TOP, ox = -4, oy = 4; break;
        case 3: ax = x + dx, align = gfx::TA_RIGHT | gfx::TA_BOTTOM, ox = -4, oy = -4; break;
        case 4: {
          ax = x + dx / 2, ay = y + dy / 2, align = gfx::TA_LEFT | gfx::TA_TOP;
          const SIZE size = dc.GetTextExtent(text);
          ox = -size.cx / 2, oy = -size.cy / 2;
          break;
        }
        default: break;
      }
      ox += kind.labelShift, oy -= kind.labelShift;
      _FPOINT p;
      if (!toDevice(ax, ay, p)) continue;
      dc.SetTextAlign(align);
      dc.TextOut(int32_t(std::lround(p.x)) + ox, int32_t(std::lround(p.y)) + oy, text);
    }
  dc.SetTextAlign(savedAlign);
  dc.SelectObject(savedFont);
}

}  // namespace

void DrawMeshFrames(VltPaint& paint, const GridBlock& params, const GridStyle& style, int32_t level) {
  CellKind kind;
  const double second = 1.0 / 3600;
  if (level == 1) kind.dx = 1, kind.dy = 40.0 / 60;
  if (level == 2) kind.dx = 0.125, kind.dy = 5.0 / 60;
  if (level == 3) kind.dx = 0.0125, kind.dy = 0.5 / 60;
  if (kind.dx == 0) return;
  kind.name = [level, second](double x, double y, int64_t, int64_t) {
    const int32_t code = level == 3 ? LonLatToMesh3(x + second, y + second) : LonLatToMesh2(x + second, y + second);
    return KwFormat(u"%d", level == 1 ? code / 100 : code);
  };
  DrawCells(paint, params, style, kind);
}

void DrawMapSheetFrames(VltPaint& paint, const GridBlock& params, const GridStyle& style, int32_t scale) {
  CellKind kind;
  kind.plane = true;
  kind.labelShift = 2;
  switch (scale) {
    case 2500: kind.dx = 2000, kind.dy = 1500; break;
    case 1000: kind.dx = 800, kind.dy = 600; break;
    case 500: kind.dx = 400, kind.dy = 300; break;
    case 250: kind.dx = 200, kind.dy = 150; break;
    default: return;
  }
  CoordInfo* info = ViewCoords(paint);
  const int zone = info ? DmZone(paint, *info) : 0;
  kind.name = [zone, scale](double x, double y, int64_t, int64_t) {
    KwString code;
    if (!MapSheetCode(zone, int32_t(x + 1), int32_t(y + 1), scale, code)) return KwString();
    return code;
  };
  DrawCells(paint, params, style, kind);
}

void DrawSecondCellFrames(VltPaint& paint, const GridBlock& params, const GridStyle& style, int32_t variant) {
  CellKind kind;
  kind.wholeLines = true;
  const int64_t s = variant == 0 ? 30 : 900;
  kind.dx = kind.dy = double(s) / 3600;
  kind.name = [variant](double x, double y, int64_t, int64_t) {
    // The south-west corner in whole seconds.
    int64_t sx = std::llround(x * 3600), sy = std::llround(y * 3600);
    if (variant == 1) sx = sx / 900 * 900, sy = sy / 900 * 900;
    return KwFormat(u"%lld-%lld", (long long)(sx * 100), (long long)(sy * 100));
  };
  DrawCells(paint, params, style, kind);
}
