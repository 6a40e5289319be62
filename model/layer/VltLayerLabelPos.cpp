// Where an arc's label goes and at which angle: at its stored label point snapped onto the
// arc, or at half its length, with the direction of the segment that holds it.
#include <cmath>
#include <cstring>

#include "geometry/core/VectorAngle.h"
#include "model/layer/ArcSegmentGeometry.h"
#include "model/layer/VltLayer.h"

namespace {

double TypedAngle(double dx, double dy, int32_t angleType) {
  if (angleType == 1) return DirectionAngle2Pi(dx, dy);
  if (angleType == 2) return DirectionAngle(dx, dy);
  return LineAngle(dx, dy);
}

}  // namespace

int VltLayer::ArcMidPoint(int32_t arcId, _FPOINT* point, int32_t* segment, double* angle, int32_t angleType) {
  const VltArc* arc = arcId >= 1 ? GetArc(arcId) : nullptr;
  if (!arc || !arc->Points || arc->PointCount < 1) return 0;
  const double sx = GetGridScale()[0], sy = GetGridScale()[1];
  auto segmentLength = [&](int32_t j) {
    return std::hypot((arc->Points[j + 1].x - arc->Points[j].x) * sx, (arc->Points[j + 1].y - arc->Points[j].y) * sy);
  };
  double total = 0;
  for (int32_t j = 0; j + 1 < arc->PointCount; ++j) total += segmentLength(j);
  if (total == 0) {
    if (point) *point = arc->Points[0];
    if (segment) *segment = 0;
    return 0;
  }
  const double half = total / 2;
  double walked = 0;
  for (int32_t j = 0; j + 1 < arc->PointCount; ++j) {
    const double s = segmentLength(j);
    walked += s;
    if (!(walked > half)) continue;
    const _FPOINT& a = arc->Points[j];
    const _FPOINT& b = arc->Points[j + 1];
    const double t = (half - (walked - s)) / s;
    if (point) *point = _FPOINT(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    if (angle) *angle = TypedAngle((b.x - a.x) * sx, (b.y - a.y) * sy, angleType);
    if (segment) *segment = j;
    return 1;
  }
  return 0;
}

int VltLayer::ArcLabelSegment(const VltArc& arc) const { return NearestArcSegmentFoot(arc, arc.Label, nullptr); }

int VltLayer::GetArcLabelPos(int32_t arcId, _FPOINT* point, int32_t* segment, double* angle, int32_t angleType) {
  const VltArc* arc = arcId >= 1 ? GetArc(arcId) : nullptr;
  if (!arc) return 0;
  if (!(arc->Label.z > 0)) {
    int32_t j = 0;
    if (!ArcMidPoint(arcId, point, &j, angle, angleType)) return 0;
    if (segment) *segment = j;
    return 1;
  }
  if (point) {
    point->x = arc->Label.x;
    point->y = arc->Label.y;
  }
  const int32_t s = ArcLabelSegment(*arc);
  if (segment) *segment = s - 1;
  if (angle && s > 0) {
    const double* scale = GetGridScale();
    *angle = TypedAngle((arc->Points[s].x - arc->Points[s - 1].x) * scale[0],
                        (arc->Points[s].y - arc->Points[s - 1].y) * scale[1], angleType);
  }
  return 1;
}

int VltLayer::GetArcLabelAngle(int32_t arcId, double* angle, int32_t angleType) {
  const VltArc* arc = arcId >= 1 ? GetArc(arcId) : nullptr;
  if (!arc) return 0;
  const int32_t arcCount = m_arcs.Count;
  int32_t s = -1;
  bool fromTable = false;
  if (LabelSegTable && LabelSegTableSize > 0) {
    const int32_t head = LabelSegTable[0];
    if (head == arcCount && arcId < LabelSegTableSize) {
      s = LabelSegTable[arcId];
      fromTable = true;
    } else if (head == arcCount + 999 && LabelSegTableSize > 1) {
      s = LabelSegTable[1];
      fromTable = true;
    } else if (head == arcCount + 1999 && 2 + 2 * int64_t(arcId) <= LabelSegTableSize) {
      // The angles follow the first two values, one double per arc from arc 1.
      if (angle) std::memcpy(angle, LabelSegTable + 2 + 2 * (arcId - 1), sizeof(double));
      return 1;
    }
  }
  if (!fromTable) {
    if (!(arc->Label.z > 0)) return ArcMidPoint(arcId, nullptr, nullptr, angle, angleType) ? 1 : 0;
    s = ArcLabelSegment(*arc) - 1;
  }
  if (!angle || s < 0 || s + 1 >= arc->PointCount) return 1;
  const double* scale = GetGridScale();
  *angle = TypedAngle((arc->Points[s + 1].x - arc->Points[s].x) * scale[0],
                      (arc->Points[s + 1].y - arc->Points[s].y) * scale[1], angleType);
  return 1;
}
