#include "foundation/KwWinApi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
DECIMAL Dec(const char16_t* text) {
  DECIMAL d;
  EXPECT_EQ(KwVarDecFromStr(text, 0, 0, &d), kS_OK) << KwUtf16ToUtf8(text);
  return d;
}
KwString Text(const DECIMAL& d) {
  KwString s;
  EXPECT_EQ(KwVarBstrFromDec(&d, 0, 0, &s), kS_OK);
  return s;
}
}  // namespace

TEST(KwDecimal, DoublesBecomeFifteenSignificantDigits) {
  struct Case { double in; const char16_t* text; } cases[] = {
      {0.1 + 0.2, u"0.3"}, {1.005, u"1.005"}, {-2.5, u"-2.5"}, {123456789.123456789, u"123456789.123457"},
      {1e-11, u"0.00000000001"}, {1e-30, u"0"}, {7e27, u"7000000000000000000000000000"}, {0.0, u"0"},
  };
  for (const auto& c : cases) {
    DECIMAL d;
    ASSERT_EQ(KwVarDecFromR8(c.in, &d), kS_OK);
    EXPECT_EQ(Text(d), c.text) << c.in;
  }
  DECIMAL d;
  EXPECT_EQ(KwVarDecFromR8(1e30, &d), kDispEOverflow);
  double back = 0;
  ASSERT_EQ(KwVarDecFromR8(0.1 + 0.2, &d), kS_OK);
  ASSERT_EQ(KwVarR8FromDec(&d, &back), kS_OK);
  EXPECT_EQ(back, 0.3);
}

TEST(KwDecimal, ArithmeticIsExact) {
  DECIMAL sum, quotient;
  const DECIMAL a = Dec(u"0.1"), b = Dec(u"0.2");
  ASSERT_EQ(KwVarDecAdd(&a, &b, &sum), kS_OK);
  EXPECT_EQ(Text(sum), u"0.3");
  const DECIMAL one = Dec(u"1"), three = Dec(u"3"), four = Dec(u"-4");
  ASSERT_EQ(KwVarDecDiv(&one, &three, &quotient), kS_OK);
  EXPECT_EQ(Text(quotient), u"0.3333333333333333333333333333");
  ASSERT_EQ(KwVarDecDiv(&one, &four, &quotient), kS_OK);
  EXPECT_EQ(Text(quotient), u"-0.25");
  const DECIMAL zero = Dec(u"0");
  EXPECT_EQ(KwVarDecDiv(&one, &zero, &quotient), kDispEDivByZero);
  const DECIMAL big = Dec(u"79228162514264337593543950335");
  EXPECT_EQ(KwVarDecAdd(&big, &one, &sum), kDispEOverflow);
  EXPECT_EQ(KwVarDecCmp(&a, &b), kVarCmpLt);
  EXPECT_EQ(KwVarDecCmp(&sum, &sum), kVarCmpEq);
  const DECIMAL minusZero = Dec(u"-0.000");
  EXPECT_EQ(KwVarDecCmp(&minusZero, &zero), kVarCmpEq);
  DECIMAL bad;
  EXPECT_EQ(KwVarDecFromStr(u"12x", 0, 0, &bad), kDispETypeMismatch);
}

TEST(KwDecimal, IntegerConversionsRoundHalfToEvenAndCheckRange) {
  int32_t i4 = 0;
  int64_t i8 = 0;
  const DECIMAL d25 = Dec(u"2.5"), d35 = Dec(u"-3.5"), huge = Dec(u"3000000000");
  ASSERT_EQ(KwVarI4FromDec(&d25, &i4), kS_OK);
  EXPECT_EQ(i4, 2);
  ASSERT_EQ(KwVarI4FromDec(&d35, &i4), kS_OK);
  EXPECT_EQ(i4, -4);
  EXPECT_EQ(KwVarI4FromDec(&huge, &i4), kDispEOverflow);
  ASSERT_EQ(KwVarI8FromDec(&huge, &i8), kS_OK);
  EXPECT_EQ(i8, 3000000000LL);
  DECIMAL d;
  ASSERT_EQ(KwVarDecFromI8(INT64_MIN, &d), kS_OK);
  EXPECT_EQ(Text(d), u"-9223372036854775808");
}

