// The snap grid: rounding of automatic spacings, the density limit, automatic spacing and
// the choice of the grid kind by the layer's system.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/VltSnapGrid.h"
#include "model/render/VltDispMode.h"
#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

class SnapGridTest : public ToolTest {
 protected:
  VltDispMode& Mode(int32_t type, _FPOINT space) {
    VltDispMode& mode = *project->GetDispMode();
    mode.Block()[DispModeBlockAt::Grid] = 1;
    mode.Block()[DispModeBlockAt::GridType] = uint8_t(type);
    mode.Block().SetPoint(DispModeBlockAt::GridSpace, space);
    return mode;
  }
  // The x of every vertical grid line (two-point arcs of equal x, within what a round trip
  // through longitude/latitude leaves).
  static std::vector<double> VerticalLines(VltLayer& grid) {
    std::vector<double> xs;
    for (int32_t id = 1; id <= grid.Arcs().Count; ++id) {
      const VltArc* a = grid.GetArc(id);
      if (a && a->PointCount == 2 && std::fabs(a->Points[0].x - a->Points[1].x) < 1e-3)
        xs.push_back(a->Points[0].x);
    }
    return xs;
  }
};

}  // namespace

TEST(SnapGridSteps, NiceSteps) {
  struct Case {
    double value, decimal;
  };
  for (const Case& c : {Case{0.37, 0.2}, Case{0.45, 0.5}, Case{12, 10}, Case{0, 0}, Case{1, 1}, Case{1.6, 2},
                        Case{95, 100}, Case{-3.9, 2}, Case{0.0037, 0.002}, Case{4200, 5000}}) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(NiceDecimalStep(c.value), c.decimal, c.decimal * 1e-12);
  }
  struct Dms {
    double value, step;
  };
  for (const Dms& c : {Dms{0.0125, 1.0 / 60}, Dms{0.004, 15.0 / 3600}, Dms{0.0002, 1.0 / 3600}, Dms{0.3, 20.0 / 60},
                       Dms{2.5, 2}, Dms{50, 60}, Dms{-0.1, 5.0 / 60}}) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(NiceDmsStep(c.value), c.step, 1e-12);
  }
}

TEST_F(SnapGridTest, APlaneGridOfOneHundredSixtyStepsAcrossIsNotMade) {
  // 800 pixels across allow fewer than 160 steps of the grid.
  FakeView wide(desktop, POINT{0, 0}, 800, 600, _FPOINT(398, 300), 0.99);
  VltDispMode& mode = Mode(1, _FPOINT(5, 10));
  {
    VltLayer grid;
    grid.SetCoordParam(PlaneSystem());
    ASSERT_TRUE(AddGrid(grid, mode, *project, wide));  // x from 2 to 794: 159 steps of 5
    const std::vector<double> xs = VerticalLines(grid);
    ASSERT_EQ(xs.size(), 159u);
    EXPECT_NEAR(xs.front(), 0, 1e-6);
    EXPECT_NEAR(xs.back(), 790, 1e-6);
    EXPECT_EQ(grid.Pnts().Count, 159 * 60);
    EXPECT_EQ(mode.Block()[DispModeBlockAt::GridAuto], 0);
  }
  wide.Show(_FPOINT(400, 300), 0.99);  // x from 4 to 796: 160 steps
  VltLayer grid;
  grid.SetCoordParam(PlaneSystem());
  EXPECT_TRUE(AddGrid(grid, mode, *project, wide)) << "too dense still counts as made";
  EXPECT_FALSE(grid.HasArcs());
  EXPECT_FALSE(grid.HasPnts());
}

TEST_F(SnapGridTest, AZeroSpacingMeansAutomatic) {
  // 96 dpi: n = 38 pixels, 4n = 152 units at one unit a pixel; rounded to 200.
  VltDispMode& mode = Mode(1, _FPOINT(0, 100));
  VltLayer grid;
  grid.SetCoordParam(PlaneSystem());
  ASSERT_TRUE(AddGrid(grid, mode, *project, view1));
  EXPECT_EQ(mode.Block()[DispModeBlockAt::GridAuto], 1);
  // The view shows x 0 to 400: lines at 0 and 200 (400 is the range's end).
  EXPECT_EQ(VerticalLines(grid), (std::vector<double>{0, 200}));
}

