#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "graphics/scalebar/KwScaleBar.h"
#include <cairo.h>

#include "platform/Runtime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "support/TestSupport.h"

using namespace gfx;

namespace {

class ScaleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    KwSetProfilePath(KwUtf8ToUtf16((dir / "App.ini").string()).c_str());
  }
  void TearDown() override { KwSetProfilePath(u"@None"); }

  std::vector<std::string> Texts(const RecordingDC& dc) {
    std::vector<std::string> out;
    for (const RecordedCall& c : dc.Calls("TextOut")) out.push_back(c.args.substr(c.args.find('"')));
    return out;
  }
  // The (from, to) of each line drawn, as "(x,y) (x,y)".
  std::vector<std::string> Lines(const RecordingDC& dc) {
    std::vector<std::string> out;
    for (const RecordedCall& c : dc.Calls("LineTo")) out.push_back(c.args);
    return out;
  }

  Runtime runtime;
  trh_test::TempDir dir;
};

// The y of the bar's line in a rectangle: the middle, moved down by half the total's label.
int BarLine(DC& dc, const KwScaleBar& bar, const RECT& rect, int dpi) {
  LOGFONTW font = bar.LabelFont();
  font.lfHeight = -2 * (dpi * 5 / 96);
  const Font old = dc.SelectObject(Font(font));
  const int cy = dc.GetTextExtent(u"500").cy;
  dc.SelectObject(old);
  return (rect.top + rect.bottom + cy) / 2;
}

bool Near(COLORREF a, COLORREF b, int tolerance = 40) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

}  // namespace

TEST_F(ScaleBarTest, ChoosesRoundBars) {
  struct Case {
    double length;
    int unit;
    double segment;
    int count;
  } cases[] = {
      {800, KwScaleBar::kMetres, 100, 10},     {347, KwScaleBar::kMetres, 100, 3},
      {1234, KwScaleBar::kMetres, 100, 10},    {2500, KwScaleBar::kKilometres, 1000, 2},
      {0.347, KwScaleBar::kMillimetres, 0.1, 3}, {15, KwScaleBar::kMetres, 1, 10},
      {5, KwScaleBar::kMetres, 1, 5},          {62000, KwScaleBar::kKilometres, 10000, 5},
      {0.0015, KwScaleBar::kMillimetres, 0.001, 2},
  };
  KwScaleBar bar;
  for (const Case& c : cases) {
    int unit = -1, count = -1;
    double segment = -1;
    bar.ChooseSegments(c.length, unit, segment, count);
    EXPECT_EQ(bar.IsEnabled(), 1) << c.length;
    EXPECT_EQ(unit, c.unit) << c.length;
    EXPECT_DOUBLE_EQ(segment, c.segment) << c.length;
    EXPECT_EQ(count, c.count) << c.length;
  }
  // Too short, no number, infinite or absurdly long (a zero scale upstream): no bar, and the
  // outputs stay as they were.
  for (double length : {0.0009, -5.0, std::nan(""), double(INFINITY), 1e300}) {
    int unit = -1, count = -1;
    double segment = -1;
    bar.ChooseSegments(length, unit, segment, count);
    EXPECT_EQ(bar.IsEnabled(), 0) << length;
    EXPECT_EQ(count, -1) << length;
  }
}

TEST_F(ScaleBarTest, ReadsItsSettings) {
  EXPECT_EQ(KwScaleBar::ParseColor(u"RGB(10,20,30)"), RGB(10, 20, 30));
  EXPECT_EQ(KwScaleBar::ParseColor(u"10 20;30"), RGB(10, 20, 30));
  EXPECT_EQ(KwScaleBar::ParseColor(u"256,-1,7x"), RGB(0, 255, 7));
  EXPECT_EQ(KwScaleBar::ParseColor(u"5"), RGB(5, 0, 0));
  EXPECT_EQ(KwScaleBar::ParseColor(nullptr), 0u);
  KwWriteProfileString(u"ScaleBar", u"TextColor", u"RGB(255, 0, 0)");
  KwWriteProfileString(u"ScaleBar", u"LineColor", u"0/0/255");
  KwWriteProfileInt(u"ScaleBar", u"Mode", 11);
  const KwScaleBar bar;
  EXPECT_EQ(bar.TextColor(), RGB(255, 0, 0));
  EXPECT_EQ(bar.LineColor(), RGB(0, 0, 255));
  EXPECT_EQ(bar.BkColor(), 0xFFFFFFFFu);
  EXPECT_EQ(bar.Mode(), 11);
  EXPECT_DOUBLE_EQ(bar.MaxStretch(), 1.2);
  EXPECT_EQ(bar.LabelFont().FaceName(), u"Arial");
  EXPECT_EQ(bar.LabelFont().lfPitchAndFamily, 0x31);
  EXPECT_EQ(bar.IsEnabled(), 0);
}

