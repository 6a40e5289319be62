#include "model/base/CoordConvert.h"

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "geometry/projection/UtmSeries.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kSphereRadiusKm = 6371.012;

struct Ellipsoid {
  double a;  // metres
  double f;
};

Ellipsoid EllipsoidOfCode(int code) {
  switch (code & 0x0F) {
    case kEllipsoidCodeWgs84:
      return {6378.137 * 1000, 1 / 298.257223563};
    case kEllipsoidCodeBessel:
      return {6377.397155 * 1000, 1 / 299.152813};
    default:
      return {6378.137 * 1000, 1 / 298.257222101};
  }
}

double Clamp1(double v) { return v > 1 ? 1 : v < -1 ? -1 : v; }

}  // namespace

int64_t RoundHalfAway(double x) {
  constexpr double kLimit = 9.2e18;
  if (std::isnan(x)) return 0;
  if (x >= kLimit) return std::numeric_limits<int64_t>::max();
  if (x <= -kLimit) return std::numeric_limits<int64_t>::min();
  return x >= 0 ? int64_t(x + 0.5) : int64_t(x - 0.5);
}

int PlaneRectToLonLat(int zone, const _FPOINT& xy, _FPOINT& ll, int jgd, double* convergence) {
  return PlaneRectZoneTable::Instance().XYToLonLat(zone, jgd ? 1 : 0, xy, ll, convergence);
}

int LonLatToPlaneRect(const _FPOINT& ll, int* zone, _FPOINT& xy, int jgd) {
  int z = zone ? *zone : 0;
  if (z < 1 || z > 19) z = FindPlaneZone(ll, nullptr, kFindZoneByArea);
  if (zone) *zone = z;
  return PlaneRectZoneTable::Instance().LonLatToXY(z, jgd ? 1 : 0, ll, xy);
}

int TmForward(TmProjection& tm, double lon, double lat, _FPOINT& u, int grs80) {
  double e = 0, n = 0;
  if (!tm.LonLatToUtmDatum(lon, lat, e, n, 0, grs80)) return 0;
  u.x = e, u.y = n;
  return 1;
}

int TmInverse(TmProjection& tm, const _FPOINT& u, _FPOINT& ll, int grs80) {
  // Northings here are signed, so the northern form serves both hemispheres.
  tm.utmHemisphere = 'N';
  double lon = 0, lat = 0;
  const int ok = tm.UtmToLonLatDatum(u.x, u.y, lon, lat, grs80);
  ll.x = lon, ll.y = lat;
  return ok;
}

int LonLatToTm(const _FPOINT& ll, _FPOINT& u, double cm, int jgd, double* convergence) {
  TmProjection tm;
  tm.SetZoneFromLon(cm);
  _FPOINT out(0, 0, ll.z);
  const int ok = TmForward(tm, ll.x, ll.y, out, jgd);
  if (!ok || convergence) {
    UtmSeries series;
    series.SetCentralMeridianFromLon(cm);
    double e = 0, n = 0;
    series.LonLatToUtm(ll.x, ll.y, e, n, 0, jgd, convergence);
    if (!ok) out.x = e, out.y = n;
  }
  u = out;
  return 1;
}

int TmToLonLat(const _FPOINT& u, _FPOINT& ll, double cm, int jgd) {
  TmProjection tm;
  tm.SetZoneFromLon(cm);
  _FPOINT out(0, 0, u.z);
  if (!TmInverse(tm, u, out, jgd)) {
    UtmSeries series;
    series.SetCentralMeridianFromLon(cm);
    series.UtmToLonLat(u.x, u.y, out.x, out.y, jgd);
  }
  ll = out;
  return 1;
}

double GreatCircleDistance(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDeg, p2 = lat2 * kDeg;
  const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos((lon1 - lon2) * kDeg);
  return kSphereRadiusKm * 1000 * std::acos(Clamp1(c));
}

