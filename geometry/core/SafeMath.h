#pragma once
// Elementary math functions as the geometry code calls them. A call whose result is not
// a finite number (domain error, pole, overflow, or a not-a-number argument) answers 0,
// which the numeric code relies on (an arc cosine of 1.0000001 from rounding must give
// 0, not NaN), and reports the call to the math-error sink so that it is never silent.
// Nothing is installed process-wide: only code that calls these wrappers gets the rule.

// Receives the name of the failing function and its first argument.
using MathErrorSink = void (*)(const char* function, double argument);

// Replaces the sink; null restores the default, which writes one line to stderr.
// Returns the previous sink. Meant for start-up and tests.
MathErrorSink SetMathErrorSink(MathErrorSink sink);

// Number of failures reported since start (all threads).
long long MathErrorCount();

double SafeAcos(double x);
double SafeAsin(double x);
double SafeAtan(double x);
double SafeAtan2(double y, double x);
double SafeSqrt(double x);
double SafeLog(double x);
double SafeExp(double x);
double SafePow(double base, double exponent);
double SafeTan(double x);
double SafeAtanh(double x);
double SafeSinh(double x);
double SafeCosh(double x);
double SafeFmod(double x, double y);
