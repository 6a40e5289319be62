#include "render/layout/grid/GridDraw.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "model/base/CoordInfo.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "geometry/projection/TmProjection.h"
#include "platform/gfx/DC.h"
#include "render/layout/grid/GridDrawShared.h"
#include "render/layout/grid/GridLabels.h"
#include "render/paint/VltPaint.h"

namespace {

using namespace grid_detail;

// A grid drawn in some coordinate system (plane metres of a zone, or degrees) that maps to
// the view's native coordinates.
struct GridFrame {
  std::function<bool(const _FPOINT& grid, _FPOINT& native)> toNative;
  bool curved = false;
  double h = 0;  // cross arm in pixels
};

bool ToDevice(VltPaint& paint, const GridFrame& frame, double gx, double gy, _FPOINT& device) {
  _FPOINT native;
  if (!frame.toNative(_FPOINT{gx, gy, 0}, native) || !std::isfinite(native.x) || !std::isfinite(native.y))
    return false;
  paint.WorldToDevice(native, device);
  return std::isfinite(device.x) && std::isfinite(device.y);
}

void DrawCross(VltPaint& paint, const _FPOINT& p, double h) {
  const double r = paint.GetRotation();
  if (r == 0) {
    paint.AddClippedDeviceSegment(_FPOINT{p.x - h, p.y, 0}, _FPOINT{p.x + h + 1, p.y, 0}, nullptr);
    paint.AddClippedDeviceSegment(_FPOINT{p.x, p.y - h, 0}, _FPOINT{p.x, p.y + h + 1, 0}, nullptr);
    return;
  }
  const double c = std::cos(r), s = std::sin(r);
  paint.AddClippedDeviceSegment(_FPOINT{p.x + h * s, p.y + h * c, 0}, _FPOINT{p.x - h * s, p.y - h * c, 0}, nullptr);
  paint.AddClippedDeviceSegment(_FPOINT{p.x + h * c, p.y - h * s, 0}, _FPOINT{p.x - h * c, p.y + h * s, 0}, nullptr);
}

// One grid line from (ax, ay) to (bx, by) in grid coordinates; a tick when visible.
void DrawGridLine(VltPaint& paint, const GridFrame& frame, double ax, double ay, double bx, double by, double value,
                  std::vector<GridTick>& ticks) {
  _FPOINT a, b;
  if (!ToDevice(paint, frame, ax, ay, a) || !ToDevice(paint, frame, bx, by, b)) return;
  POINT clipped[2];
  if (!frame.curved) {
    if (paint.AddClippedDeviceSegment(a, b, clipped)) ticks.push_back(GridTick{clipped[0], clipped[1], value});
    return;
  }
  const bool alongY = ax == bx;
  const int32_t n = std::max(2, int32_t(std::fabs(alongY ? b.y - a.y : b.x - a.x)) / 100);
  GridTick tick;
  tick.value = value;
  int32_t visible = 0;
  _FPOINT prev = a;
  for (int32_t i = 1; i <= n; ++i) {
    const double t = double(i) / n;
    _FPOINT next;
    if (!ToDevice(paint, frame, ax + (bx - ax) * t, ay + (by - ay) * t, next)) {
      prev = next;
      continue;
    }
    if (paint.AddClippedDeviceSegment(prev, next, clipped)) {
      if (visible++ == 0) tick.start = clipped[0];
      tick.end = clipped[1];
    }
    prev = next;
  }
  if (visible >= 2) ticks.push_back(tick);
}

struct GridExtent {
  double minx = 0, miny = 0, maxx = 0, maxy = 0;
};

// The view's four corners in grid coordinates, widened to whole intervals.
bool ViewExtent(VltPaint& paint, const std::function<bool(const _FPOINT&, _FPOINT&)>& toGrid, double dx, double dy,
                GridExtent& out) {
  _ROTRECT view = paint.GetViewRect();
  _FPOINT corners[4];
  view.GetCorners(corners);
  bool first = true;
  for (const _FPOINT& c : corners) {
    _FPOINT g;
    if (!toGrid(c, g) || !std::isfinite(g.x) || !std::isfinite(g.y)) return false;
    if (first) out = GridExtent{g.x, g.y, g.x, g.y};
    out.minx = std::min(out.minx, g.x), out.maxx = std::max(out.maxx, g.x);
    out.miny = std::min(out.miny, g.y), out.maxy = std::max(out.maxy, g.y);
    first = false;
  }
  out.minx = dx * std::floor(out.minx / dx), out.miny = dy * std::floor(out.miny / dy);
  out.maxx = dx * std::ceil(out.maxx / dx), out.maxy = dy * std::ceil(out.maxy / dy);
  return true;
}

// Which lines a drawer draws: the far edge's line too (inclusive), and either direction.
struct GridLoop {
  bool inclusive = false;
  bool linesX = true, linesY = true;
  bool crosses = true;  // crosses allowed (else nothing is drawn in cross mode)
};

// The lines (or crosses) of a grid, then their labels.
void DrawGridBody(VltPaint& paint, GridBlock& params, const GridStyle& style, const GridFrame& frame,
                  const GridExtent& e, double dx, double dy, int32_t unit, uint32_t variant, const GridLoop& loop = {}) {
  std::vector<GridTick> xs, ys;
  {
    GridPenScope pen(paint, style.pen);
    // Counted steps: adding the interval again and again drifts off the whole multiples.
    int64_t nx = int64_t(std::llround((e.maxx - e.minx) / dx)), ny = int64_t(std::llround((e.maxy - e.miny) / dy));
    if (params.GridCross) {
      if (!loop.crosses) return;
      for (int64_t i = 0; i < nx; ++i)
        for (int64_t j = 0; j < ny; ++j) {
          _FPOINT p;
          if (ToDevice(paint, frame, e.minx + dx * double(i), e.miny + dy * double(j), p)) DrawCross(paint, p, frame.h);
        }
      return;
    }
    if (loop.inclusive) {
      nx = int64_t((e.maxx - e.minx) / dx + 0.5) + 1;
      ny = int64_t((e.maxy - e.miny) / dy + 0.5) + 1;
    }
    if (!loop.linesX) nx = 0;
    if (!loop.linesY) ny = 0;
    for (int64_t i = 0; i < nx && !paint.IsCancelled(); ++i) {
      const double x = e.minx + dx * double(i);
      DrawGridLine(paint, frame, x, e.miny, x, e.maxy, x, xs);
    }
    for (int64_t j = 0; j < ny && !paint.IsCancelled(); ++j) {
      const double y = e.miny + dy * double(j);
      DrawGridLine(paint, frame, e.minx, y, e.maxx, y, y, ys);
    }
  }
  if (!params.GridCoord || paint.IsCancelled()) return;
  gfx::DC* dc = paint.GetDC();
  dc->SetTextColor(style.labelColor);
  const AxisLabelSettings opts = LoadAxisLabelSettings(style.font, style.pen.Color, PaintDpi(paint));
  std::vector<GridLabelCorners> placed;
  if (variant & 1) {
    DrawAxisLabelsXY(paint, opts, xs.data(), int32_t(xs.size()), ys.data(), int32_t(ys.size()), unit, dx, style.font,
                     kGridLabelLong);
    return;
  }
  const int32_t f = (variant & 2) ? kGridLabelDegMin : 0;
  const int32_t nx = int32_t(xs.size()), ny = int32_t(ys.size());
  DrawAxisLabels(paint, opts, xs.data(), nx, placed, unit, dx, f | 0x10, style.font);
  DrawAxisLabels(paint, opts, ys.data(), ny, placed, unit, dy, f | 0x20, style.font);
  DrawAxisLabels(paint, opts, ys.data(), ny, placed, unit, dy, f | 0x21, style.font);
  DrawAxisLabels(paint, opts, xs.data(), nx, placed, unit, dx, f | 0x11, style.font);
}

// The one-centimetre unit of the UTM and paper grids, in device pixels.
int32_t OneCentimetre(VltPaint& paint) { return int32_t(PaintDpi(paint) * 0.3937007874015748) + 1; }

double CrossArm(VltPaint& paint) {
  return double(int32_t(paint.GetSysEnv().vertexMetric / 25.4 * PaintDpi(paint) / 2));
}

}  // namespace

