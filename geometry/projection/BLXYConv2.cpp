#include "geometry/projection/BLXYConv2.h"

#include <cmath>

#include "geometry/core/SafeMath.h"

namespace {
constexpr double kPi = 3.141592653589793;
// The hyperbolic helpers as the series is written: from exponentials and a logarithm.
double Sinh(double x) { return (SafeExp(x) - SafeExp(-x)) / 2; }
double Atanh(double x) { return 0.5 * SafeLog((1 + x) / (1 - x)); }
}  // namespace

BLXYConv2::BLXYConv2() {
  n = 0.5 / (invF - 0.5);
  nOneHalf = 1.5 * n;
  halfA = a / (2 * (1 + n));
  n2 = n * n;
  k = 2 * SafeSqrt(n) / (1 + n);
  Abar = 2 * halfA * m0 * (1 + n2 / 4 + n2 * n2 / 64);
  for (int i = 1; i <= 10; ++i) e[i] = nOneHalf / i - n;
  cTop = e[1] * e[2] * e[3] * e[4] * e[5];
  const double n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  alpha[1] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288;
  alpha[2] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630;
  alpha[3] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880;
  alpha[4] = 49561 * n4 / 161280 - 179 * n5 / 168;
  alpha[5] = 34729 * n5 / 80640;
  beta[1] = n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512;
  beta[2] = n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105;
  beta[3] = 17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480;
  beta[4] = 4397 * n4 / 161280 - 11 * n5 / 504;
  beta[5] = 4583 * n5 / 161280;
  delta[1] = 2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45 + 26 * n5 / 45 - 2854 * n6 / 675;
  delta[2] = 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45 + 2704 * n5 / 315 + 2323 * n6 / 945;
  delta[3] = 56 * n3 / 15 - 136 * n4 / 35 - 1262 * n5 / 105 + 73814 * n6 / 2835;
  delta[4] = 4279 * n4 / 630 - 332 * n5 / 35 - 399572 * n6 / 14175;
  delta[5] = 4174 * n5 / 315 - 144838 * n6 / 6237;
  delta[6] = 601676 * n6 / 22275;
  for (int zone = 0; zone < 20; ++zone) {
    originArcLatDeg[zone] = originLatDeg[zone];
    originArc[zone] = MeridianArc(originLatDeg[zone] * 3600 * rho);
  }
}

double BLXYConv2::MeridianArc(double phi0) const {
  const double x = 2 * phi0;
  double s[12] = {};
  s[1] = std::sin(x);
  const double c2 = 2 * std::cos(x);
  for (int i = 1; i < 11; ++i) s[i + 1] = c2 * s[i] - s[i - 1];
  double w[11] = {};
  for (int i = 1; i <= 10; ++i) w[i] = (1.0 / i - 4.0 * i) * s[i];
  double total = 0;
  double c = cTop;
  for (int j = 5; j >= 1; --j) {
    double acc = x;
    double p = 2;
    for (int m = 1; m <= j; ++m) {
      p /= e[j - m + 1];
      acc += p * w[2 * m - 1];
      p *= e[j + m];
      acc += p * w[2 * m];
    }
    total += c * c * acc;
    c /= e[j];
  }
  return halfA * (total + x);
}

double BLXYConv2::OriginArc(int zone) const {
  // The arcs of the zone origins are worked out once; an origin latitude changed since
  // then is worked out afresh.
  if (originArcLatDeg[zone] == originLatDeg[zone]) return originArc[zone];
  return MeridianArc(originLatDeg[zone] * 3600 * rho);
}

namespace {
// sin(2j a), cos(2j a), sinh(2j b) and cosh(2j b) for j = 1..5 from one sine, cosine
// and exponential each, by the multiple-angle sums.
struct SeriesTerms {
  double s[6], c[6], sh[6], ch[6];
  SeriesTerms(double a, double b) {
    const double s1 = std::sin(2 * a), c1 = std::cos(2 * a);
    const double e = SafeExp(2 * b), ei = 1 / e;
    s[1] = s1;
    c[1] = c1;
    double ep = e, em = ei;
    sh[1] = (ep - em) / 2;
    ch[1] = (ep + em) / 2;
    for (int j = 2; j <= 5; ++j) {
      s[j] = s[j - 1] * c1 + c[j - 1] * s1;
      c[j] = c[j - 1] * c1 - s[j - 1] * s1;
      ep *= e;
      em *= ei;
      sh[j] = (ep - em) / 2;
      ch[j] = (ep + em) / 2;
    }
  }
};
}  // namespace

