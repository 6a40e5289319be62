// Repairs of line work traced from scanned maps: knots of tiny arcs collapse into one
// node, T junctions move onto their through line, three-way nodes are centred and corners
// cut off by a short diagonal are squared.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geometry/core/SegmentGeometry.h"
#include "model/layer/VltLayer.h"
#include "model/topology/TraceShapeSteps.h"

namespace {

const double kCos75 = std::cos(75.0 * M_PI / 180.0);
const double kCos20 = std::cos(20.0 * M_PI / 180.0);
constexpr int kMaxClusterDepth = 100;

double Dist(const _FPOINT& a, const _FPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// Signed cosine of the angle between u and v; false when either has no length.
bool Cosine(double ux, double uy, double vx, double vy, double& c) {
  const double l = std::hypot(ux, uy) * std::hypot(vx, vy);
  if (!(l > 0)) return false;
  c = (ux * vx + uy * vy) / l;
  return true;
}

void RemovePoint(VltArc& arc, int32_t index) {
  for (int32_t i = index; i + 1 < arc.PointCount; ++i) arc.Points[i] = arc.Points[i + 1];
  --arc.PointCount;
}

void CollectCluster(VltLayer& layer, int32_t arcId, std::vector<int32_t>& nodes, double d, int depth) {
  if (depth > kMaxClusterDepth) return;
  VltArc* arc = layer.GetArc(arcId);
  if (!arc || arcId < 1 || !(arc->PointCount <= d) || !(ArcLength2D(*arc) < d)) return;
  layer.UndoSaveArc(arcId);
  arc->State = 0;
  layer.FreeBlock(arc->Points);
  arc->Points = nullptr;
  arc->PointCount = 0;
  for (const int32_t nodeId : {arc->N1, arc->N2}) {
    VltNode* node = layer.GetNode(nodeId);
    if (!node || nodeId < 1) continue;
    nodes.push_back(nodeId);
    layer.UndoSaveNode(nodeId);
    node->State = 0;
    const std::vector<int32_t> entries(node->Arcs, node->Arcs + (node->Arcs ? node->ArcCount : 0));
    for (const int32_t e : entries)
      if (std::abs(e) != arcId) CollectCluster(layer, std::abs(e), nodes, d, depth + 1);
  }
}

// The end of the arc at the node and the point next to it.
struct ArcEnd {
  VltArc* arc;
  bool atEnd;  // the arc ends at the node (-id)
  _FPOINT& End() const { return arc->Points[atEnd ? arc->PointCount - 1 : 0]; }
  int32_t NextIndex() const { return atEnd ? arc->PointCount - 2 : 1; }
};

// Puts every arc end at the node onto its position and drops a following point nearer
// than d.
void ReattachEnds(VltLayer& layer, int32_t nodeId, double d) {
  VltNode& node = *layer.GetNode(nodeId);
  for (int32_t i = 0; i < node.ArcCount; ++i) {
    const int32_t e = node.Arcs[i];
    VltArc* arc = layer.GetArc(std::abs(e));
    if (!arc || !arc->Points || arc->PointCount < 1) continue;
    const ArcEnd end{arc, e < 0};
    end.End() = node.Pos;
    if (arc->PointCount > 2 && Dist(arc->Points[end.NextIndex()], node.Pos) < d) {
      if (end.atEnd) {
        arc->Points[arc->PointCount - 2] = node.Pos;
        --arc->PointCount;
      } else {
        RemovePoint(*arc, 1);
      }
    }
    layer.UpdateArc(std::abs(e), false);
  }
}

}  // namespace

double ArcLength2D(const VltArc& arc) {
  double len = 0;
  for (int32_t i = 1; arc.Points && i < arc.PointCount; ++i) len += Dist(arc.Points[i - 1], arc.Points[i]);
  return len;
}

_FPOINT LineIntersectOrMid(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2) {
  double t = 0, u = 0;
  if (LineIntersectParams(p1, p2, q1, q2, t, u) && std::fabs(t) < 5 && std::fabs(u) < 5)
    return _FPOINT(p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y), p1.z);
  return _FPOINT((p2.x + q2.x) / 2, (p2.y + q2.y) / 2, p2.z);
}

