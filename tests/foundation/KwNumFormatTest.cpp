#include "foundation/KwNumFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "foundation/KwDecimalRound.h"
#include "platform/KwNumText.h"

#include "platform/KwFormat.h"
#include "support/TestSupport.h"

namespace {
struct DoubleCase {
  double x;
  int n;
  const char16_t* text;
};

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

const DoubleCase kFormatDoubleCases[] = {
    {3.14159, 3, u"3.142"},         {2.5, 0, u"3"},
    {-2.5, 0, u"-3"},               {1.5, 3, u"1.5"},
    {100, 2, u"100"},               {-0.0004, 3, u"0"},
    {0, 5, u"0"},                   {-0.0, 2, u"0"},
    {0.1 + 0.2, 15, u"0.3"},        {1234567.891, 15, u"1234567.891"},
    {2e15, 2, u"2.00e+15"},         {-2e15, 0, u"-2e+15"},
    {1e15, 2, u"1000000000000000"}, {1e-11, 3, u"1.000e-11"},
    {1e-10, 12, u"0.0000000001"},   {1e-101, 3, u"0"},
    {123456789012.345678, 20, u"123456789012.346"},  // 17 digits at most, after cleaning
    {0.1, 20, u"0.1"},              {1.005, 2, u"1.01"},
    {-1.25, -3, u"-1"},             {99.96, 1, u"100"},
};
}  // namespace

TEST(KwNumFormat, FormatDoubleFollowsTheProgramsNumberRule) {
  for (const auto& c : kFormatDoubleCases) EXPECT_EQ(KwFormatDouble(c.x, c.n), c.text) << c.x << " " << c.n;
}

TEST(KwNumFormat, ValuesWithoutDigitsStillGiveText) {
  EXPECT_EQ(KwFormatDouble(INFINITY, 2), u"inf");
  EXPECT_EQ(KwFormatDouble(NAN, 2), u"nan");
  KwString s;
  KwFormatFixed(s, 1.5, 100000);  // beyond any power of ten: no digits to show
  EXPECT_EQ(s, u"nan");
  EXPECT_EQ(KwFormatDoubleBuf(1250, -2), u"1,300");
}

TEST(KwNumFormat, NumberTextIgnoresTheProcessLocale) {
  trh_test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale installed";
  for (const auto& c : kFormatDoubleCases) EXPECT_EQ(KwFormatDouble(c.x, c.n), c.text) << c.x;
  EXPECT_EQ(KwFormatDoubleBuf(1234567.5, 2), u"1,234,567.50");
  EXPECT_DOUBLE_EQ(KwParseDouble(u"1,234.5"), 1234.5);
  EXPECT_DOUBLE_EQ(KwWtof(u"2.75"), 2.75);
}

