#include "geometry/fit/QuadWarp.h"

#include <cmath>
#include <numbers>

#include "geometry/core/PointInPolygon.h"

namespace {

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

}  // namespace

// coefficients: 0 cross(e3, k), 1 cross(e1, k), 2 k.x, 3 k.y, 4 e1.x e3.y, 5 e3.x e1.y,
// 6 e1.x, 7 e1.y, 8 e3.x, 9 e3.y.
void QuadWarp::Setup(const _FPOINT q[4]) {
  for (int i = 0; i < 4; ++i) {
    cornerX[i] = q[i].x;
    cornerY[i] = q[i].y;
  }
  const double e1x = q[1].x - q[0].x, e1y = q[1].y - q[0].y;
  const double e3x = q[3].x - q[0].x, e3y = q[3].y - q[0].y;
  const double kx = q[0].x - q[1].x + q[2].x - q[3].x, ky = q[0].y - q[1].y + q[2].y - q[3].y;
  coefficients[0] = Cross(e3x, e3y, kx, ky);
  coefficients[1] = Cross(e1x, e1y, kx, ky);
  coefficients[2] = kx;
  coefficients[3] = ky;
  coefficients[4] = e1x * e3y;
  coefficients[5] = e3x * e1y;
  coefficients[6] = e1x;
  coefficients[7] = e1y;
  coefficients[8] = e3x;
  coefficients[9] = e3y;
  failures = 0;
}

int QuadWarp::ToUnit(const _FPOINT& p, double& s, double& t) {
  const double dx = p.x - cornerX[0], dy = p.y - cornerY[0];
  const double kd = Cross(coefficients[2], coefficients[3], dx, dy);
  const double e1e3 = coefficients[4] - coefficients[5];
  const double e1d = Cross(coefficients[6], coefficients[7], dx, dy);
  const double e3d = Cross(coefficients[8], coefficients[9], dx, dy);
  int ok = 1;
  if (!SolveQuadraticUnit(coefficients[0], kd - e1e3, e1d, s)) {
    ++failures;
    s = 1000;
    ok = 0;
  }
  if (!SolveQuadraticUnit(coefficients[1], kd + e1e3, e3d, t)) {
    ++failures;
    t = 1000;
    ok = 0;
  }
  return ok;
}

int QuadWarp::MapPoint(const _FPOINT& p, const _FPOINT r[4], _FPOINT& out) {
  double s = 0, t = 0;
  const int ok = ToUnit(p, s, t);
  if (!ok) ++failures;
  const double w0 = (1 - s) * (1 - t), w1 = (1 - s) * t, w2 = s * t, w3 = s * (1 - t);
  out.x = w0 * r[0].x + w1 * r[1].x + w2 * r[2].x + w3 * r[3].x;
  out.y = w0 * r[0].y + w1 * r[1].y + w2 * r[2].y + w3 * r[3].y;
  out.z = p.z;
  return ok;
}

int QuadWarp::RebaseOnRect(const _FPOINT q[4], _FPOINT r[4], bool inscribed) {
  Setup(q);
  int longest = 0;
  double best = -1;
  for (int i = 0; i < 4; ++i) {
    const double len = std::hypot(q[(i + 1) % 4].x - q[i].x, q[(i + 1) % 4].y - q[i].y);
    if (len > best) {
      best = len;
      longest = i;
    }
  }
  const _FPOINT& a = q[longest];
  const _FPOINT& b = q[(longest + 1) % 4];
  KwArray<_FPOINT> corners({q[0], q[1], q[2], q[3]});
  _FPOINT rect[4];
  if (!(inscribed ? InscribedRect(corners, a.x - b.x, a.y - b.y, rect)
                  : BoundingRect(corners, a.x - b.x, a.y - b.y, rect)))
    return 0;
  _FPOINT mapped[4];
  for (int i = 0; i < 4; ++i) {
    if (!MapPoint(rect[i], r, mapped[i])) return 0;
  }
  if (failures > 0) return 0;
  Setup(rect);
  for (int i = 0; i < 4; ++i) r[i] = mapped[i];
  return 1;
}

