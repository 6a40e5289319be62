// The rubber-sheet transform: the control points are triangulated and each triangle
// carries the affine map its three corners fix, so every control point lands exactly on
// its target and the map stays continuous across triangle edges. Every new coordinate is
// computed aside and written back only when all passes completed, so a cancel or a
// triangulation that cannot be built leaves the layer as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "foundation/KwProgress.h"
#include "geometry/core/TriangleCells.h"
#include "geometry/fit/KwLinearSolve.h"
#include "geometry/fit/QuadWarp.h"
#include "geometry/index/DelaunayDriver.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr int kTinTurnAngles = 1;
constexpr int kGlobalTurnAngles = 0x10;

// The affine map x' = k0 x + k1 y + k2, y' = k3 x + k4 y + k5 through three exact pairs.
// The system is solved in coordinates relative to the first source point and scaled by
// the triangle's size, so that small triangles far from the origin are not taken for
// singular ones; false when the three sources have no area.
bool SolveAffine3(const _FPOINT src[3], const _FPOINT dst[3], double k[6]) {
  const double x0 = src[0].x, y0 = src[0].y;
  double s = 0;
  for (int i = 1; i < 3; ++i) s = std::max({s, std::fabs(src[i].x - x0), std::fabs(src[i].y - y0)});
  if (!(s > 0) || !std::isfinite(s)) return false;
  double system[6 * 7] = {};
  for (int i = 0; i < 3; ++i) {
    const double u = (src[i].x - x0) / s, v = (src[i].y - y0) / s;
    double* rx = system + 7 * (2 * i);
    double* ry = rx + 7;
    rx[0] = u, rx[1] = v, rx[2] = 1, rx[6] = dst[i].x;
    ry[3] = u, ry[4] = v, ry[5] = 1, ry[6] = dst[i].y;
  }
  if (!GaussJordanSolve(system, 6)) return false;
  const double A = system[6] / s, B = system[7 + 6] / s, C = system[14 + 6];
  const double D = system[21 + 6] / s, E = system[28 + 6] / s, F = system[35 + 6];
  k[0] = A, k[1] = B, k[2] = C - A * x0 - B * y0;
  k[3] = D, k[4] = E, k[5] = F - D * x0 - E * y0;
  return std::all_of(k, k + 6, [](double v) { return std::isfinite(v); });
}

// The similarity x' = a x + b y + c, y' = -b x + a y + d through two pairs.
bool SolveSimilarity2(const _FPOINT src[2], const _FPOINT dst[2], double k[4]) {
  double system[4 * 5] = {};
  for (int i = 0; i < 2; ++i) {
    double* rx = system + 5 * (2 * i);
    double* ry = rx + 5;
    rx[0] = src[i].x, rx[1] = src[i].y, rx[2] = 1, rx[4] = dst[i].x;
    ry[0] = src[i].y, ry[1] = -src[i].x, ry[3] = 1, ry[4] = dst[i].y;
  }
  if (!GaussJordanSolve(system, 4)) return false;
  for (int r = 0; r < 4; ++r) k[r] = system[5 * r + 4];
  return std::all_of(k, k + 4, [](double v) { return std::isfinite(v); });
}

// One point of the triangulation: where it is and where it goes.
struct TinPoint {
  _FPOINT from;
  _FPOINT to;
};

// Destinations of four corners around the layer: the exact four-corner warp of the first
// four pairs, or when it fails for a corner, the exact affine map of the first three, or
// the similarity of the first two. Empty when all three are impossible.
std::vector<TinPoint> CornerPoints(const KwArray<_BPOS>& pairs, const std::vector<_FPOINT>& targets,
                                   const _FRECT& e) {
  const _FPOINT corners[4] = {{e.minx, e.miny, 0}, {e.minx, e.maxy, 0}, {e.maxx, e.maxy, 0}, {e.maxx, e.miny, 0}};
  _FPOINT src[4], dst[4];
  for (int i = 0; i < 4; ++i) src[i] = pairs[i].pos, dst[i] = targets[size_t(i)];
  std::vector<TinPoint> out;
  QuadWarp warp;
  warp.Setup(src);
  for (const _FPOINT& c : corners) {
    _FPOINT m{};
    warp.MapPoint(c, dst, m);
    out.push_back({c, m});
  }
  const bool finite = std::all_of(out.begin(), out.end(), [](const TinPoint& p) {
    return std::isfinite(p.to.x) && std::isfinite(p.to.y);
  });
  if (warp.failures == 0 && finite) return out;
  out.clear();
  double k[6];
  if (SolveAffine3(src, dst, k)) {
    for (const _FPOINT& c : corners)
      out.push_back({c, _FPOINT(k[0] * c.x + k[1] * c.y + k[2], k[3] * c.x + k[4] * c.y + k[5], 0)});
    return out;
  }
  double h[4];
  if (SolveSimilarity2(src, dst, h))
    for (const _FPOINT& c : corners)
      out.push_back({c, _FPOINT(h[0] * c.x + h[1] * c.y + h[2], -h[1] * c.x + h[0] * c.y + h[3], 0)});
  return out;
}

