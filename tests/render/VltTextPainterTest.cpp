#include <gtest/gtest.h>

#include "foundation/ProfileFixture.h"
#include "render/label/VltTextPainter.h"

namespace {

class VltTextPainterSettings : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
  }
};

}  // namespace

TEST_F(VltTextPainterSettings, WithoutASettingsFileTheDefaultsHold) {
  VltTextPainter p;
  EXPECT_DOUBLE_EQ(p.shadowStepFactor, 0.02);
  EXPECT_DOUBLE_EQ(p.edgeFactor, 1.0);
  EXPECT_EQ(p.shadowAlpha, 60);
  EXPECT_EQ(p.shadowDark[0], 64);
  EXPECT_EQ(p.shadowDark[1], 64);
  EXPECT_EQ(p.shadowDark[2], 64);
  EXPECT_EQ(p.shadowLight[0], 192);
  EXPECT_EQ(p.shadowLight[1], 192);
  EXPECT_EQ(p.shadowLight[2], 192);
  EXPECT_EQ(p.clipLine, 1);
  EXPECT_EQ(p.heightCalc, 1);
  EXPECT_EQ(p.tateHan, 0);
  EXPECT_EQ(p.tateItalic, 0);
  EXPECT_EQ(p.tateFontMode, 0);
  EXPECT_DOUBLE_EQ(VltTextPainter::Fwx(), 0.75);
  EXPECT_DOUBLE_EQ(VltTextPainter::Fwy(), 0.65);
  EXPECT_DOUBLE_EQ(p.dpi, 96);
  EXPECT_DOUBLE_EQ(p.growMargin, 0.15);
  EXPECT_DOUBLE_EQ(p.antiAliasFactor, 1.0);
  EXPECT_TRUE(p.htmlCss.empty());
  ASSERT_TRUE(p.textHeap);
  EXPECT_EQ(p.frame.GetKind(), 0);
}

TEST_F(VltTextPainterSettings, SettingsAreReadAndBytesKeepTheirLowBits) {
  KwWriteProfileInt(u"TextPaint", u"ShadowAlpha", 300);
  KwWriteProfileInt(u"TextPaint", u"ShadowColorDarkG", 0x1FF);
  KwWriteProfileDouble(u"TextPaint", u"ShadowFactor", 2.0);
  KwWriteProfileString(u"TextPaint", u"HtmlCss", u"p {color:red}");
  KwWriteProfileInt(u"SystemEnvMgr", u"TateItalic", 1);
  KwWriteProfileDouble(u"SystemEnvMgr", u"fwx", 0.5);
  VltTextPainter p;
  EXPECT_EQ(p.shadowAlpha, 44) << "300 keeps its low 8 bits";
  EXPECT_EQ(p.shadowDark[1], 0xFF);
  EXPECT_DOUBLE_EQ(p.shadowStepFactor, 0.04);
  EXPECT_EQ(p.htmlCss, u"p {color:red}");
  EXPECT_EQ(p.tateItalic, 1);
  EXPECT_DOUBLE_EQ(VltTextPainter::Fwx(), 0.5) << "process-wide values follow the latest painter";
  KwWriteProfileDouble(u"SystemEnvMgr", u"fwx", 0.75);
  VltTextPainter q;
  EXPECT_DOUBLE_EQ(VltTextPainter::Fwx(), 0.75);
}

TEST(VltTextPainter, FontOffsetStack) {
  VltTextPainter p;
  p.PopFontOffset();
  EXPECT_EQ(p.fontOffsetX, 0);
  p.SetFontOffset(0.5, -1);
  p.PopFontOffset();
  EXPECT_EQ(p.fontOffsetX, 0.5) << "an empty stack leaves the offset alone";
  EXPECT_EQ(p.fontOffsetY, -1);
  p.PushFontOffset();
  p.SetFontOffset(2, 3);
  p.PushFontOffset();
  p.SetFontOffset(4, 5);
  p.PopFontOffset();
  EXPECT_EQ(p.fontOffsetX, 2);
  EXPECT_EQ(p.fontOffsetY, 3);
  p.PopFontOffset();
  EXPECT_EQ(p.fontOffsetX, 0.5);
  EXPECT_EQ(p.fontOffsetY, -1);
  EXPECT_TRUE(p.fontOffsetStack.empty());
}

