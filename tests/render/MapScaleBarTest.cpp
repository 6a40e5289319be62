// The map's scale bar: the round step, the horizontal, compact and vertical forms, units,
// backgrounds and colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "foundation/KwProfile.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/MapScaleBar.h"
#include "tests/render/PaintTestSupport.h"

namespace {

TEST(ScaleBarStepTest, RoundLengthsForTheLongestBar) {
  struct Case {
    double longest;
    int32_t style;
    int32_t unit;
    double step;
    int32_t count;
  } cases[] = {
      {3307.3, 0, 2, 1000, 3},  // 1:25,000 on 1000 px at 96 dpi
      {1500, 0, 1, 100, 10},    // one kilometre becomes ten hundreds of metres
      {15000, 0, 2, 1000, 10},  // ten kilometres stay kilometres
      {0.5, 0, 0, 0.1, 5},      // below a metre: millimetres
      {0.0042, 0, 0, 0.001, 4},
      {820, 0, 1, 100, 10},
      {420, 3, 1, 100, 4},  // the compact styles stop at six
      {750, 2, 1, 100, 6},
      {1900, 2, 2, 1000, 1},
  };
  for (const Case& c : cases) {
    int32_t unit = -1, count = -1;
    double step = -1;
    ASSERT_EQ(ChooseScaleBarStep(c.style, c.longest, unit, step, count), 1) << c.longest;
    EXPECT_EQ(unit, c.unit) << c.longest;
    EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.longest;
    EXPECT_EQ(count, c.count) << c.longest;
  }
  int32_t unit = 0, count = 0;
  double step = 0;
  for (double bad : {0.0009, -1.0, 1e300, std::nan("")})
    EXPECT_EQ(ChooseScaleBarStep(0, bad, unit, step, count), 0) << bad;
}

class MapScaleBarTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"map");
    mode.Block()[DispModeBlockAt::ScaleBar2] = 1;
  }
  // A 1000 x 1000 pixel view at `dpi` and `scale`; draws the bar of `style`.
  void Draw(int32_t style, double scale, int32_t dpi = 96, int32_t force = 0, bool printing = false) {
    dc.Clear();
    dc.SetDpi(dpi);
    VltPaint paint;
    SetUpView(paint, &dc, 0, dpi, scale);
    paint.SetDisplayMode(&mode);
    if (printing) paint.SetPrinting(1);
    DrawMapScaleBar(paint, style, force);
  }
  // Text -> (x, colour) of every text written.
  struct Text {
    int x = 0, y = 0;
    COLORREF colour = 0;
    uint32_t align = 0;
  };
  std::map<std::string, std::vector<Text>> Texts() const {
    std::map<std::string, std::vector<Text>> out;
    for (const auto& c : dc.Calls("TextOut")) {
      Text t;
      char text[64] = {};
      std::sscanf(c.args.c_str(), "%d,%d \"%63[^\"]", &t.x, &t.y, text);
      t.colour = c.snapshot.textColor;
      t.align = c.snapshot.textAlign;
      out[text].push_back(t);
    }
    return out;
  }

  VltDispMode mode;
  gfx::RecordingDC dc;
};

TEST_F(MapScaleBarTest, ThreeKilometresAtOneTo25000) {
  Draw(0, 25000);
  auto texts = Texts();
  // The bar starts a tick after the middle half's left edge and is 3 km / 6.6146 m per
  // pixel = 453.5 pixels long.
  const int xa = 250 + 5, xb = 709;
  ASSERT_EQ(texts["3"].size(), 2u) << "halo and text" << dc.Dump();
  EXPECT_EQ(texts["3"][1].x, xb + 2);
  EXPECT_EQ(texts["3"][1].align & gfx::TA_RIGHT, gfx::TA_RIGHT);
  EXPECT_EQ(texts["3"][1].colour, COLORREF(0x800000));
  EXPECT_EQ(texts["3"][0].colour, COLORREF(0xFFFFFF));
  EXPECT_EQ(texts["3"][0].x, xb + 2 - 1) << "the halo sits a pixel up and left";
  EXPECT_EQ(texts[" km"].size(), 2u);
  EXPECT_EQ(texts["0"][1].x, xa - 2);
  EXPECT_EQ(texts["1"][1].x, 406);
  EXPECT_EQ(texts["2"][1].x, 557);
  EXPECT_TRUE(dc.Calls("PatBlt").empty()) << "no box without a background mode";
}

