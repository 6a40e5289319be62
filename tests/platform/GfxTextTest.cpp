#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "platform/gfx/DC.h"

using namespace gfx;
using draw_test::Canvas;

namespace {
class GfxText : public ::testing::Test {
 protected:
  void SetUp() override { draw_test::PinFonts(); }
  static Font MakeFont(const char16_t* face, int height, int escapement = 0, int width = 0) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    lf.SetFaceName(face);
    return Font(lf);
  }
};
}  // namespace

TEST_F(GfxText, FaceNamesMapToInstalledFamilies) {
  FontResolver& r = FontResolver::Instance();
  EXPECT_EQ(r.FamilyFor(u"ＭＳ ゴシック"), "Noto Sans CJK JP");
  EXPECT_EQ(r.FamilyFor(u"@ＭＳ 明朝"), "Noto Serif CJK JP");
  EXPECT_EQ(r.FamilyFor(u"arial"), "DejaVu Sans");
  EXPECT_EQ(r.FamilyFor(u"Some Unknown Face"), "Some Unknown Face");
  LOGFONTW lf;
  lf.SetFaceName(u"@MS Gothic");
  lf.lfHeight = -20;
  lf.lfEscapement = 2700;
  lf.lfUnderline = 1;
  const ResolvedFont f = r.Resolve(lf, 96);
  EXPECT_TRUE(f.vertical);
  EXPECT_TRUE(f.underline);
  EXPECT_DOUBLE_EQ(f.emPixels, 20);
  EXPECT_DOUBLE_EQ(f.escapementDeg, 270);
  // A positive height is the cell height, so the em is smaller.
  lf.lfHeight = 20;
  EXPECT_LT(r.Resolve(lf, 96).emPixels, 20);
}

TEST_F(GfxText, JapaneseTextLeavesInkInsideItsExtent) {
  Canvas c(200, 60);
  c.dc->SelectObject(MakeFont(u"ＭＳ ゴシック", -24));
  c.dc->SetBkMode(TRANSPARENT);
  const KwString text = u"地図の表示";
  const SIZE ext = c.dc->GetTextExtent(text);
  EXPECT_NEAR(ext.cx, 5 * 24, 6);  // full-width characters are one em wide
  ASSERT_TRUE(c.dc->TextOut(10, 10, text));
  const RECT ink = c.Ink();
  ASSERT_NE(ink.right, 0) << "no ink";
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + ext.cx + 1);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + ext.cy + 1);
  EXPECT_GT(ink.right - ink.left, ext.cx * 3 / 4);
}

TEST_F(GfxText, AlignmentAnchorsTheCellAndOpaqueModeFillsIt) {
  Canvas left(200, 60), right(200, 60);
  for (Canvas* c : {&left, &right}) {
    c->dc->SelectObject(MakeFont(u"Arial", -20));
    c->dc->SetBkColor(RGB(0, 255, 0));
  }
  right.dc->SetTextAlign(TA_RIGHT | TA_BASELINE);
  left.dc->TextOut(20, 10, u"Map");
  right.dc->TextOut(120, 40, u"Map");
  const SIZE ext = left.dc->GetTextExtent(u"Map");
  EXPECT_GE(left.Count(RGB(0, 255, 0)), ext.cx * ext.cy / 3);
  const RECT l = left.Ink();  // the cell, give or take a pixel of glyph overhang
  EXPECT_EQ(l.left, 20);
  EXPECT_EQ(l.top, 10);
  EXPECT_NEAR(l.right, 20 + ext.cx, 1);
  EXPECT_NEAR(l.bottom, 10 + ext.cy, 1);
  const RECT r = right.Ink();
  EXPECT_NEAR(r.right, 120, 1);
  EXPECT_LT(r.top, 40);
  EXPECT_GT(r.bottom, 40);  // the baseline is at y = 40, the descent below it
}

TEST_F(GfxText, EscapementRotatesTheText) {
  Canvas c(100, 200);
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SelectObject(MakeFont(u"Arial", -20, 900));
  c.dc->TextOut(50, 150, u"ROTATED");
  const RECT ink = c.Ink();
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));  // reads upwards
  EXPECT_LE(ink.bottom, 151);
}

