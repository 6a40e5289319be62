#include "graphics/mask/ConvexCentroid.h"

#include <cmath>

#include "geometry/core/PolygonMeasure.h"

namespace {

constexpr int32_t kMaxShortcutPoints = 32;

// True when every corner of the ring turns the same way and the ring goes round once. The
// convexity test leaves out the corner at the leftmost point, which only a simple ring can
// afford: a ring through one point twice, or a star whose turns all go one way but that
// goes round twice, has parts of its mean's surroundings outside under the even-odd rule.
bool TurnsOnceOneWay(const _FPOINT* pts, int32_t n) {
  _FPOINT ring[kMaxShortcutPoints];
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i)
    if (m == 0 || pts[i].x != ring[m - 1].x || pts[i].y != ring[m - 1].y) ring[m++] = pts[i];
  while (m > 1 && ring[m - 1].x == ring[0].x && ring[m - 1].y == ring[0].y) --m;
  if (m < 3) return true;
  double total = 0;
  double way = 0;
  for (int32_t i = 0; i < m; ++i) {
    const _FPOINT& a = ring[(i + m - 1) % m];
    const _FPOINT& b = ring[i];
    const _FPOINT& c = ring[(i + 1) % m];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double cross = ux * vy - uy * vx;
    if (cross * way < 0) return false;
    if (way == 0) way = cross;
    total += std::atan2(cross, ux * vx + uy * vy);
  }
  return std::fabs(total) < 3 * M_PI;
}

int Centroid(const _FPOINT* pts, int32_t n, _FPOINT& label) {
  if (!IsConvexPolygonPts(pts, static_cast<size_t>(n)) || !TurnsOnceOneWay(pts, n)) return 0;
  const int32_t m = (pts[n - 1].x == pts[0].x && pts[n - 1].y == pts[0].y) ? n - 1 : n;
  double sx = 0, sy = 0;
  for (int32_t i = 0; i < m; ++i) {
    sx += pts[i].x;
    sy += pts[i].y;
  }
  label.x = sx / m;
  label.y = sy / m;
  return 1;
}

}  // namespace

int ConvexCentroid(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& label, const RECT* clip) {
  if (!points || flags || clip || n < 3 || n >= kMaxShortcutPoints) return 0;
  _FPOINT pts[kMaxShortcutPoints];
  for (int32_t i = 0; i < n; ++i) pts[i] = _FPOINT(points[i].x, points[i].y);
  return Centroid(pts, n, label);
}

int ConvexCentroid(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& label, const _FRECT* clip) {
  if (!points || flags || clip || n < 3 || n >= kMaxShortcutPoints) return 0;
  return Centroid(points, n, label);
}
