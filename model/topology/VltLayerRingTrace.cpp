// Faces of the arc network: arcs at each node in angular order, the choice of the next arc
// (the sharpest right turn, which keeps the face on the right), the ring walkers and the
// signed area of a traced ring.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/layer/VltLayer.h"
#include "model/topology/NodeArcOrder.h"

double AngleOfVectorEps(double dx, double dy) {
  constexpr double kPi = std::numbers::pi;
  if (std::fabs(dx) <= 1e-30) return dy >= 0 ? kPi / 2 : 3 * kPi / 2;
  if (std::fabs(dy) <= 1e-30) return dx > 0 ? 0 : kPi;
  const double a = std::atan(dy / dx);
  if (dx >= 0) return dy >= 0 ? a : a + 2 * kPi;
  return a + kPi;
}

_FPOINT NodeArcPointAt(const VltArc* arcs, int32_t entry, int32_t k) {
  const VltArc& arc = arcs[std::abs(entry)];
  if (!arc.Points || arc.PointCount < 1) return {};
  k = std::clamp(k, 0, arc.PointCount - 1);
  return entry > 0 ? arc.Points[k] : arc.Points[arc.PointCount - 1 - k];
}

_FPOINT NodeArcNeighbourPoint(const VltArc* arcs, int32_t entry) { return NodeArcPointAt(arcs, entry, 1); }

_FPOINT NodeArcLess::PointAt(int32_t entry, int32_t k) const {
  const int64_t a = entry < 0 ? -int64_t(entry) : entry;
  return a <= arcCount ? NodeArcPointAt(arcs, entry, k) : node;
}

bool NodeArcLess::operator()(int32_t a, int32_t b) const {
  _FPOINT pa = PointAt(a, 1), pb = PointAt(b, 1);
  double aa = AngleOfVectorEps(pa.x - node.x, pa.y - node.y);
  double ab = AngleOfVectorEps(pb.x - node.x, pb.y - node.y);
  for (int32_t k = 2; k <= 5 && aa == ab; ++k) {
    pa = PointAt(a, k);
    pb = PointAt(b, k);
    aa = AngleOfVectorEps(pa.x - node.x, pa.y - node.y);
    ab = AngleOfVectorEps(pb.x - node.x, pb.y - node.y);
  }
  if (aa < ab) return true;
  if (aa > ab) return false;
  const double v1x = pa.x - node.x, v1y = pa.y - node.y;
  const double v2x = pb.x - node.x, v2y = pb.y - node.y;
  return v1x * v2y - v1y * v2x > 0;
}

void VltRingWalk::Size(int32_t nodeCount, int32_t arcCount) {
  if (nodeAt.size() < size_t(nodeCount) + 1) nodeAt.assign(size_t(nodeCount) + 1, -1);
  if (arcAt.size() < size_t(arcCount) + 1) arcAt.assign(size_t(arcCount) + 1, -1);
}

int32_t VltLayer::NextArcAtNode(int32_t nodeId, int32_t entry, bool markedOnly) {
  const VltNode* node = GetNode(nodeId);
  if (!node || node->ArcCount < 2 || !node->Arcs) return 0;
  const int32_t* list = node->Arcs;
  const int32_t n = node->ArcCount;
  auto marked = [&](int32_t e) {
    const VltArc* arc = GetArc(std::abs(e), true);
    return arc && (arc->Flags & kVltFlagMark);
  };
  if (n == 2) {
    const int32_t other = list[0] == entry ? list[1] : list[0];
    return !markedOnly || marked(other) ? other : 0;
  }
  int32_t at = -1;
  for (int32_t i = 0; i < n && at < 0; ++i)
    if (list[i] == entry) at = i;
  if (at < 0) return 0;
  for (int32_t step = 1; step < n; ++step) {
    const int32_t e = list[(at + step) % n];
    if (!markedOnly || marked(e)) return e;
  }
  return 0;
}