bool SquareShortCornerSegments(VltArc& arc, double d) {
  bool changed = false;
  for (bool again = true; again;) {
    again = false;
    for (int32_t i = 1; i + 2 < arc.PointCount; ++i) {
      const _FPOINT a = arc.Points[i - 1], p = arc.Points[i], q = arc.Points[i + 1], b = arc.Points[i + 2];
      if (!(Dist(p, q) < d)) continue;
      double c = 0;
      if (!Cosine(a.x - p.x, a.y - p.y, q.x - b.x, q.y - b.y, c) || !(std::fabs(c) < kCos75)) continue;
      const _FPOINT corner = LineIntersectOrMid(a, p, q, b);
      if (!(Dist(corner, p) < 3 * d)) continue;
      arc.Points[i].x = corner.x;
      arc.Points[i].y = corner.y;
      RemovePoint(arc, i + 1);
      changed = again = true;
      break;
    }
  }
  return changed;
}

void VltLayer::CollectShortArcCluster(int32_t arcId, std::vector<int32_t>& nodes, double d) {
  CollectCluster(*this, arcId, nodes, d, 0);
}

bool VltLayer::CollapseShortArcs(double d) {
  bool collapsed = false;
  const int32_t count = m_arcs.Count;
  std::vector<int32_t> nodes;
  for (int32_t j = 1; j <= count; ++j) {
    if (!GetArc(j)) continue;
    nodes.clear();
    CollectShortArcCluster(j, nodes, d);
    if (nodes.empty()) continue;
    collapsed = true;
    // Traced pixel positions stay whole numbers; positions in map units keep their fraction.
    bool whole = true;
    double fx = 0, fy = 0;
    int64_t ix = 0, iy = 0;
    for (const int32_t n : nodes) {
      const _FPOINT& p = m_nodes.Items[n].Pos;
      whole = whole && p.x == std::trunc(p.x) && p.y == std::trunc(p.y) && std::fabs(p.x) < 9e15 && std::fabs(p.y) < 9e15;
      fx += p.x;
      fy += p.y;
      if (whole) {
        ix += int64_t(p.x);
        iy += int64_t(p.y);
      }
    }
    const int64_t n = int64_t(nodes.size());
    const _FPOINT mean = whole ? _FPOINT(double(ix / n), double(iy / n), 0) : _FPOINT(fx / double(n), fy / double(n), 0);

    std::vector<int32_t> list;
    for (const int32_t old : nodes) {
      const VltNode& node = m_nodes.Items[old];
      for (int32_t i = 0; node.Arcs && i < node.ArcCount; ++i) {
        const int32_t e = node.Arcs[i];
        VltArc* arc = GetArc(std::abs(e));
        if (!arc || e == 0 || std::find(list.begin(), list.end(), e) != list.end()) continue;
        list.push_back(e);
      }
    }
    const int32_t id = list.empty() ? 0 : AddNode(1, int32_t(list.size()), &mean, 0);
    if (id) {
      VltNode& node = m_nodes.Items[id];
      for (size_t i = 0; i < list.size(); ++i) {
        const int32_t e = list[i];
        node.Arcs[i] = e;
        VltArc& arc = m_arcs.Items[std::abs(e)];
        _FPOINT& end = e < 0 ? arc.Points[arc.PointCount - 1] : arc.Points[0];
        (e < 0 ? arc.N2 : arc.N1) = id;
        end.x = mean.x;
        end.y = mean.y;
        UpdateArc(std::abs(e), false);
      }
      UndoAddedNode(id);
    }
    for (const int32_t old : nodes) {
      VltNode& node = m_nodes.Items[old];
      FreeBlock(node.Arcs);
      node.Arcs = nullptr;
      node.ArcCount = 0;
    }
  }
  if (collapsed) SetModified(1);
  return collapsed;
}

void VltLayer::SquareTJunctions(double d, int32_t fallback) {
  for (int32_t id = 1; id <= m_nodes.Count; ++id) {
    const VltNode* node = GetNode(id);
    if (!node || node->ArcCount != 3) continue;
    if (!AlignTJunction(id, d) && fallback == 1) CentreThreeWayNode(id, d / 2);
  }
}

