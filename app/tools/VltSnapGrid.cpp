#include "app/tools/VltSnapGrid.h"

#include <cmath>
#include <functional>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "geometry/projection/TmProjection.h"
#include "model/project/VltMgr.h"

namespace {

// Grid kinds of the display mode's GridType.
enum GridKind { kGridPlane = 1, kGridDegrees = 2, kGridUtm = 3, kGridPaper = 4 };

// A range of grid coordinates with its spacing along each axis.
struct GridRange {
  double minx = 0, maxx = 0, sx = 0;
  double miny = 0, maxy = 0, sy = 0;
  double StepsX() const { return (maxx - minx) / sx; }
  double StepsY() const { return (maxy - miny) / sy; }
};

// Lines further apart than this many steps are never made, whatever the data says.
constexpr double kMaxSteps = 100000;

// n: the pixels of one centimetre on the screen, plus one.
int32_t CentimetrePixels() { return int32_t(0.3937007874015748 * VltGetTrackServices().GetScreenDpi()) + 1; }

// The corners of the view's box (its angle is not used).
bool ViewCorners(VltTrackView& view, _FPOINT corners[4]) {
  _ROTRECT r;
  if (!view.GetViewRotRect(r)) return false;
  const double hw = r.width / 2, hh = r.height / 2;
  corners[0] = _FPOINT(r.cx - hw, r.cy - hh);
  corners[1] = _FPOINT(r.cx - hw, r.cy + hh);
  corners[2] = _FPOINT(r.cx + hw, r.cy + hh);
  corners[3] = _FPOINT(r.cx + hw, r.cy - hh);
  return true;
}

// The bounding box of the points with minima rounded down and maxima up to the spacing.
GridRange RangeOf(const _FPOINT* pts, int n, double sx, double sy) {
  GridRange g;
  g.sx = sx;
  g.sy = sy;
  g.minx = g.maxx = pts[0].x;
  g.miny = g.maxy = pts[0].y;
  for (int i = 1; i < n; ++i) {
    g.minx = std::min(g.minx, pts[i].x);
    g.maxx = std::max(g.maxx, pts[i].x);
    g.miny = std::min(g.miny, pts[i].y);
    g.maxy = std::max(g.maxy, pts[i].y);
  }
  g.minx = std::floor(g.minx / sx) * sx;
  g.maxx = std::ceil(g.maxx / sx) * sx;
  g.miny = std::floor(g.miny / sy) * sy;
  g.maxy = std::ceil(g.maxy / sy) * sy;
  return g;
}

bool Usable(const GridRange& g) {
  return g.sx > 0 && g.sy > 0 && std::isfinite(g.StepsX()) && std::isfinite(g.StepsY()) &&
         g.StepsX() <= kMaxSteps && g.StepsY() <= kMaxSteps;
}

// Lines closer than about five pixels on average are not made.
bool DenseForView(VltTrackView& view, const GridRange& g) {
  _FRECT client;
  view.GetViewExtent(client);
  return !(g.StepsX() < int32_t((client.maxx - client.minx) / 5) && g.StepsY() < int32_t((client.maxy - client.miny) / 5));
}

using ToLayer = std::function<bool(const _FPOINT& gridPoint, _FPOINT& layerPoint)>;

// Points at every crossing, lines along every x and every y of the range, in layer coordinates.
void Emit(VltLayer& layer, const GridRange& g, const ToLayer& convert, bool points, bool vertical, bool horizontal) {
  std::vector<double> xs, ys;
  for (double k = 0;; ++k) {
    const double x = g.minx + k * g.sx;
    if (!(x < g.maxx)) break;
    xs.push_back(x);
  }
  for (double k = 0;; ++k) {
    const double y = g.miny + k * g.sy;
    if (!(y < g.maxy)) break;
    ys.push_back(y);
  }
  _FPOINT p;
  if (points)
    for (double x : xs)
      for (double y : ys)
        if (convert(_FPOINT(x, y), p)) layer.AddPnt(1, &p, -999);
  auto line = [&](const _FPOINT& a, const _FPOINT& b) {
    _FPOINT pts[2];
    if (convert(a, pts[0]) && convert(b, pts[1])) layer.AddArc(pts, 2, -999);
  };
  if (vertical)
    for (double x : xs) line(_FPOINT(x, g.miny), _FPOINT(x, g.maxy));
  if (horizontal)
    for (double y : ys) line(_FPOINT(g.minx, y), _FPOINT(g.maxx, y));
}

// The display mode's spacing, or the automatic one; records which in GridAuto.
_FPOINT Spacing(VltDispMode& mode, bool paper, const std::function<_FPOINT()>& automatic) {
  const _FPOINT space = mode.Block().GetPoint(DispModeBlockAt::GridSpace);
  const bool isAuto = paper ? (space.x == 0 || space.y == 0) : (space.x <= 0 || space.y <= 0);
  mode.Block()[DispModeBlockAt::GridAuto] = isAuto ? 1 : 0;
  return isAuto ? automatic() : _FPOINT(std::fabs(space.x), std::fabs(space.y));
}

bool Generate(VltLayer& layer, VltTrackView& view, const GridRange& g, const ToLayer& convert) {
  if (!Usable(g)) return false;
  if (!DenseForView(view, g)) Emit(layer, g, convert, true, true, true);
  return true;
}

}  // namespace

