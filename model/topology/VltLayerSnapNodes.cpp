// Closing the gaps a network keeps where lines from separate sources or from tracing fall
// short of each other: a node is merged with the nearest suitable node within a ground
// distance or, failing that, attached to the nearest arc by splitting it there.
//
// Nodes and arcs are found through grids of their positions and boxes, so the cost grows
// with the number of nodes, not with their square. The pick exclusion the line search
// sets is the layer's state for the mouse tools too: it is given back on every return.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/KwProgress.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/core/SegmentGeometry.h"
#include "model/layer/VltLayer.h"
#include "model/topology/SpatialGrid.h"
#include "model/topology/TopologyLists.h"

namespace {

constexpr int32_t kModeDangling = 0, kModeAnyNode = 1, kModeLines = 2, kModeVertices = 3;
constexpr int32_t kNoJoin = 0x1000, kBridge = 0x2000, kWholeOwnArc = 0x4000, kAligned = 0x8000, kAhead = 0x10000,
                  kNoMerge = 0x20000, kMidpoint = 0x40000;

double Dist(const _FPOINT& a, const _FPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Puts the layer's pick exclusion back as it was when the operation began.
class PickStateGuard {
 public:
  explicit PickStateGuard(VltLayer& layer)
      : m_layer(layer), m_exclusion(layer.PickExclusion), m_vertex(layer.PickVertex) {}
  ~PickStateGuard() {
    m_layer.PickExclusion = m_exclusion;
    m_layer.PickVertex = m_vertex;
  }
  PickStateGuard(const PickStateGuard&) = delete;
  PickStateGuard& operator=(const PickStateGuard&) = delete;

 private:
  VltLayer& m_layer;
  std::array<int32_t, 4> m_exclusion;
  std::array<int32_t, 3> m_vertex;
};

// The arc end at a node entry: the end point and the point next to it on the arc.
struct ArcEndView {
  int32_t arc = 0;
  int32_t vertex = 0;  // index of the end point
  _FPOINT end, next;
};

bool EndOf(const VltLayer& layer, int32_t entry, ArcEndView& out) {
  const int32_t a = std::abs(entry);
  const VltArc* arc = a >= 1 ? layer.GetArc(a) : nullptr;
  if (!arc || !arc->Points || arc->PointCount < 2) return false;
  out.arc = a;
  out.vertex = entry < 0 ? arc->PointCount - 1 : 0;
  out.end = arc->Points[out.vertex];
  out.next = arc->Points[entry < 0 ? out.vertex - 1 : 1];
  return true;
}

}  // namespace

bool VltLayer::NodesShareShortArc(int32_t a, int32_t b) const {
  const VltNode* na = GetNode(a);
  const VltNode* nb = GetNode(b);
  if (!na || !nb || a < 1 || b < 1) return false;
  // The far node of each two-point arc at a node.
  auto shortNeighbours = [&](const VltNode& n, int32_t self) {
    std::vector<int32_t> out;
    for (int32_t i = 0; n.Arcs && i < n.ArcCount; ++i) {
      const VltArc* arc = GetArc(std::abs(n.Arcs[i]));
      if (!arc || arc->PointCount != 2 || std::abs(n.Arcs[i]) < 1) continue;
      out.push_back(arc->N1 == self ? arc->N2 : arc->N1);
    }
    return out;
  };
  const std::vector<int32_t> fa = shortNeighbours(*na, a), fb = shortNeighbours(*nb, b);
  if (std::find(fa.begin(), fa.end(), b) != fa.end()) return true;
  if (na->ArcCount > 2 && nb->ArcCount > 2) return false;
  for (int32_t c : fa)
    if (c != a && c != b && std::find(fb.begin(), fb.end(), c) != fb.end()) return true;
  return false;
}

int VltLayer::FindExtensionHit(const _FPOINT& p, const _FPOINT& b, double tx, double ty, int32_t& arcId,
                               int32_t& segment, _FPOINT& point, double& distance, int32_t exclusion, bool onlyMarked) {
  const _FRECT box{p.x - tx, p.y - ty, p.x + tx, p.y + ty};
  double best = 1e10;
  int found = 0;
  const double dpb = Dist(p, b);
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    const VltArc* arc = GetArc(id);
    if (!arc || !arc->Points || (onlyMarked && !(arc->Flags & kVltFlagMark))) continue;
    if (RectOutsideRect(arc->Bounds, box)) continue;
    const int32_t segs = arc->PointCount - 1;
    for (int32_t j = 0; j < segs; ++j) {
      if ((exclusion & 1) && IsPickExcluded(id, j, 2)) continue;
      if ((exclusion & 2) && IsPickVertexExcluded(id, j, 2)) continue;
      double off[3];
      _FPOINT q;
      SegmentNearestToRectCenter(off, arc->Points[j], arc->Points[j + 1], box, &q);
      const double ex = tx > 0 ? off[0] / tx : (off[0] == 0 ? 0 : 2), ey = ty > 0 ? off[1] / ty : (off[1] == 0 ? 0 : 2);
      if (ex * ex + ey * ey > 1 || Dist(q, b) < dpb) continue;
      // Where the line from b through p crosses this segment or one of its neighbours.
      bool crossed = false;
      int32_t at = j;
      for (int32_t step = 0; step <= 8 && !crossed; ++step) {
        const int32_t s = j + (step % 2 ? (step + 1) / 2 : -(step / 2));
        if (s < 0 || s >= segs) continue;
        if (LineSegmentIntersection(b, p, arc->Points[s], arc->Points[s + 1], q)) {
          crossed = true;
          at = s;
        }
      }
      if (!crossed || PointRectOutcode(q, box) != 0) continue;
      const double d = Dist(q, p);
      if (d < best) {
        best = d;
        arcId = id;
        segment = at;
        point = q;
        distance = d;
        found = 1;
      }
    }
  }
  return found;
}