// 200 pixels at 2.5 m a pixel: 5 segments of 100 m, a bar of 200 + 16 pixels.
TEST_F(ScaleBarTest, TwoHundredPixelsGrowByEightASide) {
  KwWriteProfileInt(u"ScaleBar", u"Mode", 1);  // blocks
  KwScaleBar bar;
  bar.Enable(1);
  RecordingDC dc;
  RECT rect{100, 50, 300, 90};
  bar.DrawInRect(dc, rect, 2.5, 96, nullptr);
  EXPECT_EQ(rect.left, 92);
  EXPECT_EQ(rect.right, 308);
  // "500" is 15 pixels wide with the fixed test metrics, under half a segment (20): the
  // intermediate labels show.
  EXPECT_EQ(Texts(dc), (std::vector<std::string>{"\"500\"", "\"m\"", "\"0\"", "\"100\"", "\"200\"", "\"300\"", "\"400\""}));
  // The pen is 0.3 mm at 96 dpi (1 pixel), geometric with flat ends, in the line colour.
  const std::vector<RecordedCall> blocks = dc.Calls("Rectangle");
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_NE(blocks[0].state.find("pen=SOLID/1/#000000/flat"), std::string::npos) << blocks[0].state;
  EXPECT_NE(blocks[0].state.find("brush=SOLID/#000000"), std::string::npos) << blocks[0].state;
  EXPECT_NE(blocks[1].state.find("brush=SOLID/#FFFFFF"), std::string::npos) << blocks[1].state;
  // The label font is 2 m = 10 pixels high; the state of the context comes back.
  const std::vector<RecordedCall> texts = dc.Calls("TextOut");
  EXPECT_EQ(texts.front().snapshot.font.Log().lfHeight, -10);
  EXPECT_EQ(dc.GetBrush(), Stock::WhiteBrush());
  EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
}

TEST_F(ScaleBarTest, AForcedSegmentCountShrinksTheLength) {
  KwWriteProfileInt(u"ScaleBar", u"NDIGIT", 7);
  KwWriteProfileInt(u"ScaleBar", u"Mode", 1);
  KwScaleBar bar;
  bar.Enable(1);
  RecordingDC dc;
  RECT rect{0, 0, 150, 40};
  bar.DrawInRect(dc, rect, 1.0, 96, nullptr);
  // 7 x 100 m overshoots 150 m by far; 150 / 4.77 = 31 m gives 7 x 10 m, 86 pixels.
  EXPECT_EQ(rect.right - rect.left, 86);
  const std::vector<std::string> texts = Texts(dc);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "\"70\"");
  // A count of 7 always: the forced count holds in every pass.
  EXPECT_EQ(dc.Calls("Rectangle").size(), 7u);
}

TEST_F(ScaleBarTest, ModeTenTicksTheFirstHalfOnly) {
  RecordingDC dc;
  KwScaleBar::DrawBarStyle(10, 10, 50, dc, 10, 1.0, 0.1, 5, 0);
  std::vector<std::string> expected;
  for (int x : {10, 20, 30, 40, 50, 60, 110}) {
    const std::string c = std::to_string(x);
    expected.push_back("(" + c + ",45) (" + c + ",55)");
  }
  expected.push_back("(10,50) (111,50)");
  expected.push_back("(10,55) (111,55)");
  EXPECT_EQ(Lines(dc), expected);
  EXPECT_TRUE(dc.Calls("Rectangle").empty());
}

TEST_F(ScaleBarTest, ModeElevenSplitsOneBlockIntoTenths) {
  RecordingDC dc;
  dc.SelectObject(Stock::BlackBrush());
  KwScaleBar::DrawBarStyle(11, 10, 50, dc, 1, 100.0, 1.0, 8, 0);
  const std::vector<RecordedCall> blocks = dc.Calls("Rectangle");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].args, "10,50,110,58");
  EXPECT_EQ(blocks[0].snapshot.brush, Stock::BlackBrush());
  // Ticks at both ends, then tenths over the first half: the fifth from y - m, the others
  // from y - (int)(0.75 m + 0.5) = y - 6.
  EXPECT_EQ(Lines(dc), (std::vector<std::string>{"(10,42) (10,58)", "(110,42) (110,58)", "(20,44) (20,58)",
                                                 "(30,44) (30,58)", "(40,44) (40,58)", "(50,44) (50,58)",
                                                 "(60,42) (60,58)"}));
}

