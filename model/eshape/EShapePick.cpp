#include "model/eshape/EShapePick.h"

#include <cmath>

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"

void EShapePick::AddHit(int32_t index, int32_t kind, double distance, const _FPOINT* point) {
  if (kind == kEShapeHitVertex || kind == kEShapeHitSegment) {
    for (size_t i = hits.size(); i-- > 0;) {
      const EShapeHit& h = hits[i];
      if (h.kind != kEShapeHitVertex && h.kind != kEShapeHitSegment) continue;
      if (h.distance < distance) return;
      if (h.distance > distance) hits.erase(hits.begin() + std::ptrdiff_t(i));
    }
  }
  hits.push_back({elm, index, kind, distance, point ? *point : _FPOINT()});
}

int EShapePick::HitInside() {
  AddHit(0, kEShapeHitInside, 0, nullptr);
  return kEShapeHitInside;
}

int EShapePick::HitInsideDeviceBox(const _FPOINT corners[4]) {
  KwArray<_FPOINT> ring;
  ring.Vector().assign(corners, corners + 4);
  ring.Add(corners[0]);
  return PointInPolygon(deviceQ, ring) == 1 ? HitInside() : 0;
}

int EShapePick::HitVertices(const _FPOINT* points, size_t count) {
  size_t best = count;
  for (size_t i = 0; i < count; ++i) {
    if (PointRectOutcode(points[i], R)) continue;
    const double d = KwDistance2D(points[i], Q);
    if (limit && d > T) continue;
    if (d <= D) {
      D = d;
      best = i;
    }
  }
  if (best == count) return 0;
  AddHit(int32_t(best), kEShapeHitVertex, D, &points[best]);
  return kEShapeHitVertex;
}

int EShapePick::HitSegments(const _FPOINT* points, size_t count) {
  size_t best = count;
  _FPOINT bestPoint;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (SegmentOutsideRect(points[i], points[i + 1], R)) continue;
    double offset[3];
    _FPOINT nearest;
    SegmentNearestToRectCenter(offset, points[i], points[i + 1], R, &nearest);
    const double dx = offset[0], dy = offset[1];
    if (limit) {
      if (std::sqrt(dx * dx / Tx + dy * dy / Ty) > 1) continue;
    } else if (PointRectOutcode(nearest, R)) {
      continue;
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d <= D) {
      D = d;
      best = i;
      bestPoint = nearest;
    }
  }
  if (best == count) return 0;
  AddHit(int32_t(best), kEShapeHitSegment, D, &bestPoint);
  return kEShapeHitSegment;
}

double EShapePick::RimDistance(const _FPOINT& centre, double radius) const {
  return std::fabs(radius - KwDistance2D(centre, Q));
}

int EShapePick::HitRim(const _FPOINT& centre, double radius) {
  const double d = RimDistance(centre, radius);
  if (!(d <= T && d <= D)) return 0;
  D = d;
  AddHit(0, kEShapeHitSegment, d, nullptr);
  return kEShapeHitSegment;
}
