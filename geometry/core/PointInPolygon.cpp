#include "geometry/core/PointInPolygon.h"

#include <algorithm>
#include <cmath>
#include <utility>

int NearlyEqual(double a, double b) { return std::fabs(a - b) < kPolygonTolerance ? 1 : 0; }

namespace {

enum class Mode { kExact, kTolerantXY, kTolerantNudge };

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }
bool NearXY(const _FPOINT& a, const _FPOINT& b) { return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y); }

// The step that moves a point lying on the line of a vertical edge off that line. The
// XY form searches for a step that changes x in double precision; the others use a
// fixed relative step. Both leave x = 0 unmoved.
double NudgeStep(double x, Mode mode) {
  if (mode != Mode::kTolerantXY) return x * 1e-15;
  double f = 1e-15;
  double e = 0;
  for (int i = 0; i < 10; ++i) {
    e = x * f;
    if (x + e > x) return e * 10;
    f *= 10;
  }
  return e;
}

// The crossing count shared by the four tests; points/n is the ring as prepared.
int CrossingTest(const _FPOINT& p, const _FPOINT* pts, size_t n, Mode mode) {
  const bool tolerant = mode != Mode::kExact;
  int count = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const _FPOINT& pi = pts[i];
    const _FPOINT& pj = pts[i + 1];
    if (tolerant ? (NearXY(p, pi) || NearXY(p, pj)) : (SameXY(p, pi) || SameXY(p, pj))) return 0;
    _FPOINT a = pi;
    _FPOINT b = pj;
    if (a.x > b.x) std::swap(a, b);
    if (a.x == b.x) {
      if (!tolerant) {
        if (p.x == a.x) return RayCrossingParity(p, 0, 1, pts, n);
        continue;
      }
      if (a.y == b.y || !NearlyEqual(p.x, a.x)) continue;
      const _FPOINT nudged(p.x + NudgeStep(p.x, mode), p.y);
      if (RayCrossingParity(nudged, 0, 1, pts, n)) return 1;
      if ((p.y >= a.y && p.y <= b.y) || (p.y >= b.y && p.y <= a.y)) return 0;
      for (size_t k = i + 2; k < n; ++k)
        if (NearXY(pts[k], p)) return 0;
      return -1;
    }
    if (!(a.x <= p.x && p.x < b.x)) continue;
    if (p.y > a.y && p.y > b.y) continue;
    if (a.y > p.y && b.y > p.y) {
      ++count;
      continue;
    }
    const double yy = a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x);
    if (tolerant && NearlyEqual(yy, p.y)) return 0;
    if (yy > p.y) ++count;
  }
  if (count & 1) return 1;
  return tolerant ? -1 : 0;
}

std::vector<_FPOINT> ClosedCopy(const _FPOINT* pts, size_t n) {
  std::vector<_FPOINT> ring(pts, pts + n);
  if (n > 0 && (ring.front().x != ring.back().x || ring.front().y != ring.back().y)) ring.push_back(ring.front());
  return ring;
}

}  // namespace

int PointInPolygonXY(const _FPOINT& p, const _FPOINT* points, size_t n) {
  return CrossingTest(p, points, n, Mode::kTolerantXY);
}

int PointInPolygonVec(const _FPOINT& p, const std::vector<_FPOINT>& ring) {
  const std::vector<_FPOINT> closed = ClosedCopy(ring.data(), ring.size());
  return CrossingTest(p, closed.data(), closed.size(), Mode::kTolerantNudge);
}

int PointInPolygonClosed(const _FPOINT& p, const _FPOINT* closed, size_t n) {
  return CrossingTest(p, closed, n, Mode::kTolerantNudge);
}

int PointInPolygonTol(const _FPOINT& p, const KwArray<_FPOINT>& ring) {
  return PointInPolygonVec(p, ring.Vector());
}

int PointInPolygon(const _FPOINT& p, const KwArray<_FPOINT>& ring) {
  std::vector<_FPOINT> reduced;
  reduced.reserve(ring.Vector().size() + 1);
  for (const _FPOINT& q : ring)
    if (reduced.empty() || !SameXY(reduced.back(), q)) reduced.push_back(q);
  const std::vector<_FPOINT> closed = ClosedCopy(reduced.data(), reduced.size());
  return CrossingTest(p, closed.data(), closed.size(), Mode::kExact);
}

