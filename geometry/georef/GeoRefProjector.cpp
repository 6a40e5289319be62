#include "geometry/georef/GeoRefProjector.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

std::unique_ptr<TmProjection> MakeTmProjector(double a, double f, double originLatDeg, double centralMeridianDeg,
                                              double falseEasting, double falseNorthing, double scale) {
  if (!(a > 0) || !std::isfinite(a)) return nullptr;
  auto tm = std::make_unique<TmProjection>();
  if (tm->Setup(a, f, originLatDeg / 180 * kPi, centralMeridianDeg / 180 * kPi, falseEasting, falseNorthing, scale) !=
      0)
    return nullptr;
  return tm;
}

EllipsoidParams EllipsoidFromAxis(double a, double inverseFlattening) {
  EllipsoidParams e;
  e.a = a;
  e.F = inverseFlattening;
  e.Update();
  return e;
}

DatumShiftParams ShiftFromTowgs84(const double values[7]) {
  const double arcSecond = kPi / 180 / 3600;
  DatumShiftParams s;
  s.tx = values[0], s.ty = values[1], s.tz = values[2];
  s.rx = values[3] * arcSecond, s.ry = values[4] * arcSecond, s.rz = values[5] * arcSecond;
  s.scale = 1 + values[6] / 1000000;
  return s;
}
