#include "foundation/KwNumFormat.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/KwDecimalRound.h"
#include "platform/KwFormat.h"
#include "platform/KwNumText.h"

namespace {

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// strtod in the C locale over the ASCII prefix of the text.
template <class Char>
double ReadDoublePrefix(std::basic_string_view<Char> s) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string ascii;
  for (size_t i = 0; i < s.size() && ascii.size() < 1024; ++i) {
    const auto c = s[i];
    if (c <= 0 || c > 0x7F) break;
    ascii.push_back(static_cast<char>(c));
  }
  return strtod_l(ascii.c_str(), nullptr, cLocale);
}

// Digits (hexadecimal ones too when `hex`) accumulate with wrap-around; see the header.
template <class Char, class U>
U ReadLenientInt(const Char* text, int count, bool hex) {
  if (!text) return 0;
  U value = 0;
  bool negative = false;
  for (int i = 0; i < count && text[i]; ++i) {
    const auto c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit >= 0) {
      value = static_cast<U>(value * (hex ? 16u : 10u) + static_cast<U>(digit));
    } else if (value != 0) {
      break;
    } else if (c == '-') {
      negative = true;
    }
  }
  return negative ? static_cast<U>(0 - value) : value;
}

int Length(const char16_t* text) {
  int n = 0;
  if (text)
    while (text[n] && n < INT_MAX) ++n;
  return n;
}

// x with `decimals` places, printed from its shortest round-trip digits rather than its
// exact binary value: the values printed here were rounded to those places already, and
// digits that only the binary form carries (1234567.891 is 1234567.89100000006...) must
// not surface as a trailing 1 in a 17-digit text.
std::string FixedText(double x, int decimals) {
  decimals = std::clamp(decimals, 0, 400);
  if (!std::isfinite(x)) return KwDoubleToText(x, 'f', decimals);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  const std::string sci(buf, r.ptr);
  const size_t e = sci.find('e');
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  const int exponent = std::stoi(sci.substr(e + 1));
  // digits[i] has the weight 10^(exponent - i); keep those down to 10^-decimals.
  int pointPos = exponent + 1;  // digits before the decimal point
  if (pointPos < 1) {
    digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
    pointPos = 1;
  }
  const size_t keep = static_cast<size_t>(pointPos + decimals);
  if (digits.size() < keep) digits.append(keep - digits.size(), '0');
  if (digits.size() > keep) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      size_t i = keep;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(0, "1");
        ++pointPos;
      } else {
        ++digits[i - 1];
      }
    }
  }
  std::string text = digits.substr(0, static_cast<size_t>(pointPos));
  if (decimals > 0) text += "." + digits.substr(static_cast<size_t>(pointPos));
  if (std::signbit(x)) text.insert(0, "-");
  return text;
}

KwString Fixed(double x, int decimals) { return KwAsciiToString(FixedText(x, decimals)); }

// Removes trailing zeros after a decimal point, then the point itself.
void TrimFraction(std::string& s) {
  if (s.find('.') == std::string::npos) return;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.size() > 1 && s.back() == '.') s.pop_back();
}

// The rule step by step, for the values the direct path below leaves to it (no decimal
// cleaning available, and magnitudes outside the range the cleaning reads as text).
void FormatDoubleGeneral(KwString& out, double x, int decimals) {
  x = CleanDouble(x);
  const double a = std::fabs(x);
  if (a > 1e15 || (a > 1e-100 && a < 1e-10)) {
    out = KwAsciiToString(KwDoubleToText(x, 'e', decimals < 0 ? 0 : decimals));
    return;
  }
  const int n = decimals > 0 ? decimals : 0;
  const int integerLength = static_cast<int>(KwDoubleToText(x, 'f', 0).size());
  int d = n < 15 ? n : 15;
  if (integerLength + d > 17) d = 17 - integerLength > 0 ? 17 - integerLength : 0;
  x = RoundDecimal(x, d);
  std::string text = FixedText(x, d);
  if (d > 0) TrimFraction(text);
  if (KwAtof(text) == 0) text = "0";
  out = KwAsciiToString(text);
}


// Up to 17 significant decimal digits of a magnitude: digit i weighs 10^(exponent - i).
struct DecimalDigits {
  char digit[24];
  int count = 0;
  int exponent = 0;
};

