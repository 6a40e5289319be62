// Cleaning line work that crosses itself without nodes, repeats arcs and keeps arcs that
// collapse to nothing: removing degenerate and duplicate arcs, snapping vertices onto
// nearby lines, and the crossing pass that splits arcs wherever they cross or overlap and
// joins them at new nodes.
//
// Pairs of arcs are found through a grid of arc boxes, duplicates through a grid of arc
// end points, so a pass over a national network costs about as much as its size and its
// crossings, not the square of its arc count. What a pass borrows (node marks, the point
// tolerance) is given back on every return.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/KwProgress.h"
#include "geometry/core/RectOutcode.h"
#include "geometry/core/SegmentGeometry.h"
#include "model/layer/VltLayer.h"
#include "model/topology/SpatialGrid.h"
#include "model/topology/TopologyLists.h"

namespace {

constexpr int32_t kOverlaps = 1, kCrossings = 2, kMarkOnly = 4, kSnapVertices = 8, kNoErrorMark = 0x10,
                  kMarkNewNodes = 0x20;

bool Same(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }
bool NearPt(const _FPOINT& a, const _FPOINT& b, double t) {
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
}
double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// Polls the progress object at the steps of its mask; true when the user cancelled.
class Steps {
 public:
  Steps(KwProgress* progress, int64_t total)
      : m_progress(progress),
        m_total(total),
        m_mask(progress ? progress->GetStepMask(uint64_t(std::max<int64_t>(total, 0)), 0) : 0) {}
  bool Stop(int64_t i) const {
    return m_progress && (uint64_t(i) & m_mask) == 1 && m_progress->SetPos(i, m_total) != 0;
  }
  bool Cancelled() const { return m_progress && m_progress->IsCancelled() != 0; }

 private:
  KwProgress* m_progress;
  int64_t m_total;
  uint32_t m_mask;
};

// A recorded point of a segment pair: position and kind.
struct Recorded {
  _FPOINT p;
  int kind;
};

_FRECT Widened(const _FRECT& r, double t) { return {r.minx - t, r.miny - t, r.maxx + t, r.maxy + t}; }

}  // namespace

// ---- degenerate and duplicate arcs ---------------------------------------------------------

int32_t VltLayer::RemoveDegenerateArcs(bool markedOnly, bool markOnly, KwProgress* progress) {
  const Steps steps(progress, m_arcs.Count);
  int32_t count = 0;
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    if (steps.Stop(id)) return ~count;
    const VltArc* arc = GetArc(id);
    if (!arc || (markedOnly && !(arc->Flags & kVltFlagMark))) continue;
    if (!markOnly) {
      if (RemoveDupArcPoints(id)) ++count;
    } else {
      const int32_t n = arc->PointCount;
      bool hit = false;
      for (int32_t v = 0; v < n && !hit; ++v)
        for (int32_t k = 0; k + 1 < n && !hit; ++k)
          if (v != k && v != k + 1 && PointInsideSegment(arc->Points[k], arc->Points[k + 1], arc->Points[v]))
            hit = true;
      if (hit) {
        SetItemFlags(kVltKindArc, id, 0, kVltFlagError);
        ++count;
      }
    }
    arc = GetArc(id);
    if (arc && arc->N1 == arc->N2 && arc->PointCount <= 3) {
      ++count;
      if (markOnly)
        SetItemFlags(kVltKindArc, id, 0, kVltFlagError);
      else
        DeleteArc(id);
    }
  }
  return count;
}

