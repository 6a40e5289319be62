#include "ui/html/HtmlNumbers.h"

#include <cmath>

namespace htmlnum {

int64_t ReadCInteger(KwStringView t, int64_t limit) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  int base = 10;
  if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
    // "0x" counts as hexadecimal only when a digit follows, as strtol reads it.
    const char16_t c = i + 2 < t.size() ? t[i + 2] : 0;
    if (IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) base = 16, i += 2;
  } else if (i < t.size() && t[i] == u'0') {
    base = 8;
  }
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i];
    int d;
    if (IsDigit(c)) d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    if (d >= base) break;
    v = v * base + d;
    if (v > limit) v = limit;  // saturates; later digits cannot bring it back
  }
  return negative ? -v : v;
}

double ReadDecimal(KwStringView t) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  double v = 0;
  bool any = false;
  for (; i < t.size() && IsDigit(t[i]); ++i) v = v * 10 + (t[i] - u'0'), any = true;
  if (i < t.size() && t[i] == u'.') {
    double scale = 0.1;
    for (++i; i < t.size() && IsDigit(t[i]); ++i) v += (t[i] - u'0') * scale, scale /= 10, any = true;
  }
  if (any && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    size_t j = i + 1;
    bool eneg = false;
    if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) eneg = t[j++] == u'-';
    if (j < t.size() && IsDigit(t[j])) {
      int e = 0;
      for (; j < t.size() && IsDigit(t[j]); ++j) e = e < 1000 ? e * 10 + (t[j] - u'0') : e;
      v *= std::pow(10.0, eneg ? -e : e);
    }
  }
  if (!std::isfinite(v)) v = 1e300;
  return negative ? -v : v;
}

int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const long double q = static_cast<long double>(a) * b / c;
  const long double r = q < 0 ? -std::floor(-q + 0.5L) : std::floor(q + 0.5L);
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int32_t>(r);
}

int32_t Clamp(int64_t v, int32_t limit) {
  if (v > limit) return limit;
  if (v < -int64_t{limit}) return -limit;
  return static_cast<int32_t>(v);
}

}  // namespace htmlnum