double NiceDecimalStep(double value) {
  double x = std::fabs(value), a = 1;
  if (x < 1) {
    for (int i = 0; i < 100 && !(x > 1); ++i) x *= 10, a *= 10;
    if (x < 1) return 0;
  } else if (x > 10) {
    for (int i = 0; i < 1000 && !(x < 10); ++i) x /= 10, a /= 10;
  }
  const double mantissa = x >= 9 ? 10 : x >= 4 ? 5 : x >= 1.5 ? 2 : 1;
  return mantissa / a;
}

double NiceDmsStep(double value) {
  const double x = std::fabs(value);
  const double a = x > 1 ? 1 : x > 1.0 / 60 ? 60 : 3600;
  const double m = x * a;
  const double step = m >= 45   ? 60
                      : m >= 25 ? 30
                      : m >= 17 ? 20
                      : m >= 12 ? 15
                      : m >= 8  ? 10
                      : m >= 3  ? 5
                      : m >= 1.5 ? 2
                                 : 1;
  return step / a;
}

bool AddGrid(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view) {
  const DispModeBlock& block = mode.Block();
  if (!block[DispModeBlockAt::Grid]) return false;
  int kind = block[DispModeBlockAt::GridType];
  if (kind < kGridPlane || kind > kGridPaper) {
    // By the layer's own system; a UTM system counts as UTM whatever its type byte says.
    kind = grid.IsUtm()                                        ? kGridUtm
           : grid.IsDegree()                                   ? kGridDegrees
           : grid.IsCoordType(CoordInfoData::kTypePlane)       ? kGridPlane
           : grid.IsPaper()                                    ? kGridPaper
                                                               : 0;
  }
  switch (kind) {
    case kGridPlane: return AddGridPlaneRect(grid, mode, project, view);
    case kGridDegrees: return AddGridDeg(grid, mode, project, view);
    case kGridUtm: return AddGridUtm(grid, mode, project, view);
    case kGridPaper: return AddGridPaper(grid, mode, project, view);
    default: return false;
  }
}

bool AddGridPlaneRect(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view) {
  VltLayer* layer = project.GetCurrentLayer();
  _FPOINT corners[4];
  if (!layer || !ViewCorners(view, corners)) return false;
  const _FPOINT s = Spacing(mode, false, [&] {
    double length = view.PixelsToWorldLength(4.0 * CentimetrePixels(), true);
    if (layer->IsDegree()) layer->DegLengthToMetres(length, &length, true);
    const double step = std::max(1.0, NiceDecimalStep(length));
    return _FPOINT(step, step);
  });
  // Plane rectangular coordinates of the zone of the view centre.
  int zone = 0;
  _FPOINT centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2), plane;
  if (!grid.LonLatToPlane(centre, plane, &zone)) return false;
  for (_FPOINT& c : corners)
    if (!grid.LonLatToPlane(_FPOINT(c), c, &zone)) return false;
  return Generate(grid, view, RangeOf(corners, 4, s.x, s.y),
                  [&](const _FPOINT& g, _FPOINT& p) { return grid.LonLatToNativeZone(g, p, zone) != 0; });
}

