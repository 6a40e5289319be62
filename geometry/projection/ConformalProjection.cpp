#include "geometry/projection/ConformalProjection.h"

#include <cmath>

#include "geometry/core/SafeMath.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDeg = kPi / 180;
constexpr double kLat8999 = 1.570621793869697;
constexpr double kMercPi = 3.1415926535898;
}  // namespace

double LambertM(double cosPhi, double s) { return cosPhi / SafeSqrt(1 - s * s); }

double LambertConicProjection::M(double phi) const { return LambertM(std::cos(phi), ESin(std::sin(phi))); }

double LambertConicProjection::T(double phi) const {
  const double s = ESin(std::sin(phi));
  return std::tan(kPi / 4 - phi / 2) * SafePow((1 + s) / (1 - s), e / 2);
}

LambertConicProjection& LambertConicProjection::Setup(double p1, double p2, const _FPOINT& origin, double unit_,
                                                      double a_, double fOrB, double fn, double fe) {
  a = a_;
  f = fOrB < 1 ? fOrB : (a_ - fOrB) / a_;
  stdParallel1 = p1 * kDeg;
  stdParallel2 = p2 * kDeg;
  originLat = origin.y * kDeg;
  originLon = origin.x * kDeg;
  if (originLon > kPi) originLon -= kTwoPi;
  falseNorthing = fn;
  falseEasting = fe;
  reserved[0] = reserved[1] = 0;
  e = SafeSqrt(2 * f - f * f);
  halfE = e / 2;
  if (std::fabs(stdParallel1 - stdParallel2) > 1e-10) {
    const double t0 = T(originLat);
    const double m1 = M(stdParallel1), t1 = T(stdParallel1);
    const double m2 = M(stdParallel2), t2 = T(stdParallel2);
    const double nn = SafeLog(m1 / m2) / SafeLog(t1 / t2);
    phiC = SafeAsin(nn);
    const double mc = M(phiC), tc = T(phiC);
    k0 = (m1 / mc) * SafePow(tc / t1, nn);
    const double bigF = a * m2 / (nn * SafePow(t2, nn));
    falseNorthingC = bigF * SafePow(t0, nn) - bigF * SafePow(tc, nn) + fn;
  } else {
    phiC = stdParallel1;
    k0 = 1;
    falseNorthingC = fn;
  }
  unit = unit_;
  eqA = a;
  eqF = f;
  eqPhiC = phiC;
  eqOriginLon = originLon;
  eqFalseEasting = fe;
  eqFalseNorthingC = falseNorthingC;
  eqK0 = k0;
  n = std::sin(phiC);
  tC = T(phiC);
  radiusFactor = a * k0 * M(phiC) / n;
  rhoC = radiusFactor;
  return *this;
}

void LambertConicProjection::Project(const _FPOINT& in, double& x, double& y) const {
  const double phi = in.y * kDeg;
  const double lambda = in.x * kDeg;
  double rho = 0;
  if (std::fabs(std::fabs(phi) - kHalfPi) > 1e-10) rho = radiusFactor * SafePow(T(phi) / tC, n);
  double dl = lambda - originLon;
  if (std::fabs(dl) < 1e-15) dl = 0;
  if (dl > kPi) dl -= kTwoPi;
  if (dl < -kPi) dl += kTwoPi;
  const double theta = n * dl;
  x = rho * std::sin(theta);
  y = rhoC - rho * std::cos(theta);
}

int LambertConicProjection::Forward(const _FPOINT& in, _FPOINT& out) const {
  double x = 0, y = 0;
  Project(in, x, y);
  out.x = x / unit * 1000;
  out.y = y / unit * 1000;
  return 0;
}

int LambertConicProjection::ForwardMetres(const _FPOINT& in, _FPOINT& out) const {
  double x = 0, y = 0;
  Project(in, x, y);
  out.x = x;
  out.y = y;
  return 0;
}

