#include "graphics/mask/ConvexCentroid.h"

#include <cmath>

#include "geometry/core/PolygonMeasure.h"

namespace {

constexpr int32_t kMaxShortcutPoints = 32;

// True when the ring turns once around: a ring whose turns all go one way but that goes
// round twice or more is a star, whose middle the even-odd rule leaves empty.
bool WindsOnce(const _FPOINT* pts, int32_t n) {
  _FPOINT ring[kMaxShortcutPoints];
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i)
    if (m == 0 || pts[i].x != ring[m - 1].x || pts[i].y != ring[m - 1].y) ring[m++] = pts[i];
  while (m > 1 && ring[m - 1].x == ring[0].x && ring[m - 1].y == ring[0].y) --m;
  if (m < 3) return true;
  double total = 0;
  for (int32_t i = 0; i < m; ++i) {
    const _FPOINT& a = ring[(i + m - 1) % m];
    const _FPOINT& b = ring[i];
    const _FPOINT& c = ring[(i + 1) % m];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    total += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  }
  return std::fabs(total) < 3 * M_PI;
}

int Centroid(const _FPOINT* pts, int32_t n, _FPOINT& label) {
  if (!IsConvexPolygonPts(pts, static_cast<size_t>(n)) || !WindsOnce(pts, n)) return 0;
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
