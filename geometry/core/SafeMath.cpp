#include "geometry/core/SafeMath.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

void DefaultSink(const char* function, double argument) {
  std::fprintf(stderr, "math error: %s(%.17g) gave no finite result; 0 used\n", function, argument);
}

std::atomic<MathErrorSink> g_sink{&DefaultSink};
std::atomic<long long> g_count{0};

inline double Checked(double result, const char* function, double argument) {
  if (std::isfinite(result)) return result;
  g_count.fetch_add(1, std::memory_order_relaxed);
  g_sink.load(std::memory_order_relaxed)(function, argument);
  return 0.0;
}

}  // namespace

MathErrorSink SetMathErrorSink(MathErrorSink sink) {
  return g_sink.exchange(sink ? sink : &DefaultSink);
}

long long MathErrorCount() { return g_count.load(std::memory_order_relaxed); }

double SafeAcos(double x) { return Checked(std::acos(x), "acos", x); }
double SafeAsin(double x) { return Checked(std::asin(x), "asin", x); }
double SafeAtan(double x) { return Checked(std::atan(x), "atan", x); }
double SafeAtan2(double y, double x) { return Checked(std::atan2(y, x), "atan2", y); }
double SafeSqrt(double x) { return Checked(std::sqrt(x), "sqrt", x); }
double SafeLog(double x) { return Checked(std::log(x), "log", x); }
double SafeExp(double x) { return Checked(std::exp(x), "exp", x); }
double SafePow(double base, double exponent) { return Checked(std::pow(base, exponent), "pow", base); }
double SafeTan(double x) { return Checked(std::tan(x), "tan", x); }
double SafeAtanh(double x) { return Checked(std::atanh(x), "atanh", x); }
double SafeSinh(double x) { return Checked(std::sinh(x), "sinh", x); }
double SafeCosh(double x) { return Checked(std::cosh(x), "cosh", x); }
double SafeFmod(double x, double y) { return Checked(std::fmod(x, y), "fmod", x); }
