#pragma once
// Number reading shared by the HTML drawer's files: the C library's conversions (automatic
// base for whole numbers, a decimal prefix for fractions) on UTF-16 text, in the C locale and
// saturating instead of overflowing.
#include <cstdint>

#include "platform/KwString.h"

namespace htmlnum {

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// strtol(text, 0) saturated to +/- limit: leading blanks, a sign, "0x" hexadecimal, "0" octal.
int64_t ReadCInteger(KwStringView text, int64_t limit);
// strtod's decimal prefix (digits, a point, digits, an exponent); 0 when there is none.
double ReadDecimal(KwStringView text);
// MulDiv: a * b / c rounded to nearest, halves away from zero; -1 when c is 0.
int32_t MulDiv(int64_t a, int64_t b, int64_t c);
int32_t Clamp(int64_t v, int32_t limit);

}  // namespace htmlnum