TEST(KwNumFormat, GroupedAndFixedForms) {
  const DoubleCase cases[] = {
      {1234567.5, 2, u"1,234,567.50"}, {-1234.5, 1, u"-1,234.5"}, {-123.4, 1, u"-123.4"},
      {999, 0, u"999"},                {1e-12, 2, u"0.00"},       {-999999.5, 0, u"-1,000,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(KwFormatDoubleBuf(c.x, c.n), c.text) << c.x;
  EXPECT_EQ(KwFormatDoubleBuf(2e15, 2), u"2.000000000000000e+15");
  EXPECT_EQ(KwFormatDoubleBuf(2e15, 2).size(), 21u);  // at least 20 columns
  EXPECT_EQ(KwFormatDoubleBuf(-2.5e16, 2), u"-2.500000000000000e+16");
  KwString s;
  KwFormatFixed(s, 1.005, 2);
  EXPECT_EQ(s, u"1.01");
  KwFormatFixed(s, 2, 3);
  EXPECT_EQ(s, u"2.000");
}

TEST(KwNumFormat, LenientParsers) {
  EXPECT_DOUBLE_EQ(KwParseDouble(u"1,234.5"), 1234.5);
  EXPECT_DOUBLE_EQ(KwParseDouble(u"3/4"), 0.75);
  EXPECT_DOUBLE_EQ(KwParseDouble(u"3/0"), 3);
  EXPECT_DOUBLE_EQ(KwParseDouble(u" -1.5e2xyz"), -150);
  EXPECT_EQ(KwParseDouble(nullptr), 0);
  EXPECT_EQ(KwParseDouble(u"abc"), 0);
  EXPECT_DOUBLE_EQ(KwParseFixedDouble("12.5000", 4), 12.5);
  EXPECT_EQ(KwParseFixedInt("  -42xyz", 8), -42);
  EXPECT_EQ(KwParseFixedInt("0 5", 3), 5);
  EXPECT_EQ(KwParseFixedInt("12-3", 4), 12);
  EXPECT_EQ(KwParseFixedInt("123456", 3), 123);
  EXPECT_EQ(KwParseFixedIntW(u"ab-7", 10), -7);
  EXPECT_EQ(KwHexToInt(u"ff"), 255u);
  EXPECT_EQ(KwHexToInt(u"#1A"), 26u);
  EXPECT_EQ(KwHexToInt(u"-10"), 0xFFFFFFF0u);
  EXPECT_EQ(KwHexToIntN(u"x1F", 3), 31);
  EXPECT_EQ(KwHexToIntA("FFFFFFFF1", 9), 0xFFFFFFF1);  // wraps
  EXPECT_EQ(KwHexToInt64(u"123456789AB"), 0x123456789ABLL);
  EXPECT_EQ(KwHexToInt(nullptr), 0u);
  const int64_t f = KwParseFraction(u"3/-4");
  EXPECT_EQ(static_cast<int32_t>(f >> 32), 4);
  EXPECT_EQ(static_cast<int32_t>(f & 0xFFFFFFFF), -3);
  EXPECT_EQ(KwParseFraction(u"5"), 0);
  EXPECT_EQ(KwWtol(u"99999999999"), INT32_MAX);
}

TEST(KwNumFormat, DateTimeTextUsesLocalTimeAndFillsMissingFields) {
  const std::time_t now = LocalTime(2024, 7, 14, 10, 20, 30);
  auto fields = [](int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return KwFormat(u"%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                    tm.tm_min, tm.tm_sec);
  };
  EXPECT_EQ(fields(KwParseDateTimeAt(u"23/2/5", now)), u"2023-02-05 10:20:30");
  EXPECT_EQ(fields(KwParseDateTimeAt(u"99-1-1", now)), u"1999-07-14 10:20:30");
  EXPECT_EQ(fields(KwParseDateTimeAt(u"2023.02.05 12:30", now)), u"2023-02-05 12:30:30");
  EXPECT_EQ(fields(KwParseDateTimeAt(u"100//1", now)), u"2000-01-14 10:20:30");
  EXPECT_EQ(KwParseDateTimeAt(u"", now), now);

  // Fields at the ends of the number range: no overflow while shifting year and month,
  // and a year far outside any calendar does not come back as a near date.
  EXPECT_NE(fields(KwParseDateTimeAt(u"2024/-2147483648/1", now)), u"2024-01-01 10:20:30");
  EXPECT_NE(fields(KwParseDateTimeAt(u"-2147483648/1/1", now)), u"2024-01-01 10:20:30");

  KwString text;
  KwFormatDateTime(text, LocalTime(2023, 2, 5, 9, 5, 3));
  EXPECT_EQ(text, u"2023/ 2/ 5  9:05:03");
}

namespace {
// Reference oracle: the number text as it was computed step by step before the direct
// path (cleaning, digit count by printing, rounding, fixed text from the shortest digits,
// a re-read to test for zero). Kept here only to check that the texts did not change.
std::string OracleFixedText(double x, int decimals) {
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
  int pointPos = exponent + 1;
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

std::string OracleFormatDouble(double x, int decimals) {
  x = CleanDouble(x);
  const double a = std::fabs(x);
  if (a > 1e15 || (a > 1e-100 && a < 1e-10)) return KwDoubleToText(x, 'e', decimals < 0 ? 0 : decimals);
  const int n = decimals > 0 ? decimals : 0;
  const int integerLength = static_cast<int>(KwDoubleToText(x, 'f', 0).size());
  int d = n < 15 ? n : 15;
  if (integerLength + d > 17) d = 17 - integerLength > 0 ? 17 - integerLength : 0;
  x = RoundDecimal(x, d);
  std::string text = OracleFixedText(x, d);
  if (d > 0 && text.find('.') != std::string::npos) {
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (text.size() > 1 && text.back() == '.') text.pop_back();
  }
  if (KwAtof(text) == 0) text = "0";
  return text;
}

// A million values: random bit patterns, numbers of every decade with few or many
// decimals, exact halves, integers around 2^31 and 2^53, powers of ten and their
// neighbours, each at a rotating number of decimals.
TEST(KwNumFormat, FormatDoubleTextsMatchTheStepByStepRule) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> unit(0, 1);
  const int kDecimals[] = {15, 0, 1, 2, 3, 6, 10, 14, 17, 20, -2};
  KwString ours;
  int mismatches = 0;
  for (int i = 0; i < 1000000 && mismatches < 10; ++i) {
    double x = 0;
    const int decade = static_cast<int>(rng() % 34) - 17;
    switch (i % 8) {
      case 0: {
        const uint64_t bits = rng();
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) x = 1.5;
        break;
      }
      case 1: x = unit(rng) * std::pow(10.0, decade); break;
      case 2: x = std::round(unit(rng) * 1e7) / std::pow(10.0, static_cast<int>(rng() % 8)); break;
      case 3: x = (std::floor(unit(rng) * 2e6) + 0.5) / std::pow(10.0, static_cast<int>(rng() % 5)); break;
      case 4: x = std::floor(unit(rng) * std::pow(10.0, static_cast<int>(rng() % 17))); break;
      case 5: {
        const double anchors[] = {2147483648.0, 9007199254740992.0, 1e15, 1e-10, 0.5, 1e5, 1e-100, 1e-14, 1e28};
        x = anchors[rng() % 9];
        for (int k = static_cast<int>(rng() % 7) - 3; k != 0; k += k > 0 ? -1 : 1)
          x = std::nextafter(x, k > 0 ? INFINITY : 0.0);
        break;
      }
      case 6: x = std::pow(10.0, decade) * (1 - unit(rng) * 1e-14); break;
      default: x = 35 + unit(rng); break;
    }
    if (rng() & 1) x = -x;
    const int decimals = kDecimals[(i / 8) % 11];
    KwFormatDouble(ours, x, decimals);
    const std::string expected = OracleFormatDouble(x, decimals);
    if (KwUtf16ToUtf8(ours) != expected) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << x << std::defaultfloat << " (" << x << ") at " << decimals << ": "
                    << KwUtf16ToUtf8(ours) << " != " << expected;
    }
  }
  for (const double x : {0.0, -0.0, 0.5, 1.5, 2.5, 9.5, 99.5, 999999.5, 0.05, 1e-5, 123456789012345.6})
    for (const int decimals : kDecimals) EXPECT_EQ(KwUtf16ToUtf8(KwFormatDouble(x, decimals)), OracleFormatDouble(x, decimals));
}
}  // namespace
