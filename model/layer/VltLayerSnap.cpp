// The point the drawing tools snap the cursor to within the pick tolerance.
#include <cmath>

#include "model/base/ControlPoints.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerPick.h"
#include "model/layer/VltLayerRenderHooks.h"

namespace {
enum : uint32_t {
  kSnapNode = 0x1,
  kSnapVertex = 0x2,
  kSnapMidpoint = 0x4,
  kSnapSegment = 0x8,
  kSnapCrossing = 0x10,
  kSnapPoint = 0x40,
  kSnapFrame = 0x80,
  kSnapCurve = 0x400,
  kSnapArcLabel = 0x2000000,
  kSnapPolLabel = 0x4000000,
};
// The tag a caller's exclusion record carries when it means to exclude something.
constexpr int32_t kSnapExclusionTag = 0x35234640;
constexpr double kNone = 1e30;

struct SnapBest {
  double distance = kNone;
  int32_t code = 0;
  _FPOINT point;
  _ITEMID id;

  // Replaces the best when strictly nearer; the first of equals wins.
  bool Offer(double d, int32_t c, const _FPOINT& p, int32_t kind, int32_t hitKind, int32_t item, int32_t index) {
    if (!(d < distance)) return false;
    distance = d;
    code = c;
    point = p;
    id = _ITEMID{};
    id.Kind = uint8_t(kind);
    id.HitKind = uint8_t(hitKind);
    id.ItemId = item;
    id.Index = index;
    return true;
  }
};

// Crossing points of segments of arcs a and b (of one arc: of segments that do not touch).
void ArcCrossings(const VltArc& a, const VltArc& b, bool same, std::vector<_FPOINT>& out) {
  for (int32_t i = 0; i + 1 < a.PointCount; ++i)
    for (int32_t j = same ? i + 2 : 0; j + 1 < b.PointCount; ++j) {
      _FPOINT c;
      if (SegmentsCross(a.Points[i], a.Points[i + 1], b.Points[j], b.Points[j + 1], c)) out.push_back(c);
    }
}
}  // namespace