// The value to 15 significant digits as the decimal cleaning writes it ("-d.ddd...e+XX"),
// and those digits.
size_t Text15(double v, char* buf, size_t size) {
  return static_cast<size_t>(std::to_chars(buf, buf + size, v, std::chars_format::scientific, 14).ptr - buf);
}

void Digits15(const char* text, size_t length, DecimalDigits& out) {
  const char* p = text + (text[0] == '-' ? 1 : 0);
  out.digit[0] = p[0];
  std::memcpy(out.digit + 1, p + 2, 14);
  out.count = 15;
  const char* e = p + 17;  // after "d.dddddddddddddde"
  const bool negative = *e == '-';
  int exponent = 0;
  for (++e; e < text + length; ++e) exponent = exponent * 10 + (*e - '0');
  out.exponent = negative ? -exponent : exponent;
}

void IntegerDigits(uint64_t v, int shift, DecimalDigits& out) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = 0; i < n; ++i) out.digit[i] = tmp[n - 1 - i];
  out.count = n;
  out.exponent = n - 1 - shift;
}

// Units in the last place between two doubles of the same sign, capped at 2.
int UlpDistance(double a, double b) {
  if (std::signbit(a) != std::signbit(b)) return 2;
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  const uint64_t d = x > y ? x - y : y - x;
  return d > 2 ? 2 : static_cast<int>(d);
}

// Exact powers of ten the rounding steps by.
constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The fixed text with `decimals` places from the digits, rounded half up on them, with
// trailing zeros and a bare point removed and a zero value written "0".
void WriteFixed(KwString& out, const DecimalDigits& dd, bool negative, int decimals) {
  char digits[96];
  int size = 0;
  int pointPos = dd.exponent + 1;
  if (pointPos < 1) {
    for (int i = 0; i < 1 - pointPos; ++i) digits[size++] = '0';
    pointPos = 1;
  }
  std::memcpy(digits + size, dd.digit, static_cast<size_t>(dd.count));
  size += dd.count;
  const int keep = pointPos + decimals;
  if (size < keep) {
    std::memset(digits + size, '0', static_cast<size_t>(keep - size));
    size = keep;
  }
  int start = 1;  // digits[0] is room for a carry out of the first digit
  std::memmove(digits + 1, digits, static_cast<size_t>(size));
  if (size > keep) {
    const bool up = digits[start + keep] >= '5';
    size = keep;
    if (up) {
      int i = keep;
      while (i > 0 && digits[start + i - 1] == '9') digits[start + --i] = '0';
      if (i == 0) {
        digits[--start] = '1';
        ++size;
        ++pointPos;
      } else {
        ++digits[start + i - 1];
      }
    }
  }
  const char* d = digits + start;
  int end = size;  // digits shown: all of the integer part, the fraction without trailing zeros
  if (decimals > 0)
    while (end > pointPos && d[end - 1] == '0') --end;
  bool zero = true;
  for (int i = 0; i < end && zero; ++i) zero = d[i] == '0';
  if (zero) {
    out.assign(1, u'0');
    return;
  }
  out.resize(static_cast<size_t>(negative) + static_cast<size_t>(end) + (end > pointPos ? 1 : 0));
  char16_t* o = out.data();
  if (negative) *o++ = u'-';
  for (int i = 0; i < end; ++i) {
    if (i == pointPos) *o++ = u'.';
    *o++ = static_cast<char16_t>(d[i]);
  }
}

