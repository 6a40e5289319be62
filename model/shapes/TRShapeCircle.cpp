// Circles as rings of vertices (in the plane or geodesically on GRS80), the radius taken
// from a second point, a circle's ground extent and circles turned into polygons.
#include <cmath>

#include "model/base/CoordConvert.h"
#include "model/shapes/TRShape.h"

namespace {
// The ellipsoid of the drawing shapes' geodesic measures: GRS80.
constexpr int kGrs80 = 1;
constexpr double kPi = 3.141592653589793;
}  // namespace

void MakeCirclePoints(const _FPOINT& center, double radius, TRPointList& out, int32_t n, uint32_t mode) {
  if (n < 1) n = 1;
  out.resize(size_t(n) + 1);
  if (mode & 1) {
    const double step = 2 * kPi / n;
    for (int32_t i = 0; i < n; ++i) {
      out[size_t(i)].x = center.x + radius * std::cos(step * i);
      out[size_t(i)].y = center.y + radius * std::sin(step * i);
    }
  } else {
    const double step = 360.0 / n;
    for (int32_t i = 0; i < n; ++i) {
      double lat = 0, lon = 0;
      EllipsoidDestination(center.y, center.x, radius, step * i, &lat, &lon, kGrs80);
      out[size_t(i)].x = lon;
      out[size_t(i)].y = lat;
    }
  }
  out[size_t(n)] = out[0];
}

void MakeCirclePointsThrough(const _FPOINT& center, const _FPOINT& through, TRPointList& out, int32_t n,
                             uint32_t mode) {
  const double radius = (mode & 1) ? std::hypot(through.x - center.x, through.y - center.y)
                                   : EllipsoidDistance(center.y, center.x, through.y, through.x, kGrs80);
  MakeCirclePoints(center, radius, out, n, mode);
}

int CircleToUtm(const _FPOINT& ll, _FPOINT& out, double zoneLon) {
  if (!(zoneLon >= 0)) zoneLon = ll.x;
  const int result = LonLatToTm(ll, out, zoneLon, kGrs80);
  out.z = ll.z;
  return result;
}

int CircleFromUtm(const _FPOINT& u, _FPOINT& out, double zoneLon) {
  const int result = TmToLonLat(u, out, zoneLon, kGrs80);
  out.z = u.z;
  return result;
}

int32_t TRShape::TRCircle::GetBounds(_FRECT& rect) const {
  _FPOINT u, back;
  CircleToUtm(center, u, center.x);
  u.x -= radius;
  u.y -= radius;
  CircleFromUtm(u, back, center.x);
  const double dx = std::fabs(back.x - center.x), dy = std::fabs(back.y - center.y);
  rect.minx = center.x - dx;
  rect.miny = center.y - dy;
  rect.maxx = center.x + dx;
  rect.maxy = center.y + dy;
  return 1;
}

void MakeCirclePolygon(TRShape::TRPolygon& polygon, const _FPOINT& center, double radius) {
  MakeCirclePoints(center, radius, polygon.points, 180, 0);
}

namespace {
std::unique_ptr<TRShape::TRPolygon> CircleAsPolygon(const TRShape::TRCircle& circle, int32_t origin) {
  auto polygon = std::make_unique<TRShape::TRPolygon>();
  polygon->type = TRShape::kPolygon;
  polygon->visible = circle.visible;
  polygon->selected = circle.selected;
  polygon->flags = circle.flags;
  polygon->name = circle.name;
  polygon->description = circle.description;
  polygon->properties = circle.properties;
  polygon->origin = origin;
  polygon->lineColor = circle.lineColor;
  polygon->fillColor = circle.fillColor;
  polygon->width = circle.width;
  MakeCirclePolygon(*polygon, circle.center, circle.radius);
  return polygon;
}
}  // namespace

std::unique_ptr<TRShape::TRPolygon> TRShape::TRCircle::ToPolygon() const { return CircleAsPolygon(*this, 1); }
std::unique_ptr<TRShape::TRPolygon> TRShape::TRCircleMarker::ToPolygon() const { return CircleAsPolygon(*this, 2); }
