#include "foundation/KwNumFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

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

  KwString text;
  KwFormatDateTime(text, LocalTime(2023, 2, 5, 9, 5, 3));
  EXPECT_EQ(text, u"2023/ 2/ 5  9:05:03");
}