int BLXYConv2::BLToXY(double latDeg, double lonDeg, int zone, double* x, double* y, double* convergenceDeg,
                      double* scale) const {
  const double phi = latDeg * kPi / 180;
  const double dl = (lonDeg - originLonMin[zone] / 60) * kPi / 180;
  const double sp = std::sin(phi);
  const double t = Sinh(Atanh(sp) - k * Atanh(k * sp));
  const double tb = SafeSqrt(1 + t * t);
  const double cl = std::cos(dl), sl = std::sin(dl);
  const double xi1 = SafeAtan2(t, cl);
  const double eta1 = Atanh(sl / tb);
  const SeriesTerms m(xi1, eta1);
  double xi = xi1, eta = eta1, sigma = 1, tau = 0;
  for (int j = 1; j <= 5; ++j) {
    xi += alpha[j] * m.s[j] * m.ch[j];
    eta += alpha[j] * m.c[j] * m.sh[j];
    sigma += 2 * j * alpha[j] * m.c[j] * m.ch[j];
    tau += 2 * j * alpha[j] * m.s[j] * m.sh[j];
  }
  if (x) *x = Abar * xi - m0 * OriginArc(zone);
  if (y) *y = Abar * eta;
  if (convergenceDeg)
    *convergenceDeg = SafeAtan2(tau * tb * cl + sigma * t * sl, sigma * tb * cl - tau * t * sl) * 180 / kPi;
  if (scale) {
    const double q = (1 - n) / (1 + n) * std::tan(phi);
    *scale = (Abar / a) * SafeSqrt((sigma * sigma + tau * tau) / (t * t + cl * cl) * (1 + q * q));
  }
  return 1;
}

int BLXYConv2::XYToBL(double x, double y, int zone, double* latDeg, double* lonDeg, double* convergenceDeg,
                      double* scale) const {
  const double xi = (x + m0 * OriginArc(zone)) / Abar;
  const double eta = y / Abar;
  const SeriesTerms m(xi, eta);
  double xi1 = xi, eta1 = eta, sigma = 1, tau = 0;
  for (int j = 1; j <= 5; ++j) {
    xi1 -= beta[j] * m.s[j] * m.ch[j];
    eta1 -= beta[j] * m.c[j] * m.sh[j];
    sigma -= 2 * j * beta[j] * m.c[j] * m.ch[j];
    tau += 2 * j * beta[j] * m.s[j] * m.sh[j];
  }
  const double cx = std::cos(xi1), sx = std::sin(xi1);
  const double ee = SafeExp(eta1), eei = SafeExp(-eta1);
  const double che = (ee + eei) / 2, she = (ee - eei) / 2;
  const double chi = SafeAsin(sx / che);
  // sin(2j chi) for j = 1..6 by the multiple-angle sums.
  const double s1 = std::sin(2 * chi), c1 = std::cos(2 * chi);
  double phi = chi + delta[1] * s1;
  double sj = s1, cj = c1;
  for (int j = 2; j <= 6; ++j) {
    const double sNext = sj * c1 + cj * s1;
    cj = cj * c1 - sj * s1;
    sj = sNext;
    phi += delta[j] * sj;
  }
  if (latDeg) *latDeg = phi * 180 / kPi;
  if (lonDeg) *lonDeg = (60 * originLonMin[zone] + SafeAtan2(she, cx) / rho) / 3600;
  if (convergenceDeg)
    *convergenceDeg = SafeAtan2(tau * cx * che + sigma * sx * she, sigma * cx * che - tau * sx * she) * 180 / kPi;
  if (scale) {
    const double q = (1 - n) / (1 + n) * std::tan(phi);
    *scale = (Abar / a) * SafeSqrt((cx * cx + she * she) / (sigma * sigma + tau * tau) * (1 + q * q));
  }
  return 1;
}
