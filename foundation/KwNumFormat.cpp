#include "foundation/KwNumFormat.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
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
    fields[f] = KwWtol(s.substr(start, i - start));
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
