#include "geometry/projection/PlaneRectProjection.h"

#include <atomic>
#include <cmath>

#include "geometry/core/SafeMath.h"

namespace {
constexpr double kPi = 3.141592653589793;

struct DegMinSec {
  int32_t degrees;
  int32_t minutes;
  double seconds;
  double Value() const { return degrees + minutes / 60.0 + seconds / 3600.0; }
};

// Latitude, longitude of each system's origin; row 0 is not a system.
constexpr DegMinSec kOrigins[20][2] = {
    {{0, 0, 0}, {0, 0, 0}},     {{33, 0, 0}, {129, 30, 0}}, {{33, 0, 0}, {131, 0, 0}},  {{36, 0, 0}, {132, 10, 0}},
    {{33, 0, 0}, {133, 30, 0}}, {{36, 0, 0}, {134, 20, 0}}, {{36, 0, 0}, {136, 0, 0}},  {{36, 0, 0}, {137, 10, 0}},
    {{36, 0, 0}, {138, 30, 0}}, {{36, 0, 0}, {139, 50, 0}}, {{40, 0, 0}, {140, 50, 0}}, {{44, 0, 0}, {140, 15, 0}},
    {{44, 0, 0}, {142, 15, 0}}, {{44, 0, 0}, {144, 15, 0}}, {{26, 0, 0}, {142, 0, 0}},  {{26, 0, 0}, {127, 30, 0}},
    {{26, 0, 0}, {124, 0, 0}},  {{26, 0, 0}, {131, 0, 0}},  {{20, 0, 0}, {136, 0, 0}},  {{26, 0, 0}, {154, 0, 0}},
};

std::atomic<PlaneZoneAreaLookup> g_areaLookup{nullptr};
}  // namespace

void PlaneRectProjection::Setup(int zone_, int ellipsoid_) {
  m0 = 0.9999;
  zone = zone_;
  PlaneZoneOrigin(zone_, &origin);
  ellipsoid = ellipsoid_;
  Derive();
}

void PlaneRectProjection::SetupOrigin(const _FPOINT& originDeg, int ellipsoid_, double scale) {
  zone = 0;
  origin.x = originDeg.x / 180 * kPi;
  origin.y = originDeg.y / 180 * kPi;
  m0 = scale;
  ellipsoid = ellipsoid_;
  Derive();
}

void PlaneRectProjection::Derive() {
  ell = BuiltinEllipsoid(ellipsoid == 0 ? kEllipsoidBessel : kEllipsoidGrs80);
  e2 = ell.f * (2 - ell.f);
  e4 = e2 * e2;
  e6 = e4 * e2;
  e8 = e4 * e4;
  e10 = e8 * e2;
  e12 = e8 * e4;
  e14 = e8 * e6;
  e16 = e8 * e8;
  aMinusE2 = ell.a * (1 - e2);
  c = ell.a / SafeSqrt(1 - e2);
  ep2 = e2 / (1 - e2);
  A = 1 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 + 43659.0 / 65536 * e10 +
      693693.0 / 1048576 * e12 + 19324305.0 / 29360128 * e14 + 4927697775.0 / 7516192768 * e16;
  B = 3.0 / 4 * e2 + 15.0 / 16 * e4 + 525.0 / 512 * e6 + 2205.0 / 2048 * e8 + 72765.0 / 65536 * e10 +
      297297.0 / 262144 * e12 + 135270135.0 / 117440512 * e14 + 547521975.0 / 469762048 * e16;
  C = 15.0 / 64 * e4 + 105.0 / 256 * e6 + 2205.0 / 4096 * e8 + 10395.0 / 16384 * e10 + 1486485.0 / 2097152 * e12 +
      45090045.0 / 58720256 * e14 + 766530765.0 / 939524096 * e16;
  D = 35.0 / 512 * e6 + 315.0 / 2048 * e8 + 31185.0 / 131072 * e10 + 165165.0 / 524288 * e12 +
      45090045.0 / 117440512 * e14 + 209053845.0 / 469762048 * e16;
  E = 315.0 / 16384 * e8 + 3465.0 / 65536 * e10 + 99099.0 / 1048576 * e12 + 4099095.0 / 29360128 * e14 +
      348423075.0 / 1879048192 * e16;
  F = 693.0 / 131072 * e10 + 9009.0 / 524288 * e12 + 4099095.0 / 117440512 * e14 + 26801775.0 / 469762048 * e16;
  G = 3003.0 / 2097152 * e12 + 315315.0 / 58720256 * e14 + 11486475.0 / 939524096 * e16;
  H = 45045.0 / 117440512 * e14 + 765765.0 / 469762048 * e16;
  I = 765765.0 / 7516192768 * e16;
  S0 = Arc(origin.y);
}

