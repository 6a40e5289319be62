// Text runs with shadow and edge, through the recording context and by pixel probes.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/label/VltTextPainter.h"

namespace {

LOGFONTW Font(const char16_t* face, int height, bool italic = false, int orientation = 0) {
  LOGFONTW lf;
  lf.lfHeight = -height;
  lf.lfWeight = 400;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfEscapement = orientation;
  lf.lfOrientation = orientation;
  lf.SetFaceName(face);
  return lf;
}

struct Out {
  std::string context;
  int x, y;
  std::string text;
  COLORREF color;
  LOGFONTW font;
};

// The TextOut calls, with their position, text, colour and font.
std::vector<Out> TextOuts(const gfx::RecordingDC& dc) {
  std::vector<Out> out;
  for (const auto& c : dc.Calls("TextOut")) {
    Out o;
    o.context = c.context;
    std::sscanf(c.args.c_str(), "%d,%d", &o.x, &o.y);
    const size_t q = c.args.find('"');
    o.text = c.args.substr(q + 1, c.args.size() - q - 2);
    o.color = c.snapshot.textColor;
    o.font = c.snapshot.font.Log();
    out.push_back(o);
  }
  return out;
}

class TextRun : public ::testing::Test {
 protected:
  void SetUp() override {
    painter.measurer = &fake;
    dc.SetTextColor(RGB(0, 0, 255));
  }
  gfx::FakeTextMeasurer fake;
  VltTextPainter painter;
  gfx::RecordingDC dc;
};

}  // namespace

TEST_F(TextRun, EdgeDiscTable) {
  painter.BuildEdgeDisc(5);
  EXPECT_EQ(painter.edgeDisc, (std::vector<int32_t>{5, 4, 4, 4, 3, 0}));
  painter.BuildEdgeDisc(0);
  EXPECT_EQ(painter.edgeDisc, (std::vector<int32_t>{0}));
}

TEST_F(TextRun, PlainRunDrawsOnceAndKeepsTheTextColour) {
  painter.TextOutEffects(dc, u"abc", RGB(1, 2, 3), 10, 20, 0, 0, 0);
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_EQ(dc.Calls()[0].name, "TextOut");
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 255));
}

TEST_F(TextRun, ShadowCopiesGoFromLightToDark) {
  painter.TextOutEffects(dc, u"abc", RGB(1, 2, 3), 10, 20, 0, 3, 0);
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 4u);
  const struct { int x, y, grey; } expected[] = {{13, 23, 192}, {12, 22, 149}, {11, 21, 106}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(outs[i].x, expected[i].x);
    EXPECT_EQ(outs[i].y, expected[i].y);
    EXPECT_EQ(outs[i].color, RGB(expected[i].grey, expected[i].grey, expected[i].grey));
  }
  EXPECT_EQ(outs[3].x, 10);
  EXPECT_EQ(outs[3].color, RGB(1, 2, 3));
}

TEST_F(TextRun, EdgeCopiesCoverTheDisc) {
  struct Case {
    int width, step, copies;
  } cases[] = {
      // width 5, step 1: columns of half height 5, 4, 4, 4, 3, 0 on both sides.
      {5, 1, (2 * 5 + 1) + 2 * (9 + 9 + 9 + 7 + 1)},
      // width 12, step 2: every second column and row.
      {12, 2, 0},
  };
  for (const Case& c : cases) {
    dc.Clear();
    painter.BuildEdgeDisc(2);  // another width: the table is rebuilt, nothing is read past it
    painter.TextOutEffects(dc, u"a", RGB(0, 0, 0), 100, 100, c.width, 0, RGB(255, 255, 255));
    const auto outs = TextOuts(dc);
    ASSERT_EQ(painter.edgeDisc.size(), size_t(c.width) + 1);
    int expected = c.copies;
    if (expected == 0)
      for (int dx = -c.width; dx <= c.width; dx += c.step) expected += 2 * painter.edgeDisc[std::abs(dx)] / c.step + 1;
    ASSERT_EQ(outs.size(), size_t(expected) + 1) << c.width;
    int minX = 1000, maxX = 0, minY = 1000, maxY = 0;
    for (size_t i = 0; i + 1 < outs.size(); ++i) {
      EXPECT_EQ(outs[i].color, RGB(255, 255, 255));
      EXPECT_EQ((outs[i].x - 100) % c.step, 0);
      minX = std::min(minX, outs[i].x), maxX = std::max(maxX, outs[i].x);
      minY = std::min(minY, outs[i].y), maxY = std::max(maxY, outs[i].y);
    }
    EXPECT_EQ(minX, 100 - c.width);
    EXPECT_EQ(maxX, 100 + c.width);
    EXPECT_EQ(minY, 100 - c.width);
    EXPECT_EQ(maxY, 100 + c.width);
    EXPECT_EQ(outs.back().color, RGB(0, 0, 0));
  }
}