// Vincenty's inverse formula in the iteration of the national geodetic survey's inverse
// routine.
double EllipsoidDistance(double lat1, double lon1, double lat2, double lon2, int code) {
  if (lat1 == lat2 && lon1 == lon2) return 0;
  const Ellipsoid ell = EllipsoidOfCode(code);
  const double a = ell.a, f = ell.f, b = a * (1 - f);
  auto reducedTan = [f](double phi) {
    double c = std::cos(phi);
    if (c == 0) c = 1e-10;
    return (1 - f) * std::sin(phi) / c;
  };
  const double tu1 = reducedTan(lat1 * kDeg), tu2 = reducedTan(lat2 * kDeg);
  const double cu1 = 1 / std::sqrt(tu1 * tu1 + 1), su1 = cu1 * tu1;
  const double cu2 = 1 / std::sqrt(tu2 * tu2 + 1), su2 = cu2 * tu2;
  const double L = (lon2 - lon1) * kDeg;
  double lambda = L;
  double sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0;
  bool converged = false;
  for (int round = 0; round < 1000; ++round) {
    const double sinL = std::sin(lambda), cosL = std::cos(lambda);
    const double t1 = cu2 * sinL, t2 = cu1 * su2 - su1 * cu2 * cosL;
    sinSigma = std::sqrt(t1 * t1 + t2 * t2);
    if (sinSigma == 0) return 0;
    cosSigma = su1 * su2 + cu1 * cu2 * cosL;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cu1 * cu2 * sinL / sinSigma;
    cos2Alpha = 1 - sinAlpha * sinAlpha;
    cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * su1 * su2 / cos2Alpha : 0;
    const double C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
    const double previous = lambda;
    lambda = L + (1 - C) * f * sinAlpha *
                     (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    if (std::fabs(lambda - previous) <= 5e-12) {
      converged = true;
      break;
    }
  }
  // Near the antipode the longitude iteration wanders or oscillates and its last values
  // are kilometres off; the geodesic is then solved the robust way.
  if (!converged || std::fabs(lambda) > std::numbers::pi) {
    double distance = 0;
    GeographicLib::Geodesic(a, f).Inverse(lat1, lon1, lat2, lon2, distance);
    return distance;
  }
  const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
  const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  const double c2 = cos2SigmaM * cos2SigmaM;
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM +
       B / 4 * (cosSigma * (-1 + 2 * c2) - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * c2)));
  return b * A * (sigma - deltaSigma);
}

void SphereDestination(double lat, double lon, double dist, double azimuth, double* lat2, double* lon2) {
  const double delta = dist / kSphereRadiusKm / 1000;
  const double phi = lat * kDeg, az = azimuth * kDeg;
  const double t = std::acos(Clamp1(std::cos(delta) * std::sin(phi) + std::sin(delta) * std::cos(phi) * std::cos(az)));
  const double sinT = std::sin(t);
  const double dLambda = sinT == 0 ? 0 : std::asin(Clamp1(std::sin(delta) * std::sin(az) / sinT));
  const double outLat = 90 - t / kDeg;
  double outLon = lon + dLambda / kDeg;
  // Past the point where the meridian turns, the arcsine gives the mirrored longitude.
  if (GreatCircleDistance(lat, lon, outLat, outLon) + 1 < dist) {
    outLon = lon + (dLambda > 0 ? std::numbers::pi - dLambda : -std::numbers::pi - dLambda) / kDeg;
  }
  if (lat2) *lat2 = outLat;
  if (lon2) *lon2 = outLon;
}

void EllipsoidDestination(double lat, double lon, double dist, double azimuth, double* lat2, double* lon2, int code) {
  double sphere = dist, outLat = lat, outLon = lon;
  for (int round = 0; round < 10; ++round) {
    SphereDestination(lat, lon, sphere, azimuth, &outLat, &outLon);
    const double measured = EllipsoidDistance(lat, lon, outLat, outLon, code);
    if (!(measured > 0)) break;
    const double ratio = dist / measured;
    if (std::fabs(ratio - 1) <= 1e-12) break;
    sphere *= ratio;
  }
  if (lat2) *lat2 = outLat;
  if (lon2) *lon2 = outLon;
}

double PolylineLengthN(const _FPOINT* points, size_t n) {
  double total = 0;
  for (size_t i = 1; i < n; ++i) total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return total;
}

double PolylineLength2D(const KwArray<_FPOINT>& points) {
  return PolylineLengthN(points.GetData(), size_t(points.GetSize()));
}

double PointDistance3D(const _FPOINT& p1, const _FPOINT& p2) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double PolylineLength3D(const KwArray<_FPOINT>& points) {
  double total = 0;
  for (intptr_t i = 1; i < points.GetSize(); ++i) total += PointDistance3D(points[i - 1], points[i]);
  return total;
}