int32_t VltLayer::FindSnapPoint(uint32_t kinds, const _FPOINT& q, double tx, double ty, bool round, _FPOINT* outPoint,
                                double* outDistance, _ITEMID* exclusion, double scale) {
  const VltPickBox pick(q, tx, ty, round, PickAxisFactor(q, tx));
  const bool excl = exclusion && exclusion->LayerId == kSnapExclusionTag;
  const int32_t exKind = excl ? exclusion->Kind : 0;
  const int32_t exId = excl ? exclusion->ItemId : 0;
  const int32_t exIndex = excl ? exclusion->Index : 0;
  SnapBest pointLike, lineLike;

  if (kinds & kSnapPoint) {
    const VltPickStyle style(*this, kVltKindPnt, scale);
    for (int32_t id = 1; id <= m_pnts.Count; ++id) {
      const VltPnt* p = GetPnt(id);
      if (!p || (exKind == kVltKindPnt && exId == id) || !pick.Accepts(p->Pos)) continue;
      const double d = pick.Plain(p->Pos);
      if (d < pointLike.distance && style.Shown(id)) pointLike.Offer(d, 64, p->Pos, kVltKindPnt, 0, id, 0);
    }
  }
  if (kinds & kSnapNode) {
    const VltPickStyle style(*this, kVltKindNode, scale);
    for (int32_t id = 1; id <= m_nodes.Count; ++id) {
      const VltNode* n = GetNode(id);
      if (!n || (exKind == kVltKindNode && exId == id) || !pick.Accepts(n->Pos)) continue;
      const double d = pick.Plain(n->Pos);
      if (d < pointLike.distance && style.Shown(id)) pointLike.Offer(d, 1, n->Pos, kVltKindNode, 0, id, 0);
    }
  }

  const uint32_t arcKinds = kSnapVertex | kSnapSegment | kSnapMidpoint | kSnapArcLabel | kSnapCurve;
  const VltPickStyle arcStyle(*this, kVltKindArc, scale);
  if (kinds & arcKinds) {
    for (int32_t id = 1; id <= m_arcs.Count; ++id) {
      const VltArc* arc = GetArc(id);
      if (!arc || pick.BoxMisses(arc->Bounds)) continue;
      int styleState = 0;
      auto hidden = [&] {
        if (styleState == 0) styleState = arcStyle.Shown(id) ? 1 : -1;
        return styleState < 0;
      };
      // A nearer candidate of a hidden arc ends that arc's visit.
      auto offer = [&](SnapBest& best, const _FPOINT& p, int32_t code, int32_t hitKind, int32_t index) {
        if (!pick.Accepts(p)) return true;
        const double d = pick.Plain(p);
        if (!(d < best.distance)) return true;
        if (hidden()) return false;
        best.Offer(d, code, p, kVltKindArc, hitKind, id, index);
        return true;
      };
      const int32_t n = arc->PointCount;
      bool go = true;
      if (kinds & kSnapVertex)
        for (int32_t i = 1; go && i < n - 1; ++i)
          if (!(exKind == kVltKindArc && exId == id && exIndex == i)) go = offer(pointLike, arc->Points[i], 2, 0, i);
      if (go && (kinds & kSnapSegment))
        for (int32_t i = 0; go && i + 1 < n; ++i)
          go = offer(lineLike, pick.Nearest(arc->Points[i], arc->Points[i + 1]), 8, 0, i);
      if (go && (kinds & kSnapMidpoint))
        for (int32_t i = 0; go && i + 1 < n; ++i) {
          const _FPOINT& a = arc->Points[i];
          const _FPOINT& b = arc->Points[i + 1];
          go = offer(pointLike, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, 4, 1, i);
        }
      // Only stored label points are offered; a computed one needs the label placement.
      if (go && (kinds & kSnapArcLabel) && arc->Label.z > 0)
        go = offer(pointLike, {arc->Label.x, arc->Label.y, 0}, int32_t(kSnapArcLabel), 1, 0);
      if (go && (kinds & kSnapCurve))
        if (const ArcCurve* curve = GetArcCurve(id, true)) {
          for (intptr_t c = 0; go && c < curve->Points.GetSize(); ++c)
            go = offer(pointLike, curve->Points[c], 1024, 1, int32_t(c));
        }
    }
  }

  if (kinds & kSnapPolLabel)
    for (int32_t id = 1; id <= m_pols.Count; ++id) {
      const VltPol* pol = GetPol(id);
      if (!pol || pol->Label.z <= 0) continue;
      const _FPOINT p{pol->Label.x, pol->Label.y, 0};
      if (pick.Accepts(p)) pointLike.Offer(pick.Plain(p), 4, p, kVltKindPol, 0, id, 0);
    }

  if (kinds & kSnapCrossing) {
    std::vector<int32_t> near;
    for (int32_t id = 1; id <= m_arcs.Count; ++id) {
      const VltArc* arc = GetArc(id);
      if (!arc || pick.BoxMisses(arc->Bounds)) continue;
      for (int32_t i = 0; i + 1 < arc->PointCount; ++i)
        if (pick.Accepts(pick.Nearest(arc->Points[i], arc->Points[i + 1])) && arcStyle.Shown(id)) {
          near.push_back(id);
          break;
        }
    }
    for (size_t i = 0; i < near.size(); ++i)
      for (size_t j = i; j < near.size(); ++j) {
        std::vector<_FPOINT> points;
        ArcCrossings(*GetArc(near[i]), *GetArc(near[j]), i == j, points);
        // Crossings get no box test: a crossing just outside the box still competes.
        for (const _FPOINT& p : points)
          if (pick.InEllipse(p)) pointLike.Offer(pick.Plain(p), 16, p, kVltKindArc, 0, near[i], 0);
      }
  }

  if (kinds & kSnapFrame) {
    _FPOINT corners[4];
    if (GetCorners(corners))
      for (int c = 0; c < 4; ++c) {
        const _FPOINT p = pick.Nearest(corners[c], corners[(c + 1) % 4]);
        if (pick.Accepts(p)) lineLike.Offer(pick.Plain(p), 128, p, 0, 0, 0, 0);
      }
  }

  const SnapBest* winner = nullptr;
  if (pointLike.code && lineLike.code) {
    const double r = std::hypot(tx, ty), p = pointLike.distance, s = lineLike.distance;
    winner = (p <= 2 * s || p < r / 3 || (s > r && r > p)) ? &pointLike : &lineLike;
  } else if (pointLike.code) {
    winner = &pointLike;
  } else if (lineLike.code) {
    winner = &lineLike;
  }
  if (!winner) {
    if (outPoint) outPoint->z = 0;
    if (outDistance) *outDistance = kNone;
    return 0;
  }
  if (outPoint) *outPoint = {winner->point.x, winner->point.y, 0};
  if (outDistance) *outDistance = winner->distance;
  if (exclusion) {
    *exclusion = winner->id;
    exclusion->LayerId = int32_t(GetId());
  }
  return winner->code;
}