TEST_F(ScaleBarTest, TooNarrowDrawsNothingAndTransparentFillsNoBackground) {
  KwWriteProfileColor(u"ScaleBar", u"BkColor", RGB(200, 200, 0));
  {
    KwScaleBar bar;
    bar.Enable(1);
    RecordingDC dc;
    RECT rect{0, 0, 10, 20};
    bar.DrawInRect(dc, rect, 0.00005, 96, nullptr);  // 0.0005 m
    EXPECT_TRUE(dc.Calls().empty());
    EXPECT_EQ(bar.IsEnabled(), 0);
    bar.DrawInRect(dc, rect, 1, 96, nullptr);  // stays disabled
    EXPECT_TRUE(dc.Calls().empty());
    RECT zero{0, 0, 200, 20};
    bar.Enable(1);
    bar.DrawInRect(dc, zero, 0, 96, nullptr);  // a zero scale upstream
    EXPECT_TRUE(dc.Calls().empty());
  }
  {
    KwScaleBar bar;
    bar.Enable(1);
    RecordingDC dc;
    RECT rect{0, 0, 200, 40};
    bar.DrawInRect(dc, rect, 2.5, 96, nullptr);
    ASSERT_EQ(dc.Calls("PatBlt").size(), 1u);  // the background colour over the whole rectangle
    EXPECT_EQ(dc.Calls("PatBlt")[0].args.substr(0, 11), "-8,0,216,40");
  }
  KwWriteProfileInt(u"ScaleBar", u"TP", 1);
  KwScaleBar bar;
  bar.Enable(1);
  RecordingDC dc;
  RECT rect{0, 0, 200, 40};
  bar.DrawInRect(dc, rect, 2.5, 96, nullptr);
  EXPECT_TRUE(dc.Calls("PatBlt").empty());
  const Brush label = Brush::Solid(RGB(0, 255, 0));
  bar.DrawInRect(dc, rect, 2.5, 96, &label);
  ASSERT_EQ(dc.Calls("PatBlt").size(), 1u);
  EXPECT_NE(dc.Calls("PatBlt")[0].state.find("#00FF00"), std::string::npos);
}

// Blocks on an image: black, white, black along the bar's line.
TEST_F(ScaleBarTest, BlocksOnAnImage) {
  KwWriteProfileInt(u"ScaleBar", u"Mode", 1);
  KwScaleBar bar;
  bar.Enable(1);
  auto bitmap = std::make_shared<Bitmap>(300, 60, BitmapFormat::Rgb24);
  CairoDC dc(bitmap);
  dc.PatBlt(0, 0, 300, 60, WHITENESS);
  RECT rect{40, 10, 240, 50};
  bar.DrawInRect(dc, rect, 2.5, 96, nullptr);
  const int x0 = rect.left + 5, y = BarLine(dc, bar, rect, 96);
  // Segment i runs from x0 + 40 i; probe the middle of each block's inside.
  for (int i = 0; i < 5; ++i) {
    const COLORREF want = i % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    EXPECT_TRUE(Near(bitmap->GetPixel(x0 + 40 * i + 20, y + 3), want, 8)) << i;
  }
  EXPECT_EQ(bitmap->GetPixel(5, 55), RGB(255, 255, 255));  // nothing outside
}

// The same bar on a PDF page at 300 dpi, rendered back with pdftoppm.
TEST_F(ScaleBarTest, BlocksInAPdfPage) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  const std::string pdf = (dir / "bar.pdf").string();
  RECT rect{100, 100, 900, 250};
  int x0 = 0, y = 0;
  const double p = 2.5 * 96 / 300;  // the same 500 m over the 800 pixels
  {
    KwWriteProfileInt(u"ScaleBar", u"Mode", 1);
    PdfDocument doc(pdf, 100, 30, 300);
    ASSERT_TRUE(doc.Ok());
    KwScaleBar bar;
    bar.Enable(1);
    bar.DrawInRect(doc.Page(), rect, p, 300, nullptr);
    x0 = rect.left + 300 * 5 / 96;
    y = BarLine(doc.Page(), bar, rect, 300);
    ASSERT_TRUE(doc.Finish());
  }
  const std::string png = (dir / "bar").string();
  ASSERT_EQ(std::system(("pdftoppm -r 300 -png -singlefile " + pdf + " " + png).c_str()), 0);
  cairo_surface_t* page = cairo_image_surface_create_from_png((dir / "bar.png").string().c_str());
  ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
  auto pixel = [&](int x, int yy) {
    const uint32_t argb = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(page) +
                                                             yy * cairo_image_surface_get_stride(page) + x * 4);
    return RGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
  };
  const double segment = 100 / p;  // pixels
  for (int i = 0; i < 5; ++i) {
    const COLORREF want = i % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const int x = static_cast<int>(x0 + segment * i + segment / 2);
    EXPECT_TRUE(Near(pixel(x, y + 8), want)) << i << " " << std::hex << pixel(x, y + 8);
  }
  cairo_surface_destroy(page);
}
