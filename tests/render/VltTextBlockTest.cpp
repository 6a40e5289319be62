// Label text blocks laid out with the fake measurer (a half-width character is h/2 wide,
// any other h), so that every box is worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"

namespace {

LOGFONTW Font(int height, bool italic = false) {
  LOGFONTW lf;
  lf.lfHeight = -height;
  lf.lfWeight = 400;
  lf.lfItalic = italic ? 1 : 0;
  lf.SetFaceName(u"IPAGothic");
  return lf;
}

struct Out {
  int x, y;
  std::string text;
  COLORREF color;
};

std::vector<Out> TextOuts(const gfx::RecordingDC& dc) {
  std::vector<Out> out;
  for (const auto& c : dc.Calls("TextOut")) {
    Out o;
    std::sscanf(c.args.c_str(), "%d,%d", &o.x, &o.y);
    const size_t q = c.args.find('"');
    o.text = c.args.substr(q + 1, c.args.size() - q - 2);
    o.color = c.snapshot.textColor;
    out.push_back(o);
  }
  return out;
}

class TextBlock : public ::testing::Test {
 protected:
  void SetUp() override { painter.measurer = &fake; }
  int Draw(KwStringView text, int align, double angle = 0, uint32_t effects = 0, int perGlyph = 0, int fixedAdvance = 0,
           double advance = 0, const LOGFONTW& font = Font(20)) {
    return painter.DrawTextBlock(dc, POINT{100, 200}, text, font, advance, 0, perGlyph, fixedAdvance, angle, align, 1,
                                 nullptr, effects, 0, 0, 0, 0, nullptr);
  }
  std::array<POINT, 4> Measure(KwStringView text, int align, double angle, const LOGFONTW& font = Font(20)) {
    std::array<POINT, 4> q{};
    painter.DrawTextBlock(dc, POINT{100, 200}, text, font, 0, 0, 0, 0, angle, align, 0, q.data(), 0, 0, 0, 0, 0,
                          nullptr);
    return q;
  }
  gfx::FakeTextMeasurer fake;
  VltTextPainter painter;
  gfx::RecordingDC dc;
};

}  // namespace

TEST_F(TextBlock, MeasuredQuadsOfTwoLines) {
  // "ab" is 20 wide, "cdef" 40; two lines at the pitch 1.1 x 20 make H = 42.
  struct Case {
    int align;
    double angle;
    POINT bl, tl, tr, br;
  } cases[] = {
      {0, 0, {100, 242}, {100, 200}, {140, 200}, {140, 242}},
      {kLabelAlignCenter | kLabelAlignMiddle, 0, {80, 221}, {80, 179}, {120, 179}, {120, 221}},
      {kLabelAlignRight | kLabelAlignBottom, 0, {60, 200}, {60, 158}, {100, 158}, {100, 200}},
      // 90 degrees: the text runs up the screen and the next line lies to the right.
      {0, 90, {142, 200}, {100, 200}, {100, 160}, {142, 160}},
      // 30 degrees: sin 0.5, cos 0.866.
      {0, 30, {121, 236}, {100, 200}, {134, 180}, {155, 216}},
      // Centred on the anchor: O = (100 - 17.32 - 10.5, 200 + 10 - 18.19).
      {kLabelAlignCenter | kLabelAlignMiddle, 30, {93, 228}, {72, 191}, {106, 171}, {127, 208}},
  };
  for (const Case& c : cases) {
    const auto q = Measure(u"ab\ncdef", c.align, c.angle);
    const POINT expected[4] = {c.bl, c.tl, c.tr, c.br};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(q[i].x, expected[i].x, c.angle == 0 ? 0 : 1)
          << "corner " << i << " align " << c.align << " angle " << c.angle;
      EXPECT_NEAR(q[i].y, expected[i].y, c.angle == 0 ? 0 : 1)
          << "corner " << i << " align " << c.align << " angle " << c.angle;
    }
  }
  EXPECT_TRUE(dc.Calls("TextOut").empty()) << "measuring draws nothing";
}

TEST_F(TextBlock, ItalicAllowanceUnlessAsked) {
  EXPECT_EQ(Measure(u"ab", 0, 0, Font(20, true))[2].x, 125) << "a quarter of the height wider";
  EXPECT_EQ(Measure(u"ab", kLabelAlignNoItalicAllowance, 0, Font(20, true))[2].x, 120);
}

TEST_F(TextBlock, LinesAreAlignedOnTheAnchorAtThePitch) {
  // Centre and middle: the start moves up half a pitch (KwRound(-22) x 1 / 2 = -11).
  EXPECT_EQ(Draw(u"ab\ncdef", kLabelAlignCenter | kLabelAlignMiddle), 2);
  auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0].x, 90);
  EXPECT_EQ(outs[0].y, 179);
  EXPECT_EQ(outs[1].x, 80);
  EXPECT_EQ(outs[1].y, 201);

  // Three lines with vertical middle start one pitch up.
  dc.Clear();
  EXPECT_EQ(Draw(u"a\nb\nc", kLabelAlignMiddle), 3);
  outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].y, 200 - 22 - 10);
  EXPECT_EQ(outs[1].y, 200 - 10);
  EXPECT_EQ(outs[2].y, 200 + 22 - 10);
}

TEST_F(TextBlock, TabCarriageReturnAndTrailingLineFeed) {
  EXPECT_EQ(Draw(u"x\ty\rhidden\nw\n", 0), 3) << "a text ending in LF has an empty last line";
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].text, "x y");
  EXPECT_EQ(outs[1].text, "w");
  EXPECT_EQ(outs[2].text, "");
  dc.Clear();
  EXPECT_EQ(Draw(u"x\ry\nz", 0), 2);
  EXPECT_EQ(TextOuts(dc)[0].text, "x");
}