// The same rule with one conversion of the value to decimal digits in the common case:
// the cleaning's 15 digits are kept and reused for the rounded value whenever they are
// provably its digits too. False for the values the general path handles.
bool FormatDoubleDirect(KwString& out, double x, int decimals) {
  if (!std::isfinite(x) || !KwWinApi::VarDecBound()) return false;
  // Decimal cleaning: x to 15 significant digits and back.
  double c = 0;
  DecimalDigits cleaned;
  bool haveCleaned = false;
  const double ax = std::fabs(x);
  if (x == 0) {
    c = 0;
  } else if (ax < 2147483648.0 && std::trunc(x) == x) {
    c = x;
    IntegerDigits(static_cast<uint64_t>(ax), 0, cleaned);
    haveCleaned = true;
  } else {
    if (ax < 1e-14 || ax > 1e28) return false;
    char text[40];
    const size_t length = Text15(x, text, sizeof text);
    std::from_chars(text, text + length, c);
    Digits15(text, length, cleaned);
    haveCleaned = true;
  }
  const double a = std::fabs(c);
  if (a > 1e15 || (a > 1e-100 && a < 1e-10)) {
    out = KwAsciiToString(KwDoubleToText(c, 'e', decimals < 0 ? 0 : decimals));
    return true;
  }
  // Characters of the value with no decimals (sign included), exact halves to even.
  double whole = std::floor(a);
  const double fraction = a - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
  int integerLength = c < 0 ? 2 : 1;
  for (double w = 10; w <= whole; w *= 10) ++integerLength;
  const int n = decimals > 0 ? decimals : 0;
  int d = n < 15 ? n : 15;
  if (integerLength + d > 17) d = 17 - integerLength > 0 ? 17 - integerLength : 0;
  // Rounding to d places, then the cleaning of the rounded value.
  const double scale = kPowersOfTen[d];
  const double k = std::round(NudgeOutward(c * scale));
  const double rounded = k / scale;
  if (rounded == 0) {
    out.assign(1, u'0');
    return true;
  }
  const double ar = std::fabs(rounded);
  DecimalDigits digits;
  if (ar < 2147483648.0 && std::trunc(rounded) == rounded) {
    IntegerDigits(static_cast<uint64_t>(ar), 0, digits);  // an integer is its own cleaning
  } else if (ar < 1e-14 || ar > 1e28) {
    return false;
  } else if (std::fabs(k) < 1e15) {
    // k / 10^d has at most 15 digits, so they are the 15-digit rounding of its nearest double.
    IntegerDigits(static_cast<uint64_t>(std::fabs(k)), d, digits);
  } else if (haveCleaned && UlpDistance(rounded, c) <= 1) {
    // Within one unit of the value cleaned above: the 15-digit neighbours are further
    // apart than that, so its 15 digits are the ones already known.
    digits = cleaned;
  } else {
    char text[40];
    Digits15(text, Text15(ar, text, sizeof text), digits);
  }
  WriteFixed(out, digits, rounded < 0, d);
  return true;
}

}  // namespace

double KwWtof(KwStringView text) { return ReadDoublePrefix(text); }
double KwAtof(std::string_view text) { return ReadDoublePrefix(text); }

int32_t KwWtol(KwStringView s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) break;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

void KwFormatDouble(KwString& out, double x, int decimals) {
  if (!FormatDoubleDirect(out, x, decimals)) FormatDoubleGeneral(out, x, decimals);
}

KwString KwFormatDouble(double x, int decimals) {
  KwString s;
  KwFormatDouble(s, x, decimals);
  return s;
}

void KwFormatFixed(KwString& out, double x, int decimals) { out = Fixed(RoundDecimal(CleanDouble(x), decimals), decimals); }

KwString KwFormatDoubleBuf(double x, int decimals) {
  x = CleanDouble(x);
  if (std::fabs(x) > 1e15) {
    std::string e = KwDoubleToText(x, 'e', 15);
    if (e.size() < 20) e.insert(0, 20 - e.size(), ' ');
    return KwAsciiToString(e);
  }
  if (std::fabs(x) < 1e-10) x = 0;
  const std::string plain = FixedText(RoundDecimal(x, decimals), decimals);
  const size_t sign = !plain.empty() && plain[0] == '-' ? 1 : 0;
  const size_t point = plain.find('.');
  const size_t intEnd = point == std::string::npos ? plain.size() : point;
  std::string grouped = plain.substr(0, sign);
  for (size_t i = sign; i < intEnd; ++i) {
    grouped.push_back(plain[i]);
    const size_t left = intEnd - i - 1;
    if (left > 0 && left % 3 == 0) grouped.push_back(',');
  }
  grouped += plain.substr(intEnd);
  if (!grouped.empty() && (grouped.back() == '.' || grouped.back() == ',')) grouped.pop_back();
  return KwAsciiToString(grouped);
}

void KwFormatDoubleStr(KwString& out, double x, int decimals) { out = KwFormatDoubleBuf(x, decimals); }

double KwParseDouble(const char16_t* text) {
  if (!text || !*text) return 0;
  KwString s;
  for (int i = 0; text[i] && i < 990; ++i)
    if (text[i] != u',') s.push_back(text[i]);
  const size_t slash = s.find(u'/');
  if (slash == KwString::npos) return KwWtof(s);
  const double numerator = KwWtof(KwStringView(s).substr(0, slash));
  const double denominator = KwWtof(KwStringView(s).substr(slash + 1));
  return denominator > 0 ? numerator / denominator : numerator;
}

