#include "geometry/curve/BSplinePoint.h"

#include <algorithm>
#include <cmath>

namespace {

double Basis(double u) {
  const double a = std::fabs(u);
  if (a < 1) return (3 * a * a * a - 6 * a * a + 4) / 6;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}

}  // namespace

void BSplinePoint(double t, const KwArray<_FPOINT>& control, _FPOINT& out) {
  const intptr_t n = control.GetSize();
  out = _FPOINT();
  if (n == 0) return;
  for (intptr_t i = -2; i <= n + 1; ++i) {
    const double w = Basis(t - static_cast<double>(i));
    if (w == 0) continue;
    const _FPOINT& p = control[std::clamp<intptr_t>(i, 0, n - 1)];
    out.x += w * p.x;
    out.y += w * p.y;
    out.z += w * p.z;
  }
}

int Point3Equal(const _FPOINT& a, const _FPOINT& b) { return (a.x == b.x && a.y == b.y && a.z == b.z) ? 1 : 0; }
