#include "geometry/projection/DatumTransform.h"

#include <cmath>

#include "geometry/core/SafeMath.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;
// Stored in centimetres as the national parameters give them.
constexpr double kShiftCm[3] = {-14641.4, 50733.7, 68050.7};
}  // namespace

void GeodeticToEcef(double lat, double lon, double h, _FPOINT& out, const EllipsoidParams& ell) {
  const double s = std::sin(lat);
  const double n = ell.a / SafeSqrt(1 - ell.e2 * s * s);
  out.x = (n + h) * std::cos(lat) * std::cos(lon);
  out.y = (n + h) * std::cos(lat) * std::sin(lon);
  out.z = (n * (1 - ell.e2) + h) * s;
}

int EcefToGeodetic(const _FPOINT& in, double& lat, double& lon, double& h, const EllipsoidParams& ell) {
  const double p = std::sqrt(in.x * in.x + in.y * in.y);
  if (!(p > 0)) {
    // On the axis: a pole (the north pole for the centre itself).
    lat = in.z < 0 ? -kPi / 2 : kPi / 2;
    h = std::fabs(in.z) - ell.a * (1 - ell.f);
    return 0;
  }
  lon = std::atan2(in.y, in.x);
  const double r = std::sqrt(p * p + in.z * in.z);
  const double u = std::atan((in.z / p) * ((1 - ell.f) + ell.e2 * ell.a / r));
  const double su = std::sin(u), cu = std::cos(u);
  lat = std::atan((in.z * (1 - ell.f) + ell.e2 * ell.a * su * su * su) /
                  ((1 - ell.f) * (p - ell.e2 * ell.a * cu * cu * cu)));
  const double s = std::sin(lat);
  h = p * std::cos(lat) + in.z * s - ell.a * SafeSqrt(1 - ell.e2 * s * s);
  return 1;
}

void TokyoToItrfShift(const _FPOINT& in, _FPOINT& out) {
  out = _FPOINT(in.x + kShiftCm[0] * 0.01, in.y + kShiftCm[1] * 0.01, in.z + kShiftCm[2] * 0.01);
}

void ItrfToTokyoShift(const _FPOINT& in, _FPOINT& out) {
  out = _FPOINT(in.x - kShiftCm[0] * 0.01, in.y - kShiftCm[1] * 0.01, in.z - kShiftCm[2] * 0.01);
}

int DatumTransform(double lat, double lon, double& latOutDeg, double& lonOutDeg, const EllipsoidParams& source,
                   const EllipsoidParams& destination, int count, const DatumShiftParams* params) {
  _FPOINT g, t;
  GeodeticToEcef(lat, lon, 0, g, source);
  if (params && count >= 7) {
    const DatumShiftParams& q = *params;
    t.x = q.scale * (g.x - q.rz * g.y + q.ry * g.z) + q.tx;
    t.y = q.scale * (q.rz * g.x + g.y - q.rx * g.z) + q.ty;
    t.z = q.scale * (-q.ry * g.x + q.rx * g.y + g.z) + q.tz;
  } else if (params && count >= 3) {
    t = _FPOINT(g.x + params->tx, g.y + params->ty, g.z + params->tz);
  } else {
    TokyoToItrfShift(g, t);
  }
  double outLat = lat, outLon = lon, h = 0;
  EcefToGeodetic(t, outLat, outLon, h, destination);
  latOutDeg = outLat / kDeg;
  lonOutDeg = outLon / kDeg;
  return 1;
}

int TokyoToJgd2000Geodetic(double latDeg, double lonDeg, double& latOutDeg, double& lonOutDeg) {
  return DatumTransform(latDeg * kDeg, lonDeg * kDeg, latOutDeg, lonOutDeg, BuiltinEllipsoid(kEllipsoidBessel),
                        BuiltinEllipsoid(kEllipsoidGrs80), 0, nullptr);
}

int Jgd2000ToTokyoGeodetic(double latDeg, double lonDeg, double& latOutDeg, double& lonOutDeg) {
  const EllipsoidParams grs = BuiltinEllipsoid(kEllipsoidGrs80);
  const EllipsoidParams bessel = BuiltinEllipsoid(kEllipsoidBessel);
  const double lat = latDeg * kDeg, lon = lonDeg * kDeg;
  // Two passes so that the point keeps zero height on the Tokyo side.
  _FPOINT g, t;
  GeodeticToEcef(lat, lon, 0, g, grs);
  ItrfToTokyoShift(g, t);
  double outLat = lat, outLon = lon, h1 = 0;
  EcefToGeodetic(t, outLat, outLon, h1, bessel);
  GeodeticToEcef(lat, lon, -h1, g, grs);
  ItrfToTokyoShift(g, t);
  double h2 = 0;
  outLat = lat;
  outLon = lon;
  EcefToGeodetic(t, outLat, outLon, h2, bessel);
  latOutDeg = outLat / kDeg;
  lonOutDeg = outLon / kDeg;
  return 1;
}
