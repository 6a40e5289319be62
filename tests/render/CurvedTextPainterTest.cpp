// Characters spread along a line: their centres, turns, and the edge and shadow passes.
#include <gtest/gtest.h>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/FontResolver.h"
#include "platform/gfx/RecordingDC.h"
#include "render/paint/text/CurvedTextPainter.h"

namespace {

std::vector<int32_t> CentresX(const std::vector<CurvedCharPlace>& places) {
  std::vector<int32_t> out;
  for (const auto& p : places) out.push_back(p.x);
  return out;
}

TEST(CurvedTextPainter, CharactersAreCentredAtEqualCells) {
  const POINT line40[2] = {{0, 0}, {40, 0}};
  EXPECT_EQ(CentresX(CurvedTextPainter::PlaceChars(u"abcd", line40, 2)), (std::vector<int32_t>{5, 15, 25, 35}));
  const POINT line30[2] = {{0, 0}, {30, 0}};
  EXPECT_EQ(CentresX(CurvedTextPainter::PlaceChars(u"\u6A2Ab", line30, 2)), (std::vector<int32_t>{10, 25}));
  // A bent line: the centres walk on over the corner.
  const POINT bent[3] = {{0, 0}, {20, 0}, {20, 20}};
  const auto places = CurvedTextPainter::PlaceChars(u"abcd", bent, 3);
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[1].x, 15);
  EXPECT_EQ(places[2].x, 20);
  EXPECT_EQ(places[2].y, 5);
  EXPECT_EQ(places[3].y, 15);
  EXPECT_EQ(CurvedTextPainter::CountCells(u"\u6A2Aab"), 4);
}

TEST(CurvedTextPainter, NothingForEmptyTextOrLine) {
  const POINT line[2] = {{3, 3}, {3, 3}};
  EXPECT_TRUE(CurvedTextPainter::PlaceChars(u"ab", line, 2).empty());
  EXPECT_TRUE(CurvedTextPainter::PlaceChars(u"ab", line, 1).empty());
  const POINT real[2] = {{0, 0}, {10, 0}};
  EXPECT_TRUE(CurvedTextPainter::PlaceChars(u"", real, 2).empty());
}

// Left to right the characters stand upright, right to left they are upside down.
TEST(CurvedTextPainter, TurnFollowsTheLineDirection) {
  gfx::FakeTextMeasurer fake;
  struct Case {
    POINT a, b;
    int32_t escapement;
  } cases[] = {{{0, 0}, {40, 0}, 0}, {{40, 0}, {0, 0}, 1800}};
  for (const Case& c : cases) {
    gfx::RecordingDC dc(nullptr, 96, &fake);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    CurvedTextPainter painter;
    painter.Begin(dc, nullptr, lf, 0, 0, CurvedTextPainter::kAlignBottomCentre);
    painter.SetText(u"ab");
    const POINT pts[2] = {c.a, c.b};
    painter.DrawAlong(pts, 2);
    const auto outs = dc.Calls("TextOut");
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].snapshot.font.Log().lfEscapement % 3600, c.escapement) << outs[0].Line();
    EXPECT_EQ(dc.GetFont().Log().lfEscapement, 0);  // the font is given back after each character
    EXPECT_EQ(dc.GetTextAlign(), uint32_t(gfx::TA_BOTTOM | gfx::TA_CENTER));
  }
}

TEST(CurvedTextPainter, EdgeAndShadowPasses) {
  gfx::FakeTextMeasurer fake;
  gfx::RecordingDC dc(nullptr, 96, &fake);
  dc.SetTextColor(0);
  LOGFONTW lf{};
  lf.lfHeight = 20;
  CurvedTextPainter painter;
  painter.Begin(dc, nullptr, lf, 0x90000000u, 0, CurvedTextPainter::kAlignCentre);  // edge on, derived colour
  EXPECT_EQ(painter.GetEdgeWidth(), 1);
  EXPECT_EQ(painter.GetEdgeColor(), COLORREF(0x7F7F7F));
  painter.DrawChar(50, 60, u'a');
  auto outs = dc.Calls("TextOut");
  ASSERT_EQ(outs.size(), 10u);  // 3 x 3 edge offsets, then the text
  EXPECT_EQ(outs.front().snapshot.textColor, COLORREF(0x7F7F7F));
  EXPECT_EQ(outs.back().snapshot.textColor, COLORREF(0));
  int32_t minX = 99, maxX = 0;
  for (size_t i = 0; i + 1 < outs.size(); ++i) {
    minX = std::min<int32_t>(minX, std::stoi(outs[i].args));
    maxX = std::max<int32_t>(maxX, std::stoi(outs[i].args));
  }
  EXPECT_EQ(minX, 49);
  EXPECT_EQ(maxX, 51);

  dc.Clear();
  CurvedTextPainter shadow;
  shadow.Begin(dc, nullptr, lf, 0x02000000u, 0, CurvedTextPainter::kAlignCentre);  // level 2: depth 2
  EXPECT_EQ(shadow.GetShadowDepth(), 2);
  shadow.DrawChar(0, 0, u'a');
  outs = dc.Calls("TextOut");
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].snapshot.textColor, COLORREF(RGB(192, 192, 192)));
  EXPECT_EQ(outs[1].snapshot.textColor, COLORREF(RGB(128, 128, 128)));
}

}  // namespace

namespace {

// The enlarged glyph reaches the map through its alpha alone: a text in the near-white
// that a keyed background would have used still shows, and the rest of the glyph cell
// leaves the map as it was.
TEST(CurvedTextPainterPixels, SmoothGlyphsAreComposedWithAlpha) {
  KwGdiLib* lib = KwGdiLib::GetInstance();
  const int savedAntiAlias = lib->UseAntiAliasFont();
  lib->SetUseAntiAliasFont(1);
  const COLORREF background = RGB(40, 40, 40);
  auto bitmap = std::make_shared<gfx::Bitmap>(200, 100, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(background);
  gfx::CairoDC dc(bitmap);
  auto gp = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gp);
  dc.SetTextColor(RGB(254, 254, 254));
  LOGFONTW lf{};
  lf.lfHeight = -40;
  lf.SetFaceName(u"DejaVu Sans");
  CurvedTextPainter painter;
  painter.Begin(dc, gp.get(), lf, 0, 0, CurvedTextPainter::kAlignCentre);
  painter.SetText(u".");
  const POINT line[2] = {{50, 50}, {150, 50}};
  painter.DrawAlong(line, 2);
  gp->Flush();
  lib->SetUseAntiAliasFont(savedAntiAlias);
  int bright = 0, changed = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const COLORREF p = bitmap->GetPixel(x, y);
      if (p != background) ++changed;
      if (GetRValue(p) > 200 && GetGValue(p) > 200 && GetBValue(p) > 200) ++bright;
    }
  EXPECT_GT(bright, 5) << "the glyph is drawn in its own colour";
  EXPECT_LT(changed, 400) << "only the glyph, not its cell, reaches the map";
  EXPECT_TRUE(dc.GetFont().Log().lfEscapement == 0);
}

}  // namespace
