#pragma once
// Rounding doubles to decimal places in five modes, and removing the noise of the
// base-2 representation, so that values typed or shown in decimal round the way a
// person expects (1.005 to two places is 1.01; 0.1 + 0.2 is 0.3).
//
// They live in the foundation because its number text relies on them; geometry uses
// them from here.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/KwWinApi.h"

namespace decimal_round_detail {
constexpr uint64_t kLow48 = (uint64_t(1) << 48) - 1;
inline uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline double FromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
// x rounded to 15 significant digits through the decimal type; false when the
// conversions are not available (or x does not fit the decimal type).
inline bool DecimalCleanup(double x, double* out) {
  if (!KwWinApi::VarDecBound()) return false;
  return kwdec::RoundTripR8(x, out) == kS_OK;
}
inline double PowerOfTen(int32_t n) { return std::pow(10.0, n); }
}  // namespace decimal_round_detail

// One unit in the last place away from zero (the low 48 bits of the significand step
// with carry; when they are all ones, x stays as it is). 0 gives the smallest subnormal.
inline double NudgeOutward(double x) {
  using namespace decimal_round_detail;
  const uint64_t b = Bits(x);
  if ((b & kLow48) == kLow48) return x;
  return FromBits(b + 1);
}

// One unit in the last place towards zero; x stays when the low 48 bits are all zero.
inline double NudgeInward(double x) {
  using namespace decimal_round_detail;
  const uint64_t b = Bits(x);
  if ((b & kLow48) == 0) return x;
  return FromBits(b - 1);
}

// x with the noise of its base-2 representation removed.
inline double CleanDouble(double x) {
  if (x == 0) return 0;
  if (std::fabs(x) < 2147483648.0 && std::trunc(x) == x) return x;
  double cleaned;
  if (decimal_round_detail::DecimalCleanup(x, &cleaned)) return cleaned;
  const double v = NudgeOutward(x);
  return std::isnan(v) ? x : v;
}

inline double CleanOrNudgeInward(double x) {
  double cleaned;
  return decimal_round_detail::DecimalCleanup(x, &cleaned) ? cleaned : NudgeInward(x);
}

inline double CleanOrNudgeOutward(double x) {
  double cleaned;
  return decimal_round_detail::DecimalCleanup(x, &cleaned) ? cleaned : NudgeOutward(x);
}

inline double FloorClean(double x) {
  if (x == 0) return 0;
  const double c = CleanDouble(x);
  return std::isnan(c) ? std::floor(x) : std::floor(c);
}

// Half away from zero at n decimals (negative n rounds to tens, hundreds, ...).
inline double RoundDecimal(double x, int32_t n) {
  const double s = decimal_round_detail::PowerOfTen(n);
  return CleanDouble(std::round(NudgeOutward(x * s)) / s);
}

inline double RoundUpDecimal(double x, int32_t n) {
  const double s = decimal_round_detail::PowerOfTen(n);
  return CleanDouble(std::ceil(CleanOrNudgeInward(x * s)) / s);
}

inline double RoundDownDecimal(double x, int32_t n) {
  const double s = decimal_round_detail::PowerOfTen(n);
  return CleanDouble(std::floor(CleanOrNudgeOutward(x * s)) / s);
}

inline double TruncateDecimal(double x, int32_t n) {
  const double s = decimal_round_detail::PowerOfTen(n);
  const double v = CleanOrNudgeOutward(x * s);
  const double d = std::floor(std::fabs(v));
  return v > 0 ? CleanDouble(d / s) : CleanDouble(-(d / s));
}

// Rounds in the floating-point unit's current mode, half to even unless changed.
inline double RoundHalfEvenDecimal(double x, int32_t n) {
  const double s = decimal_round_detail::PowerOfTen(n);
  return CleanDouble(std::nearbyint(CleanOrNudgeOutward(x * s)) / s);
}

// Rounding modes of RoundDecimalMode (values as stored settings and callers use them);
// any value not listed rounds half away from zero.
inline constexpr int kKwRoundHalfAway = 0;
inline constexpr int kKwRoundDown = 1;
inline constexpr int kKwRoundUp = 2;
inline constexpr int kKwRoundTruncate = 3;
inline constexpr int kKwRoundHalfEven = 4;

inline double RoundDecimalMode(double x, int32_t n, int mode) {
  switch (mode) {
    case kKwRoundDown: return RoundDownDecimal(x, n);
    case kKwRoundUp: return RoundUpDecimal(x, n);
    case kKwRoundTruncate: return TruncateDecimal(x, n);
    case kKwRoundHalfEven: return RoundHalfEvenDecimal(x, n);
    default: return RoundDecimal(x, n);
  }
}