int32_t VltLayer::TraceRing(int32_t start, int32_t startNode, bool markedOnly, std::vector<int32_t>& ring,
                            VltRingWalk* scratch) {
  VltRingWalk own;
  VltRingWalk& w = scratch ? *scratch : own;
  w.Size(m_nodes.Count, m_arcs.Count);
  w.nodes.assign(1, startNode);
  w.path.assign(1, start);
  // Only the entries this walk made are reset, so the tables stay valid for the next walk.
  auto finish = [&](int32_t code) {
    for (int32_t n : w.nodes)
      if (n >= 0 && size_t(n) < w.nodeAt.size()) w.nodeAt[size_t(n)] = -1;
    for (int32_t e : w.path)
      if (size_t(std::abs(e)) < w.arcAt.size()) w.arcAt[size_t(std::abs(e))] = -1;
    return code;
  };
  for (;;) {
    const int32_t d = w.path.back();
    const int32_t a = std::abs(d);
    VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (!arc) return finish(4);
    if (arc->PointCount <= 3 && arc->N1 == arc->N2) {
      arc->Flags |= 4;
      return finish(2);
    }
    const int32_t nodeId = d > 0 ? arc->N2 : arc->N1;
    if (nodeId == startNode) {
      if (w.path.size() == 2 && w.path[1] == -w.path[0]) {
        arc->Flags |= 4;
        return finish(5);
      }
      ring = w.path;
      return finish(1);
    }
    VltNode* node = nodeId >= 1 && nodeId <= m_nodes.Count ? GetNode(nodeId) : nullptr;
    if (!node || node->ArcCount < 2) return finish(3);
    const int32_t e = NextArcAtNode(nodeId, -d, markedOnly);
    if (e == 0) {
      if (markedOnly) return finish(3);
      node->Flags |= 4;
      arc->Flags |= 4;
      return finish(4);
    }
    const int32_t ea = std::abs(e);
    if (ea > m_arcs.Count) return finish(4);
    if (w.arcAt[size_t(ea)] >= 0 || ea == std::abs(w.path[0])) {
      node->Flags |= 4;
      arc->Flags |= 4;
      return finish(5);
    }
    if (const int32_t at = w.nodeAt[size_t(nodeId)]; at >= 0) {
      // The walk has looped back onto itself: drop the loop so the ring stays simple.
      for (size_t i = size_t(at); i < w.nodes.size(); ++i) w.nodeAt[size_t(w.nodes[i])] = -1;
      for (size_t i = size_t(at); i < w.path.size(); ++i) w.arcAt[size_t(std::abs(w.path[i]))] = -1;
      w.nodes.resize(size_t(at));
      w.path.resize(size_t(at));
    }
    w.nodeAt[size_t(nodeId)] = int32_t(w.nodes.size());
    w.arcAt[size_t(ea)] = int32_t(w.path.size());
    w.nodes.push_back(nodeId);
    w.path.push_back(e);
  }
}

int32_t VltLayer::TraceRingInSet(int32_t start, int32_t startNode, const std::vector<uint8_t>& arcSet,
                                 std::vector<int32_t>& ring) {
  std::vector<int32_t> path(1, start);
  auto inSet = [&](int32_t e) { return size_t(std::abs(e)) < arcSet.size() && arcSet[size_t(std::abs(e))]; };
  for (;;) {
    const int32_t d = path.back();
    const int32_t a = std::abs(d);
    const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (!arc) return 4;
    if (arc->PointCount <= 3 && arc->N1 == arc->N2) return 2;
    const int32_t nodeId = d > 0 ? arc->N2 : arc->N1;
    if (nodeId == startNode) {
      ring = path;
      return 1;
    }
    VltNode* node = nodeId >= 1 && nodeId <= m_nodes.Count ? GetNode(nodeId) : nullptr;
    if (!node || node->ArcCount < 2 || !node->Arcs) return 3;
    std::stable_sort(node->Arcs, node->Arcs + node->ArcCount, NodeArcLess{m_arcs.Items, m_arcs.Count, node->Pos});
    int32_t at = -1;
    for (int32_t i = 0; i < node->ArcCount && at < 0; ++i)
      if (node->Arcs[i] == -d) at = i;
    if (at < 0) return 4;
    const int32_t e = node->Arcs[(at + 1) % node->ArcCount];
    if (e == -d || !inSet(e)) return 4;
    for (int32_t p : path)
      if (std::abs(p) == std::abs(e)) return 5;
    path.push_back(e);
  }
}

bool VltLayer::TracedRingArea(const int32_t* ring, int32_t n, double& area) const {
  KwPointArray points;
  bool complete = true;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = std::abs(ring[i]);
    const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
    if (!arc || !arc->Points) {
      complete = false;
      continue;
    }
    if (ring[i] > 0)
      for (int32_t k = 0; k + 1 < arc->PointCount; ++k) points.Add(arc->Points[k]);
    else
      for (int32_t k = arc->PointCount - 1; k >= 1; --k) points.Add(arc->Points[k]);
  }
  if (points.GetSize() > 0) points.Add(points[0]);
  area = KwPolygonArea(points);
  return complete;
}