int32_t VltLayer::RemoveBadArcs(int32_t options, bool markOnly, KwProgress* progress) {
  if (progress) progress->ResetTimer(0);
  const int32_t n = RemoveDegenerateArcs((options & 1) != 0, markOnly, progress);
  if (n < 0) return n;
  if (n != 0) CheckArcs(-1, nullptr, nullptr);
  if (progress && progress->IsCancelled()) return ~n;
  if (progress) progress->ResetTimer(0);

  // Two arcs are duplicates only when their first points, or the first and the last, are
  // near: the arcs are filed by both end points and only those are compared.
  const double tol = GetPointTolerance();
  _FRECT extent{1e300, 1e300, -1e300, -1e300};
  for (int32_t id = 1; id <= m_arcs.Count; ++id)
    if (const VltArc* arc = GetArc(id); arc && arc->Points && arc->PointCount > 0) extent.Union(arc->Bounds);
  const double span = std::max(extent.maxx - extent.minx, extent.maxy - extent.miny);
  topology::SpatialGrid ends(extent, std::max({2 * tol, span / 1e8, 1e-300}));
  for (int32_t id = 1; id <= m_arcs.Count; ++id)
    if (const VltArc* arc = GetArc(id); arc && arc->Points && arc->PointCount > 0) {
      ends.Insert(id, arc->Points[0]);
      ends.Insert(id, arc->Points[arc->PointCount - 1]);
    }

  const Steps steps(progress, m_arcs.Count);
  int32_t pairs = 0;
  bool cancelled = false;
  std::vector<int32_t> doomed, candidates;
  for (int32_t e = 1; e <= m_arcs.Count && !cancelled; ++e) {
    if (steps.Stop(e)) cancelled = true;
    const VltArc* a = GetArc(e);
    if (!a || !a->Points || a->PointCount < 1 || ((options & 1) && !(a->Flags & kVltFlagMark))) continue;
    const _FPOINT& first = a->Points[0];
    ends.Query(_FRECT{first.x - tol, first.y - tol, first.x + tol, first.y + tol}, candidates);
    for (int32_t j : candidates) {
      if (j <= e) continue;
      const VltArc* b = GetArc(j);
      if (!b || !b->Points || b->PointCount != a->PointCount) continue;
      if (FRectOutsideExpanded(b->Bounds, a->Bounds, tol)) continue;
      const int32_t np = a->PointCount;
      bool dup = true;
      for (int32_t k = 0; k < np && dup; ++k) dup = NearPt(a->Points[k], b->Points[k], tol);
      if (!dup) {
        dup = true;
        for (int32_t k = 0; k < np && dup; ++k) dup = NearPt(a->Points[k], b->Points[np - 1 - k], tol);
      }
      if (!dup) continue;
      if (markOnly) {
        SetItemFlags(kVltKindArc, e, 0, kVltFlagError);
        SetItemFlags(kVltKindArc, j, 0, kVltFlagError);
      } else {
        const bool keepMarked = (options & 2) && !(a->Flags & kVltFlagMark) && (b->Flags & kVltFlagMark);
        doomed.push_back(keepMarked ? e : j);
      }
      ++pairs;
    }
  }
  for (size_t k = doomed.size(); k-- > 0;) DeleteArc(doomed[k]);
  if (pairs > 0) SetModified(1);
  const int32_t total = n + pairs;
  return cancelled ? ~total : total;
}

// ---- vertex snapping -------------------------------------------------------------------------

int VltLayer::FindSnapTarget(const _FPOINT& p, double tx, double ty, int32_t& arcId, int32_t& index, _FPOINT& point,
                             const std::vector<int32_t>& arcs) {
  const double tol = GetPointTolerance();
  const _FRECT box{p.x - tx, p.y - ty, p.x + tx, p.y + ty};
  for (int pass = 1; pass <= 2; ++pass) {
    for (int32_t id : arcs) {
      const VltArc* arc = GetArc(id);
      if (!arc || !arc->Points || FRectOutsideExpanded(arc->Bounds, box, tol)) continue;
      const int32_t n = arc->PointCount;
      for (int32_t v = 0; v < (pass == 1 ? n : n - 1); ++v) {
        _FPOINT q = arc->Points[v];
        if (pass == 2) {
          double off[3];
          SegmentNearestToRectCenter(off, arc->Points[v], arc->Points[v + 1], box, &q);
        }
        // A point already at p is no target; one merely near p is what the snapping is for
        // (the search box is no wider than the near test).
        if (PointRectOutcode(q, box) != 0 || IsPickExcludedVertex(id, v, pass) || Same(q, p)) continue;
        arcId = id;
        index = v;
        point = q;
        return pass;
      }
    }
  }
  return 0;
}