void DrawGrids(VltPaint& paint) {
  VltDispMode* mode = paint.GetDispMode();
  if (!mode) return;
  DrawGridSet(paint, *mode, 0);
  DrawGridSet(paint, *mode, 1);
}

void DrawGridSet(VltPaint& paint, VltDispMode& mode, int32_t index) {
  if (paint.IsCancelled() || !paint.GetDC() || !paint.GetProject()) return;
  GridBlock params = LoadGridParams(mode, index);
  if (!params.Grid) return;
  const RenderParams* rp = paint.GetDefaultRenderParams();
  const ArcPen* found = rp ? const_cast<RenderParams*>(rp)->GetArcPen(params.GridCross ? kGridCrossPen : kGridLinePen,
                                                                      1, nullptr)
                           : nullptr;
  if (!found) return;
  GridStyle style;
  ArcPen::Copy(&style.pen, found);
  style.font = gfx::Stock::DefaultGuiFont().Log();
  style.font.lfWidth = 0;
  const double defaultSize = std::abs(style.font.lfHeight) * 72.0 / 96;
  VltPaintProject& project = *paint.GetProject();
  double size = 0;
  if (index == 0) {
    style.pen.Color = KeyColor(paint, u"@GridTextColor11", found->Color);
    style.pen.Color2 = KeyColor(paint, u"@GridTextColor12", found->Color2);
    size = project.GetKeyDouble(u"@GridTextSize1", defaultSize);
  } else {
    style.pen.Style = uint32_t(project.GetKeyInt(u"@GridPenStyle2", int32_t(found->Style)));
    style.pen.Width = float(project.GetKeyDouble(u"@GridPenWidth2", found->Width));
    style.pen.Color = KeyColor(paint, u"@GridTextColor21", found->Color);
    style.pen.Color2 = KeyColor(paint, u"@GridTextColor22", found->Color2);
    size = project.GetKeyDouble(u"@GridTextSize2", defaultSize);
  }
  style.labelColor = style.pen.Color2;
  // The project keeps the label colour of the grid drawn last.
  project.SetKeyColor(u"@GridTextColor", style.labelColor);
  style.font.lfHeight = -std::abs(RoundHalfAway(size * PaintDpi(paint) / 72));
  if (params.SmallFont) style.font.lfHeight = style.font.lfHeight * 3 / 4;

  switch (params.GridType) {
    case 1:
      params.DrawnType = 1;
      DrawPlaneGrid(paint, params, style);
      break;
    case 3:
      params.DrawnType = 3;
      DrawUtmGrid(paint, params, style);
      break;
    case 4:
      params.DrawnType = 4;
      DrawPaperGrid(paint, params, style);
      break;
    case 5:
    case 6:
    case 7:
      DrawMeshFrames(paint, params, style, params.GridType - 4);
      break;
    case 8:
    case 9:
    case 10:
    case 32:
      DrawMapSheetFrames(paint, params, style, params.GridType == 8 ? 2500 : params.GridType == 9 ? 1000
                                                : params.GridType == 10 ? 500 : 250);
      break;
    case 30:
    case 31:
      DrawSecondCellFrames(paint, params, style, params.GridType - 30);
      break;
    case 11: case 12: case 13: case 14: {
      static const int32_t kSpans[] = {100000, 10000, 1000, 100};
      DrawUtmRefGrid(paint, params, style, kSpans[params.GridType - 11], 0);
      break;
    }
    case 15: case 16: case 17: case 18: case 19:
    case 25: case 26: case 27: case 28: case 29: {
      static const int32_t kSpans[] = {10000, 1000, 100, 100000, 0};
      DrawUtmRefGrid(paint, params, style, kSpans[(params.GridType - 15) % 10], params.GridType < 20 ? 2 : 3);
      break;
    }
    case 33:
      DrawTileGrid(paint, params, style);
      break;
    case 2:
    case 20:
    case 21:
      params.DrawnType = params.GridType;
      DrawLonLatGrid(paint, params, style, params.GridType == 2 ? 0 : params.GridType == 20 ? 1 : 2);
      break;
    default: {
      CoordInfo* info = ViewCoords(paint);
      if (!info) break;
      if (info->IsUtm()) {
        params.DrawnType = 3;
        DrawUtmGrid(paint, params, style);
      } else if (info->IsDegree()) {
        params.DrawnType = 2;
        DrawLonLatGrid(paint, params, style, 0);
      } else if (info->IsCoordType(CoordInfoData::kTypePlane) && !info->IsUtm()) {
        params.DrawnType = 1;
        DrawPlaneGrid(paint, params, style);
      } else if (info->IsPaper()) {
        params.DrawnType = 4;
        DrawPaperGrid(paint, params, style);
      }
      break;
    }
  }
  StoreGridParams(mode, index, params);
}