TEST_F(TextRun, ItalicVerticalSingleKanjiUseTheirOwnShift) {
  painter.tateItalic = 1;
  auto gp = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gp);
  const struct {
    const char16_t* text;
    int x;
  } cases[] = {{u"一", -7}, {u"二", -12}, {u"三", -13}, {u"四", -15}, {u"一二", -15}};
  for (const auto& c : cases) {
    dc.Clear();
    painter.DrawTextRun(gp.get(), dc, 50, 60, c.text, Font(u"@IPAGothic", 20, true, 2700), 0, 0, 0, 0, 0, 0);
    const auto outs = TextOuts(dc);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_NE(outs[0].context, "dc") << "composed off-screen";
    EXPECT_EQ(outs[0].x, c.x) << "-20 x the run's factor: " << KwUtf16ToUtf8(c.text);
    EXPECT_EQ(outs[0].y, 15) << "20 x 0.775";
    EXPECT_EQ(outs[0].font.lfOrientation, 900);
    ASSERT_EQ(dc.Calls("DrawImage").size(), 1u);
  }
}

TEST_F(TextRun, ItalicVerticalBracketsAreDrawnOneByOneTilted) {
  painter.tateItalic = 1;
  auto gp = KwGdiLib::CreateContext(dc);
  const KwString text = u"（あ)";
  painter.DrawTextRun(gp.get(), dc, 0, 0, text, Font(u"@IPAGothic", 20, true, 2700), 0, 0, 0, 0, 0, 0);
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].font.lfOrientation, -50);
  EXPECT_EQ(outs[0].font.lfItalic, 0);
  EXPECT_EQ(outs[1].font.lfOrientation, 900);
  EXPECT_EQ(outs[2].font.lfOrientation, -50);
  // Bracket at (bx + w/3, hh/10); each character moves both pens on by w/10 + w.
  EXPECT_EQ(outs[0].x, 20 / 3);
  EXPECT_EQ(outs[0].y, 2);
  EXPECT_EQ(outs[1].x, -15 + 22);
  EXPECT_EQ(outs[1].y, 15);
  EXPECT_EQ(outs[2].x, 44 + 10 / 3);
  EXPECT_EQ(text, u"（あ)");
}

TEST_F(TextRun, ItalicVerticalHyphensBecomeLongBarsOnACopy) {
  painter.tateItalic = 1;
  auto gp = KwGdiLib::CreateContext(dc);
  KwString text = u"あー";
  painter.DrawTextRun(gp.get(), dc, 0, 0, text, Font(u"@IPAGothic", 20, true, 2700), 0, 0, 0, 0, 0, 0);
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].text, KwUtf16ToUtf8(u"あ\uFF4C"));
  EXPECT_EQ(text, u"あー") << "the caller's text never changes";
}

TEST_F(TextRun, TateHanTurnsAHalfWidthRunAndResetsTheTransform) {
  painter.tateHan = 1;
  auto gp = KwGdiLib::CreateContext(dc);
  painter.DrawTextRun(gp.get(), dc, 40, 40, u"A", Font(u"@IPAGothic", 20, false, 0), 0, 0, 0, 0, 0, 0);
  const auto outs = TextOuts(dc);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].font.FaceName(), u"IPAGothic") << "the horizontal face";
  EXPECT_EQ(outs[0].font.lfOrientation, 900);
  const auto images = dc.Calls("DrawImage");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0].state.find(",-1,1,"), std::string::npos) << images[0].state;
  EXPECT_TRUE(gp->Graphics()->GetTransform().IsIdentity());
}

TEST_F(TextRun, OpacityZeroIsOpaqueAndNoColourIsKeyedOut) {
  auto gp = KwGdiLib::CreateContext(dc);
  painter.DrawTextRun(gp.get(), dc, 10, 10, u"abc", Font(u"DejaVu Sans", 20), RGB(255, 255, 255), 2, 3, 0, 0, 0);
  const auto images = dc.Calls("DrawImage");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0].args.find("alpha=255"), std::string::npos) << images[0].args;
  EXPECT_EQ(images[0].args.find("key="), std::string::npos) << "real alpha, no key colour: " << images[0].args;
}

TEST(TextRunPixels, WhiteTextAndWhiteEdgesStayVisibleOnTheAntiAliasedRoute) {
  struct Case {
    COLORREF text, edge;
    int edgeWidth;
  } cases[] = {{RGB(255, 255, 255), 0, 0}, {RGB(0, 0, 0), RGB(255, 255, 255), 3}};
  for (const Case& c : cases) {
    auto bitmap = std::make_shared<gfx::Bitmap>(200, 80, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(RGB(40, 40, 40));
    gfx::CairoDC dc(bitmap);
    auto gp = KwGdiLib::CreateContext(dc);
    ASSERT_TRUE(gp);
    VltTextPainter painter;
    painter.DrawTextRun(gp.get(), dc, 20, 20, u"WHITE", Font(u"DejaVu Sans", 30), c.text, c.edgeWidth, 0, c.edge, 0, 0);
    gp->Flush();
    int white = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 200; ++x) {
        const COLORREF p = bitmap->GetPixel(x, y);
        if (GetRValue(p) > 240 && GetGValue(p) > 240 && GetBValue(p) > 240) ++white;
      }
    EXPECT_GT(white, 100) << "white pixels drawn: " << white;
  }
}
