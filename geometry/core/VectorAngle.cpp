#include "geometry/core/VectorAngle.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

double AngleOfVector(double dx, double dy) {
  if (dx == 0) return dy > 0 ? kHalfPi : kThreeHalfPi;
  const double a = std::atan(dy / dx);
  if (dx > 0) return dy >= 0 ? a : a + kTwoPi;
  return a + kPi;
}

double Atan2Safe(double dx, double dy) {
  if (dx == 0) return dy >= 0 ? kHalfPi : -kHalfPi;
  return std::atan2(dy, dx);
}

double LineAngle(double dx, double dy) {
  double a = Atan2Safe(dx, dy);
  if (a > kHalfPi) a -= kPi;
  if (a < -kHalfPi) a += kPi;
  return a;
}

double DirectionAngle(double dx, double dy) { return Atan2Safe(dx, dy); }

double DirectionAngle2Pi(double dx, double dy) {
  const double a = Atan2Safe(dx, dy);
  return a < 0 ? a + kTwoPi : a;
}

double VectorLengthAndDirection(const _FPOINT& a, const _FPOINT& b, double& ux, double& uy) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length > 0) {
    ux = dx / length;
    uy = dy / length;
  } else {
    ux = 0;
    uy = 0;
  }
  return length;
}

double CosAngleBetween(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d) {
  const double x1 = a.x - b.x, y1 = a.y - b.y;
  const double x2 = c.x - d.x, y2 = c.y - d.y;
  const double l1 = std::sqrt(x1 * x1 + y1 * y1);
  const double l2 = std::sqrt(x2 * x2 + y2 * y2);
  if (!(l1 > 0) || !(l2 > 0)) return 0;
  return (x1 * x2 + y1 * y2) / (l1 * l2);
}
