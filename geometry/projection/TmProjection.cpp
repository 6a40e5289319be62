#include "geometry/projection/TmProjection.h"

#include <cmath>
#include <cstring>

#include "geometry/core/SafeMath.h"
#include "foundation/KwAngleWrap.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kLat8999 = 1.570621793869697;
constexpr double kLatMinus805 = -1.4049900478554351;
constexpr double kNineDeg = 0.15707963267948966;
constexpr double kDeg = kPi / 180;
}  // namespace

void EllipsoidParams::Update() {
  f = 1 / F;
  e2 = (2 * F - 1) / (F * F);
}

EllipsoidParams BuiltinEllipsoid(int index) {
  EllipsoidParams e;
  if (index == kEllipsoidBessel) {
    e.a = kBesselA;
    e.F = 299.152813;
    std::strcpy(e.name, "Bessel");
  } else {
    e.a = 6378137;
    e.F = 298.257222101;
    std::strcpy(e.name, "GRS-80");
  }
  e.Update();
  return e;
}

unsigned TmProjection::Setup(double a_, double f_, double lat0, double lon0, double fe, double fn, double k0) {
  unsigned bits = 0;
  if (!(a_ > 0)) bits |= kTmAxis;
  const double invF = 1 / f_;
  if (!(invF >= 250 && invF <= 350)) bits |= kTmFlattening;
  if (!(lat0 >= -kHalfPi && lat0 <= kHalfPi)) bits |= kTmOriginLat;
  if (!(lon0 >= -kPi && lon0 <= kTwoPi)) bits |= kTmCentralMeridian;
  if (!(k0 >= 0.3 && k0 <= 3)) bits |= kTmScale;
  if (bits) return bits;
  a = a_;
  f = f_;
  originLat = lat0;
  centralMeridian = lon0 > kPi ? lon0 - kTwoPi : lon0;
  falseNorthing = fn;
  falseEasting = fe;
  scale = k0;
  es = 2 * f - f * f;
  ebs = 1 / (1 - es) - 1;
  const double b = a * (1 - f);
  const double n = (a - b) / (a + b);
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  ap = a * (1 - n + 5.0 / 4 * (n2 - n3) + 81.0 / 64 * (n4 - n5));
  bp = 3 * a / 2 * (n - n2 + 7.0 / 8 * (n3 - n4) + 55.0 / 64 * n5);
  cp = 15 * a / 16 * (n2 - n3 + 3.0 / 4 * (n4 - n5));
  dp = 35 * a / 48 * (n3 - n4 + 11.0 / 16 * n5);
  ep = 315 * a / 512 * (n4 - n5);
  // The accepted ranges reach a quarter circle from the central meridian. The series is
  // evaluated there directly: the range test of Forward could reject the point by one
  // unit in the last place.
  double e = 0, y = 0;
  ForwardSeries(kLat8999, kHalfPi, e, y);
  deltaNorthing = y + 1;
  ForwardSeries(0, kHalfPi, e, y);
  deltaEasting = e + 1;
  return 0;
}

double TmProjection::MeridianArc(double phi) const {
  return ap * phi - bp * std::sin(2 * phi) + cp * std::sin(4 * phi) - dp * std::sin(6 * phi) + ep * std::sin(8 * phi);
}

void TmProjection::ForwardSeries(double phi, double dl, double& easting, double& northing) const {
  const double s = std::sin(phi), c = std::cos(phi);
  const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = ebs * c * c, eta4 = eta2 * eta2, eta6 = eta4 * eta2, eta8 = eta4 * eta4;
  const double nn = a / SafeSqrt(1 - es * s * s);
  const double k0 = scale;
  const double c3 = c * c * c, c5 = c3 * c * c, c7 = c5 * c * c;
  const double t2n = nn * s * c * k0 / 2;
  const double t3n = nn * s * c3 * k0 * (5 - t2 + 9 * eta2 + 4 * eta4) / 24;
  const double t4n = nn * s * c5 * k0 *
                     (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2 + 445 * eta4 + 324 * eta6 - 680 * t2 * eta4 +
                      88 * eta8 - 600 * t2 * eta6 - 192 * t2 * eta8) /
                     720;
  const double t5n = nn * s * c7 * k0 * (1385 - 3111 * t2 + 543 * t4 - t6) / 40320;
  const double dl2 = dl * dl, dl4 = dl2 * dl2, dl6 = dl4 * dl2, dl8 = dl4 * dl4;
  northing = falseNorthing + k0 * (MeridianArc(phi) - MeridianArc(originLat)) + dl2 * t2n + dl4 * t3n + dl6 * t4n +
             dl8 * t5n;
  const double t6n = nn * c * k0;
  const double t7n = nn * c3 * k0 * (1 - t2 + eta2) / 6;
  const double t8n = nn * c5 * k0 *
                     (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2 + 13 * eta4 + 4 * eta6 - 64 * t2 * eta4 -
                      24 * t2 * eta6) /
                     120;
  const double t9n = nn * c7 * k0 * (61 - 479 * t2 + 179 * t4 - t6) / 5040;
  easting = falseEasting + dl * t6n + dl * dl2 * t7n + dl * dl4 * t8n + dl * dl6 * t9n;
}