int32_t VltLayer::SnapArcVertices(bool markedOnly, double factor, KwProgress* progress) {
  const std::array<int32_t, 3> keptVertex = PickVertex;
  const double d = factor * GetPointTolerance();
  const int32_t arcCount = m_arcs.Count;
  const int32_t g = int32_t(std::sqrt(double(arcCount) / 1000 + 1));
  const int64_t total = 2 * int64_t(arcCount);
  const Steps steps(progress, total);
  int32_t snaps = 0;
  bool cancelled = false;
  std::vector<int32_t> list;
  // Splits an arc at a vertex (an end vertex is its node) or at a point after a vertex.
  auto nodeAt = [&](int32_t arcId, int32_t vertex, const _FPOINT* insert) -> int32_t {
    const VltArc* arc = GetArc(arcId);
    if (!arc) return 0;
    if (!insert) {
      if (vertex == 0) return arc->N1;
      if (vertex == arc->PointCount - 1) return arc->N2;
    }
    int32_t added = 0;
    const int32_t node = MoveArcVertex(arcId, vertex, insert, &added, 1);
    if (node > 0 && added > 0) list.push_back(added);
    return node;
  };
  // One cell holding every arc for a small layer, else g by g cells over the frame and
  // the cells beyond each side of it.
  const int32_t lastCell = g <= 1 ? -1 : g;
  for (int32_t k = -1; k <= lastCell && !cancelled; ++k)
    for (int32_t l = -1; l <= lastCell && !cancelled; ++l) {
      CollectArcsInCell(k, l, g, list, markedOnly);
      for (size_t li = 0; li < list.size() && !cancelled; ++li) {
        const int64_t pos = std::min<int64_t>(int64_t(li), total);
        if (steps.Stop(pos + 1)) cancelled = true;
        const int32_t id = list[li];
        const VltArc* arc = GetArc(id);
        if (!arc || (markedOnly && !(arc->Flags & kVltFlagMark))) continue;
        for (int32_t o = 0; o < GetArc(id)->PointCount; ++o) {
          SetPickVertex(id, o);
          const _FPOINT at = m_arcs.Items[id].Points[o];
          int32_t hitArc = 0, index = 0;
          _FPOINT hit;
          // The arc is taken out of its own search while it looks, and always put back.
          m_arcs.Items[id].State = 0;
          const int kind = FindSnapTarget(at, d, d, hitArc, index, hit, list);
          m_arcs.Items[id].State = kVltLive;
          if (!kind) continue;
          const int32_t t = kind == 1 ? nodeAt(hitArc, index, nullptr) : nodeAt(hitArc, index, &hit);
          if (t <= 0 || !GetNode(t)) continue;
          const int32_t r = nodeAt(id, o, nullptr);
          if (r <= 0 || r == t || !GetNode(r)) continue;
          MergeNodes(t, r, 0, 0);
          ++snaps;
          if (!GetArc(id)) break;
          o = -1;  // the arc changed: examine it again from its first vertex
        }
      }
    }
  PickVertex = keptVertex;
  if (snaps) SetModified(1);
  return cancelled ? ~snaps : snaps;
}

// ---- the segment intersection ----------------------------------------------------------------

int32_t IntersectArcPair(VltLayer& layer, int32_t a, int32_t b, int32_t options, KwPointArray* points) {
  return layer.IntersectArcs(a, b, options, points);
}

