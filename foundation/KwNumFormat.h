#pragma once
// Numbers and dates as text, the program's own way, in the C locale whatever the
// process locale is. KwFormatDouble is the one rule by which numbers become text:
// binary noise removed, at most 17 significant digits, halves away from zero, no
// trailing zeros, never "-0", exponent form above 1e15 and below 1e-10.
#include <cstdint>
#include <ctime>

#include "platform/KwString.h"

// Numbers to text.
void KwFormatDouble(KwString& out, double x, int decimals);
KwString KwFormatDouble(double x, int decimals);
// Rounded to `decimals` places and printed with exactly that many (zeros kept).
void KwFormatFixed(KwString& out, double x, int decimals);
// Grouped with "," in threes: 1,234,567.50.
KwString KwFormatDoubleBuf(double x, int decimals);
void KwFormatDoubleStr(KwString& out, double x, int decimals);

// The run-time library's lenient readers, in the C locale: leading blanks, a sign and
// as much of a number as there is; nothing readable gives 0. KwWtol saturates.
double KwWtof(KwStringView text);
double KwAtof(std::string_view text);
int32_t KwWtol(KwStringView text);

// Text to numbers. Null or empty texts give 0; the counted forms stop at a terminator.
double KwParseDouble(const char16_t* text);  // commas ignored; "a/b" is a fraction
double KwParseFixedDouble(const char* bytes, int count);
// Decimal and hexadecimal integers: a "-" before the first nonzero digit makes the
// value negative, other characters before it are passed over, the first non-digit
// after it ends the number; overflow wraps.
int32_t KwParseFixedInt(const char* bytes, int count);
int32_t KwParseFixedIntW(const char16_t* text, int count);
int32_t KwHexToIntA(const char* bytes, int count);
int32_t KwHexToIntN(const char16_t* text, int count);
uint32_t KwHexToInt(const char16_t* text);
int64_t KwHexToInt64N(const char16_t* text, int count);
int64_t KwHexToInt64(const char16_t* text);
// "n/d": d in the high 32 bits and n in the low 32 bits, both negated when d < 0.
int64_t KwParseFraction(const char16_t* text);

// Local date and time "%4d/%2d/%2d %2d:%02d:%02d" of a time value (seconds since 1970,
// taken as unsigned 32-bit; 0 = now).
void KwFormatDateTime(KwString& out, int64_t timeValue);
// Up to six numbers (year month day hour minute second) between any of "/ :\;,.";
// missing ones come from the present local time; two-digit years are 1940-2039.
int64_t KwParseDateTime(const char16_t* text);
// The same with the present moment given (for callers that pin the clock).
int64_t KwParseDateTimeAt(const char16_t* text, std::time_t now);