bool AddGridDeg(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view) {
  VltLayer* layer = project.GetCurrentLayer();
  _FPOINT corners[4];
  if (!layer || !ViewCorners(view, corners)) return false;
  const _FPOINT s = Spacing(mode, false, [&] {
    double degrees = 0;
    layer->NativeLengthToDeg(view.PixelsToWorldLength(4.0 * CentimetrePixels(), true), &degrees, true);
    const double step = degrees < 1 ? std::max(1.0 / 3600, NiceDmsStep(degrees)) : std::max(1.0, NiceDecimalStep(degrees));
    return _FPOINT(step, step);
  });
  for (_FPOINT& c : corners)
    if (!grid.NativeToLonLat(_FPOINT(c), c)) return false;
  return Generate(grid, view, RangeOf(corners, 4, s.x, s.y),
                  [&](const _FPOINT& g, _FPOINT& p) { return grid.LonLatToNative(g, p) != 0; });
}

bool AddGridUtm(VltLayer& grid, VltDispMode& mode, VltMgr&, VltTrackView& view) {
  _FPOINT corners[4];
  if (!ViewCorners(view, corners)) return false;
  const _FPOINT s = Spacing(mode, false, [&] {
    double metres = 0;
    grid.DegLengthToMetresAxis(view.PixelsToWorldLength(4.0 * CentimetrePixels(), true), &metres, true);
    const double step = std::max(1.0, NiceDecimalStep(metres));
    return _FPOINT(step, step);
  });
  const bool degrees = grid.IsDegree();
  auto toLonLat = [&](const _FPOINT& p, _FPOINT& ll) { return degrees ? (ll = p, true) : grid.NativeToLonLat(p, ll) != 0; };
  _FPOINT centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2), ll;
  if (!toLonLat(centre, ll)) return false;
  // The transverse-Mercator plane of the 6-degree UTM zone of the view centre.
  const int cm = UtmCentralMeridianOfLon(ll.x);
  const int zone = UtmZoneOfLonAlias(cm);
  for (_FPOINT& c : corners) {
    if (!toLonLat(_FPOINT(c), ll)) return false;
    grid.DegToTm(ll, c, cm);
  }
  // Grid positions come back as longitude/latitude; a layer in another system (UTM, plane)
  // takes them in its own coordinates.
  return Generate(grid, view, RangeOf(corners, 4, s.x, s.y), [&](const _FPOINT& g, _FPOINT& p) {
    _FPOINT lonLat;
    if (!grid.TmToDeg(g, lonLat, zone)) return false;
    return degrees ? (p = lonLat, true) : grid.LonLatToNative(lonLat, p) != 0;
  });
}

bool AddGridPaper(VltLayer& grid, VltDispMode& mode, VltMgr&, VltTrackView& view) {
  _ROTRECT r;
  if (!grid.IsPaper() || !view.GetViewRotRect(r)) return false;
  const int32_t n = CentimetrePixels();
  const _FPOINT s = Spacing(mode, true, [&] {
    double mx = 0, my = 0;
    grid.NativeLengthToPaperAxis(view.PixelsToWorldLength(2.0 * n, true), &mx, true);
    grid.NativeLengthToPaperAxis(view.PixelsToWorldLength(2.0 * n, false), &my, false);
    return _FPOINT(NiceDecimalStep(mx), NiceDecimalStep(my));
  });
  if (!(s.x > 0) || !(s.y > 0)) return false;
  _FPOINT box[2];
  grid.NativeToPaper(_FPOINT(r.cx - r.width / 2, r.cy - r.height / 2), box[0]);
  grid.NativeToPaper(_FPOINT(r.cx + r.width / 2, r.cy + r.height / 2), box[1]);
  GridRange g = RangeOf(box, 2, s.x, s.y);
  g.minx -= s.x, g.maxx += s.x, g.miny -= s.y, g.maxy += s.y;
  if (!Usable(g)) return false;
  // The screen length of one spacing decides what is drawn: nothing below a centimetre.
  _FPOINT o, q;
  grid.PaperToNative(_FPOINT(0, 0), o);
  grid.PaperToNative(s, q);
  const double lx = view.WorldLengthToPixelsAtCenter(std::fabs(q.x - o.x), true);
  const double ly = view.WorldLengthToPixelsAtCenter(std::fabs(q.y - o.y), false);
  if (lx < n && ly < n) return false;
  // Millimetres on the paper go back to the layer's own coordinates.
  Emit(grid, g, [&](const _FPOINT& mm, _FPOINT& p) { return grid.PaperToNative(mm, p) != 0; }, lx >= n && ly >= n,
       lx >= n, ly >= n);
  return true;
}
