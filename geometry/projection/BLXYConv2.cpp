#include "geometry/projection/BLXYConv2.h"

#include <cmath>

#include "geometry/core/SafeMath.h"

namespace {
constexpr double kPi = 3.141592653589793;
// The hyperbolic helpers as the series is written: from exponentials and a logarithm.
double Sinh(double x) { return (SafeExp(x) - SafeExp(-x)) / 2; }
double Cosh(double x) { return (SafeExp(x) + SafeExp(-x)) / 2; }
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

double BLXYConv2::OriginArc(int zone) const { return MeridianArc(originLatDeg[zone] * 3600 * rho); }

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
  double xi = xi1, eta = eta1, sigma = 1, tau = 0;
  for (int j = 1; j <= 5; ++j) {
    const double s2 = std::sin(2 * j * xi1), c2 = std::cos(2 * j * xi1);
    const double sh = Sinh(2 * j * eta1), ch = Cosh(2 * j * eta1);
    xi += alpha[j] * s2 * ch;
    eta += alpha[j] * c2 * sh;
    sigma += 2 * j * alpha[j] * c2 * ch;
    tau += 2 * j * alpha[j] * s2 * sh;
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
  double xi1 = xi, eta1 = eta, sigma = 1, tau = 0;
  for (int j = 1; j <= 5; ++j) {
    const double s2 = std::sin(2 * j * xi), c2 = std::cos(2 * j * xi);
    const double sh = Sinh(2 * j * eta), ch = Cosh(2 * j * eta);
    xi1 -= beta[j] * s2 * ch;
    eta1 -= beta[j] * c2 * sh;
    sigma -= 2 * j * beta[j] * c2 * ch;
    tau += 2 * j * beta[j] * s2 * sh;
  }
  const double chi = SafeAsin(std::sin(xi1) / Cosh(eta1));
  double phi = chi;
  for (int j = 1; j <= 6; ++j) phi += delta[j] * std::sin(2 * j * chi);
  if (latDeg) *latDeg = phi * 180 / kPi;
  if (lonDeg) *lonDeg = (60 * originLonMin[zone] + SafeAtan2(Sinh(eta1), std::cos(xi1)) / rho) / 3600;
  const double cx = std::cos(xi1), sx = std::sin(xi1), che = Cosh(eta1), she = Sinh(eta1);
  if (convergenceDeg)
    *convergenceDeg = SafeAtan2(tau * cx * che + sigma * sx * she, sigma * cx * che - tau * sx * she) * 180 / kPi;
  if (scale) {
    const double q = (1 - n) / (1 + n) * std::tan(phi);
    *scale = (Abar / a) * SafeSqrt((cx * cx + she * she) / (sigma * sigma + tau * tau) * (1 + q * q));
  }
  return 1;
}