TEST(KwDecimal, UnboundFunctionsAnswerOne) {
  KwWinApi::Unload();
  DECIMAL d;
  EXPECT_EQ(KwVarDecFromR8(1.5, &d), 1);
  EXPECT_EQ(KwVarDecCmp(&d, &d), 1);  // reads as equal
  EXPECT_FALSE(KwWinApi::IsModuleLoaded(KwWinApi::kOleaut32));
  KwWinApi::Load();
  EXPECT_EQ(KwVarDecFromR8(1.5, &d), kS_OK);
}

TEST(KwWinApi, WindowSystemExtrasReportAbsent) {
  EXPECT_EQ(KwWinApi::SetDpiAwareness(1), 0);
  EXPECT_NE(KwWinApi::GetProcessDpiAwareness(nullptr), kS_OK);
  EXPECT_EQ(KwWinApi::DwmGetWindowAttribute(nullptr, 9, nullptr, 16), 0);
  EXPECT_EQ(KwWinApi::ImmGetContext(nullptr), nullptr);
  EXPECT_EQ(KwGetDpi(), 96);
  FILETIME idle, kernel, user;
  ASSERT_EQ(KwWinApi::GetSystemTimes(&idle, &kernel, &user), 1);
  EXPECT_GE(kernel.Ticks(), idle.Ticks());
  EXPECT_EQ(KwWinApi::GetSystemTimes(nullptr, nullptr, nullptr), 1) << "any out may be null";
}

TEST(KwWinApi, ScaleByDpiRoundsAndTruncatesTowardZero) {
  KwSetScreenLogPixels(144);
  KwWinApi::SetProcessDPIAware();
  struct Case { int in, out; } cases[] = {{4, 6}, {500, 750}, {1, 2}, {-10, -14}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(KwScaleByDpi(c.in), c.out) << c.in;
  KwSetScreenLogPixels(96);
  KwRefreshDpi();
  EXPECT_EQ(KwScaleByDpi(17), 17);
}

TEST(KwWinApi, LogFontFromNarrowConvertsTheFaceName) {
  LOGFONTA a;
  a.lfHeight = -12;
  a.lfWeight = 700;
  a.lfCharSet = 128;
  a.lfPitchAndFamily = 0x31;
  const char mincho[] = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";  // "ＭＳ 明朝" in code page 932
  std::copy(mincho, mincho + sizeof mincho - 1, a.lfFaceName.begin());
  LOGFONTW w;
  KwLogFontFromA(&a, &w);
  EXPECT_EQ(w.lfHeight, -12);
  EXPECT_EQ(w.lfWeight, 700);
  EXPECT_EQ(w.lfCharSet, 128);
  EXPECT_EQ(w.lfPitchAndFamily, 0x31);
  EXPECT_EQ(w.FaceName(), u"\uFF2D\uFF33 \u660E\u671D");

  a.lfFaceName.fill('x');  // 32 bytes, no terminator
  KwLogFontFromA(&a, &w);
  EXPECT_EQ(w.FaceName(), KwString(31, u'x'));
  LOGFONTW copy;
  KwCopyLogFont(&w, &copy);
  EXPECT_EQ(copy, w);
}

TEST(KwDecimal, OneStepRoundTripEqualsTheTwoConversions) {
  const double values[] = {0.1 + 0.2, 1e-14, 3e-14 / 7, 1e28, 5e28 / 3, 123456.7890123456789, -2.5e-20, 7.9e28, 1e-30};
  for (double x : values) {
    DECIMAL d;
    double viaDecimal = 0, oneStep = 0;
    const HRESULT a = KwVarDecFromR8(x, &d);
    const HRESULT b = kwdec::RoundTripR8(x, &oneStep);
    ASSERT_EQ(a, b) << x;
    if (a != kS_OK) continue;
    ASSERT_EQ(KwVarR8FromDec(&d, &viaDecimal), kS_OK);
    EXPECT_EQ(viaDecimal, oneStep) << x;
  }
}