int LambertConicProjection::Inverse(const _FPOINT& in, _FPOINT& out) const {
  double dx = in.x - falseEasting;
  double dy = rhoC - (in.y - falseNorthingC);
  double rho = SafeSqrt(dx * dx + dy * dy);
  if (n < 0) {
    rho = -rho;
    dx = -dx;
    dy = -dy;
  }
  double phi = 0, lambda = 0;
  if (rho != 0) {
    const double theta = SafeAtan2(dx, dy);
    const double t = tC * SafePow(rho / radiusFactor, 1 / n);
    phi = kHalfPi - 2 * SafeAtan(t);
    double previous = 0;
    for (int i = 0; i < 100 && std::fabs(phi - previous) > 4.85e-10; ++i) {
      previous = phi;
      const double s = e * std::sin(phi);
      phi = kHalfPi - 2 * SafeAtan(t * SafePow((1 - s) / (1 + s), e / 2));
    }
    if (std::fabs(phi) < 2e-7) phi = 0;
    if (phi > kHalfPi) phi = kHalfPi;
    if (phi < -kHalfPi) phi = -kHalfPi;
    lambda = theta / n + originLon;
    if (lambda > kPi) lambda = lambda - kPi < 3.5e-6 ? kPi : lambda - kTwoPi;
    if (lambda < -kPi) lambda = -kPi - lambda < 3.5e-6 ? -kPi : lambda + kTwoPi;
    if (std::fabs(lambda) < 2e-7) lambda = 0;
    if (lambda > kPi) lambda = kPi;
    if (lambda < -kPi) lambda = -kPi;
  } else {
    lambda = originLon;
    phi = n > 0 ? kHalfPi : -kHalfPi;
  }
  out.x = lambda / kDeg;
  out.y = phi / kDeg;
  return 1;
}

unsigned MercatorProjection::Setup(double a_, double b_, double lat0, double lon0, double fe, double fn,
                                   double* scaleOut) {
  unsigned bits = 0;
  if (!(lat0 >= -kLat8999 && lat0 <= kLat8999)) bits |= 0x10;
  if (!(lon0 >= -kPi && lon0 <= kTwoPi)) bits |= 0x20;
  if (!(a_ > 0)) bits |= 0x40;
  if (bits) return bits;
  a = a_;
  f = (a_ - b_) / a_;
  originLat = lat0;
  centralMeridian = lon0 > kPi ? lon0 - kTwoPi : lon0;
  falseNorthing = fn;
  falseEasting = fe;
  es = 2 * f - f * f;
  e = SafeSqrt(es);
  const double s = std::sin(lat0);
  scale = std::cos(lat0) / SafeSqrt(1 - es * s * s);
  if (scaleOut) *scaleOut = scale;
  const double es2 = es * es, es3 = es2 * es, es4 = es3 * es;
  ab = es / 2 + 5 * es2 / 24 + es3 / 12 + 13 * es4 / 360;
  bb = 7 * es2 / 48 + 29 * es3 / 240 + 811 * es4 / 11520;
  cb = 7 * es3 / 120 + 81 * es4 / 1120;
  db = 4279 * es4 / 161280;
  return 0;
}

unsigned MercatorProjection::Forward(const _FPOINT& in, _FPOINT& out) const {
  const double phi = in.y * kDeg;
  double lambda = in.x * kDeg;
  unsigned bits = 0;
  if (!(phi >= -kLat8999 && phi <= kLat8999)) bits |= 0x1;
  if (!(lambda >= -kPi && lambda <= kTwoPi)) bits |= 0x2;
  if (bits) return bits;
  if (lambda > kMercPi) lambda -= kTwoPi;
  const double s = e * std::sin(phi);
  out.y = scale * a * SafeLog(std::tan(kPi / 4 + phi / 2) * SafePow((1 - s) / (1 + s), e / 2)) + falseNorthing;
  double dl = lambda - centralMeridian;
  if (dl > kMercPi) dl -= kTwoPi;
  if (dl < -kMercPi) dl += kTwoPi;
  out.x = scale * a * dl + falseEasting;
  return 0;
}

unsigned MercatorProjection::Inverse(const _FPOINT& in, _FPOINT& out) const {
  double lambda = centralMeridian + (in.x - falseEasting) / (scale * a);
  const double chi = kHalfPi - 2 * SafeAtan(1 / SafeExp((in.y - falseNorthing) / (scale * a)));
  const double phi = chi + ab * std::sin(2 * chi) + bb * std::sin(4 * chi) + cb * std::sin(6 * chi) +
                     db * std::sin(8 * chi);
  if (lambda > kMercPi) lambda -= kTwoPi;
  if (lambda < -kMercPi) lambda += kTwoPi;
  out.x = lambda / kDeg;
  out.y = phi / kDeg;
  return 0;
}

_FPOINT& WebMercatorOrigin(_FPOINT& record, const _FPOINT& originLonLat) {
  record = _FPOINT(6378137, 0, 0);
  const double x0 = WebMercatorX(record, originLonLat.x);
  const double y0 = WebMercatorY(record, originLonLat.y);
  record.y = x0;
  record.z = y0;
  return record;
}

double WebMercatorX(const _FPOINT& record, double lon) { return record.x * lon * kPi / 180 - record.y; }

double WebMercatorY(const _FPOINT& record, double lat) {
  return record.x * SafeLog(std::tan(kPi / 4 + lat * kPi / 360)) - record.z;
}

double WebMercatorYToLat(double y) { return SafeAtan(SafeExp(y * kPi / 20037508.34)) * 360 / kPi - 90; }

double WebMercatorXToLon(double x) { return x * 180 / 20037508.34; }