double PlaneRectProjection::Arc(double phi) const {
  // sin(2k phi) for k = 1..8 by the multiple-angle recurrence: one sine and one cosine
  // instead of eight sines on the path every conversion takes.
  double s[9];
  s[0] = 0;
  s[1] = std::sin(2 * phi);
  const double twoCos = 2 * std::cos(2 * phi);
  for (int k = 1; k < 8; ++k) s[k + 1] = twoCos * s[k] - s[k - 1];
  return aMinusE2 * (A * phi - B / 2 * s[1] + C / 4 * s[2] - D / 6 * s[3] + E / 8 * s[4] - F / 10 * s[5] +
                     G / 12 * s[6] - H / 14 * s[7] + I / 16 * s[8]);
}

int PlaneRectProjection::LonLatToXY(const _FPOINT& in, _FPOINT& out) const {
  const double phi = in.y / 180 * kPi;
  const double lambda = in.x / 180 * kPi;
  const double dl = lambda - origin.x;
  const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double cp = std::cos(phi), c2 = cp * cp, c4 = c2 * c2, c6 = c4 * c2;
  const double eta2 = ep2 * c2, eta4 = eta2 * eta2;
  const double n = c / SafeSqrt(1 + eta2);
  const double dl2 = dl * dl, dl4 = dl2 * dl2, dl6 = dl4 * dl2;
  const double northing =
      m0 * (Arc(phi) - S0 +
            n * t * c2 * dl2 *
                (0.5 + (5 - t2 + 9 * eta2 + 4 * eta4) * c2 * dl2 / 24 -
                 (58 * t2 - 61 - t4 - 270 * eta2 + 330 * t2 * eta2) * c4 * dl4 / 720 -
                 (3111 * t2 - 1385 - 543 * t4 + t6) * c6 * dl6 / 40320));
  const double easting = m0 * n * cp * dl *
                         (1 - (t2 - 1 - eta2) * c2 * dl2 / 6 -
                          (18 * t2 - 5 - t4 - 14 * eta2 + 58 * t2 * eta2) * c4 * dl4 / 120 -
                          (479 * t2 - 61 - 179 * t4 + t6) * c6 * dl6 / 5040);
  out = _FPOINT(easting, northing, in.z);
  return 1;
}