// The cells of the map: one per Delaunay triangle with area, in the triangulation's order.
TriangleCellList BuildCells(const std::vector<TinPoint>& points) {
  std::vector<_FPOINT> from;
  from.reserve(points.size());
  for (const TinPoint& p : points) from.push_back(p.from);
  TriangleCellList cells;
  for (const auto& t : DelaunayTriangles(from)) {
    _FPOINT src[3], dst[3];
    TriangleCell cell;
    for (int i = 0; i < 3; ++i) {
      const TinPoint& p = points[size_t(t[size_t(i)])];
      src[i] = p.from, dst[i] = p.to;
      cell.P[i] = _FPOINT(p.from.x, p.from.y, double(t[size_t(i)] + 1));
    }
    double k[6];
    if (!SolveAffine3(src, dst, k)) continue;
    cell.a = k[0], cell.b = k[1], cell.c = k[2], cell.d = k[3], cell.e = k[4], cell.f = k[5];
    cells.Add(cell);
  }
  return cells;
}

// A turn of the angle fields of one record, applied with the coordinates.
struct AngleTurn {
  int32_t id;
  _FPOINT at;
  _FPOINT north;
};

}  // namespace

int VltLayer::TransformTin(const KwArray<_BPOS>& pairs, const CoordInfoData* targetParam, KwProgress* progress,
                           int* usedTin, int flags) {
  if (pairs.GetSize() < 4) {
    if (usedTin) *usedTin = 0;
    // The global fits turn angle fields by their own flag.
    return TransformByControlPoints(pairs, targetParam, (flags & kTinTurnAngles) ? kGlobalTurnAngles : 0, nullptr,
                                    progress);
  }
  if (usedTin) *usedTin = 1;

  // Targets of a paper layer are millimetres on the sheet; only its scale applies.
  std::vector<_FPOINT> targets;
  CoordInfo paper;
  if (IsPaper()) {
    CoordInfoData data;
    GetCoordParam(data);
    data.PaperOrigin = _FPOINT();
    paper.SetCoordParam(data);
  }
  for (intptr_t i = 0; i < pairs.GetSize(); ++i) {
    _FPOINT t = pairs[i].ref;
    if (IsPaper()) {
      paper.PaperToNative(pairs[i].ref, t);
      t.z = pairs[i].ref.z;
    }
    targets.push_back(t);
  }

  std::vector<TinPoint> points;
  for (intptr_t i = 0; i < pairs.GetSize(); ++i)
    if (pairs[i].status == 1) points.push_back({pairs[i].pos, targets[size_t(i)]});

  _FRECT e{};
  int32_t counter = GetExtent(kVltKindArc, false, 0, e);
  counter = GetExtent(kVltKindPnt, false, counter, e);
  if (counter > 0) {
    for (intptr_t i = 0; i < pairs.GetSize(); ++i) {
      e.minx = std::min(e.minx, pairs[i].pos.x), e.maxx = std::max(e.maxx, pairs[i].pos.x);
      e.miny = std::min(e.miny, pairs[i].pos.y), e.maxy = std::max(e.maxy, pairs[i].pos.y);
    }
    const double cx = (e.minx + e.maxx) / 2, cy = (e.miny + e.maxy) / 2;
    const double hw = (e.maxx - e.minx) / 2 * 1.05, hh = (e.maxy - e.miny) / 2 * 1.05;
    e = _FRECT{cx - hw, cy - hh, cx + hw, cy + hh};
    for (const TinPoint& c : CornerPoints(pairs, targets, e)) points.push_back(c);
  }

  // A point at the position of an earlier one is left out.
  std::set<std::pair<double, double>> seen;
  std::vector<TinPoint> kept;
  for (const TinPoint& p : points)
    if (seen.insert({p.from.x, p.from.y}).second) kept.push_back(p);
  TriangleCellList cells = BuildCells(kept);
  // Without a single triangle every item would count as uncovered and be deleted.
  if (cells.GetCount() == 0) return 0;

  std::vector<int32_t> nodeAngles, pntAngles;
  VltDb* nodeDb = GetDb(kVltKindNode);
  VltDb* pntDb = GetDb(kVltKindPnt);
  if ((flags & kTinTurnAngles) && nodeDb) nodeDb->ListAngleFields(nodeAngles);
  if ((flags & kTinTurnAngles) && pntDb) pntDb->ListAngleFields(pntAngles);
  const double northStep = IsDegree() ? 1.0 / 3600 : 1.0;

  const int64_t total = int64_t(Nodes().Count) + Pnts().Count + Arcs().Count;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max<int64_t>(total, 0)), 0) : 0;
  int64_t done = 0;
  // False once the user cancelled.
  auto step = [&]() {
    ++done;
    if (progress && (uint64_t(done) & mask) == 1 && progress->SetPos(done, total)) return false;
    return !(progress && progress->GetCancelFlag());
  };
  auto map = [&cells](const _FPOINT& p, _FPOINT& out) {
    double x = 0, y = 0;
    if (!cells.Map(p.x, p.y, x, y)) return false;
    out = _FPOINT(x, y, p.z);
    return true;
  };

  // Positions of nodes and points (dead or uncovered items keep a cleared flag).
  struct Moved {
    std::vector<_FPOINT> pos;
    std::vector<uint8_t> ok;
    std::vector<AngleTurn> turns;
  };
  auto passItems = [&](auto& table, const std::vector<int32_t>& angles, Moved& m) {
    m.pos.assign(size_t(table.Count) + 1, _FPOINT());
    m.ok.assign(size_t(table.Count) + 1, 0);
    for (int32_t id = 1; id <= table.Count; ++id) {
      if (!step()) return false;
      const auto& item = table.Items[id];
      if (!item.IsLive()) continue;
      if (!map(item.Pos, m.pos[size_t(id)])) continue;
      m.ok[size_t(id)] = 1;
      _FPOINT north;
      if (!angles.empty() && map(_FPOINT(item.Pos.x, item.Pos.y + northStep, item.Pos.z), north))
        m.turns.push_back({id, m.pos[size_t(id)], north});
    }
    return true;
  };
  Moved nodes, pnts;
  if (!passItems(Nodes(), nodeAngles, nodes) || !passItems(Pnts(), pntAngles, pnts)) return 0;

  // Arc vertices, flat, with each arc's first index; an arc with an uncovered vertex is dropped.
  std::vector<_FPOINT> arcPoints;
  std::vector<int64_t> arcStart(size_t(Arcs().Count) + 2, -1);
  std::vector<_FPOINT> arcLabel(size_t(Arcs().Count) + 1);
  std::vector<uint8_t> arcLabelLost(size_t(Arcs().Count) + 1, 0);
  for (int32_t id = 1; id <= Arcs().Count; ++id) {
    if (!step()) return 0;
    const VltArc& a = Arcs().Items[id];
    if (!a.IsLive()) continue;
    const size_t first = arcPoints.size();
    bool covered = true;
    for (int32_t i = 0; a.Points && i < a.PointCount && covered; ++i) {
      _FPOINT m;
      covered = map(a.Points[i], m);
      if (covered) arcPoints.push_back(m);
    }
    if (!covered) {
      arcPoints.resize(first);
      continue;
    }
    arcStart[size_t(id)] = int64_t(first);
    if (a.Label.z > 0) {
      _FPOINT m;
      if (map(a.Label, m))
        arcLabel[size_t(id)] = m;
      else
        arcLabelLost[size_t(id)] = 1;
    }
  }

  ArcCurveStore& curves = GetArcCurves();
  curves.Prune();
  std::vector<int32_t> curveIds;
  curves.ListIds(curveIds);
  std::vector<std::pair<int32_t, std::vector<_FPOINT>>> curveMoves;
  std::vector<int32_t> curveDrops;
  for (int32_t id : curveIds) {
    const ArcCurve* c = curves.Find(id);
    if (!c || id < 1 || id > Arcs().Count || !Arcs().Items[id].IsLive()) continue;
    std::vector<_FPOINT> moved;
    bool covered = true;
    for (intptr_t i = 0; i < c->Points.GetSize() && covered; ++i) {
      _FPOINT m;
      covered = map(c->Points[i], m);
      moved.push_back(m);
    }
    if (covered)
      curveMoves.push_back({id, std::move(moved)});
    else
      curveDrops.push_back(id);
  }

  std::vector<std::pair<int32_t, _FPOINT>> polLabels;
  for (int32_t id = 1; id <= Pols().Count; ++id) {
    const VltPol& p = Pols().Items[id];
    if (!p.IsLive() || !(p.Label.z > 0)) continue;
    _FPOINT m;
    polLabels.push_back({id, map(p.Label, m) ? m : _FPOINT(p.Label.x, p.Label.y, 0)});
  }
  if (progress && progress->GetCancelFlag()) return 0;

  // Every pass completed: write the new coordinates back.
  for (int32_t id = 1; id <= Arcs().Count; ++id) {
    VltArc& a = Arcs().Items[id];
    if (!a.IsLive()) continue;
    if (arcStart[size_t(id)] < 0) {
      DeleteArc(id);
      continue;
    }
    // An end at its node takes the node's new position, whichever of the cells that
    // share the vertex mapped it, so arc ends and nodes stay exactly equal.
    auto endAt = [&](int32_t node, const _FPOINT& end) {
      return node > 0 && node <= Nodes().Count && nodes.ok[size_t(node)] && Nodes().Items[node].Pos.x == end.x &&
             Nodes().Items[node].Pos.y == end.y;
    };
    const bool startAtNode = a.PointCount > 0 && endAt(a.N1, a.Points[0]);
    const bool endAtNode = a.PointCount > 0 && endAt(a.N2, a.Points[a.PointCount - 1]);
    std::copy_n(arcPoints.begin() + arcStart[size_t(id)], a.PointCount, a.Points);
    if (startAtNode) a.Points[0].x = nodes.pos[size_t(a.N1)].x, a.Points[0].y = nodes.pos[size_t(a.N1)].y;
    if (endAtNode) {
      _FPOINT& last = a.Points[a.PointCount - 1];
      last.x = nodes.pos[size_t(a.N2)].x, last.y = nodes.pos[size_t(a.N2)].y;
    }
    if (arcLabelLost[size_t(id)])
      a.Label.z = 0;
    else if (a.Label.z > 0)
      a.Label = arcLabel[size_t(id)];
  }
  for (int32_t id = 1; id <= Nodes().Count; ++id) {
    VltNode& n = Nodes().Items[id];
    if (!n.IsLive()) continue;
    if (nodes.ok[size_t(id)])
      n.Pos = nodes.pos[size_t(id)];
    else
      n.State = 0;  // the arc check below repairs what named it
  }
  for (const AngleTurn& t : nodes.turns) nodeDb->RotateAngleFields(nodeAngles, t.at, t.north, t.id);
  for (int32_t id = 1; id <= Pnts().Count; ++id) {
    if (!Pnts().Items[id].IsLive()) continue;
    if (pnts.ok[size_t(id)])
      Pnts().Items[id].Pos = pnts.pos[size_t(id)];
    else
      DeletePnt(id);
  }
  for (const AngleTurn& t : pnts.turns) pntDb->RotateAngleFields(pntAngles, t.at, t.north, t.id);
  for (auto& [id, moved] : curveMoves)
    if (ArcCurve* c = curves.Find(id))
      for (intptr_t i = 0; i < c->Points.GetSize() && size_t(i) < moved.size(); ++i) c->Points[i] = moved[size_t(i)];
  for (int32_t id : curveDrops) curves.Remove(id);
  for (const auto& [id, label] : polLabels) Pols().Items[id].Label = label;

  CheckArcs(-1, nullptr, nullptr);
  PackItems();
  if (targetParam) {
    CoordInfo target;
    target.SetCoordParam(*targetParam);
    CoordInfoData data;
    CoordInfo::SetCoordParam(target.GetCoordParam(data));
  }
  UpdateBounds();
  SetTimeStamps(0);
  SetModified(1);
  return 1;
}