void DrawUtmGrid(VltPaint& paint, GridBlock& params, const GridStyle& style) {
  if (paint.IsCancelled() || !params.Grid) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  const int32_t m = OneCentimetre(paint);
  info->Recalc();
  double dx = params.GridSpace[0], dy = params.GridSpace[1];
  if (params.GridAuto || dx <= 0 || dy <= 0) {
    double l = paint.DeviceLengthToWorld(4.0 * m, 1);
    info->NativeLengthToMetresAxis(l, &l, true);
    dx = dy = std::max(1.0, GridStepDecimal(l));
  }
  params.UsedSpace[0] = dx, params.UsedSpace[1] = dy, params.UsedSpace[2] = params.GridSpace[2];
  if (!(dx > 0) || !(dy > 0)) return;

  _FRECT bounds = paint.GetViewRect().GetBounds();
  if (info->IsDegree()) bounds.miny = std::max(bounds.miny, -85.0), bounds.maxy = std::min(bounds.maxy, 85.0);
  const _ROTRECT& view = paint.GetViewRect();
  _FPOINT centre;
  if (!info->NativeToLonLat(_FPOINT{view.cx, view.cy, 0}, centre)) return;
  const int zone = UtmZoneOfLon(centre.x);
  const double cm = UtmCentralMeridianOfLon(centre.x);
  auto toGrid = [&](const _FPOINT& native, _FPOINT& u) {
    _FPOINT ll;
    return info->NativeToLonLat(native, ll) && info->DegToTm(ll, u, cm);
  };
  GridExtent e;
  bool first = true;
  for (const _FPOINT& c : {_FPOINT{bounds.minx, bounds.miny, 0}, _FPOINT{bounds.minx, bounds.maxy, 0},
                           _FPOINT{bounds.maxx, bounds.maxy, 0}, _FPOINT{bounds.maxx, bounds.miny, 0}}) {
    _FPOINT u;
    if (!toGrid(c, u) || !std::isfinite(u.x) || !std::isfinite(u.y)) return;
    if (first) e = GridExtent{u.x, u.y, u.x, u.y};
    e.minx = std::min(e.minx, u.x), e.maxx = std::max(e.maxx, u.x);
    e.miny = std::min(e.miny, u.y), e.maxy = std::max(e.maxy, u.y);
    first = false;
  }
  e.minx = dx * std::floor(e.minx / dx), e.miny = dy * std::floor(e.miny / dy);
  e.maxx = dx * std::ceil(e.maxx / dx), e.maxy = dy * std::ceil(e.maxy / dy);
  const _FRECT& device = paint.GetDeviceRect();
  GridLoop loop;
  loop.inclusive = true;
  if (!((e.maxx - e.minx) / dx < int32_t((device.maxx - device.minx) / 5) &&
        (e.maxy - e.miny) / dy < int32_t((device.maxy - device.miny) / 5)))
    loop.linesX = loop.linesY = loop.crosses = false;  // too dense: the label stage sees no lines
  GridFrame frame;
  frame.h = CrossArm(paint);
  frame.toNative = [&](const _FPOINT& u, _FPOINT& native) {
    _FPOINT ll;
    return info->TmToDeg(u, ll, zone) && info->LonLatToNative(ll, native);
  };
  DrawGridBody(paint, params, style, frame, e, dx, dy, kGridUnitUtm, 0, loop);
}