int RayCrossingParity(const _FPOINT& p, double a, double b, const _FPOINT* points, size_t n) {
  double px = p.x;
  double py = p.y;
  int count = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const _FPOINT& e = points[i];
    const _FPOINT& f = points[i + 1];
    const double g = a * (f.y - e.y) - b * (f.x - e.x);
    if (g == 0) continue;
    auto position = [&](double& t, double& s) {
      t = (a * (py - e.y) - b * (px - e.x)) / g;
      s = ((f.x - e.x) * (py - e.y) - (f.y - e.y) * (px - e.x)) / g;
    };
    double t = 0;
    double s = 0;
    position(t, s);
    if (t > 0 && t < 1 && s > 0) {
      ++count;
    } else if (s > 0 && (t == 0 || t == 1)) {
      // The ray runs through a vertex: step aside for this and every later edge.
      px += 0.1 * b;
      py -= 0.1 * a;
      position(t, s);
      if (t > 0 && t < 1 && s > 0) ++count;
    }
  }
  return count & 1;
}

int RayCrossingParityVec(const _FPOINT& p, double a, double b, const std::vector<_FPOINT>& ring) {
  return RayCrossingParity(p, a, b, ring.data(), ring.size());
}

int RayCrossingParityArr(const _FPOINT& p, double a, double b, const KwArray<_FPOINT>& ring) {
  return RayCrossingParityVec(p, a, b, ring.Vector());
}

namespace {

// The three cross products shared by the segment and line intersections.
struct CrossTerms {
  double v, w, k;
};

CrossTerms Cross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2) {
  return {(p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x),
          (q2.y - q1.y) * (q2.x - p1.x) - (q2.x - q1.x) * (q2.y - p1.y),
          (p2.x - p1.x) * (q2.y - p1.y) - (p2.y - p1.y) * (q2.x - p1.x)};
}

// Position of q on the line p1-p2, by x unless the line is vertical.
double CollinearPosition(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q) {
  const double dx = p2.x - p1.x;
  return dx != 0 ? (q.x - p1.x) / dx : (q.y - p1.y) / (p2.y - p1.y);
}

int Report(int result, _FPOINT* out, double x, double y) {
  if (out) *out = _FPOINT(x, y, 0);
  return result;
}

}  // namespace