int32_t VltLayer::SnapNodesEx(int32_t w, double x, int32_t keepEnd, int32_t selection, KwProgress* progress) {
  PickStateGuard pickState(*this);
  const int32_t mode = w & 0xF;
  const bool danglingOnly = ((w >> 4) & 0xF) == 1;
  const bool targetMark = ((w >> 8) & 0xF) == 1;
  const double tol = GetPointTolerance();
  if (x <= 0) x = tol;
  double dx = x, dy = x;
  if (IsDegree()) MetresToNativeLength(x, &dx, &dy);
  if (!(dx > 0) || !(dy > 0)) return 0;

  // Only the line search of modes 2 and 3 looks for arcs by their boxes.
  const bool lineSearch = (mode == kModeLines || mode == kModeVertices) && !(w & kAhead);
  // Grids of node positions and arc boxes, refiled whenever an edit moves something.
  _FRECT extent{1e300, 1e300, -1e300, -1e300};
  int32_t liveNodes = 0;
  for (int32_t id = 1; id <= m_nodes.Count; ++id)
    if (const VltNode* n = GetNode(id)) {
      extent.minx = std::min(extent.minx, n->Pos.x);
      extent.miny = std::min(extent.miny, n->Pos.y);
      extent.maxx = std::max(extent.maxx, n->Pos.x);
      extent.maxy = std::max(extent.maxy, n->Pos.y);
      ++liveNodes;
    }
  if (liveNodes == 0) return 0;
  const double cell = topology::SpatialGrid::CellFor(extent, liveNodes, 3 * std::max(dx, dy));
  topology::SpatialGrid nodeGrid(extent, cell);
  topology::SpatialGrid arcGrid(extent, cell);
  int32_t nodesFiled = 0, arcsFiled = 0;
  auto fileNew = [&] {
    for (; nodesFiled < m_nodes.Count; ++nodesFiled)
      if (const VltNode* n = GetNode(nodesFiled + 1)) nodeGrid.Insert(nodesFiled + 1, n->Pos);
    for (; lineSearch && arcsFiled < m_arcs.Count; ++arcsFiled)
      if (const VltArc* a = GetArc(arcsFiled + 1)) arcGrid.Insert(arcsFiled + 1, a->Bounds);
  };
  fileNew();
  // The arcs at the nodes an edit touches, taken before it; filed again after it.
  std::vector<int32_t> touchedArcs, touchedNodes;
  auto touch = [&](int32_t nodeId) {
    const VltNode* n = GetNode(nodeId);
    if (!n) return;
    touchedNodes.push_back(nodeId);
    for (int32_t k = 0; n->Arcs && k < n->ArcCount; ++k) {
      const int32_t a = std::abs(n->Arcs[k]);
      touchedArcs.push_back(a);
      if (const VltArc* arc = GetArc(a)) {
        touchedNodes.push_back(arc->N1);
        touchedNodes.push_back(arc->N2);
      }
    }
  };
  auto refile = [&] {
    for (int32_t a : touchedArcs)
      if (const VltArc* arc = lineSearch ? GetArc(a) : nullptr) arcGrid.Insert(a, arc->Bounds);
    for (int32_t n : touchedNodes)
      if (const VltNode* node = GetNode(n)) nodeGrid.Insert(n, node->Pos);
    touchedArcs.clear();
    touchedNodes.clear();
    fileNew();
  };
  auto marked = [&](int32_t nodeId) { return ItemHasFlags(kVltKindNode, nodeId, kVltFlagMark); };
  auto hasMarkedArc = [&](int32_t nodeId) {
    const VltNode* n = GetNode(nodeId);
    for (int32_t k = 0; n && n->Arcs && k < n->ArcCount; ++k)
      if (ItemHasFlags(kVltKindArc, std::abs(n->Arcs[k]), kVltFlagMark)) return true;
    return false;
  };
  auto merge = [&](int32_t keep, int32_t drop) {
    MergeNodes(keep, drop, 0, 0);
    const VltNode* n = GetNode(keep);
    if (!(w & kNoJoin) && n && n->ArcCount == 2) JoinArcsAtNode(keep, 0, 0, nullptr, nullptr);
  };
  // Extends the arc of a node entry by one point at `to` beyond its end at the node.
  auto extendEnd = [&](int32_t entry, const _FPOINT& to) {
    const int32_t a = std::abs(entry);
    VltArc* arc = GetArc(a);
    if (!arc || !arc->Points) return;
    UndoSaveArc(a);
    arc = GetArc(a);
    const size_t n = size_t(arc->PointCount);
    auto* grown = static_cast<_FPOINT*>(ReallocBlock(arc->Points, n * sizeof(_FPOINT), (n + 1) * sizeof(_FPOINT)));
    if (!grown) return;
    if (entry < 0) {
      grown[n] = to;
    } else {
      std::memmove(static_cast<void*>(grown + 1), grown, n * sizeof(_FPOINT));
      grown[0] = to;
    }
    arc->Points = grown;
    ++arc->PointCount;
    SetArcTime(*arc, 0);
    RefreshArc(a, true);
  };

  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(m_nodes.Count, 0)), 0) : 0;
  int32_t snaps = 0;
  std::vector<int32_t> candidates;
  for (int32_t i = 1; i <= m_nodes.Count; ++i) {
    if (progress && (uint32_t(i) & mask) == 1 && progress->SetPos(i, m_nodes.Count)) break;
    const VltNode* node = GetNode(i);
    if (!node || !node->Arcs || node->ArcCount < 1) continue;
    const bool dangling = node->ArcCount == 1;
    if (!dangling && (mode == kModeDangling || danglingOnly)) continue;
    if ((selection & 1) && !marked(i)) continue;
    const int32_t ownEntry = node->Arcs[0];
    ArcEndView own;
    if (!EndOf(*this, ownEntry, own)) continue;
    const _FPOINT pos = node->Pos;
    const _FRECT box{pos.x - 1.5 * dx, pos.y - 1.5 * dy, pos.x + 1.5 * dx, pos.y + 1.5 * dy};
    int32_t best = 0;
    double bestDist = 10 * x;

    if (mode <= kModeAnyNode || !(w & kAligned)) {
      nodeGrid.Query(box, candidates);
      for (int32_t j : candidates) {
        const VltNode* other = j != i ? GetNode(j) : nullptr;
        if (!other || PointRectOutcode(other->Pos, box) != 0) continue;
        if (mode == kModeDangling && other->ArcCount != 1) continue;
        if ((selection & 1) && (selection & 2) && !marked(j)) continue;
        double d = 0;
        Distance2(pos, other->Pos, &d, 2);
        if (d > x) continue;
        if ((w & kAligned) && dangling && other->ArcCount == 1) {
          ArcEndView theirs;
          if (!EndOf(*this, other->Arcs[0], theirs)) continue;
          const double g =
              AbsCosAngle(own.next, own.end, theirs.next, theirs.end) * AbsCosAngle(own.next, own.end, pos, other->Pos);
          if (g <= 0) continue;
          d /= g;
        }
        if ((w & kAhead) && Dist(other->Pos, own.next) < Dist(pos, own.next)) continue;
        if (targetMark && !hasMarkedArc(j)) continue;
        if (NodesShareShortArc(i, j)) continue;
        if (d <= bestDist) {
          best = j;
          bestDist = d;
        }
      }
    }

    if (best) {
      touch(i);
      touch(best);
      bool merged = false;
      if (bestDist > tol) {
        const _FPOINT there = GetNode(best)->Pos;
        if (w & kMidpoint) {
          const _FPOINT mid((pos.x + there.x) / 2, (pos.y + there.y) / 2, (pos.z + there.z) / 2);
          MoveNode(i, &mid, 4);
          MoveNode(best, &mid, 4);
          if (w & kNoMerge) {
            ++snaps;
            refile();
            continue;
          }
        } else if (w & kNoMerge) {
          MoveNode(best, &pos, 4);
          ++snaps;
          refile();
          continue;
        } else if ((w & kBridge) || (keepEnd && node->ArcCount > 1)) {
          const _FPOINT pts[2] = {pos, there};
          const int32_t bridge = AddArc(pts, 2, own.arc);
          if (bridge > 0) {
            const int32_t n1 = m_arcs.Items[bridge].N1, n2 = m_arcs.Items[bridge].N2;
            MergeNodes(i, n1, 0, 0);
            MergeNodes(best, n2, 0, 0);
            ++snaps;
          } else {
            MergeNodes(i, best, 0, 0);
          }
          refile();
          continue;
        } else if (keepEnd) {
          extendEnd(ownEntry, there);
          MoveNode(i, &there, 4);
        }
      }
      // Without merging, a node already on its target (within the tolerance) is left as it
      // is and not counted again.
      if (!(w & kNoMerge)) {
        merge(i, best);
        merged = true;
      }
      if (merged) ++snaps;
      refile();
      continue;
    }

    if (mode != kModeLines && mode != kModeVertices) continue;
    // Line targets: the nearest vertex or segment point of another arc, or of the own arc
    // away from its end at this node.
    SetPickExclusion((w & kWholeOwnArc) ? -1 : 1, own.arc, own.vertex, i);
    SetPickVertex(own.arc, own.vertex);
    int32_t hitArc = 0, index = 0;
    _FPOINT hit;
    double hitDist = 0;
    int kind = 0;
    if (w & kAhead) {
      kind = FindExtensionHit(pos, own.next, dx, dy, hitArc, index, hit, hitDist, 3, targetMark) ? 2 : 0;
    } else {
      arcGrid.Query(_FRECT{pos.x - dx, pos.y - dy, pos.x + dx, pos.y + dy}, candidates);
      kind = PickItemAmong(candidates, pos, mode == kModeVertices ? 0x1u : 0x8003u, _FPOINT(dx, dy, 0), hitArc, index,
                           true, true, true, targetMark, &hit, &hitDist);
    }
    if (kind != 1 && kind != 2) continue;
    if (kind == 2 && hitArc == own.arc && index == own.vertex) continue;
    if (hitDist > bestDist) continue;
    const VltArc* target = GetArc(hitArc);
    if (!target) continue;
    const int32_t last = target->PointCount - 1;
    if (kind == 2 && mode == kModeLines && (w & kAligned)) {
      // The line target is where the extended arc end meets the line.
      for (int32_t step = 0; step <= 8; ++step) {
        const int32_t s = index + (step % 2 ? (step + 1) / 2 : -(step / 2));
        if (s < 0 || s >= last) continue;
        _FPOINT q;
        if (LineSegmentIntersection(own.next, own.end, target->Points[s], target->Points[s + 1], q)) {
          hit = q;
          index = s;
          break;
        }
      }
    }
    int32_t t = 0;
    if (kind == 1) {
      t = index == 0 ? target->N1 : (index == last ? target->N2 : 0);
    } else if (hitDist == 0) {
      // A hit on an end point of the arc is its end node.
      if (index == 0 && KwIsNear(*this, hit, target->Points[0]))
        t = target->N1;
      else if (index == last - 1 && KwIsNear(*this, hit, target->Points[last]))
        t = target->N2;
    }
    if (t == i) continue;
    const int32_t e =
        t ? t : (index == 0 ? target->N1 : ((kind == 1 ? index == last : index == last - 1) ? target->N2 : 0));
    if (const VltNode* en = e > 0 ? GetNode(e) : nullptr) {
      bool guarded = false;
      for (int32_t k = 0; en->Arcs && k < en->ArcCount && !guarded; ++k) {
        const VltArc* arc = GetArc(std::abs(en->Arcs[k]));
        guarded = arc && arc->PointCount < 3 && (arc->N1 == i || arc->N2 == i);
      }
      if (guarded) continue;
    }
    touch(i);
    touchedArcs.push_back(hitArc);
    if (t) touch(t);
    if ((w & kNoMerge) && hitDist > tol) {
      MoveNode(i, &hit, 4);
      ++snaps;
      refile();
      continue;
    }
    if (keepEnd && hitDist > 0) extendEnd(ownEntry, hit);
    MoveNode(i, &hit, 4);
    if (!t) {
      // A point that falls on a vertex of the arc splits it there; on an end vertex it
      // meets the end node.
      t = kind == 2 ? MoveArcVertex(hitArc, index, &hit, nullptr, 1 | 8)
                    : MoveArcVertex(hitArc, index, nullptr, nullptr, 1);
      if (!t && kind == 2) {
        if (const VltArc* arc = GetArc(hitArc); arc && arc->Points) {
          if (KwIsNear(*this, hit, arc->Points[0]))
            t = arc->N1;
          else if (KwIsNear(*this, hit, arc->Points[arc->PointCount - 1]))
            t = arc->N2;
        }
      }
    }
    if (t > 0 && t != i && GetNode(t)) {
      touch(t);
      merge(i, t);
      ++snaps;
    }
    refile();
  }
  return snaps;
}