int32_t VltLayer::IntersectArcs(int32_t a, int32_t b, int32_t options, KwPointArray* points) {
  if (a < 1 || b < 1 || !GetArc(a) || !GetArc(b)) return 0;
  const double tol = GetPointTolerance();
  const bool markMode = (options & kMarkOnly) != 0;
  const bool same = a == b;
  int32_t met = 0;
  Recorded rec[2];
  const int32_t na = GetArc(a)->PointCount;
  // Boxes of runs of b's segments: a run whose box misses segment i holds no segment the
  // quick reject below would let through, so long arcs are passed over a run at a time.
  // The arcs do not change while they are examined: a change returns at once.
  constexpr int32_t kRun = 32;
  std::vector<_FRECT> runs;
  {
    const VltArc& B = m_arcs.Items[b];
    for (int32_t r = 0; B.PointCount - 1 > kRun && r * kRun < B.PointCount - 1; ++r) {
      _FRECT box{1e300, 1e300, -1e300, -1e300};
      for (int32_t k = r * kRun; k <= std::min((r + 1) * kRun, B.PointCount - 1); ++k) {
        box.minx = std::min(box.minx, B.Points[k].x);
        box.miny = std::min(box.miny, B.Points[k].y);
        box.maxx = std::max(box.maxx, B.Points[k].x);
        box.maxy = std::max(box.maxy, B.Points[k].y);
      }
      runs.push_back(box);
    }
  }
  for (int32_t i = 0; i + 1 < na; ++i) {
    const VltArc& A = m_arcs.Items[a];
    const _FPOINT P1 = A.Points[i], P2 = A.Points[i + 1];
    if (Same(P1, P2)) continue;
    const double pminx = std::min(P1.x, P2.x), pmaxx = std::max(P1.x, P2.x);
    const double pminy = std::min(P1.y, P2.y), pmaxy = std::max(P1.y, P2.y);
    const int32_t nb = m_arcs.Items[b].PointCount;
    const int32_t first = same ? i + 1 : 0;
    for (int32_t j = first; j + 1 < nb; ++j) {
      if (!runs.empty() && (j == first || j % kRun == 0)) {
        const _FRECT& run = runs[size_t(j / kRun)];
        if (run.maxx < pminx || run.minx > pmaxx || run.maxy < pminy || run.miny > pmaxy) {
          j = (j / kRun + 1) * kRun - 1;
          continue;
        }
      }
      const VltArc& B = m_arcs.Items[b];
      const _FPOINT Q1 = B.Points[j], Q2 = B.Points[j + 1];
      if (Same(Q1, Q2)) continue;
      if ((Q1.x < pminx && Q2.x < pminx) || (Q1.x > pmaxx && Q2.x > pmaxx) || (Q1.y < pminy && Q2.y < pminy) ||
          (Q1.y > pmaxy && Q2.y > pmaxy))
        continue;
      const double ux = P2.x - P1.x, uy = P2.y - P1.y, vx = Q2.x - Q1.x, vy = Q2.y - Q1.y;
      double D = Cross(ux, uy, vx, vy), T = Cross(Q2.x - P1.x, Q2.y - P1.y, vx, vy),
             S = Cross(ux, uy, Q2.x - P1.x, Q2.y - P1.y);
      if (std::fabs(D) < tol) D = 0;
      if (std::fabs(T) < tol) T = 0;
      if (std::fabs(S) < tol) S = 0;
      int nrec = 0;
      const int32_t lastA = na - 2, lastB = nb - 2;
      if (D != 0) {
        if (!(options & kCrossings) || (T == 0 && S == 0)) continue;
        // Shared end points, in this order; a point that is already a node of both arcs
        // (or joins neighbouring segments of one arc) is no crossing.
        _FPOINT shared;
        bool isShared = true, isNode = false;
        if (Same(P2, Q1)) {
          shared = P2;
          isNode = i == lastA && j == 0;
        } else if (Same(P1, Q2)) {
          shared = P1;
          isNode = i == 0 && j == lastB;
        } else if (Same(P2, Q2)) {
          shared = P2;
          isNode = i == lastA && j == lastB;
        } else if (Same(P1, Q1)) {
          shared = P1;
          isNode = i == 0 && j == 0;
        } else {
          isShared = false;
        }
        if (isShared) {
          if (isNode || (same && std::abs(i - j) == 1)) continue;
          const double t = T / D, s = S / D;
          const bool atEnds = !same && ((std::fabs(T - S) <= tol && std::fabs(S - D) <= tol) ||
                                        (std::fabs(t) <= tol && std::fabs(s - 1) <= tol) ||
                                        (std::fabs(t - 1) <= tol && std::fabs(s) <= tol));
          rec[nrec++] = {shared, atEnds ? 4 : 3};
        } else {
          const double t = T / D, s = S / D;
          if (T != 0 && (t < tol || t > 1 - tol)) continue;
          if (S != 0 && (s < tol || s > 1 - tol)) continue;
          rec[nrec++] = {_FPOINT(P1.x + t * ux, P1.y + t * uy, P1.z + t * (P2.z - P1.z)), 2};
        }
      } else {
        if (!(options & kOverlaps) || T != 0 || S != 0) continue;
        auto within = [tol](const _FPOINT& p, const _FPOINT& q) {
          return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
        };
        if ((within(P1, Q1) && within(P2, Q2)) || (within(P1, Q2) && within(P2, Q1))) {
          rec[nrec++] = {P1, -1};
          rec[nrec++] = {P2, -1};
        } else {
          // Segments that only touch end to end give an empty overlap below; a segment
          // that folds back over the one before it shares an end and still overlaps.
          const bool alongX = std::fabs(ux) > std::fabs(uy);
          _FPOINT R1 = P1, R2 = P2, O1 = Q1, O2 = Q2;
          const double li = alongX ? std::fabs(ux) : std::fabs(uy), lj = alongX ? std::fabs(vx) : std::fabs(vy);
          if (lj > li) {
            std::swap(R1, O1);
            std::swap(R2, O2);
          }
          const double r = alongX ? R2.x - R1.x : R2.y - R1.y;
          if (r == 0) continue;
          double v1 = ((alongX ? O1.x - R1.x : O1.y - R1.y)) / r, v2 = ((alongX ? O2.x - R1.x : O2.y - R1.y)) / r;
          if (v1 > v2) std::swap(v1, v2);
          if (v1 >= 1 || v2 <= 0) continue;
          if (v1 - tol <= 0) v1 = 0;
          if (v2 + tol >= 1) v2 = 1;
          for (double v : {v1, v2})
            if (std::fabs(v) > tol && std::fabs(v - 1) > tol)
              rec[nrec++] = {_FPOINT(R1.x + v * (R2.x - R1.x), R1.y + v * (R2.y - R1.y), R1.z + v * (R2.z - R1.z)), 1};
        }
      }
      if (nrec == 0) continue;

      if (markMode) {
        ++met;
        for (int k = 0; k < nrec && points; ++k) points->Add(_FPOINT(rec[k].p.x, rec[k].p.y, rec[k].kind));
        if (!(options & kNoErrorMark)) {
          SetItemFlags(kVltKindArc, a, 0, kVltFlagError);
          SetItemFlags(kVltKindArc, b, 0, kVltFlagError);
        }
        continue;
      }

      // The node of a recorded point on one arc: its end node, or a split there.
      bool changed = false;
      auto nodeOn = [&](int32_t arcId, int32_t seg, const _FPOINT& at, int32_t* splitVertex) -> int32_t {
        *splitVertex = -1;
        const VltArc* arc = GetArc(arcId);
        if (!arc) return 0;
        const int32_t segs = arc->PointCount - 1;
        const _FPOINT s1 = arc->Points[seg], s2 = arc->Points[seg + 1];
        if (seg == 0 && KwIsNear(*this, at, s1)) return arc->N1;
        if (seg == segs - 1 && KwIsNear(*this, at, s2)) return arc->N2;
        int32_t node = 0;
        if (KwIsNear(*this, at, s1)) {
          node = MoveArcVertex(arcId, seg, nullptr, nullptr, 1);
          *splitVertex = seg;
        } else if (KwIsNear(*this, at, s2)) {
          node = MoveArcVertex(arcId, seg + 1, nullptr, nullptr, 1);
          *splitVertex = seg + 1;
        } else {
          node = MoveArcVertex(arcId, seg, &at, nullptr, 1);
          *splitVertex = seg;
        }
        if (node > 0) {
          changed = true;
          if (options & kMarkNewNodes) SetItemFlags(kVltKindNode, node, 0, kVltFlagCrossNode);
        }
        return node;
      };
      int32_t nodeA = 0, bb = b, jb = j, split = -1;
      for (int k = 0; k < nrec && !nodeA; ++k) {
        nodeA = nodeOn(a, i, rec[k].p, &split);
        if (nodeA > 0 && split >= 0 && same) {
          bb = m_arcs.Count;  // the second part is the layer's newest arc
          jb = j - split;
        }
      }
      if (nodeA > 0 && bb != a && GetArc(bb) && jb >= 0 && jb + 1 < GetArc(bb)->PointCount) {
        int32_t nodeB = 0, splitB = -1;
        for (int k = 0; k < nrec && !nodeB; ++k) nodeB = nodeOn(bb, jb, rec[k].p, &splitB);
        if (nodeB > 0 && nodeB != nodeA && GetNode(nodeB) && GetNode(nodeA)) {
          MergeNodes(nodeA, nodeB, 0, 0);
          changed = true;
        }
      }
      if (changed) return -1;
    }
  }
  return markMode ? met : 0;
}

