#include "foundation/KwTextSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

TEST(KwTextSearch, CaseInsensitiveSearchStepsOverSurrogatePairs) {
  const char16_t* text = u"aBc";
  EXPECT_EQ(KwStrStrI(text, u"BC"), text + 1);
  const char16_t* pair = u"\U00020B9Fx";
  EXPECT_EQ(KwStrStrI(pair, u"x"), pair + 2);
  EXPECT_EQ(KwStrStrI(text, u""), nullptr);
  EXPECT_EQ(KwStrStrI(text, u"abcd"), nullptr);

  const char16_t* empty = u"";
  EXPECT_EQ(KwMatchText(empty, u"", true, true), empty);
  EXPECT_EQ(KwMatchText(text, u"", false, false), nullptr);
  EXPECT_EQ(KwMatchText(text, u"abc", true, false), text);
  EXPECT_EQ(KwMatchText(text, u"abc", true, true), nullptr);
  EXPECT_EQ(KwMatchText(text, u"Bc", false, true), text + 1);
  EXPECT_EQ(KwMatchText(text, u"bc", false, true), nullptr);
}

TEST(KwTextSearch, PlainTextModes) {
  struct Case { const char16_t* subject; const char16_t* pattern; int mode; int expected; } cases[] = {
      {u"Tokyo Tower", u"tokyo", 1, 1},
      {u"Tokyo Tower", u"tower", 1, 0},
      {u"Tokyo Tower", u"tower", 0, 1},
      {u"Tokyo Tower", u"tokyo", 2, 0},
      {u"tokyo", u"tokyo", 2, 1},
      {u"\uFF34\uFF2F\uFF2B\uFF39\uFF2F", u"tokyo", 3, 1},
      {u"\u30C8\u30A6\u30AD\u30E7\u30A6", u"\u3068\u3046\u304D\u3087\u3046", 3, 1},  // kana type
      {u"ABC", u"\uFF21\uFF22", 4, 1},
      {u"ABC", u"AB", 4, 0},
      {u"abc", u"abc", 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KwRegexMatch(nullptr, c.pattern, c.subject, c.mode), c.expected)
        << KwUtf16ToUtf8(c.subject) << " / " << KwUtf16ToUtf8(c.pattern) << " mode " << c.mode;
}

TEST(KwTextSearch, RegularExpressionModes) {
  EXPECT_EQ(KwRegexCreate(u"(ab"), nullptr);
  std::unique_ptr<KwRegex, void (*)(KwRegex*)> digits(KwRegexCreate(u"[0-9]+"), KwRegexDelete);
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(KwRegexMatch(digits.get(), nullptr, u"a12b", 0), 1);
  EXPECT_EQ(KwRegexMatch(digits.get(), nullptr, u"a12b", 1), 0);
  EXPECT_EQ(KwRegexMatch(digits.get(), nullptr, u"12b", 1), 1);
  EXPECT_EQ(KwRegexMatch(digits.get(), nullptr, u"a12b", 2), 0);
  EXPECT_EQ(KwRegexMatch(digits.get(), nullptr, u"123", 2), 1);
  EXPECT_EQ(KwRegexMatch(digits.get(), nullptr, u"123", 9), 1);
  // Characters beyond the Basic Multilingual Plane are one character to the pattern.
  std::unique_ptr<KwRegex, void (*)(KwRegex*)> one(KwRegexCreate(u"^.\u6771$"), KwRegexDelete);
  EXPECT_EQ(KwRegexMatch(one.get(), nullptr, u"\U00020B9F\u6771", 0), 1);
  KwRegexDelete(nullptr);
}

TEST(KwTextSearch, LongSubjectsDoNotExhaustTheStack) {
  std::unique_ptr<KwRegex, void (*)(KwRegex*)> alt(KwRegexCreate(u"(a|b)*c"), KwRegexDelete);
  KwString subject(100000, u'a');
  subject += u'c';
  EXPECT_EQ(KwRegexMatch(alt.get(), nullptr, subject.c_str(), 2), 1);
}

TEST(KwTextSearch, BoyerMooreAgreesWithNaiveSearch) {
  const std::string buffer = "xx/GPTS yy /GPTS zz";
  auto find = [&](const char* p, int64_t n) {
    return KwFindBytes(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<int64_t>(buffer.size()),
                       reinterpret_cast<const uint8_t*>(p), n);
  };
  EXPECT_EQ(find("/GPTS", 0), 2);
  EXPECT_EQ(find("/GPTS", 5), 2);
  EXPECT_EQ(find("zz", 2), 17);
  EXPECT_EQ(find("", 0), 0);
  EXPECT_EQ(find("nothere", 7), -1);
  const std::string longer(buffer.size() + 1, 'x');
  EXPECT_EQ(find(longer.c_str(), static_cast<int64_t>(longer.size())), -1);

  std::mt19937 rng(7);
  // Lengths around the wide-load steps, patterns longer than a load, matches at the end.
  for (int round = 0; round < 3000; ++round) {
    std::string text(1 + rng() % 140, 'a'), pattern(1 + rng() % (round % 3 ? 6 : 40), 'a');
    const char letters = static_cast<char>(2 + round % 2);
    for (auto& c : text) c = static_cast<char>('a' + rng() % letters);
    for (auto& c : pattern) c = static_cast<char>('a' + rng() % letters);
    if (round % 7 == 0 && pattern.size() <= text.size()) text.replace(text.size() - pattern.size(), pattern.size(), pattern);
    const size_t expected = text.find(pattern);
    const int64_t got = KwBoyerMooreFind(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()),
                                         reinterpret_cast<const uint8_t*>(pattern.data()),
                                         static_cast<int64_t>(pattern.size()));
    ASSERT_EQ(got, expected == std::string::npos ? -1 : static_cast<int64_t>(expected)) << text << " " << pattern;
  }
}
