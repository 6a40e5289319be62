#include <gtest/gtest.h>

#include "platform/KwNumText.h"
#include "platform/KwString.h"
#include "support/TestSupport.h"

TEST(KwString, Utf8RoundTripsEveryPlane) {
  const KwString text = u"aé日本\U0001F600";
  EXPECT_EQ(KwUtf8ToUtf16(KwUtf16ToUtf8(text)), text);
  EXPECT_EQ(KwUtf16ToUtf8(text), "a\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(KwUtf32ToUtf16(KwUtf16ToUtf32(text)), text);
  EXPECT_EQ(KwUtf16ToUtf32(text).size(), 5u);
}

TEST(KwString, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string utf8;
    KwString expected;
  } cases[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence at end", "ab\xE6\x97", u"ab\uFFFD"},
      {"truncated then ascii", "\xE6\x97z", u"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong 3-byte", "\xE0\x80\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"invalid lead", "\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(KwUtf8ToUtf16(c.utf8), c.expected) << c.name;

  const KwString lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  EXPECT_EQ(KwUtf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(KwUtf16ToUtf32(lone), (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD}));
  EXPECT_EQ(KwUtf32ToUtf16(std::u32string{0x110000, 0xD800}), u"\uFFFD\uFFFD");
}

TEST(KwNumText, NumbersReadAndWriteInTheCLocale) {
  trh_test::CommaLocale comma;  // whether or not one exists, results must not change
  EXPECT_EQ(KwDoubleToText(0.1), "0.1");
  EXPECT_EQ(KwDoubleToText(-2.5, 'f', 3), "-2.500");
  EXPECT_EQ(KwDoubleToText(1234.5, 'e', 2), "1.23e+03");
  EXPECT_EQ(KwTextToDouble(std::string_view(" 1.5 ")).value_or(0), 1.5);
  EXPECT_EQ(KwTextToDouble(KwStringView(u"+2e3")).value_or(0), 2000.0);
  EXPECT_FALSE(KwTextToDouble(std::string_view("1,5")).has_value());
  EXPECT_FALSE(KwTextToDouble(KwStringView(u"１")).has_value());
  EXPECT_EQ(KwTextToInt(std::string_view("-42")).value_or(0), -42);
  EXPECT_EQ(KwTextToInt(std::string_view("ff"), 16).value_or(0), 255);
  EXPECT_FALSE(KwTextToInt(std::string_view("99999999999999999999")).has_value());
  EXPECT_FALSE(KwTextToUInt(std::string_view("-1")).has_value());
}