TEST_F(GfxText, WidthScalesTheGlyphsAndWordBreakWraps) {
  Canvas c(300, 200);
  c.dc->SelectObject(MakeFont(u"Arial", -20));
  const SIZE normal = c.dc->GetTextExtent(u"abcdef");
  c.dc->SelectObject(MakeFont(u"Arial", -20, 0, 20));
  const SIZE wide = c.dc->GetTextExtent(u"abcdef");
  EXPECT_GT(wide.cx, normal.cx * 3 / 2);
  c.dc->SelectObject(MakeFont(u"Arial", -20));
  RECT rc{0, 0, 80, 0};
  const int h = c.dc->DrawText(u"one two three four five", rc, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h, 2 * normal.cy);
  EXPECT_LE(rc.right, 80);
  EXPECT_EQ(rc.bottom, h);
  RECT single{0, 0, 300, 100};
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->DrawText(u"centre", single, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  const RECT ink = c.Ink();
  EXPECT_NEAR((ink.left + ink.right) / 2, 150, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 4);
}

TEST_F(GfxText, MeasurersAgreeOnShapeAndTheFakeIsExact) {
  LOGFONTW lf;
  lf.lfHeight = -16;
  lf.SetFaceName(u"ＭＳ Ｐゴシック");
  const FakeTextMeasurer fake;
  EXPECT_EQ(fake.Extent(lf, u"ab地図ｱ").cx, 8 + 8 + 16 + 16 + 8);
  EXPECT_EQ(fake.Extent(lf, u"ab").cy, 16);
  EXPECT_EQ(fake.Metrics(lf).ascent + fake.Metrics(lf).descent, 16);
  const PangoTextMeasurer real;
  const SIZE full = real.Extent(lf, u"地図");
  EXPECT_NEAR(full.cx, 32, 2);
  const TextMetrics m = real.Metrics(lf);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_GE(m.height, 16);
}

TEST_F(GfxText, VerticalFacesTurnedDownwardRunTopToBottom) {
  Canvas c(100, 200);
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SelectObject(MakeFont(u"@ＭＳ ゴシック", -20, 2700));
  ASSERT_TRUE(c.dc->TextOut(50, 20, u"縦書き文字"));
  const RECT ink = c.Ink();
  ASSERT_NE(ink.bottom, 0);
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
  EXPECT_GE(ink.top, 18);
}

// A context keeps the layouts of texts it drew; drawing again, turned, in another font or
// after the face table changed must give exactly what a fresh context draws.
TEST_F(GfxText, ReusedLayoutsDrawAsFreshOnes) {
  FontResolver::Instance().SetSubstitute(u"Trh Cache Probe", "DejaVu Sans");
  struct Step {
    Font font;
    int x, y;
    const char16_t* text;
    const char* substitute;  // family for the probe face before this step (null: keep)
  };
  const Step steps[] = {
      {MakeFont(u"Trh Cache Probe", -20), 10, 10, u"Map 地図", nullptr},
      {MakeFont(u"Trh Cache Probe", -20), 13, 40, u"Map 地図", nullptr},
      {MakeFont(u"Trh Cache Probe", -20, 900), 150, 140, u"Map 地図", nullptr},
      {MakeFont(u"Trh Cache Probe", -20), 12, 70, u"Map 地図", nullptr},
      {MakeFont(u"Trh Cache Probe", -26, 0, 20), 12, 100, u"Map 地図", nullptr},
      {MakeFont(u"Trh Cache Probe", -20), 12, 130, u"Map 地図", "DejaVu Serif"},
      {MakeFont(u"Trh Cache Probe", -20), 12, 160, u"Other", nullptr},
  };
  Canvas reused(200, 200), fresh(200, 200);
  reused.dc->SetBkMode(TRANSPARENT);
  for (const Step& s : steps) {
    if (s.substitute) FontResolver::Instance().SetSubstitute(u"Trh Cache Probe", s.substitute);
    reused.dc->SelectObject(s.font);
    const SIZE before = reused.dc->GetTextExtent(s.text);
    reused.dc->TextOut(s.x, s.y, s.text);
    CairoDC once(fresh.bitmap);
    once.SetBkMode(TRANSPARENT);
    once.SelectObject(s.font);
    EXPECT_EQ(once.GetTextExtent(s.text), before) << s.y;
    once.TextOut(s.x, s.y, s.text);
  }
  FontResolver::Instance().SetSubstitute(u"Trh Cache Probe", "DejaVu Sans");
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(reused.At(x, y), fresh.At(x, y)) << x << "," << y;
}