void DrawPaperGrid(VltPaint& paint, GridBlock& params, const GridStyle& style) {
  if (paint.IsCancelled() || !params.Grid) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  const int32_t m = OneCentimetre(paint);
  info->Recalc();
  double dx = std::fabs(params.GridSpace[0]), dy = std::fabs(params.GridSpace[1]);
  if (params.GridAuto || !(dx > 0) || !(dy > 0)) {
    double lx = 0, ly = 0;
    info->NativeLengthToPaperAxis(paint.DeviceLengthToWorld(2.0 * m, 1), &lx, true);
    info->NativeLengthToPaperAxis(paint.DeviceLengthToWorld(2.0 * m, 0), &ly, false);
    dx = GridStepDecimal(lx), dy = GridStepDecimal(ly);
  }
  params.UsedSpace[0] = dx, params.UsedSpace[1] = dy, params.UsedSpace[2] = 0;
  if (!(dx > 0) || !(dy > 0)) return;
  _FPOINT p0, p1;
  if (!info->PaperToNative(_FPOINT{0, 0, 0}, p0) || !info->PaperToNative(_FPOINT{dx, dy, 0}, p1)) return;
  const double sx = paint.WorldLengthToDevice(std::fabs(p1.x - p0.x), 1);
  const double sy = paint.WorldLengthToDevice(std::fabs(p1.y - p0.y), 0);
  if (sx < m && sy < m) return;
  const _ROTRECT& view = paint.GetViewRect();
  _FPOINT a, b;
  if (!info->NativeToPaper(_FPOINT{view.cx - view.width, view.cy - view.height, 0}, a) ||
      !info->NativeToPaper(_FPOINT{view.cx + view.width, view.cy + view.height, 0}, b))
    return;
  GridExtent e{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  e.minx = dx * std::floor(e.minx / dx) - dx, e.miny = dy * std::floor(e.miny / dy) - dy;
  e.maxx = dx * std::ceil(e.maxx / dx) + dx, e.maxy = dy * std::ceil(e.maxy / dy) + dy;
  GridLoop loop;
  loop.linesX = sx >= m;
  loop.linesY = sy >= m;
  loop.crosses = loop.linesX && loop.linesY;
  GridFrame frame;
  frame.curved = info->IsDegree();
  frame.h = CrossArm(paint);
  frame.toNative = [&](const _FPOINT& mm, _FPOINT& native) { return info->PaperToNative(mm, native) != 0; };
  DrawGridBody(paint, params, style, frame, e, dx, dy, kGridUnitPaper, 0, loop);
}

void DrawPlaneGrid(VltPaint& paint, GridBlock& params, const GridStyle& style) {
  if (paint.IsCancelled() || !params.Grid) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  const int32_t dpi = PaintDpi(paint);
  const int32_t sd = int32_t(dpi / 2.54);
  info->Recalc();
  const _ROTRECT& view = paint.GetViewRect();
  int zone = 0;
  _FPOINT centre;
  if (!info->NativeToPlane(_FPOINT{view.cx, view.cy, 0}, centre, &zone)) return;

  double dx = params.GridSpace[0], dy = params.GridSpace[1];
  if (params.GridAuto || dx <= 0 || dy <= 0) {
    double l = paint.DeviceLengthToWorld(4.0 * (sd + 1), 1);
    if (info->IsDegree()) info->NativeLengthToMetresAxis(l, &l, true);
    dx = dy = std::max(1.0, GridStepDecimal(l));
  }
  params.UsedSpace[0] = dx, params.UsedSpace[1] = dy, params.UsedSpace[2] = params.GridSpace[2];
  if (!(dx > 0) || !(dy > 0)) return;

  GridExtent e;
  auto toGrid = [&](const _FPOINT& native, _FPOINT& plane) {
    int z = zone;
    return info->NativeToPlane(native, plane, &z) != 0;
  };
  if (!ViewExtent(paint, toGrid, dx, dy, e)) return;
  const _FRECT& device = paint.GetDeviceRect();
  if (!((device.maxx - device.minx) / 5 > (e.maxx - e.minx) / dx && (device.maxy - device.miny) / 5 > (e.maxy - e.miny) / dy))
    return;
  GridFrame frame;
  frame.curved = info->IsDegree();
  frame.h = CrossArm(paint);
  frame.toNative = [&](const _FPOINT& plane, _FPOINT& native) { return info->PlaneToNative(plane, native, zone) != 0; };
  DrawGridBody(paint, params, style, frame, e, dx, dy, kGridUnitPlane, 0);
}

void DrawLonLatGrid(VltPaint& paint, GridBlock& params, const GridStyle& style, uint32_t variant) {
  if (paint.IsCancelled() || !params.Grid) return;
  CoordInfo* info = ViewCoords(paint);
  if (!info) return;
  const int32_t dpi = PaintDpi(paint);
  const int32_t sd = int32_t(((variant & 1) ? 20 : 10) / 25.4 * dpi);
  info->Recalc();

  double dx = params.GridSpace[0], dy = params.GridSpace[1];
  if (params.GridAuto || dx <= 0 || dy <= 0) {
    auto step = [&](double l) {
      if (variant & 2) return l < 1 ? std::max(GridStepDegMin(l), 1.0 / 6000) : std::max(GridStepDecimal(l), 1.0);
      return l < 1 ? std::max(GridStepDegMinSec(l), 1.0 / 3600) : std::max(GridStepDecimal(l), 1.0);
    };
    double l = paint.DeviceLengthToWorld(4.0 * (sd + 1), 1);
    info->NativeLengthToDeg(l, &l, true);
    dx = dy = step(l);
    // Meridians converge towards the poles: far north or south the parallels are spaced
    // wider. Judged by the centre's latitude, whatever the view's own units.
    _FPOINT centreLl{0, 0, 0};
    const _ROTRECT& view = paint.GetViewRect();
    if (info->NativeToLonLat(_FPOINT{view.cx, view.cy, 0}, centreLl) && std::fabs(centreLl.y) > 60) {
      double ly = paint.DeviceLengthToWorld(4.0 * (sd + 1), 0) * 1.5;
      info->NativeLengthToDeg(ly, &ly, false);
      dy = step(ly);
    }
  }
  params.UsedSpace[0] = dx, params.UsedSpace[1] = dy, params.UsedSpace[2] = params.GridSpace[2];
  if (!(dx > 0) || !(dy > 0)) return;
  if (dx > 60)
    dx = 60;
  else if (dx > 30)
    dx = 30;
  if (dy > 30) dy = 30;

  GridExtent e;
  auto toGrid = [&](const _FPOINT& native, _FPOINT& ll) { return info->NativeToLonLat(native, ll) != 0; };
  if (!ViewExtent(paint, toGrid, dx, dy, e)) return;
  const _FRECT& device = paint.GetDeviceRect();
  if (!((device.maxx - device.minx) / 10 > (e.maxx - e.minx) / dx &&
        (device.maxy - device.miny) / 10 > (e.maxy - e.miny) / dy))
    return;
  GridFrame frame;
  frame.curved = !info->IsDegree();
  frame.h = CrossArm(paint);
  frame.toNative = [&](const _FPOINT& ll, _FPOINT& native) { return info->LonLatToNative(ll, native) != 0; };
  DrawGridBody(paint, params, style, frame, e, dx, dy, kGridUnitDegree, variant);
}
