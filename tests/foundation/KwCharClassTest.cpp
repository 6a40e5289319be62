#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/KwCharClass.h"

namespace {
// あ, U+20B9F (a surrogate pair), 葛 with the selector U+E0100.
const KwString kMixed = u"あ\U00020B9F葛\U000E0100";
}  // namespace

TEST(KwCharClass, SurrogatesAndSelectorsCountAndCutAsOneCharacter) {
  EXPECT_EQ(KwCharCount(kMixed), 3);
  EXPECT_EQ(KwMidChars(kMixed, 1, 1), u"\U00020B9F");
  EXPECT_EQ(KwRightChars(kMixed, 1), u"葛\U000E0100");
  EXPECT_EQ(KwLeftChars(kMixed, 2), u"あ\U00020B9F");
  EXPECT_EQ(KwMidChars(kMixed, -5, 1), u"あ");
  EXPECT_EQ(KwMidChars(kMixed, 9, 1), u"");
  EXPECT_EQ(KwMidChars(u"葛\U000E0100x", 1, 1), u"x");
  EXPECT_EQ(KwMidChars(u"\U000E0100x", 0, 5), u"x");  // a selector at the start is dropped
  EXPECT_EQ(KwHasIvs(kMixed, 0), 1);
  EXPECT_EQ(KwHasIvs(u"a\U000E0100b\U000E01EF", kIvsCountAll), 2);
  EXPECT_EQ(KwHasIvs(u"\U000E01F0", kIvsCountAll), 0);  // beyond the selector range
  EXPECT_EQ(KwStripIvs(kMixed), u"あ\U00020B9F葛");
  EXPECT_TRUE(KwIsSurrogateChar(0xDFFF));
  EXPECT_FALSE(KwIsHighSurrogate(0xDC00));
}

TEST(KwCharClass, SingleCharacterWidthRules) {
  const struct {
    char16_t in, full;
  } toFull[] = {{u'A', 0xFF21}, {u' ', 0x3000}, {u'~', 0xFFE3}, {u'\\', 0xFFE5}, {u'"', 0x201D},
                {0xFF76, 0x30AB}, {0xFF9C, 0x30EF}, {0xFF9E, 0x309B}, {u'\t', u'\t'}, {u'あ', u'あ'}};
  for (const auto& c : toFull) EXPECT_EQ(KwCharToFullWidth(c.in), c.full) << int(c.in);

  const struct {
    char16_t in;
    bool hiragana;
    char16_t half;
  } toHalf[] = {{0xFFE3, false, 0xFFE3}, {0x30FC, false, u'-'}, {0xFF70, false, 0xFF70}, {u'あ', false, u'あ'},
                {u'あ', true, 0xFF71},   {u'ガ', false, 0xFF76}, {u'ヴ', false, 0xFF73}, {0xFF21, false, u'A'},
                {0x3000, false, u' '},   {0x2015, false, u'-'},  {u'ヮ', false, 0xFF9C}, {u'漢', true, u'漢'}};
  for (const auto& c : toHalf) EXPECT_EQ(KwCharToHalfWidth(c.in, c.hiragana), c.half) << int(c.in);
}

TEST(KwCharClass, HalfWidthKanaCarriesTheVoicedMarks) {
  const struct {
    char16_t in;
    bool hiragana;
    KwString out;
  } cases[] = {{u'ガ', false, u"ｶﾞ"}, {u'パ', false, u"ﾊﾟ"}, {u'が', true, u"ｶﾞ"}, {u'が', false, u"が"},
               {u'ヴ', false, u"ｳ"},   {u'ア', false, u"ｱ"}};
  for (const auto& c : cases) {
    char16_t out[2];
    const int n = KwCharToHalfWidthKana(c.in, c.hiragana, out);
    EXPECT_EQ(KwString(out, size_t(n)), c.out) << int(c.in);
  }
}