int SegmentIntersection(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2,
                        _FPOINT* out) {
  if (SameXY(p1, p2) || SameXY(q1, q2)) return 0;
  const double minX = std::fmin(p1.x, p2.x), maxX = std::fmax(p1.x, p2.x);
  const double minY = std::fmin(p1.y, p2.y), maxY = std::fmax(p1.y, p2.y);
  if ((q1.x < minX && q2.x < minX) || (q1.x > maxX && q2.x > maxX) || (q1.y < minY && q2.y < minY) ||
      (q1.y > maxY && q2.y > maxY))
    return 0;
  if (SameXY(p1, q1)) {
    if (SameXY(p2, q2)) return Report(-1, out, (p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    return 0;
  }
  if (SameXY(p2, q1)) {
    if (SameXY(p1, q2)) return Report(-1, out, (p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
    return 0;
  }
  const CrossTerms c = Cross(p1, p2, q1, q2);
  if (c.v != 0) {
    const double t = c.w / c.v;
    const double u = c.k / c.v;
    if (t < 0 || t > 1 || u < 0 || u > 1) return 0;
    const bool atEnd = t == 0 || t == 1 || u == 0 || u == 1;
    return Report(atEnd ? 1 : -1, out, (1 - t) * p1.x + t * p2.x, (1 - t) * p1.y + t * p2.y);
  }
  if (c.w != 0 || c.k != 0) return 0;
  double a = CollinearPosition(p1, p2, q1);
  double b = CollinearPosition(p1, p2, q2);
  if (a > b) std::swap(a, b);
  if (a == 1) return Report(1, out, p2.x, p2.y);
  if (b == 0) return Report(1, out, p1.x, p1.y);
  if (b > 1 || a < 0) return 0;
  return Report(-1, out, (1 - a) * p1.x + a * p2.x, (1 - a) * p1.y + a * p2.y);
}

bool RingCrossesItself(const _FPOINT* points, size_t n) {
  while (n > 1 && SameXY(points[n - 1], points[0])) --n;  // the closing edge is implicit
  if (n < 3) return false;
  const size_t edges = n;
  auto from = [&](size_t e) -> const _FPOINT& { return points[e]; };
  auto to = [&](size_t e) -> const _FPOINT& { return points[e + 1 == n ? 0 : e + 1]; };
  auto minX = [&](size_t e) { return std::fmin(from(e).x, to(e).x); };
  auto maxX = [&](size_t e) { return std::fmax(from(e).x, to(e).x); };
  std::vector<size_t> order(edges);
  for (size_t e = 0; e < edges; ++e) order[e] = e;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return minX(a) < minX(b); });
  std::vector<size_t> active;
  for (size_t e : order) {
    const double x = minX(e);
    size_t kept = 0;
    for (size_t a : active)
      if (maxX(a) >= x) active[kept++] = a;
    active.resize(kept);
    for (size_t a : active) {
      const size_t gap = a > e ? a - e : e - a;
      if (gap == 1 || gap == edges - 1) continue;
      if (SegmentIntersection(from(a), to(a), from(e), to(e)) == -1 ||
          SegmentIntersection(from(e), to(e), from(a), to(a)) == -1)
        return true;
    }
    active.push_back(e);
  }
  return false;
}

_FPOINT& ProjectPointOnLine(_FPOINT& out, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  if (SameXY(a, b)) {
    out = b;
    return out;
  }
  const double e = ((b.x - a.x) * (p.x - a.x) + (b.y - a.y) * (p.y - a.y)) /
                   ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  out = _FPOINT(a.x + e * (b.x - a.x), a.y + e * (b.y - a.y), b.z);
  return out;
}

_FPOINT& MovePointByFootOffset(_FPOINT& out, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p,
                               const _FPOINT& q) {
  _FPOINT foot;
  ProjectPointOnLine(foot, a, b, p);
  out = _FPOINT(p.x + (q.x - foot.x), p.y + (q.y - foot.y), 0);
  return out;
}

int LineIntersectionParams(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, double& t,
                           double& u) {
  if (SameXY(p1, p2) || SameXY(q1, q2)) return 0;
  const CrossTerms c = Cross(p1, p2, q1, q2);
  if (c.v != 0) {
    t = c.w / c.v;
    u = c.k / c.v;
    return 1;
  }
  if (c.w != 0 || c.k != 0) return 0;
  t = CollinearPosition(p1, p2, q1);
  u = CollinearPosition(p1, p2, q2);
  return 1;
}

double InterpolateZInTriangle(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, const _FPOINT& c,
                              double tolerance) {
  auto near = [tolerance](const _FPOINT& m, const _FPOINT& n) {
    return std::fabs(m.x - n.x) <= tolerance && std::fabs(m.y - n.y) <= tolerance;
  };
  if (a.z == b.z && b.z == c.z) return a.z;
  if (near(p, a)) return a.z;
  if (near(p, b)) return b.z;
  if (near(p, c)) return c.z;
  if (near(a, b) || near(b, c)) {
    const double s = (p.x - a.x) / (c.x - a.x);
    return (1 - s) * a.z + s * c.z;
  }
  if (near(a, c)) {
    const double s = (p.x - a.x) / (b.x - a.x);
    return (1 - s) * a.z + s * b.z;
  }
  double t = 0;
  double u = 0;
  // A line a-p parallel to b-c only occurs for a degenerate triangle; a.z is the
  // sensible answer there rather than an infinite weight.
  if (!LineIntersectionParams(a, p, b, c, t, u) || t == 0) return a.z;
  const double d = (t - 1) / t;
  return (1 - d) * ((1 - u) * c.z + u * b.z) + d * a.z;
}