bool VltLayer::AlignTJunction(int32_t nodeId, double d) {
  VltNode* node = GetNode(nodeId);
  if (!node || nodeId < 1 || node->ArcCount != 3 || !node->Arcs) return false;
  const _FPOINT p = node->Pos;
  _FPOINT b[3], c[3];
  int straight = 0;
  for (int k = 0; k < 3; ++k) {
    const int32_t e = node->Arcs[k];
    const VltArc* arc = GetArc(std::abs(e));
    if (!arc || e == 0 || !arc->Points || arc->PointCount < 2) return false;
    const _FPOINT* pt = arc->Points;
    const int32_t n = arc->PointCount;
    if (n == 2) {
      ++straight;
      b[k] = e < 0 ? pt[1] : pt[0];
      c[k] = e < 0 ? pt[0] : pt[1];
    } else if (e < 0) {
      const bool far = Dist(pt[n - 2], p) > d;
      b[k] = far ? pt[n - 1] : pt[n - 2];
      c[k] = far ? pt[n - 2] : pt[n - 3];
    } else {
      const bool far = Dist(pt[1], p) > d;
      b[k] = far ? pt[0] : pt[1];
      c[k] = far ? pt[1] : pt[2];
    }
  }
  if (straight >= 2) return false;
  int perpendicular = 0, through = -1;
  for (int k = 0; k < 3; ++k) {
    const int l = (k + 1) % 3;
    double cs = 0;
    if (!Cosine(c[k].x - b[k].x, c[k].y - b[k].y, c[l].x - b[l].x, c[l].y - b[l].y, cs)) continue;
    if (std::fabs(cs) < kCos75) ++perpendicular;
    if (cs < 0 && std::fabs(cs) > kCos20) through = k;
  }
  if (perpendicular != 2 || through < 0) return false;
  const int k1 = through, k2 = (through + 1) % 3, stem = (through + 2) % 3;
  _FPOINT s1 = p, s2 = SameXY(b[stem], p) ? c[stem] : b[stem];
  if (Dist(b[stem], p) < d && Dist(c[stem], b[stem]) > d) {
    s1 = b[stem];
    s2 = c[stem];
  }
  const _FPOINT t1 = SameXY(b[k1], s1) ? c[k1] : b[k1];
  const _FPOINT t2 = SameXY(b[k2], s1) ? c[k2] : b[k2];
  const _FPOINT q = LineIntersectOrMid(t1, t2, s1, s2);
  if (Dist(q, p) > d) return false;
  node->Pos.x = q.x;
  node->Pos.y = q.y;
  ReattachEnds(*this, nodeId, d);
  SetModified(1);
  return true;
}

bool VltLayer::CentreThreeWayNode(int32_t nodeId, double d) {
  VltNode* node = GetNode(nodeId);
  if (!node || nodeId < 1 || !node->Arcs) return true;
  const _FPOINT p = node->Pos;
  double sx = 0, sy = 0;
  int kept = 0;
  for (int32_t i = 0; i < node->ArcCount && i < 3; ++i) {
    const int32_t e = node->Arcs[i];
    const VltArc* arc = GetArc(std::abs(e));
    if (!arc || e == 0 || !arc->Points || arc->PointCount <= 2) continue;
    const _FPOINT& next = arc->Points[e < 0 ? arc->PointCount - 2 : 1];
    if (Dist(next, p) < d) {
      sx += next.x;
      sy += next.y;
      ++kept;
    }
  }
  if (kept < 2) return true;
  node->Pos.x = sx / kept;
  node->Pos.y = sy / kept;
  ReattachEnds(*this, nodeId, d);
  SetModified(1);
  return true;
}

void VltLayer::SquareArcCorners(double d) {
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    VltArc* arc = GetArc(id);
    if (!arc || !arc->Points || arc->PointCount <= 2) continue;
    if (SquareShortCornerSegments(*arc, d)) {
      UpdateArc(id, false);
      SetModified(1);
    }
  }
}
