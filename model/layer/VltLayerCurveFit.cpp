// Reshaping arcs: through a spline or Bezier curve, by hull thinning, fillets, dropping
// short segments (deleting arcs that collapse) and simplification. A spline fit keeps the
// input points as the arc's curve.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "foundation/KwProgress.h"
#include "geometry/core/SegmentGeometry.h"
#include "geometry/curve/CurvePoints.h"
#include "geometry/curve/PolylineSimplify.h"
#include "model/layer/ArcSegmentGeometry.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr int32_t kFitFillet = 0;
constexpr int32_t kFitHull = 1;
constexpr int32_t kFitHullFillet = 2;
constexpr int32_t kFitShortSegments = 3;
constexpr int32_t kFitSimplify = 4;
constexpr int32_t kFitShortSegmentsDelete = 5;
constexpr int32_t kFitOnlyMarked = 0x1;
constexpr int kCurveSteps = 20;

using Thinner = int (*)(const _FPOINT*, int, double, _FPOINT*);

}  // namespace

double PolylineVertexAngle(const _FPOINT* three, bool degrees) {
  const bool flat =
      (three[0].x == three[1].x && three[0].y == three[1].y) || (three[1].x == three[2].x && three[1].y == three[2].y);
  if (flat) return 0;
  // The turn is what the angle at the vertex falls short of going straight on.
  return std::numbers::pi - VertexTurnAngle(three[0], three[1], three[2], degrees ? 1 : 0);
}

int VltLayer::FitArcCurve(int32_t arcId, int32_t operation, double tolerance, double angleGuard, int32_t curveKind) {
  const VltArc* arc = arcId >= 1 && arcId <= m_arcs.Count ? GetArc(arcId) : nullptr;
  const int32_t least = operation == kFitShortSegmentsDelete ? 2 : 3;
  if (!arc || !(tolerance > 0) || !arc->Points || arc->PointCount < least) return 0;
  KwPointArray input;
  for (int32_t i = 0; i < arc->PointCount; ++i) input.Add(arc->Points[i]);
  const std::vector<_FPOINT> a(arc->Points, arc->Points + arc->PointCount);

  // The curve step.
  std::vector<_FPOINT> b;
  int32_t kind = curveKind;
  if (kind != 0 && a.size() > 3) {
    if (kind == 2) {
      if (!BezierSplinePoints(a, kCurveSteps, b) || b.size() < 2) b.clear();
    } else {
      KwPointArray sampled;
      if (ArcCurve::SplinePoints(input, sampled, tolerance / 2, kCurveSteps) && sampled.GetSize() >= 2)
        b.assign(sampled.GetData(), sampled.GetData() + sampled.GetSize());
    }
  }
  if (b.empty()) {
    b = a;
    kind = 0;
  }

  // Thinning by one of the point-subset methods; false when it leaves no usable line.
  auto thin = [&](Thinner method, double amount) {
    std::vector<_FPOINT> out(b.size());
    const int n = method(b.data(), static_cast<int>(b.size()), amount, out.data());
    if (n < 2) return false;
    out.resize(size_t(n));
    if (n == 2 && KwIsNear(*this, out[0], out[1])) return false;
    b = std::move(out);
    return true;
  };
  if ((operation == kFitHull || operation == kFitHullFillet) && !thin(SimplifyPolylineCone, 0.6 * tolerance)) return 0;
  if ((operation == kFitFillet || operation == kFitHullFillet) && !thin(SimplifyPolylineStrip, tolerance)) return 0;
  if (operation == kFitShortSegments || operation == kFitShortSegmentsDelete) {
    const double guard = angleGuard >= std::numbers::pi ? 0 : angleGuard;
    for (bool removed = true; removed && !(operation == kFitShortSegments && b.size() <= 2);) {
      removed = false;
      for (int64_t i = int64_t(b.size()) - 2; i >= 0; --i) {
        if (i + 1 >= int64_t(b.size())) continue;
        if (!(std::hypot(b[size_t(i) + 1].x - b[size_t(i)].x, b[size_t(i) + 1].y - b[size_t(i)].y) < tolerance))
          continue;
        const size_t s = i == 0 ? 0 : size_t(i) - 1;
        if (guard > 0 && s + 2 < b.size() && guard > PolylineVertexAngle(&b[s], IsDegree())) continue;
        b.erase(b.begin() + (i == 0 ? 1 : i));
        removed = true;
      }
    }
    if (b.size() <= 1) {
      if (operation != kFitShortSegmentsDelete) return 0;
      const int32_t n1 = arc->N1, n2 = arc->N2;
      DeleteArc(arcId);
      if (n1 != n2 && GetNode(n1) && GetNode(n2) && n1 >= 1 && n2 >= 1) MergeNodes(n1, n2, 0, 0);
      return 1;
    }
  }
  if (operation == kFitSimplify && !thin(SimplifyPolylineDP, tolerance)) return 0;
  if (b.size() >= a.size() && kind == 0) return 0;

  // Commit. The ends stay on the arc's nodes whatever the thinning did with them.
  b.front() = a.front();
  b.back() = a.back();
  auto* points = static_cast<_FPOINT*>(AllocBlock(b.size() * sizeof(_FPOINT)));
  if (!points) return 0;
  std::memcpy(static_cast<void*>(points), b.data(), b.size() * sizeof(_FPOINT));
  UndoSaveArc(arcId);
  VltArc& target = m_arcs.Items[arcId];
  FreeBlock(target.Points);
  target.Points = points;
  target.PointCount = static_cast<int32_t>(b.size());
  UpdateArc(arcId, true);
  RefreshArcCP(arcId);
  SetArcTime(m_arcs.Items[arcId], 0);
  if (kind == 1) m_arcCurves->Put(arcId, input, 1, m_arcs.Items[arcId].TM);
  SetModified(1);
  return 1;
}

int VltLayer::FitArcCurveSimple(int32_t arcId, int32_t operation, double tolerance, int32_t curveKind) {
  return FitArcCurve(arcId, operation, tolerance, 0, curveKind);
}

int VltLayer::FitArcCurves(int32_t operation, double tolerance, double angleGuard, int32_t curveKind, int32_t options,
                           KwProgress* progress) {
  const int32_t count = m_arcs.Count;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(count, 0)), 0) : 0;
  int changed = 0;
  for (int32_t id = 1; id <= count; ++id) {
    if (progress && (uint32_t(id) & mask) == 1 && progress->SetPos(id, count)) break;
    if (!GetArc(id)) continue;
    if ((options & kFitOnlyMarked) && !ItemHasFlags(kVltKindArc, id, kVltFlagMark)) continue;
    if (FitArcCurve(id, operation, tolerance, angleGuard, curveKind)) changed = 1;
  }
  return changed;
}