unsigned TmProjection::Forward(double lat, double lon, double& easting, double& northing) const {
  unsigned bits = 0;
  if (!(lat >= -kLat8999 && lat <= kLat8999)) bits |= kTmLatRange;
  if (lon > kPi) lon -= kTwoPi;
  double lon0 = centralMeridian;
  if (lon < lon0 - kHalfPi || lon > lon0 + kHalfPi) {
    if (lon < 0) lon += kTwoPi;
    if (lon0 < 0) lon0 += kTwoPi;
    if (lon < lon0 - kHalfPi || lon > lon0 + kHalfPi) bits |= kTmLonRange;
  }
  if (bits) return bits;
  double dl = lon - lon0;
  if (std::fabs(dl) > kNineDeg) bits |= kTmFarFromMeridian;
  if (dl > kPi) dl -= kTwoPi;
  if (dl < -kPi) dl += kTwoPi;
  if (std::fabs(dl) < 2e-10) dl = 0;
  ForwardSeries(lat, dl, easting, northing);
  return bits;
}

unsigned TmProjection::Inverse(double easting, double northing, double& lat, double& lon) const {
  unsigned bits = 0;
  if (easting < falseEasting - deltaEasting || easting > falseEasting + deltaEasting) bits |= kTmEastingRange;
  if (northing < falseNorthing - deltaNorthing || northing > falseNorthing + deltaNorthing) bits |= kTmNorthingRange;
  const double k0 = scale;
  auto radiusM = [this](double phi) {
    const double w = SafeSqrt(1 - es * std::sin(phi) * std::sin(phi));
    return a * (1 - es) / (w * w * w);
  };
  const double mt = MeridianArc(originLat) + (northing - falseNorthing) / k0;
  double phi1 = mt / radiusM(0);
  for (int i = 0; i < 5; ++i) phi1 += (mt - MeridianArc(phi1)) / radiusM(phi1);
  const double r = radiusM(phi1);
  const double s1 = std::sin(phi1), c1 = std::cos(phi1);
  const double nf = a / SafeSqrt(1 - es * s1 * s1);
  const double t = std::tan(phi1), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = ebs * c1 * c1, eta4 = eta2 * eta2, eta6 = eta4 * eta2, eta8 = eta4 * eta4;
  double de = easting - falseEasting;
  if (std::fabs(de) < 0.0001) de = 0;
  const double k2 = k0 * k0, k3 = k2 * k0, k4 = k2 * k2, k5 = k4 * k0, k6 = k4 * k2, k7 = k6 * k0, k8 = k4 * k4;
  const double nf2 = nf * nf, nf3 = nf2 * nf, nf5 = nf3 * nf2, nf7 = nf5 * nf2;
  const double t10 = t / (2 * r * nf * k2);
  const double t11 = t * (5 + 3 * t2 + eta2 - 4 * eta4 - 9 * t2 * eta2) / (24 * r * nf3 * k4);
  const double t12 = t *
                     (61 + 90 * t2 + 46 * eta2 + 45 * t4 - 252 * t2 * eta2 - 3 * eta4 + 100 * eta6 - 66 * t2 * eta4 -
                      90 * t4 * eta2 + 88 * eta8 + 225 * t4 * eta4 + 84 * t2 * eta6 - 192 * t2 * eta8) /
                     (720 * r * nf5 * k6);
  const double t13 = t * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) / (40320 * r * nf7 * k8);
  const double de2 = de * de, de4 = de2 * de2, de6 = de4 * de2, de8 = de4 * de4;
  const double phi = phi1 - de2 * t10 + de4 * t11 - de6 * t12 + de8 * t13;
  const double t14 = 1 / (nf * c1 * k0);
  const double t15 = (1 + 2 * t2 + eta2) / (6 * nf3 * c1 * k3);
  const double t16 = (5 + 6 * eta2 + 28 * t2 - 3 * eta4 + 8 * t2 * eta2 + 24 * t4 - 4 * eta6 + 4 * t2 * eta4 +
                      24 * t2 * eta6) /
                     (120 * nf5 * c1 * k5);
  const double t17 = (61 + 662 * t2 + 1320 * t4 + 720 * t6) / (5040 * nf7 * c1 * k7);
  const double dl = de * t14 - de * de2 * t15 + de * de4 * t16 - de * de6 * t17;
  double l = centralMeridian + dl;
  if (std::fabs(phi) > kHalfPi) bits |= kTmNorthingRange;
  if (l > kPi) {
    l -= kTwoPi;
    if (std::fabs(l) > kPi) bits |= kTmEastingRange;
  } else if (l < -kPi) {
    l += kTwoPi;
    if (std::fabs(l) > kPi) bits |= kTmEastingRange;
  }
  if (std::fabs(dl) > kNineDeg * std::cos(phi)) bits |= kTmFarFromMeridian;
  lat = phi;
  lon = l;
  return bits;
}