TEST_F(TextBlock, LongTextsAreCutAtTheTables) {
  KwString many;
  for (int i = 0; i < 1200; ++i) many += u"a\n";
  EXPECT_EQ(Draw(many, 0), kLabelMaxLines);
  EXPECT_EQ(TextOuts(dc).size(), size_t(kLabelMaxLines));

  dc.Clear();
  const KwString wide(5000, u'a');
  EXPECT_EQ(Draw(wide, 0), 1);
  ASSERT_EQ(TextOuts(dc).size(), 1u);
  EXPECT_EQ(TextOuts(dc)[0].text.size(), 4095u);

  // A cut never splits a surrogate pair.
  dc.Clear();
  KwString pairs(4094, u'a');
  pairs += u"\xD842\xDFB7";
  Draw(pairs, 0);
  EXPECT_EQ(TextOuts(dc)[0].text.size(), 4094u);
}

TEST_F(TextBlock, MeasuringRebuildsTheFontOffsetWithoutDrawing) {
  painter.SetFontOffset(0.5, 1.0);
  const auto q = Measure(u"ab", 0, 0);
  EXPECT_EQ(painter.curFontOffsetX, 10);
  EXPECT_EQ(painter.curFontOffsetY, -20) << "positive y moves the text up";
  EXPECT_EQ(q[1].x, 100) << "the quad does not include the offset";
  EXPECT_TRUE(dc.Calls("TextOut").empty());

  Draw(u"ab", 0);
  EXPECT_EQ(TextOuts(dc)[0].x, 110);
  EXPECT_EQ(TextOuts(dc)[0].y, 180);
}

TEST_F(TextBlock, ShadowThenContrastDiscEdgeThenText) {
  // What the map decorations pass: disc edge, contrast colour, shadow level 3. For a
  // 20-pixel text: K = int(20 x 3 x 0.02 + 1.5) = 2 shadow copies, an edge of
  // int(20 / 50 + 1) = 1 pixel (5 copies), then the text.
  dc.SetTextColor(RGB(0, 0, 0));
  const uint32_t effects = (uint32_t(kEdgeDisc) << kEffectEdgeModeShift) | kEffectContrastEdge | (3u << 24);
  Draw(u"ab", 0, 0, effects);
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 8u);
  EXPECT_EQ(outs[0].x, 102);
  EXPECT_EQ(outs[1].x, 101);
  for (int i = 2; i < 7; ++i) EXPECT_EQ(outs[i].color, RGB(127, 127, 127));
  EXPECT_EQ(outs[7].color, RGB(0, 0, 0));
  EXPECT_EQ(outs[7].x, 100);
  EXPECT_EQ(painter.edgeDisc, (std::vector<int32_t>{1, 0}));
}

TEST_F(TextBlock, GlyphLayoutAtAFixedPitchWithBoxes) {
  std::vector<_FPOINT> boxes;
  painter.glyphOutlines = &boxes;
  Draw(u"あaい", 0, 0, 0, 1, 1, 24);
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].x, 100);
  EXPECT_EQ(outs[1].x, 124);
  EXPECT_EQ(outs[2].x, 136) << "a half-width glyph advances half the pitch";
  ASSERT_EQ(boxes.size(), 12u);
  EXPECT_DOUBLE_EQ(boxes[5].x, 124 + 10.0);
  EXPECT_DOUBLE_EQ(boxes[6].y, 200 + 20.0);
}

TEST_F(TextBlock, ParenthesisSmearRunsBetweenFullWidthParentheses) {
  const uint32_t effects = (uint32_t(kEdgeParenSmear) << kEffectEdgeModeShift) | RGB(255, 0, 0);
  Draw(u"（一）あ", 0, 0, effects, 1);
  const auto outs = TextOuts(dc);
  // "（" once, "一" smeared over 2W + 1 = 5 positions and drawn, "）" once, "あ" once.
  ASSERT_EQ(outs.size(), 9u);
  EXPECT_EQ(outs[0].text, KwUtf16ToUtf8(u"（"));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(outs[i].color, RGB(255, 0, 0));
  EXPECT_EQ(outs[1].x, 120 - 2);
  EXPECT_EQ(outs[5].x, 120 + 2);
  EXPECT_EQ(outs[6].text, KwUtf16ToUtf8(u"一"));
}

TEST_F(TextBlock, AntiAliasedRouteHandsLinesToTheRunDrawer) {
  auto gp = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gp);
  painter.gdip = gp.get();
  KwGdiLib::GetInstance()->SetUseAntiAliasFont(1);
  dc.SetBkMode(gfx::OPAQUE);
  Draw(u"ab\ncd", 0);
  EXPECT_EQ(dc.Calls("DrawImage").size(), 2u);
  EXPECT_EQ(dc.Calls("Polygon").size(), 2u) << "an opaque background fills each line's box first";
  EXPECT_TRUE(dc.Calls("TextOut").empty());
  // The settings switch does not count when the caller says to ignore it.
  dc.Clear();
  painter.DrawTextBlock(dc, POINT{0, 0}, u"ab", Font(20), 0, 0, 0, 0, 0, 0, 1, nullptr, 0, 1, 0, 0, 0, nullptr);
  EXPECT_TRUE(dc.Calls("DrawImage").empty());
  EXPECT_EQ(dc.Calls("TextOut").size(), 1u);
}