double KwParseFixedDouble(const char* bytes, int count) {
  if (!bytes || count <= 0) return 0;
  if (count > 99) count = 99;
  int n = 0;
  while (n < count && bytes[n]) ++n;
  return KwAtof(std::string_view(bytes, n));
}

int32_t KwParseFixedInt(const char* bytes, int count) {
  return static_cast<int32_t>(ReadLenientInt<char, uint32_t>(bytes, count, false));
}
int32_t KwParseFixedIntW(const char16_t* text, int count) {
  return static_cast<int32_t>(ReadLenientInt<char16_t, uint32_t>(text, count, false));
}
int32_t KwHexToIntA(const char* bytes, int count) {
  return static_cast<int32_t>(ReadLenientInt<char, uint32_t>(bytes, count, true));
}
int32_t KwHexToIntN(const char16_t* text, int count) {
  return static_cast<int32_t>(ReadLenientInt<char16_t, uint32_t>(text, count, true));
}
uint32_t KwHexToInt(const char16_t* text) { return ReadLenientInt<char16_t, uint32_t>(text, Length(text), true); }
int64_t KwHexToInt64N(const char16_t* text, int count) {
  return static_cast<int64_t>(ReadLenientInt<char16_t, uint64_t>(text, count, true));
}
int64_t KwHexToInt64(const char16_t* text) { return KwHexToInt64N(text, Length(text)); }

int64_t KwParseFraction(const char16_t* text) {
  if (!text || !*text) return 0;
  KwString s(text, static_cast<size_t>(std::min(Length(text), 199)));
  // Tokens as wcstok gives them: runs of "/" separate, leading ones are passed over.
  KwString parts[2];
  int found = 0;
  size_t i = 0;
  while (found < 2) {
    while (i < s.size() && s[i] == u'/') ++i;
    if (i >= s.size()) break;
    const size_t start = i;
    while (i < s.size() && s[i] != u'/') ++i;
    parts[found++] = s.substr(start, i - start);
  }
  if (found < 2) return 0;
  int32_t first = KwWtol(parts[0]);
  int32_t second = KwWtol(parts[1]);
  if (second < 0) {
    first = static_cast<int32_t>(0u - static_cast<uint32_t>(first));
    second = static_cast<int32_t>(0u - static_cast<uint32_t>(second));
  }
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(second)) << 32) |
                              static_cast<uint32_t>(first));
}

void KwFormatDateTime(KwString& out, int64_t timeValue) {
  std::time_t t = timeValue == 0 ? std::time(nullptr) : static_cast<std::time_t>(static_cast<uint32_t>(timeValue));
  std::tm tm{};
  localtime_r(&t, &tm);
  out = KwFormat(u"%4d/%2d/%2d %2d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                 tm.tm_sec);
}

int64_t KwParseDateTimeAt(const char16_t* text, std::time_t now) {
  if (!text || !*text) return static_cast<int64_t>(now);
  std::tm tm{};
  localtime_r(&now, &tm);
  int fields[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  const KwStringView separators = u"/ :\\;,.";
  const KwStringView s(text);
  size_t i = 0;
  for (int f = 0; f < 6; ++f) {
    while (i < s.size() && separators.find(s[i]) != KwStringView::npos) ++i;
    if (i >= s.size()) break;
    const size_t start = i;
    while (i < s.size() && separators.find(s[i]) == KwStringView::npos) ++i;
    // Far beyond any calendar, still no overflow when the year and month are shifted
    // below (mktime carries large fields over into the next larger one).
    fields[f] = static_cast<int>(std::clamp<int64_t>(KwWtol(s.substr(start, i - start)), -100000000, 100000000));
  }
  if (fields[0] <= 100) fields[0] += fields[0] < 40 ? 2000 : 1900;
  std::tm out{};
  out.tm_year = fields[0] - 1900;
  out.tm_mon = fields[1] - 1;
  out.tm_mday = fields[2];
  out.tm_hour = fields[3];
  out.tm_min = fields[4];
  out.tm_sec = fields[5];
  out.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&out));
}

int64_t KwParseDateTime(const char16_t* text) { return KwParseDateTimeAt(text, std::time(nullptr)); }