TEST_F(MapScaleBarTest, TenSegmentBarsLabelOnlyTheirMiddle) {
  // 1500 m across the middle half: 3.0 m per pixel.
  Draw(0, 3.0 * 1000 * 96 / 25.4);
  auto texts = Texts();
  ASSERT_EQ(texts["1000"].size(), 2u) << dc.Dump();
  EXPECT_EQ(texts[" m"].size(), 2u);
  EXPECT_EQ(texts["500"].size(), 2u);
  EXPECT_EQ(texts.size(), 4u) << "1000, m, 0 and 500 only";

  Draw(0, 30.0 * 1000 * 96 / 25.4);  // 15,000 m
  texts = Texts();
  EXPECT_EQ(texts["10"].size(), 2u) << dc.Dump();
  EXPECT_EQ(texts[" km"].size(), 2u);
}

TEST_F(MapScaleBarTest, CompactStylesHoldAtMostTwoSegments) {
  // Style 3: 60 pixels at 7 m per pixel = 420 m: four hundreds become two of 200 m and one
  // centred text.
  Draw(3, 7.0 * 1000 * 96 / 25.4);
  auto texts = Texts();
  ASSERT_EQ(dc.Calls("TextOut").size(), 1u) << dc.Dump();
  EXPECT_EQ(texts.count("400 m"), 1u);
  // Style 2 (120 pixels, 840 m: six hundreds become two of 300 m): black texts whatever
  // "TextColor" says, ticks at the three boundaries.
  KwWriteProfileInt(u"ScaleBar2", u"TextColor", 0x00FF00);
  Draw(2, 7.0 * 1000 * 96 / 25.4);
  texts = Texts();
  ASSERT_EQ(texts["600"].size(), 1u) << "no halo: the compact bars have their box" << dc.Dump();
  EXPECT_EQ(texts["600"][0].colour, COLORREF(0));
  EXPECT_EQ(dc.Calls("LineTo").size(), 4u) << "three ticks and the line";
}

TEST_F(MapScaleBarTest, NauticalMiles) {
  mode.Block()[DispModeBlockAt::ScaleBar2] = 2;
  // 500 pixels of 0.0011 nautical miles: 0.55 NM, five tenths.
  const double metresPerPixel = 0.55 * 1852 / 500;
  Draw(0, metresPerPixel * 1000 * 96 / 25.4);
  auto texts = Texts();
  EXPECT_EQ(texts["0.5"].size(), 2u) << dc.Dump();
  EXPECT_EQ(texts["NM"].size(), 2u);
  Draw(0, 10 * metresPerPixel * 1000 * 96 / 25.4);
  texts = Texts();
  EXPECT_EQ(texts["5"].size(), 2u) << dc.Dump();

  KwWriteProfileInt(u"SystemEnvMgr", u"ScaleBarV", 1);
  Draw(0, 10 * metresPerPixel * 1000 * 96 / 25.4);
  texts = Texts();
  ASSERT_EQ(dc.Calls("TextOut").size(), 1u) << dc.Dump();
  EXPECT_EQ(texts.begin()->first.substr(texts.begin()->first.size() - 3), " NM");
  EXPECT_FALSE(dc.Calls("Rectangle").empty()) << "the vertical bar's blocks";
}

TEST_F(MapScaleBarTest, BackgroundBoxOrHalo) {
  KwWriteProfileInt(u"ScaleBar", u"FillBk", 2);
  struct Case {
    int32_t dpi;
    bool printing;
    bool box;
  } cases[] = {{96, false, true}, {300, false, false}, {300, true, true}};
  for (const Case& c : cases) {
    Draw(0, 25000, c.dpi, 0, c.printing);
    EXPECT_EQ(!dc.Calls("PatBlt").empty(), c.box) << c.dpi << " " << c.printing << dc.Dump();
    EXPECT_EQ(Texts()["0"].size(), c.box ? 1u : 2u) << "the halo is the other choice";
  }
}

TEST_F(MapScaleBarTest, NoBarUnlessTheDisplayModeAsksOrItIsForced) {
  mode.Block()[DispModeBlockAt::ScaleBar2] = 0;
  Draw(0, 25000);
  EXPECT_TRUE(dc.Calls().empty());
  Draw(0, 25000, 96, 1);
  EXPECT_FALSE(dc.Calls("TextOut").empty());
}

}  // namespace