int QuadWarp::FitInnerRect(const _FPOINT q[4], _FPOINT r[4]) { return RebaseOnRect(q, r, true); }

int QuadWarp::MapBoundingBox(const _FPOINT q[4], _FPOINT r[4]) { return RebaseOnRect(q, r, false); }

int SolveQuadraticUnit(double a, double b, double c, double& root) {
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  const double q = (b > 0) ? -(b + std::sqrt(disc)) / 2 : -(b - std::sqrt(disc)) / 2;
  if (a == 0) {
    root = c / q;
  } else if (q == 0) {
    root = 0;
  } else {
    const double r1 = q / a, r2 = c / q;
    const double f1 = r1 * (r1 - 1), f2 = r2 * (r2 - 1);
    if (f1 < 0)
      root = r1;
    else if (f2 < 0)
      root = r2;
    else
      root = (f1 < f2) ? r1 : r2;
  }
  return 1;
}

void RotatePoints(_FPOINT* pts, intptr_t count, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  for (intptr_t i = 0; i < count; ++i) {
    const double x = pts[i].x, y = pts[i].y;
    pts[i].x = x * c - y * s;
    pts[i].y = x * s + y * c;
  }
}

void FRectScaleAtCenter(_FRECT& r, double f) {
  const double w = (r.maxx - r.minx) * f;
  r.minx = (r.minx + r.maxx) / 2 - w / 2;
  r.maxx = r.minx + w;
  const double h = (r.maxy - r.miny) * f;
  r.miny = (r.miny + r.maxy) / 2 - h / 2;
  r.maxy = r.miny + h;
}

namespace {

// The bounding box of the points in the frame turned to (dx, dy), shrunk in ten steps
// until its corners lie inside the polygon when `inscribed`.
int RotatedRect(const KwArray<_FPOINT>& points, double dx, double dy, _FPOINT out[4], bool inscribed) {
  const double angle = (dx == 0) ? std::numbers::pi / 2 : (dy == 0) ? 0 : std::atan(dy / dx);
  KwArray<_FPOINT> copy(points);
  const intptr_t n = copy.GetSize();
  if (n == 0) return 0;
  double mx = 0, my = 0;
  for (intptr_t i = 0; i < n; ++i) {
    mx += copy[i].x;
    my += copy[i].y;
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  for (intptr_t i = 0; i < n; ++i) {
    copy[i].x -= mx;
    copy[i].y -= my;
  }
  RotatePoints(copy.GetData(), n, -angle);
  _FPOINT lo, hi;
  KwPolylineBounds(copy, lo, hi);
  if (!(hi.x > lo.x && hi.y > lo.y)) return 0;
  _FRECT rect;
  for (int i = 0; i < (inscribed ? 10 : 1); ++i) {
    rect = _FRECT{lo.x, lo.y, hi.x, hi.y};
    FRectScaleAtCenter(rect, 1 - 0.1 * i);
    const _FPOINT c[4] = {
        {rect.minx, rect.miny}, {rect.minx, rect.maxy}, {rect.maxx, rect.maxy}, {rect.maxx, rect.miny}};
    bool inside = true;
    for (const _FPOINT& p : c) inside = inside && PointInPolygon(p, copy) > 0;
    if (inside) break;
  }
  out[0] = _FPOINT(rect.minx, rect.miny);
  out[1] = _FPOINT(rect.minx, rect.maxy);
  out[2] = _FPOINT(rect.maxx, rect.maxy);
  out[3] = _FPOINT(rect.maxx, rect.miny);
  RotatePoints(out, 4, angle);
  for (int i = 0; i < 4; ++i) {
    out[i].x += mx;
    out[i].y += my;
  }
  return 1;
}

}  // namespace

int InscribedRect(const KwArray<_FPOINT>& points, double dx, double dy, _FPOINT out[4]) {
  return RotatedRect(points, dx, dy, out, true);
}

int BoundingRect(const KwArray<_FPOINT>& points, double dx, double dy, _FPOINT out[4]) {
  return RotatedRect(points, dx, dy, out, false);
}
