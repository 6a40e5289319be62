#include "geometry/core/SegmentGeometry.h"

#include <cmath>
#include <numbers>

#include "geometry/core/VectorAngle.h"
#include "geometry/projection/PlaneRectProjection.h"

bool LineIntersectParams(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, double& t,
                         double& u) {
  if ((p1.x == p2.x && p1.y == p2.y) || (q1.x == q2.x && q1.y == q2.y)) return false;
  const double c = (p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x);
  if (c == 0) return false;
  t = ((q2.y - q1.y) * (q2.x - p1.x) - (q2.x - q1.x) * (q2.y - p1.y)) / c;
  u = ((p2.x - p1.x) * (q2.y - p1.y) - (p2.y - p1.y) * (q2.x - p1.x)) / c;
  return true;
}

bool LineSegmentIntersection(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, _FPOINT& out) {
  double t = 0, u = 0;
  if (!LineIntersectParams(p1, p2, q1, q2, t, u) || u < 0 || u > 1) return false;
  out = _FPOINT(u * q1.x + (1 - u) * q2.x, u * q1.y + (1 - u) * q2.y, u * q1.z + (1 - u) * q2.z);
  return true;
}

bool PointInsideSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  const double dx = b.x - a.x, dy = b.y - a.y, ex = p.x - a.x, ey = p.y - a.y;
  double param = 0;
  if (std::fabs(dx) > std::fabs(dy)) {
    if (ex == 0 || std::fabs(dy / dx - ey / ex) > 1e-15) return false;
    param = ex / dx;
  } else if (dy != 0) {
    if (ey == 0 || std::fabs(dx / dy - ex / ey) > 1e-15) return false;
    param = ey / dy;
  }
  return param > 0 && param < 1;
}

double AbsCosAngle(const _FPOINT& a1, const _FPOINT& a2, const _FPOINT& b1, const _FPOINT& b2) {
  const double ax = a2.x - a1.x, ay = a2.y - a1.y, bx = b2.x - b1.x, by = b2.y - b1.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0) return 0;
  return std::fabs((ax * bx + ay * by) / (la * lb));
}

bool WrapLongitude(_FPOINT& p, bool eastward) {
  const double x = p.x;
  if (eastward) {
    if (p.x < -90)
      p.x += 360;
    else if (p.x > 180)
      p.x -= 360;
  } else {
    if (p.x > 90)
      p.x -= 360;
    else if (p.x < -180)
      p.x += 360;
  }
  return p.x != x;
}

double VertexTurnAngle(const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2, int flags) {
  _FPOINT a = p0, b = p1, c = p2;
  if (flags & 1) {
    PlaneRectProjection plane;
    plane.SetupOrigin(p1, 1, 1.0);
    plane.LonLatToXY(p0, a);
    plane.LonLatToXY(p1, b);
    plane.LonLatToXY(p2, c);
  }
  const double a1 = DirectionAngle2Pi(a.x - b.x, a.y - b.y), a2 = DirectionAngle2Pi(c.x - b.x, c.y - b.y);
  const double e = a2 - a1;
  if (flags & 2) return e;
  const double m = std::fabs(e);
  return m > std::numbers::pi ? 2 * std::numbers::pi - m : m;
}
