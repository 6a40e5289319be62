#include "geometry/index/TinTriangle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTol = 1e-6;

bool Between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// On an edge parallel to an axis: both ends share a coordinate, the point too.
bool OnAxisEdge(const _FPOINT& p, const _FPOINT& e0, const _FPOINT& e1) {
  if (std::fabs(e0.x - e1.x) < kTol && std::fabs(p.x - e0.x) < kTol && Between(p.y, e0.y, e1.y)) return true;
  if (std::fabs(e0.y - e1.y) < kTol && std::fabs(p.y - e0.y) < kTol && Between(p.x, e0.x, e1.x)) return true;
  return false;
}

// Within the edge's box, with equal parameters along the edge in x and in y.
bool OnSlantedEdge(const _FPOINT& p, const _FPOINT& e0, const _FPOINT& e1) {
  if (!Between(p.x, e0.x, e1.x) || !Between(p.y, e0.y, e1.y)) return false;
  const double dx = e1.x - e0.x, dy = e1.y - e0.y;
  if (dx == 0 || dy == 0) return false;
  return std::fabs((p.x - e0.x) / dx - (p.y - e0.y) / dy) < kTol;
}

}  // namespace

int TinPointInTriangle(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const void*) {
  const _FPOINT* v[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    if (OnAxisEdge(p, *v[i], *v[(i + 1) % 3])) return 1;
    if (std::fabs(v[i]->x - p.x) < kTol && std::fabs(v[i]->y - p.y) < kTol) return 1;
  }
  double dx[3], dy[3], spread = 0;
  for (int i = 0; i < 3; ++i) {
    dx[i] = v[i]->x - p.x;
    dy[i] = v[i]->y - p.y;
    spread = std::max({spread, std::fabs(dx[i]), std::fabs(dy[i])});
  }
  // Small triangles are scaled up so that their cross products do not vanish.
  if (spread > 0 && spread < 1)
    for (int i = 0; i < 3; ++i) {
      dx[i] /= spread;
      dy[i] /= spread;
    }
  int positive = 0, negative = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double cross = dx[i] * dy[j] - dy[i] * dx[j];
    positive += cross > 0;
    negative += cross < 0;
  }
  if (positive == 3 || negative == 3) return 1;
  for (int i = 0; i < 3; ++i)
    if (OnSlantedEdge(p, *v[i], *v[(i + 1) % 3])) return 1;
  return 0;
}
