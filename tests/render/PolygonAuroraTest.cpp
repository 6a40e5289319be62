// Aurora polygon fills and the symbol grid phase.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/RecordingDC.h"
#include "platform/gfx/Region.h"
#include "render/PaintTestSupport.h"
#include "render/paint/polygons/SymbolGridPhase.h"

namespace {

using paint_test::PaintTest;

TEST(SymbolGridPhase, GivesTheGridLineAtOrBeforeTheCorner) {
  struct Case {
    int32_t reference, corner;
    double cell;
    double phase;
  } cases[] = {
      {0, 25, 10, -5},   {0, 20, 10, 0},   {0, -25, 10, -5},
      {0, -20, 10, -10},  // exactly on a line before: one further
      {7, 7, 10.9, 0},   {0, 20, 7.5, -5}, {0, -20, 7.5, -2.5},
      {100, 3, 10, -3},  {0, 25, 0, 0},    {-1000000, 1000000, 7, -(2000000 % 7)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SymbolGridPhase(c.reference, c.corner, c.cell), c.phase) << c.reference << " " << c.corner;
    if (c.cell > 0) EXPECT_NEAR(std::remainder(c.corner + c.phase - c.reference, c.cell), 0, 1e-6);
  }
}

class AuroraFillTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    VltLayer& layer = project.Add(u"a");
    SetUpView(paint, &dc);
    paint.SetCurrentLayer(&layer);
    paint.ResetPolygonBuffer();
    for (POINT p : {POINT{100, 100}, POINT{400, 100}, POINT{400, 400}, POINT{100, 400}})
      paint.AddPolygonPoint(_FPOINT{double(p.x), 1000.0 - p.y, 0}, 1);
    brush.Pattern = PolBrush::kAurora;
    brush.Color = 0x0000FF;
    brush.ColorTP = 0xFF0000;
    brush.AuroraWidth = 2;
    paint.PolygonBuilder().brush = &brush;
    paint.PolygonBuilder().fillFlag = 1;
  }
  size_t Drawn(uint8_t flag) {
    brush.AuroraFlag = flag;
    dc.Clear();
    EXPECT_EQ(paint.FlushPolygon(), 1);
    EXPECT_EQ(brush.AuroraFlag, flag);
    return dc.Calls().size();
  }

  gfx::RecordingDC dc;
  VltPaint paint;
  PolBrush brush;
};

TEST_F(AuroraFillTest, FlagThreeDrawsBothSidesAsTwo) {
  const size_t inside = Drawn(0), outside = Drawn(1), both = Drawn(2), three = Drawn(3);
  EXPECT_GT(inside, 0u);
  EXPECT_GT(outside, 0u);
  EXPECT_EQ(three, both);
  EXPECT_GT(both, inside);
}

TEST_F(AuroraFillTest, ATinyWidthStillDrawsAOnePixelBand) {
  brush.AuroraWidth = 0.001f;
  EXPECT_GE(Drawn(0), 1u);
  const std::string dump = dc.Dump();
  EXPECT_NE(dump.find("pen=SOLID/1/"), std::string::npos) << dump;
}

TEST_F(AuroraFillTest, TheCallersClipIsGivenBack) {
  paint.SetClipRect(RECT{10, 20, 500, 600});
  Drawn(2);
  RECT r;
  paint.GetClipRect(r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 600);
  ASSERT_TRUE(dc.GetClipRegion().has_value());
  const RECT box = dc.GetClipBox();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 500);
  EXPECT_EQ(box.bottom, 600);

  // No clip found: none left behind.
  paint.ResetClip();
  paint.SetClipRect(RECT{0, 0, 0, 0});
  dc.SelectClipRgn(nullptr, gfx::RGN_COPY);
  Drawn(2);
  EXPECT_FALSE(dc.GetClipRegion().has_value());
}

}  // namespace
