// Symbol texts, the labelled member of a union and label size limits.
#include <gtest/gtest.h>

#include "render/paint/text/VltLabelText.h"

namespace {

TEST(LabelText, SymbolTextsParseWithEveryPartChecked) {
  SymbolTextRef ref;
  ASSERT_TRUE(ParseSymbolText(u"@@set@@12@R", ref));
  EXPECT_EQ(ref.setName, u"set");
  EXPECT_EQ(ref.code, 12);
  EXPECT_EQ(ref.turn, u'R');
  ASSERT_TRUE(ParseSymbolText(u"@@ab@@-3@N", ref));
  EXPECT_EQ(ref.code, -3);
  // The name ends at the first "@@" from the fifth character on: a one-letter name keeps
  // the "@" that follows it.
  ASSERT_TRUE(ParseSymbolText(u"@@a@@@7@T", ref));
  EXPECT_EQ(ref.setName, u"a@");
  for (const char16_t* bad :
       {u"@@", u"@@set", u"@@set@@12", u"@@set@@12@", u"@@set@@@R", u"@@set@@1x@R", u"@set@@1@R", u"@@@@", u"@@s@@"}) {
    EXPECT_FALSE(ParseSymbolText(bad, ref)) << KwUtf16ToUtf8(bad);
  }
  EXPECT_TRUE(IsSymbolText(u"@@set@@12"));  // never drawn as text, even when it does not parse
  KwString longName(100000, u'x');
  EXPECT_FALSE(ParseSymbolText(u"@@" + longName, ref));
  EXPECT_TRUE(ParseSymbolText(u"@@" + longName + u"@@99999999999@S", ref));
  EXPECT_EQ(ref.code, INT32_MAX);
}

TEST(LabelText, UnionMemberChoice) {
  UnionLabelPos m[3];
  m[0].x = 0, m[1].x = 10, m[2].x = 30;  // mean 13.3: the second is nearest
  EXPECT_EQ(PickUnionLabelMember(m, 3, 0), 1);
  EXPECT_EQ(PickUnionLabelMember(m, 3, 1), -1);
  m[2].pilot = 1;
  EXPECT_EQ(PickUnionLabelMember(m, 3, 1), 2);
  EXPECT_EQ(PickUnionLabelMember(nullptr, 0, 0), 0);
  UnionLabelPos tie[2];
  tie[1].x = 10;
  EXPECT_EQ(PickUnionLabelMember(tie, 2, 0), 0);
}

TEST(LabelText, SizeLimits) {
  struct Case {
    double h, min, max;
    bool minFix, maxFix;
    bool drawn;
    double outH, outW;
  } cases[] = {
      {2, 0, 0, false, false, false, 0, 0},                                            // 2 px or less never drawn
      {-2.5, 0, 0, false, false, true, -2.5, 5}, {1, 8, 0, true, false, true, 8, 16},  // grows to the minimum
      {1, 8, 0, false, false, false, 0, 0},      {40, 0, 20, false, true, true, 20, 40},
      {40, 0, 20, false, false, false, 0, 0},    {1, 2, 0, true, false, false, 0, 0},  // grown still too small
  };
  for (const Case& c : cases) {
    LabelSizeRequest r;
    r.height = c.h;
    r.width = 2 * std::abs(c.h);
    r.minHeight = c.min;
    r.maxHeight = c.max;
    r.minFix = c.minFix;
    r.maxFix = c.maxFix;
    EXPECT_EQ(FitLabelSize(r), c.drawn) << c.h;
    if (c.drawn) {
      EXPECT_DOUBLE_EQ(r.height, c.outH) << c.h;
      EXPECT_DOUBLE_EQ(r.width, c.outW) << c.h;
    }
  }
  LabelSizeRequest scaled;
  scaled.height = 10;
  scaled.mapFactor = 2;
  EXPECT_TRUE(FitLabelSize(scaled));
  EXPECT_EQ(scaled.height, 20);
}

TEST(LabelText, LongTextsAreCutAtAWholeCharacter) {
  KwString t(kLabelTextMax + 10, u'a');
  CutLabelText(t);
  EXPECT_EQ(t.size(), kLabelTextMax);
  KwString s(kLabelTextMax - 1, u'a');
  s += u"\U0001F600";
  s += u"bc";
  CutLabelText(s);
  EXPECT_EQ(s.size(), kLabelTextMax - 1);
}

}  // namespace