int PlaneRectProjection::XYToLonLat(const _FPOINT& in, _FPOINT& out, double* convergence) const {
  const double m = S0 + in.y / m0;
  double phi1 = origin.y;
  for (int i = 0; i < 100; ++i) {
    const double s = std::sin(phi1);
    const double w2 = 1 - e2 * s * s;
    const double d = Arc(phi1) - m;
    const double step =
        2 * d * w2 * SafeSqrt(w2) / (3 * e2 * d * s * std::cos(phi1) * SafeSqrt(w2) - 2 * aMinusE2);
    phi1 += step;
    if (std::fabs(step) < 1e-14) break;
  }
  const double t = std::tan(phi1), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double c1 = std::cos(phi1);
  const double eta2 = ep2 * c1 * c1, eta4 = eta2 * eta2;
  const double n1 = c / SafeSqrt(1 + eta2);
  const double u = in.x / m0;
  const double u2 = u * u, u3 = u2 * u, u4 = u2 * u2, u5 = u4 * u, u6 = u4 * u2, u7 = u6 * u, u8 = u4 * u4;
  const double n2 = n1 * n1, n3 = n2 * n1, n4 = n2 * n2, n5 = n4 * n1, n6 = n4 * n2, n7 = n6 * n1, n8 = n4 * n4;
  const double phi =
      phi1 + t * (-(1 + eta2) * u2 / (2 * n2) +
                  (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2 - 3 * eta4 - 9 * t2 * eta4) * u4 / (24 * n4) -
                  (61 + 90 * t2 + 107 * eta2 + 45 * t4 - 162 * t2 * eta2 - 45 * t4 * eta2) * u6 / (720 * n6) +
                  (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * u8 / (40320 * n8));
  const double lambda = origin.x + u / (n1 * c1) - (1 + 2 * t2 + eta2) * u3 / (6 * n3 * c1) +
                        (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) * u5 / (120 * n5 * c1) -
                        (61 + 662 * t2 + 1320 * t4 + 720 * t6) * u7 / (5040 * n7 * c1);
  if (convergence)
    *convergence = t * u / n1 - t * (1 + t2 - eta2) * u3 / (3 * n3) + t * (1 + t2) * (2 + 3 * t2) * u5 / (15 * n5);
  out = _FPOINT(lambda * 180 / kPi, phi * 180 / kPi, in.z);
  return 1;
}

PlaneRectZoneTable::PlaneRectZoneTable() {
  for (int z = 1; z <= 19; ++z)
    for (int e = 0; e < 2; ++e) m_conv[z][e].Setup(z, e);
}

const PlaneRectZoneTable& PlaneRectZoneTable::Instance() {
  static const PlaneRectZoneTable table;
  return table;
}

int PlaneRectZoneTable::XYToLonLat(int zone, int ellipsoid, const _FPOINT& in, _FPOINT& out,
                                   double* convergence) const {
  if (zone < 1 || zone > 19 || ellipsoid < 0 || ellipsoid > 1) return 0;
  return m_conv[zone][ellipsoid].XYToLonLat(in, out, convergence);
}

int PlaneRectZoneTable::LonLatToXY(int zone, int ellipsoid, const _FPOINT& in, _FPOINT& out) const {
  if (zone < 1 || zone > 19 || ellipsoid < 0 || ellipsoid > 1) return 0;
  return m_conv[zone][ellipsoid].LonLatToXY(in, out);
}

int PlaneZoneOrigin(int zone, _FPOINT* out) {
  if (zone < 1 || zone > 19) return 0;
  if (out) {
    out->x = kOrigins[zone][1].Value() / 180 * kPi;
    out->y = kOrigins[zone][0].Value() / 180 * kPi;
  }
  return zone;
}

PlaneZoneAreaLookup SetPlaneZoneAreaLookup(PlaneZoneAreaLookup lookup) { return g_areaLookup.exchange(lookup); }

int FindPlaneZone(const _FPOINT& point, _FPOINT* out, int hint) {
  int result = 0;
  if (hint == kFindZoneByArea) {
    if (PlaneZoneAreaLookup lookup = g_areaLookup.load()) {
      const int found = lookup(point.x, point.y);
      hint = (found >= 1 && found <= 19) ? found : 0;
    }
  }
  if (hint >= 1 && hint <= 19) {
    result = hint;
  } else if (hint < 1) {
    double best = 0;
    for (int z = 1; z <= 19; ++z) {
      const double d = std::fabs(point.x - kOrigins[z][1].Value()) + std::fabs(point.y - kOrigins[z][0].Value());
      if (result == 0 || d < best) {
        best = d;
        result = z;
      }
    }
  } else {
    for (int z = 1; z <= 19 && result == 0; ++z) {
      const double d = std::fabs(point.x - kOrigins[z][1].Value()) + std::fabs(point.y - kOrigins[z][0].Value());
      if (d < 1e-10) result = z;
    }
  }
  if (result && out) {
    PlaneZoneOrigin(result, out);
    out->z = point.z;
  }
  return result;
}
