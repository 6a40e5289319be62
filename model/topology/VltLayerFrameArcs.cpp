// Drawing the frame of a layer's coordinate descriptor into the layer as arcs: one closed
// arc in an empty layer, otherwise chains of two-point arcs from node to node along each
// side, through the nodes that lie on it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/core/RectOutcode.h"
#include "model/layer/VltLayer.h"

int SnapToSegment(const _FRECT& box, const _FPOINT& a, const _FPOINT& b, _FPOINT& p, double& t, double tolerance) {
  if (PointRectOutcode(p, box) != 0) return 0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  t = 0;
  constexpr double kSlopeEps = 1e-15;
  if (std::fabs(dx) > std::fabs(dy)) {
    if (std::fabs(dy / dx - (p.y - a.y) / (p.x - a.x)) > kSlopeEps &&
        (std::fabs(p.y - a.y) > tolerance || std::fabs(p.y - b.y) > tolerance))
      return 0;
    t = (p.x - a.x) / dx;
  } else if (dy != 0) {
    if (std::fabs(dx / dy - (p.x - a.x) / (p.y - a.y)) > kSlopeEps &&
        (std::fabs(p.x - a.x) > tolerance || std::fabs(p.x - b.x) > tolerance))
      return 0;
    t = (p.y - a.y) / dy;
  }
  if (!(t >= 0 && t <= 1)) return 0;
  p.x = (1 - t) * a.x + t * b.x;
  p.y = (1 - t) * a.y + t * b.y;
  return 1;
}

int32_t VltLayer::GetOrCreateNodeAt(const _FPOINT& position) {
  const double tol = Data().Tolerance;
  auto near = [tol, &position](const _FPOINT& q) {
    return std::fabs(q.x - position.x) < tol && std::fabs(q.y - position.y) < tol;
  };
  for (int32_t id = 1; id <= m_nodes.Count; ++id)
    if (const VltNode* n = GetNode(id); n && near(n->Pos)) return id;
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    const VltArc* arc = GetArc(id);
    if (!arc || !arc->Points || PointRectOutcode(position, arc->Bounds) != 0) continue;
    for (int32_t v = 1; v <= arc->PointCount - 2; ++v)
      if (near(arc->Points[v])) {
        if (const int32_t node = SplitArc(id, v, nullptr, nullptr, 1)) return node;
        break;
      }
  }
  const int32_t node = AddNode(1, 0, &position, 0);
  if (node) UndoAddedNode(node);
  return node;
}

namespace {

// Appends a signed arc id to a node's arc list.
bool AppendNodeArc(VltLayer& layer, VltNode& node, int32_t signedArc) {
  const size_t bytes = size_t(node.ArcCount) * sizeof(int32_t);
  auto* list = static_cast<int32_t*>(node.Arcs ? layer.ReallocBlock(node.Arcs, bytes, bytes + sizeof(int32_t))
                                               : VltLayer::AllocBlock(sizeof(int32_t)));
  if (!list) return false;
  list[node.ArcCount++] = signedArc;
  node.Arcs = list;
  return true;
}

}  // namespace

int VltLayer::ConnectNodes(const KwIntArray& nodeIds, int32_t templateRecord) {
  int added = 0;
  for (intptr_t i = 0; i + 1 < nodeIds.GetSize(); ++i) {
    const int32_t a = nodeIds[i], b = nodeIds[i + 1];
    if (!GetNode(a) || !GetNode(b) || a < 1 || b < 1) continue;
    bool exists = false;
    for (const int32_t n : {a, b}) {
      const VltNode& node = m_nodes.Items[n];
      for (int32_t k = 0; node.Arcs && k < node.ArcCount && !exists; ++k) {
        const VltArc* arc = GetArc(std::abs(node.Arcs[k]));
        exists = arc && arc->PointCount == 2 && ((arc->N1 == a && arc->N2 == b) || (arc->N1 == b && arc->N2 == a));
      }
    }
    if (exists) continue;
    const int32_t arcId = AddArcRecord(1, 2, a, b, templateRecord);
    if (!arcId) continue;
    UndoAddedArc(arcId);
    for (const int32_t n : {a, b})
      if (m_nodes.Items[n].ArcCount > 0) UndoSaveNode(n);
    VltArc& arc = m_arcs.Items[arcId];
    arc.Points[0] = m_nodes.Items[a].Pos;
    arc.Points[1] = m_nodes.Items[b].Pos;
    AppendNodeArc(*this, m_nodes.Items[a], arcId);
    AppendNodeArc(*this, m_nodes.Items[b], -arcId);
    UpdateArcBounds(arc);
    ++added;
  }
  return added ? 1 : 0;
}

int32_t VltLayer::AddFrameArcs(int32_t) {
  _FPOINT ring[5];
  if (!GetCorners(ring)) return 0;
  ring[4] = ring[0];
  if (CountArcs() < 1) return AddArc(ring, 5, 0);
  for (int i = 0; i < 4; ++i) GetOrCreateNodeAt(ring[i]);
  const double tol = Data().Tolerance;
  for (int side = 0; side < 4; ++side) {
    const _FPOINT &s = ring[side], &e = ring[side + 1];
    const _FRECT box{std::min(s.x, e.x) - tol, std::min(s.y, e.y) - tol, std::max(s.x, e.x) + tol,
                     std::max(s.y, e.y) + tol};
    std::vector<std::pair<double, int32_t>> onSide;
    for (int32_t id = 1; id <= m_nodes.Count; ++id) {
      VltNode* node = GetNode(id);
      if (!node) continue;
      _FPOINT p = node->Pos;
      double t = 0;
      if (!SnapToSegment(box, s, e, p, t, tol)) continue;
      if (std::fabs(p.x - node->Pos.x) > 1e-15 || std::fabs(p.y - node->Pos.y) > 1e-15) {
        node->Pos.x = p.x;
        node->Pos.y = p.y;
        for (int32_t k = 0; node->Arcs && k < node->ArcCount; ++k) {
          const int32_t entry = node->Arcs[k];
          const int32_t a = std::abs(entry);
          VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
          if (!arc || !arc->Points) continue;
          _FPOINT& end = entry > 0 ? arc->Points[0] : arc->Points[arc->PointCount - 1];
          end.x = p.x;
          end.y = p.y;
          UpdateArcBounds(*arc);
        }
      }
      // Sides 0 and 2 run along y, 1 and 3 along x; 2 and 3 backwards.
      const double key = side % 2 == 0 ? p.y : p.x;
      onSide.emplace_back(side >= 2 ? -key : key, id);
    }
    std::stable_sort(onSide.begin(), onSide.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    KwIntArray chain;
    for (const auto& entry : onSide) chain.Add(entry.second);
    ConnectNodes(chain, 0);
  }
  SetModified(1);
  return 1;
}
