// Visible runs of an arc for its label position.
#include "render/paint/arcs/VisibleRunClipper.h"

#include <algorithm>
#include <cmath>

#include "geometry/core/PointInPolygon.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr double kSnap = 1e-10;

bool Degenerate(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

double SnapToUnit(double t) {
  if (std::fabs(t) < kSnap) return 0;
  if (std::fabs(t - 1) < kSnap) return 1;
  return t;
}

int32_t IntersectSegments(const _FPOINT& p, const _FPOINT& q, const _FPOINT& a, const _FPOINT& b, _FPOINT& at,
                          double& t, double& u) {
  if (Degenerate(p, q) || Degenerate(a, b)) return 0;
  if (std::max(p.x, q.x) < std::min(a.x, b.x) || std::max(a.x, b.x) < std::min(p.x, q.x) ||
      std::max(p.y, q.y) < std::min(a.y, b.y) || std::max(a.y, b.y) < std::min(p.y, q.y))
    return 0;
  const double rx = q.x - p.x, ry = q.y - p.y, sx = b.x - a.x, sy = b.y - a.y;
  const double den = rx * sy - ry * sx;
  if (den != 0) {
    t = ((a.x - p.x) * sy - (a.y - p.y) * sx) / den;
    u = ((a.x - p.x) * ry - (a.y - p.y) * rx) / den;
    if (t < -kSnap || t > 1 + kSnap || u < -kSnap || u > 1 + kSnap) return 0;
    t = SnapToUnit(t);
    u = SnapToUnit(u);
    if (t < 0 || t > 1 || u < 0 || u > 1) return 0;
    at = _FPOINT{p.x + t * rx, p.y + t * ry, 0};
    if (t > 0 && t < 1) return u != 0 && u != 1 ? -1 : 1;
    return 1;
  }
  // Parallel: only collinear segments meet.
  if ((a.x - p.x) * ry - (a.y - p.y) * rx != 0) return 0;
  const double len2 = rx * rx + ry * ry;
  double ta = ((a.x - p.x) * rx + (a.y - p.y) * ry) / len2, tb = ((b.x - p.x) * rx + (b.y - p.y) * ry) / len2;
  if (ta > tb) std::swap(ta, tb);
  if (ta == 0 || tb == 1) return 1;
  if (ta > 0 && tb < 1) {
    t = ta;
    at = _FPOINT{p.x + ta * rx, p.y + ta * ry, 0};
    return -1;
  }
  return 0;
}

bool VisibleRunClipper::AddSegmentRect(const _FPOINT& p, const _FPOINT& q, const _FRECT& r,
                                       std::vector<_FPOINT>& list) {
  if (Degenerate(p, q)) return false;
  double x1 = p.x, y1 = p.y, x2 = q.x, y2 = q.y;
  if (!ClipSegmentToRect(x1, y1, x2, y2, r)) return false;
  const _FPOINT s{x1, y1, 1}, e{x2, y2, 1};
  if (!SameAsLast(s)) {
    Separate(list);
    list.push_back(s);
  }
  list.push_back(e);
  m_last = e;
  return true;
}

bool VisibleRunClipper::AddSegmentQuad(const _FPOINT& p, const _FPOINT& q, const _FPOINT quad[5],
                                       std::vector<_FPOINT>& list) {
  if (Degenerate(p, q)) return false;
  _FPOINT hits[4];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    _FPOINT at;
    double t = 0, u = 0;
    if (IntersectSegments(p, q, quad[i], quad[i + 1], at, t, u) == -1) hits[n++] = at;
  }
  if (n == 0) {
    if (PointInPolygonXY(p, quad, 5) <= 0) return false;
    if (!SameAsLast(p)) {
      Separate(list);
      list.push_back(Visible(p));
    }
    list.push_back(Visible(q));
    m_last = q;
    return true;
  }
  if (n == 2) {
    // Crossings in the order met from P.
    auto d2 = [&](const _FPOINT& h) { return (h.x - p.x) * (h.x - p.x) + (h.y - p.y) * (h.y - p.y); };
    if (d2(hits[1]) < d2(hits[0])) std::swap(hits[0], hits[1]);
    Separate(list);
    list.push_back(Visible(hits[0]));
    list.push_back(Visible(hits[1]));
    m_last = hits[1];
    return true;
  }
  if (n != 1) return false;
  if (SameAsLast(p)) {
    list.push_back(Visible(hits[0]));
    m_last = hits[0];
    return true;
  }
  Separate(list);
  if (PointInPolygonXY(p, quad, 5) <= 0) {
    list.push_back(Visible(hits[0]));
    list.push_back(Visible(q));
    m_last = q;
  } else {
    list.push_back(Visible(p));
    list.push_back(Visible(hits[0]));
    m_last = hits[0];
  }
  return true;
}