unsigned TmProjection::SetUtmEllipsoid(double a_, double f_, int zoneOverride) {
  unsigned bits = 0;
  if (zoneOverride < 0 || zoneOverride > 60) bits |= kTmAxis;
  if (!(a_ > 0)) bits |= kTmFlattening;
  const double invF = 1 / f_;
  if (!(invF >= 250 && invF <= 350)) bits |= kTmScale;
  if (bits) return bits;
  utmA = a_;
  utmF = f_;
  utmZone = zoneOverride;
  return 0;
}

unsigned TmProjection::SetUtmDatum(int zone, int grs80) {
  return grs80 ? SetUtmEllipsoid(kWgs84A, kGrs80F, zone) : SetUtmEllipsoid(kBesselA, kBesselF, zone);
}

void TmProjection::SetUtmAxes(int grs80) {
  utmA = grs80 ? kWgs84A : kBesselA;
  utmF = grs80 ? kGrs80F : kBesselF;
}

namespace {
double ZoneCentralMeridianRad(int zone) { return (zone <= 30 ? 6 * zone + 177 : 6 * zone - 183) * kDeg; }
}  // namespace

unsigned TmProjection::LonLatToUtmRad(double lat, double lon, int& zone, char& hemisphere, double& easting,
                                      double& northing) {
  unsigned bits = 0;
  if (lat < kLatMinus805 || lat > kLat8999 || std::isnan(lat)) bits |= kTmLatRange;
  if (lon < -kPi || lon > kTwoPi || std::isnan(lon)) bits |= kTmLonRange;
  if (bits) return bits;
  if (lat > -1e-9 && lat < 0) lat = 0;
  if (lon < 0) lon += 6.283185307279586;
  const int latDeg = int(lat / kDeg);
  const int lonDeg = int(lon / kDeg);
  int z = lon < kPi ? int(31 + lon / kDeg / 6) : int(lon / kDeg / 6 - 29);
  if (z > 60) z = 1;
  if (latDeg > 55 && latDeg < 64) {
    if (lonDeg >= 0 && lonDeg < 3) z = 31;
    else if (lonDeg > 2 && lonDeg < 12) z = 32;
  }
  if (latDeg > 71) {
    if (lonDeg >= 0 && lonDeg < 9) z = 31;
    else if (lonDeg > 8 && lonDeg < 21) z = 33;
    else if (lonDeg > 20 && lonDeg < 33) z = 35;
    else if (lonDeg > 32 && lonDeg < 42) z = 37;
  }
  if (utmZone != 0) z = utmZone;
  zone = z;
  double fn = 0;
  if (hemisphere == 0) {
    hemisphere = lat < 0 ? 'S' : 'N';
  } else if (hemisphere == 'S') {
    fn = 10000000;
  }
  Setup(utmA, utmF, 0, ZoneCentralMeridianRad(z), 500000, fn, 0.9996);
  Forward(lat, lon, easting, northing);
  return 0;
}