TEST(VltTextPainter, ClipRectCalloutAndReset) {
  VltTextPainter p;
  p.SetClipRect(_LRECT{1, 2, 3, 4});
  EXPECT_EQ(p.clipCheck, 1);
  EXPECT_EQ(p.clipRect.bottom, 4);
  p.SetCallout(1, POINT{7, 8});
  EXPECT_EQ(p.calloutAnchor, (POINT{7, 8}));
  p.deferred.emplace_back();
  p.drawn.emplace_back();
  p.labelBoxes.emplace_back();
  const uint32_t handle = p.textHeap->AddText(u"abc");
  EXPECT_NE(handle, 0u);
  p.ResetLabels();
  EXPECT_TRUE(p.deferred.empty());
  EXPECT_TRUE(p.drawn.empty());
  EXPECT_EQ(p.labelBoxes.size(), 1u) << "the label box list stays";
  EXPECT_TRUE(p.textHeap->GetText(handle).empty());
}

TEST(VltTextPainterHelpers, ContrastColor) {
  EXPECT_EQ(ContrastColor(RGB(0, 0, 0)), RGB(127, 127, 127));
  EXPECT_EQ(ContrastColor(RGB(255, 0, 0)), RGB(126, 127, 127));
  EXPECT_EQ(ContrastColor(RGB(255, 255, 255)), RGB(126, 126, 126));
  EXPECT_EQ(ContrastColor(0xFF000000u | RGB(1, 2, 3)) >> 24, 0u) << "the top byte is cleared";
}

TEST(VltTextPainterHelpers, RunWidths) {
  struct Case {
    KwString text;
    double spacing, fixed;
  } cases[] = {
      {u"", 0, 0},
      {u"あ", 0, 10 - 2},                     // one character: no spacing
      {u"あい", 4, 20 - 2},                   // two full-width characters: one spacing
      {u"aあ", 2 + 4 - 4, 5 + 10 - 2},        // half-width counts half
      {u"あa", 4 + 2 - 2, 10 + 5 - 1},        // last half-width: half the trailing value
      {u"\xD842\xDFB7", 0, 10 - 2},           // a pair counts one pitch
      {u"あ\xD842", 4 + 4 - 4, 10 + 10 - 2},  // a lone high surrogate at the end: one pitch, nothing read past it
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(FixedPitchRunWidth(c.text, 10, 2), c.fixed) << KwUtf16ToUtf8(c.text);
    if (c.text.size() < 2 || c.text[1] < 0xD800) {
      EXPECT_DOUBLE_EQ(CharSpacingWidth(c.text, 4), c.spacing) << KwUtf16ToUtf8(c.text);
    }
  }
  EXPECT_DOUBLE_EQ(FixedPitchRunWidth(u"", 10, 2), 0);
  // The view's own end counts as the terminator: a lone surrogate takes nothing with it.
  const char16_t buffer[] = {u'あ', 0xD842, u'X'};
  EXPECT_DOUBLE_EQ(FixedPitchRunWidth(KwStringView(buffer, 2), 10, 2), 18);
}

TEST(VltTextPainterHelpers, RectsAndRotation) {
  _FRECT f;
  FRectFromLRect(f, _LRECT{1, 2, 3, 4});
  EXPECT_EQ(f.maxy, 4.0);
  _LRECT l;
  LRectFromFRect(l, _FRECT{1.5, -1.5, 2.4, -2.6});
  EXPECT_EQ(l.left, 2);
  EXPECT_EQ(l.top, -2);
  EXPECT_EQ(l.right, 2);
  EXPECT_EQ(l.bottom, -3);
  double x, y;
  RotateVector(1, 0, 1, 0, x, y);  // a quarter turn
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 1);
}