TEST_F(SnapGridTest, TheLayersSystemChoosesTheKindAndUtmWinsOverItsTypeByte) {
  // A UTM system of zone 54 whose type byte says plane rectangular.
  CoordInfoData utm = PlaneSystem();
  utm.RectKei = 0;
  utm.UtmZone = 54;
  utm.RectCorners[0] = _FPOINT(400000, 3900000);
  utm.RectCorners[2] = _FPOINT(410000, 3910000);
  layer->SetCoordParam(utm);
  ASSERT_TRUE(layer->IsUtm());
  view1.Show(_FPOINT(405150, 3905075), 1);
  VltDispMode& mode = Mode(0, _FPOINT(100, 100));
  VltLayer grid;
  grid.SetCoordParam(utm);
  ASSERT_TRUE(AddGrid(grid, mode, *project, view1));
  // Lines every 100 m of the zone's own plane: the layer's own coordinates.
  const std::vector<double> xs = VerticalLines(grid);
  ASSERT_FALSE(xs.empty());
  for (double x : xs) EXPECT_NEAR(std::remainder(x, 100), 0, 1e-3) << x;
  EXPECT_NEAR(xs.front(), 404900, 1e-3);
  // Snapping finds a grid crossing through the same generation.
  VltTrack* tool = new VltTrack();
  ASSERT_EQ(KwTrack::Activate(tool), 1);
  _FPOINT p(405103, 3905096);
  ASSERT_TRUE(tool->SnapPoint(view1, p, kSnapGridCrossings, 0, nullptr));
  EXPECT_NEAR(p.x, 405100, 1e-3);
  EXPECT_NEAR(p.y, 3905100, 1e-3);
  EXPECT_EQ(tool->snapLayerId, 0);
}

TEST_F(SnapGridTest, NoGridWhenSwitchedOffOrWithoutCurrentLayer) {
  VltDispMode& mode = Mode(1, _FPOINT(10, 10));
  mode.Block()[DispModeBlockAt::Grid] = 0;
  VltLayer grid;
  grid.SetCoordParam(PlaneSystem());
  EXPECT_FALSE(AddGrid(grid, mode, *project, view1));
  mode.Block()[DispModeBlockAt::Grid] = 1;
  mode.Block()[DispModeBlockAt::GridType] = 4;  // paper, but the layer is not
  EXPECT_FALSE(AddGrid(grid, mode, *project, view1));
}

TEST_F(SnapGridTest, APaperGridLiesOnWholeMillimetresOfThePaper) {
  // Paper coordinates: metres of the ground at 1:2,500 from the paper origin, so 10 mm of
  // paper are 25 units; the view shows half a unit a pixel (10 mm = 50 pixels).
  CoordInfoData paper;
  paper.Type = CoordInfoData::kTypePaper;
  paper.PaperOrigin = _FPOINT(1000, 2000);
  paper.PaperScaleDenomi = 2500;
  layer->SetCoordParam(paper);
  view1.Show(_FPOINT(1100, 2075), 0.5);
  VltDispMode& mode = Mode(4, _FPOINT(10, 10));
  VltLayer grid;
  grid.SetCoordParam(paper);
  ASSERT_TRUE(AddGrid(grid, mode, *project, view1));
  const std::vector<double> xs = VerticalLines(grid);
  ASSERT_GE(xs.size(), 8u);
  // The lines are where the view shows whole centimetres of the paper, in the layer's own
  // coordinates (the range is widened by one spacing on each side).
  EXPECT_NEAR(xs.front(), 1000 - 25, 1e-6);
  for (double x : xs) EXPECT_NEAR(std::remainder(x - 1000, 25), 0, 1e-6) << x;
  // Finer than a centimetre on the screen: no paper grid at all.
  view1.Show(_FPOINT(1100, 2075), 1);
  VltLayer coarse;
  coarse.SetCoordParam(paper);
  EXPECT_FALSE(AddGrid(coarse, mode, *project, view1));
}