unsigned TmProjection::UtmToLonLatRad(int zone, char hemisphere, double easting, double northing, double& lat,
                                      double& lon) {
  unsigned bits = 0;
  if (zone <= 0 || zone > 60) bits |= kTmOriginLat;
  if (hemisphere != 'S' && hemisphere != 'N') bits |= kTmCentralMeridian;
  if (!(easting >= 100000 && easting <= 900000)) bits |= kTmEastingRange;
  if (!(northing >= -10000000 && northing <= 10000000)) bits |= kTmNorthingRange;
  const double fn = (hemisphere == 'S' && northing > 0) ? 10000000 : 0;
  Setup(utmA, utmF, 0, ZoneCentralMeridianRad(zone), 500000, fn, 0.9996);
  bits |= Inverse(easting, northing, lat, lon) & (kTmEastingRange | kTmNorthingRange);
  if (!(lat >= kLatMinus805 && lat <= kLat8999)) bits |= kTmNorthingRange;
  return bits;
}

int TmProjection::LonLatToUtm(double lon, double lat, double& easting, double& northing, int* zone) {
  int z = 0;
  char hemisphere = utmHemisphere;
  const unsigned bits = LonLatToUtmRad(lat * kDeg, lon * kDeg, z, hemisphere, easting, northing);
  if (zone) *zone = z;
  return bits == 0 ? 1 : 0;
}

int TmProjection::UtmToLonLat(double easting, double northing, double& lon, double& lat, int zone, char hemisphere) {
  double phi = 0, lambda = 0;
  const unsigned bits = UtmToLonLatRad(zone, hemisphere, easting, northing, phi, lambda);
  lon = lambda / kDeg;
  lat = phi / kDeg;
  return bits == 0 ? 1 : 0;
}

void TmProjection::SetZoneFromLon(double lon) { utmZone = UtmZoneOfLon(lon); }

int TmProjection::LonLatToUtmDatum(double lon, double lat, double& easting, double& northing, int zoneFromLon,
                                   int grs80) {
  if (zoneFromLon) SetZoneFromLon(lon);
  SetUtmAxes(grs80);
  return LonLatToUtm(lon, lat, easting, northing, nullptr);
}

int TmProjection::UtmToLonLatDatum(double easting, double northing, double& lon, double& lat, int grs80) {
  SetUtmAxes(grs80);
  return UtmToLonLat(easting, northing, lon, lat, utmZone, utmHemisphere);
}

void NormalizeLonLat(double& lon, double& lat) {
  // Past a pole the meridian continues on the far side of the globe.
  const double w = WrapToRange(lat, 360);
  const bool overPole = (w > 90 && w <= 270) || (w < -90 && w >= -270);
  lat = NormalizeLatitude90(lat);
  if (overPole) lon += 180;
  if (lon < -360) lon = -std::fmod(std::fabs(lon), 360);
  if (lon > 360) lon = std::fmod(lon, 360);
  while (lon < -180) lon += 360;
}

int UtmCentralMeridianOfLon(double lon) {
  double lat = 0;
  NormalizeLonLat(lon, lat);
  while (lon < 0) lon += 360;
  for (int m = 6; m < 366; m += 6)
    if (lon < m) return m - 3;
  return 3;  // lon = 360 is the meridian 0
}

int UtmZoneOfLon(double lon) {
  // A longitude that is not a number or infinite has no zone (and would never leave the
  // wrapping loop or convert to an integer).
  if (!std::isfinite(lon)) return 0;
  double lat = 0;
  NormalizeLonLat(lon, lat);
  while (lon < 0) lon += 360;
  return lon < 180 ? int(lon / 6 + 31) : int(31 - (360 - lon) / 6);
}

int UtmZoneOfLonAlias(double lon) { return UtmZoneOfLon(lon); }

int UtmZoneCentralMeridian(int zone) { return 6 * zone - 183; }

int UtmSpanOfOffset(TmProjection& projector, double lon, double lat, double d, double* dEasting, double* dNorthing,
                    const _FPOINT* reference) {
  const int startZone = reference ? UtmZoneOfLon(reference->x) : 0;
  projector.SetUtmDatum(startZone, 1);
  double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
  int zone = 0;
  projector.LonLatToUtm(lon, lat, e1, n1, &zone);
  projector.SetUtmDatum(zone, 1);
  projector.LonLatToUtm(lon + d, lat + d, e2, n2, nullptr);
  if (dEasting) *dEasting = std::fabs(e1 - e2);
  if (dNorthing) *dNorthing = std::fabs(n1 - n2);
  return 1;
}
