#include "geometry/projection/UtmSeries.h"

#include <cmath>

#include "geometry/core/SafeMath.h"
#include "geometry/projection/TmProjection.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;
constexpr double kK0 = 0.9996;
}  // namespace

SeriesEllipsoid::SeriesEllipsoid(double a_, double b_) : a(a_), b(b_) {
  e2 = (a * a - b * b) / (a * a);
  ep2 = (a * a - b * b) / (b * b);
  e = SafeSqrt(e2);
  ep = SafeSqrt(ep2);
  const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4, e10 = e8 * e2;
  A = 1 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 + 43659.0 / 65536 * e10;
  B = 3.0 / 4 * e2 + 15.0 / 16 * e4 + 525.0 / 512 * e6 + 2205.0 / 2048 * e8 + 72765.0 / 65536 * e10;
  C = 15.0 / 64 * e4 + 105.0 / 256 * e6 + 2205.0 / 4096 * e8 + 10395.0 / 16384 * e10;
  D = 35.0 / 512 * e6 + 315.0 / 2048 * e8 + 31185.0 / 131072 * e10;
  E = 315.0 / 16384 * e8 + 3465.0 / 65536 * e10;
  F = 693.0 / 131072 * e10;
}

double SeriesEllipsoid::Arc(double phi) const {
  return a * (1 - e2) *
         (A * phi - B / 2 * std::sin(2 * phi) + C / 4 * std::sin(4 * phi) - D / 6 * std::sin(6 * phi) +
          E / 8 * std::sin(8 * phi) - F / 10 * std::sin(10 * phi));
}

void SeriesForward(const SeriesEllipsoid& ell, double lambda0, double lon, double lat, double& easting,
                   double& northing, double* convergence) {
  double dl = lon - lambda0;
  if (dl > 2 * kPi) dl -= 2 * kPi;
  if (dl < -2 * kPi) dl += 2 * kPi;
  const double s = std::sin(lat), c = std::cos(lat);
  const double t = std::tan(lat), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = ell.ep2 * c * c, eta4 = eta2 * eta2;
  const double n = ell.a / SafeSqrt(1 - ell.e2 * s * s);
  const double c2 = c * c, c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c7 = c5 * c2;
  const double dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl2 * dl2, dl5 = dl4 * dl, dl6 = dl4 * dl2, dl7 = dl6 * dl,
               dl8 = dl4 * dl4;
  easting = 1000 * (kK0 * (dl * n * c + dl3 / 6 * n * c3 * (1 - t2 + eta2) +
                           dl5 / 120 * n * c5 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) +
                           dl7 / 5040 * n * c7 * (61 - 479 * t2 + 179 * t4 - t6)) +
                    500);
  northing = 1000 * kK0 *
             (ell.Arc(lat) + dl2 / 2 * n * s * c + dl4 / 24 * n * s * c3 * (5 - t2 + 9 * eta2 + 4 * eta4) +
              dl6 / 720 * n * s * c5 * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) +
              dl8 / 40320 * n * s * c7 * (1385 - 3111 * t2 + 543 * t4 - t6));
  if (convergence)
    *convergence = dl * s * (1 + dl2 * c2 * (1 + 3 * eta2 + 2 * eta4) / 3 + dl4 * c4 * (2 - t2) / 15);
}

void SeriesInverse(const SeriesEllipsoid& ell, double easting, double northing, double& lonDeg, double& latDeg) {
  const double am = 1000 * ell.a;
  auto w = [&](double phi) { return SafeSqrt(1 - ell.e2 * std::sin(phi) * std::sin(phi)); };
  auto mr = [&](double phi) { return am * (1 - ell.e2) / std::pow(w(phi), 3); };
  const double mt = northing / kK0;
  double phi = 0;
  for (int i = 1; i < 10; ++i) phi -= (1000 * ell.Arc(phi) - mt) / mr(phi);
  const double r = mr(phi);
  const double n1 = am / w(phi);
  const double x = (easting - 500000) / kK0;
  const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2;
  const double eta = ell.ep * std::cos(phi), eta2 = eta * eta;
  const double c1 = std::cos(phi);
  const double x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x4 * x2;
  const double n3 = n1 * n1 * n1, n5 = n3 * n1 * n1;
  const double lat = phi - x2 * t / (2 * r * n1) + x4 * t / (24 * r * n3) * (5 + 3 * t2 + eta2 - 9 * t2 * eta2) -
                     x6 * t / (720 * r * n5) * (61 + 90 * t2 + 45 * t4);
  const double lon = ell.centralMeridian + x / (n1 * c1) - x3 / (6 * n3 * c1) * (1 + 2 * t2 + eta2) +
                     x5 / (120 * n5 * c1) * (5 + 28 * t2 + 24 * t4);
  lonDeg = lon / kDeg;
  latDeg = lat / kDeg;
  NormalizeLonLat(lonDeg, latDeg);
}

double UtmSeries::SetCentralMeridianFromLon(double lon) {
  const double cm = UtmCentralMeridianOfLon(lon) * kDeg;
  bessel.centralMeridian = cm;
  grs80.centralMeridian = cm;
  return cm;
}

void UtmSeries::LonLatToUtm(double lon, double lat, double& easting, double& northing, int zoneFromLon, int grs80Flag,
                            double* convergence) {
  NormalizeLonLat(lon, lat);
  if (lon < 0) lon += 360;
  if (lon > 360) lon -= 360;
  const SeriesEllipsoid& ell = grs80Flag ? grs80 : bessel;
  const double lambda0 = zoneFromLon ? UtmCentralMeridianOfLon(lon) * kDeg : ell.centralMeridian;
  SeriesForward(ell, lambda0, lon * kDeg, lat * kDeg, easting, northing, convergence);
}

void UtmSeries::UtmToLonLat(double easting, double northing, double& lon, double& lat, int grs80Flag) {
  SeriesInverse(grs80Flag ? grs80 : bessel, easting, northing, lon, lat);
}
