#include "app/tools/SnapGeometry.h"

bool SegmentIntersect(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d, _FPOINT& point,
                      double& t, double& u) {
  const double d1x = b.x - a.x, d1y = b.y - a.y;
  const double d2x = d.x - c.x, d2y = d.y - c.y;
  const double r = d1x * d2y - d1y * d2x;
  if (r == 0) return false;
  const double wx = d.x - a.x, wy = d.y - a.y;
  t = (wx * d2y - wy * d2x) / r;
  u = (d1x * wy - d1y * wx) / r;
  point = _FPOINT((1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y);
  return true;
}

bool PolylineIntersections(const _FPOINT* a, int32_t na, const _FPOINT* b, int32_t nb, std::vector<_FPOINT>& out) {
  bool any = false;
  for (int32_t i = 0; i + 1 < na; ++i)
    for (int32_t j = 0; j + 1 < nb; ++j) {
      _FPOINT p;
      double t = 0, u = 0;
      if (SegmentIntersect(a[i], a[i + 1], b[j], b[j + 1], p, t, u) && t >= 0 && t <= 1 && u >= 0 && u <= 1) {
        out.push_back(p);
        any = true;
      }
    }
  return any;
}
