#include "geometry/core/PolygonMeasure.h"

#include <algorithm>
#include <cmath>

#include "geometry/core/VectorAngle.h"

double PolygonSignedAreaXY(const _FPOINT* points, size_t n) {
  if (n < 3) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const _FPOINT& a = points[i];
    const _FPOINT& b = points[(i + 1) % n];
    sum += b.x * a.y - a.x * b.y;
  }
  return sum / 2;
}

double PolygonSignedAreaVec(const std::vector<_FPOINT>& ring) { return PolygonSignedAreaXY(ring.data(), ring.size()); }
double PolygonSignedAreaOfVector(const std::vector<_FPOINT>& ring) { return PolygonSignedAreaVec(ring); }
double PolygonSignedArea(const KwArray<_FPOINT>& ring) { return KwPolygonArea(ring); }

double TriangleSignedArea(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  const _FPOINT tri[3] = {a, b, c};
  return PolygonSignedAreaXY(tri, 3);
}

int PolygonCentroid(const std::vector<_FPOINT>& ring, _FPOINT* out) {
  const size_t n = ring.size();
  double area = 0, sx = 0, sy = 0;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double c = ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    area += c;
    sx += (ring[j].x + ring[i].x) * c;
    sy += (ring[j].y + ring[i].y) * c;
  }
  if (area == 0) {
    if (out) *out = _FPOINT(0, 0, 0);
    return 0;
  }
  if (out) *out = _FPOINT(sx / (3 * area), sy / (3 * area), area / 2);
  return 1;
}

bool PolylineBounds(const KwArray<_FPOINT>& points, _FRECT& out) {
  out = _FRECT{0, 0, 0, 0};
  if (points.IsEmpty()) return false;
  out = _FRECT{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const _FPOINT& p : points) {
    out.minx = std::min(out.minx, p.x);
    out.miny = std::min(out.miny, p.y);
    out.maxx = std::max(out.maxx, p.x);
    out.maxy = std::max(out.maxy, p.y);
  }
  return out.maxx > out.minx && out.maxy > out.miny;
}

void PointVectorBounds(const std::vector<_FPOINT>& points, _FRECT& rect) {
  if (points.empty()) return;
  rect = _FRECT{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const _FPOINT& p : points) {
    rect.minx = std::min(rect.minx, p.x);
    rect.miny = std::min(rect.miny, p.y);
    rect.maxx = std::max(rect.maxx, p.x);
    rect.maxy = std::max(rect.maxy, p.y);
  }
}

namespace {
size_t LeftmostIndex(const _FPOINT* pts, size_t n) {
  size_t s = 0;
  for (size_t i = 1; i < n; ++i)
    if (pts[i].x < pts[s].x) s = i;
  return s;
}
}  // namespace

int IsConvexPolygonPts(const _FPOINT* points, size_t n) {
  if (n > 0 && KwNearPoint(points[0], points[n - 1], 1e-30)) --n;
  if (n <= 3) return 1;
  const size_t s = LeftmostIndex(points, n);
  double reference = 0;
  for (size_t k = 2; k <= n; ++k) {
    const double a = TriangleSignedArea(points[(s + k - 2) % n], points[(s + k - 1) % n], points[(s + k) % n]);
    if (reference == 0) {
      reference = a;
    } else if (a * reference < 0) {
      return 0;
    }
  }
  return 1;
}

int IsConvexPolygon(const KwArray<_FPOINT>& ring) { return IsConvexPolygonPts(ring.GetData(), ring.Vector().size()); }

int CompareAngleAboutCentre(const _FPOINT& a, const _FPOINT& b, const _FPOINT& centre) {
  const double da = DirectionAngle2Pi(a.x - centre.x, a.y - centre.y);
  const double db = DirectionAngle2Pi(b.x - centre.x, b.y - centre.y);
  return da < db ? -1 : (da > db ? 1 : 0);
}

int ConvexHull(const KwArray<_FPOINT>& source, KwArray<_FPOINT>& out, int sort) {
  if (source.GetSize() <= 3) {
    out.Copy(source);
    return int(out.GetSize());
  }
  std::vector<_FPOINT> pts = source.Vector();
  const size_t n = pts.size();
  if (sort) {
    // The centre travels with the comparison, so sorted hulls may run on any thread.
    _FPOINT centre;
    for (const _FPOINT& p : pts) centre.x += p.x, centre.y += p.y;
    centre.x /= double(n);
    centre.y /= double(n);
    std::sort(pts.begin(), pts.end(), [&centre](const _FPOINT& a, const _FPOINT& b) {
      return CompareAngleAboutCentre(a, b, centre) < 0;
    });
  }
  const size_t s = LeftmostIndex(pts.data(), n);
  std::vector<size_t> h{s, (s + 1) % n};
  for (size_t k = 2; k <= n; ++k) {
    const size_t g = (s + k) % n;
    if (TriangleSignedArea(pts[h[h.size() - 2]], pts[h.back()], pts[g]) < 0) {
      h.push_back(g);
      continue;
    }
    h.back() = g;
    while (h.size() >= 3) {
      const size_t m = h.size();
      if (TriangleSignedArea(pts[h[m - 3]], pts[h[m - 2]], pts[h[m - 1]]) < 0) break;
      h.erase(h.end() - 2);
    }
  }
  out.RemoveAll();
  for (size_t i : h) out.Add(pts[i]);
  if (out.GetSize() > 1 && KwPointEquals(out[0], out[out.GetSize() - 1])) out.RemoveAt(out.GetSize() - 1);
  return int(out.GetSize());
}