TEST(KwCharClass, WholeTextWidthConversions) {
  EXPECT_EQ(KwTextToFullWidth(u"ﾃﾞｰﾀ123"), u"データ１２３");
  EXPECT_EQ(KwTextToFullWidth(u"ﾊﾟｿｺﾝ"), u"パソコン");
  EXPECT_EQ(KwTextToFullWidth(u"ﾞｱ"), u"゛ア");
  EXPECT_EQ(KwTextToFullWidth(u"か゛"), u"が");
  EXPECT_EQ(KwTextToFullWidth(u"ｳﾞ"), u"ウ゛");
  EXPECT_EQ(KwTextToHalfWidth(u"データ１２３ABC", false), u"ﾃﾞ-ﾀ123ABC");
  EXPECT_EQ(KwTextToHalfWidth(u"ぱ漢", true), u"ﾊﾟ漢");
  EXPECT_EQ(KwTextToHalfWidth(u"", true), u"");
  EXPECT_EQ(KwDigitsToHalfWidth(u"２０２３年"), u"2023年");
  EXPECT_EQ(KwDigitsToFullWidth(u"2023年"), u"２０２３年");
  EXPECT_TRUE(KwIsFullWidth(u'漢'));
  EXPECT_TRUE(KwIsFullWidth(0xAC00));  // Hangul, not in code page 932
  EXPECT_TRUE(KwIsHalfWidth(u'A'));
  EXPECT_TRUE(KwIsHalfWidth(0xFF71));
}

TEST(KwCharClass, LooseComparisonSkipsLeadingHyphens) {
  EXPECT_EQ(KwCompareLoose(u"\u2212" u"100", u"ー100", 31), kCmpEqual);
  EXPECT_NE(KwCompareLoose(u"\u2212" u"100", u"ー100", kCmpOrdinal), 0);
  EXPECT_EQ(KwCompareLoose(u"abc", u"ABC", kCmpOrdinal | kCmpIgnoreCase), 0);
  EXPECT_EQ(KwCompareLoose(nullptr, nullptr, 0), 0);
  EXPECT_EQ(KwCompareLoose(nullptr, u"a", 0), -1);
  EXPECT_EQ(KwCompareLoose(u"a", nullptr, 0), 1);
  EXPECT_EQ(KwCompareLoose(u"ＡＢＣ", u"abc", kCmpIgnoreCase | kCmpIgnoreWidth), kCmpEqual);
  EXPECT_EQ(KwCompareLoose(u"ｶﾞｽ", u"がす", kCmpIgnoreWidth | kCmpIgnoreKanaType), kCmpEqual);
  EXPECT_EQ(KwCompareLoose(u"a-b", u"ab", kCmpIgnoreSymbols), kCmpEqual);
  EXPECT_EQ(KwCompareLoose(u"a", u"b", 0), kCmpLess);
  EXPECT_EQ(KwCompareLoose(u"b", u"a", 0), kCmpGreater);
  EXPECT_EQ(KwCompareSkipHyphen(u"-Abc", u"ーabc"), 0);
  EXPECT_LT(KwCompareSkipHyphen(u"abc", u"abd"), 0);
}

TEST(KwCharClass, VariantKanjiGroups) {
  EXPECT_EQ(KwCharVariantGroupCount(), 559);
  const struct {
    char16_t a, b;
    bool same;
  } cases[] = {{u'邉', u'邊', true}, {u'辺', u'邉', true}, {u'邉', u'辺', true}, {u'齋', u'斎', true},
               {u'辺', u'斎', false}, {u'x', u'x', true},  {u'x', u'y', false}, {u'剣', u'釼', true}};
  for (const auto& c : cases) EXPECT_EQ(KwIsSameCharVariant(c.a, c.b), c.same) << int(c.a) << " " << int(c.b);
}

TEST(KwCharClass, VariantTableIsBuiltOnceUnderConcurrentFirstUse) {
  std::vector<std::thread> threads;
  std::atomic<int> hits{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] { hits += KwIsSameCharVariant(u'邊', u'辺') ? 1 : 0; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(hits, 4);
}

TEST(KwCharClass, HyphenCharacters) {
  for (char16_t c : KwString(u"-\u2010\u2012\u2015\u2212\u30FC\uFF70")) EXPECT_TRUE(KwIsHyphenChar(c)) << int(c);
  for (char16_t c : KwString(u"_\u2016\u30FB\uFF0D")) EXPECT_FALSE(KwIsHyphenChar(c)) << int(c);
}
