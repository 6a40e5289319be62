// Keeping an arc's label point on the arc after its shape changed.
#include <cmath>

#include "model/layer/ArcSegmentGeometry.h"
#include "model/layer/VltLayer.h"

int ProjectRectCentreOnSegment(const _FPOINT& a, const _FPOINT& b, const _FRECT& rect, _FPOINT& foot, double& squared) {
  if (KwPointEquals(a, b)) return 0;
  const double cx = (rect.minx + rect.maxx) / 2, cy = (rect.miny + rect.maxy) / 2;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = ((cx - a.x) * dx + (cy - a.y) * dy) / (dx * dx + dy * dy);
  if (t < 0 || t > 1) return 0;
  foot = _FPOINT(a.x + t * dx, a.y + t * dy, 0);
  squared = (foot.x - cx) * (foot.x - cx) + (foot.y - cy) * (foot.y - cy);
  return 1;
}

int32_t NearestArcSegmentFoot(const VltArc& arc, const _FPOINT& p, _FPOINT* foot) {
  // The first bound is the diagonal itself, not its square.
  const double diagonal = std::hypot(arc.Bounds.maxx - arc.Bounds.minx, arc.Bounds.maxy - arc.Bounds.miny);
  const _FRECT square{p.x - diagonal, p.y - diagonal, p.x + diagonal, p.y + diagonal};
  double bound = diagonal;
  int32_t best = 0;
  for (int32_t i = 0; arc.Points && i + 1 < arc.PointCount; ++i) {
    _FPOINT at;
    double squared;
    if (!ProjectRectCentreOnSegment(arc.Points[i], arc.Points[i + 1], square, at, squared)) continue;
    if (squared < bound) {
      bound = squared;
      best = i + 1;
      if (foot) *foot = at;
    }
  }
  return best;
}

int VltLayer::GetArcCP(int32_t arcId, const _FPOINT& position) {
  VltArc* arc = GetArc(arcId);
  if (!arc || arcId < 1) return 0;
  _FPOINT best;
  const bool found = NearestArcSegmentFoot(*arc, position, &best) > 0;
  if (!found) {
    arc->Label.z = 0;
    return 0;
  }
  arc->Label = _FPOINT(best.x, best.y, 1);
  return 1;
}

int VltLayer::RefreshArcCP(int32_t arcId) {
  const VltArc* arc = GetArc(arcId);
  if (!arc || arcId < 1 || !(arc->Label.z > 0)) return 0;
  const _FPOINT label = arc->Label;
  return GetArcCP(arcId, label);
}