// ---- the crossing pass ---------------------------------------------------------------------

int VltLayer::SplitArcsAtCrossings(int32_t options, int32_t selection, int32_t* count, KwProgress* progress) {
  // The point tolerance and the node marks are borrowed and given back on every return.
  struct Restore {
    VltLayer& layer;
    double tolerance;
    KwIntArray marks;
    bool marksTaken = false;
    ~Restore() {
      layer.Data().Tolerance = tolerance;
      if (marksTaken) layer.SetItemFlagsList(kVltKindNode, kVltFlagMark, marks, 0);
    }
  } restore{*this, GetPointTolerance(), {}};
  if (count) *count = 0;
  const bool markOnly = (options & kMarkOnly) != 0;
  const bool markedArcs = (selection & 3) != 0;
  auto cancelledWith = [&](int32_t negative) {
    if (count) *count = 1 - negative;
    return 0;
  };
  if (!markOnly) CheckArcs(1, nullptr, nullptr);
  const int32_t n0 = m_nodes.Count;

  if (progress) progress->ResetTimer(0);
  int32_t total = RemoveBadArcs((markedArcs ? 1 : 0) | ((selection & 4) ? 2 : 0), markOnly, progress);
  if (total < 0) return cancelledWith(total);
  if (!(options & kCrossings)) {
    if (count) *count = total;
    return 1;
  }
  if ((options & kSnapVertices) && !markOnly) {
    const int32_t snaps = SnapArcVertices(markedArcs, 1, progress);
    if (snaps < 0) return cancelledWith(snaps);
    if (snaps > 0) {
      const int32_t again = RemoveBadArcs((markedArcs ? 1 : 0) | ((selection & 4) ? 2 : 0), false, progress);
      if (again < 0) return cancelledWith(again);
    }
    total += snaps;
  }
  for (int32_t id = 1; id <= m_nodes.Count; ++id) {
    const VltNode* node = GetNode(id);
    for (int32_t k = 0; node && node->Arcs && k < node->ArcCount; ++k) {
      const int32_t e = node->Arcs[k];
      const int32_t a = std::abs(e);
      if (a < 1 || a > m_arcs.Count || !m_arcs.Items[a].IsLive()) continue;
      if (_FPOINT* end = topology::ArcEnd(m_arcs.Items[a], e)) {
        end->x = node->Pos.x;
        end->y = node->Pos.y;
      }
    }
  }

  // Pairs: every live arc k with the arcs from k on (from 1 under selection 2) whose boxes
  // meet its box, found through a grid of arc boxes that takes in the arcs splits make.
  const double tol = GetPointTolerance();
  SetAllItemFlags(kVltKindNode, kVltFlagCrossNode, 0);
  _FRECT extent{1e300, 1e300, -1e300, -1e300};
  int32_t live = 0;
  double sizes = 0;
  for (int32_t id = 1; id <= m_arcs.Count; ++id)
    if (const VltArc* arc = GetArc(id)) {
      extent.Union(arc->Bounds);
      sizes += std::max(arc->Bounds.maxx - arc->Bounds.minx, arc->Bounds.maxy - arc->Bounds.miny);
      ++live;
    }
  const double cell = live ? topology::SpatialGrid::CellFor(extent, live, sizes / live) : 1.0;
  topology::SpatialGrid grid(extent, cell);
  int32_t filed = 0;
  auto fileNew = [&] {
    for (; filed < m_arcs.Count; ++filed)
      if (const VltArc* arc = GetArc(filed + 1)) grid.Insert(filed + 1, arc->Bounds);
  };
  fileNew();
  auto marked = [&](int32_t id) { return (m_arcs.Items[id].Flags & kVltFlagMark) != 0; };
  const Steps steps(progress, m_arcs.Count);
  int32_t changes = 0;
  bool cancelled = false;
  std::vector<int32_t> candidates;
  for (int32_t k = 1; k <= m_arcs.Count && !cancelled; ++k) {
    if (steps.Stop(k)) {
      cancelled = true;
      break;
    }
    if (!GetArc(k) || (markedArcs && !marked(k))) continue;
    const int32_t from = (selection & 2) ? 1 : k;
    grid.Query(Widened(m_arcs.Items[k].Bounds, tol), candidates);
    candidates.erase(candidates.begin(), std::lower_bound(candidates.begin(), candidates.end(), from));
    int32_t repeats = 0;
    for (size_t ci = 0; ci < candidates.size();) {
      const int32_t idx = candidates[ci];
      const VltArc* other = GetArc(idx);
      if ((idx == k && (selection & 0x1000)) || !other || ((selection & 1) && !marked(idx)) ||
          FRectOutsideExpanded(other->Bounds, m_arcs.Items[k].Bounds, tol)) {
        ++ci;
        continue;
      }
      const int32_t before = m_arcs.Count;
      const int32_t r = IntersectArcs(k, idx, options + kMarkNewNodes, nullptr);
      fileNew();
      // Arcs the splits made have the highest ids: those near k join the end of the list.
      for (int32_t added = before + 1; added <= m_arcs.Count; ++added)
        if (const VltArc* arc = GetArc(added); arc && !FRectOutsideExpanded(arc->Bounds, m_arcs.Items[k].Bounds, tol))
          candidates.push_back(added);
      if (r == 0) {
        repeats = 0;
        ++ci;
        continue;
      }
      if (!GetArc(k)) break;
      if (++repeats < 6) {
        ++changes;
        if (r == -1 && !markOnly) continue;  // the same pair again
      } else {
        repeats = 0;
      }
      ++ci;
    }
  }

  KwIntArray crossing;
  for (int32_t id = 1; id <= m_nodes.Count; ++id)
    if (m_nodes.Items[id].Flags & kVltFlagCrossNode) {
      if (m_nodes.Items[id].IsLive()) crossing.Add(id);
      m_nodes.Items[id].Flags &= ~uint32_t(kVltFlagCrossNode);
    }

  if (!cancelled && !markOnly && changes > 0) {
    const int32_t removed = RemoveBadArcs(markedArcs ? 1 : 0, false, progress);
    if (removed >= 0) {
      SetModified(1);
      CheckArcs(1, nullptr, nullptr);
      CollectFlagged(kVltKindNode, kVltFlagMark, restore.marks);
      restore.marksTaken = true;
      SetItemFlagsList(kVltKindNode, kVltFlagMark, crossing, 0);
      SnapNodesEx(1, 10 * tol, 0, 1, progress);
      for (int round = 0; round < 5; ++round) {
        if (progress && progress->IsCancelled()) break;
        if (SnapNodesEx(0x113, 10 * tol, 0, markedArcs ? 3 : 0, progress) == 0) break;
      }
      if (!(progress && progress->IsCancelled())) {
        const Steps joinSteps(progress, m_nodes.Count);
        for (int32_t id = n0 + 1; id <= m_nodes.Count; ++id) {
          if (joinSteps.Stop(id)) break;
          const VltNode* node = GetNode(id);
          if (!node || node->ArcCount != 2 || !node->Arcs || node->Arcs[0] + node->Arcs[1] == 0) continue;
          JoinArcsAtNode(id, 0, 0, nullptr, nullptr);
        }
      }
    }
  }
  if (count) *count = total + changes;
  return 1;
}
