// Reshaping arcs by curve fitting, thinning and dropping short segments.
#include <cmath>

#include "TopologyTestUtil.h"

using namespace topology_test;

TEST_F(TopologyTest, ShortSegmentsGoAndACollapsedArcIsDeletedWithItsNodesMerged) {
  VltLayer layer;
  // Arcs that share their end nodes.
  const int32_t before = layer_test::AddArc(layer, {{-5, 0}, {0, 0}});
  const int32_t tiny = layer_test::AddArc(layer, {{0, 0}, {0.1, 0}});
  const int32_t after = layer_test::AddArc(layer, {{0.1, 0}, {5, 0}});
  // Operation 3 needs three points: nothing happens.
  EXPECT_EQ(layer.FitArcCurveSimple(tiny, 3, 1, 0), 0);
  EXPECT_EQ(PointsOf(layer, tiny).size(), 2u);
  const int32_t n1 = layer.GetArc(tiny)->N1, n2 = layer.GetArc(tiny)->N2;
  ASSERT_EQ(layer.FitArcCurveSimple(tiny, 5, 1, 0), 1);
  EXPECT_EQ(layer.GetArc(tiny), nullptr);
  EXPECT_EQ(layer.GetNode(n2), nullptr);
  EXPECT_EQ(layer.GetArc(before)->N2, n1);
  EXPECT_EQ(layer.GetArc(after)->N1, n1);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, TheAngleGuardKeepsShortSegmentsAtSharpCorners) {
  struct Case {
    double guard;
    int expected;
    size_t points;
  } cases[] = {{0, 1, 3}, {1.0, 1, 3}, {2.0, 0, 4}, {4.0, 1, 3}};  // a guard >= pi counts as none
  for (const Case& c : cases) {
    VltLayer layer;
    Own(layer);
    const int32_t a = Arc(layer, {{0, 0}, {10, 0}, {10, 0.1}, {10, 10}});  // a right angle at (10, 0)
    projects.undo.clear();
    EXPECT_EQ(layer.FitArcCurve(a, 3, 1, c.guard, 0), c.expected) << c.guard;
    const std::vector<_FPOINT> p = PointsOf(layer, a);
    EXPECT_EQ(p.size(), c.points) << c.guard;
    EXPECT_DOUBLE_EQ(p.back().y, 10);
    EXPECT_EQ(Recorded(kVltKindArc, a), c.expected == 1) << c.guard;
  }
}

TEST_F(TopologyTest, ThinningOperationsKeepTheArcEndsOnTheirNodes) {
  for (int32_t operation : {0, 1, 2, 4}) {
    VltLayer layer;
    const int32_t a = Arc(layer, {{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {4, 0}, {5, 0.01}, {6, 0}});
    ASSERT_EQ(layer.FitArcCurveSimple(a, operation, 0.1, 0), 1) << operation;
    const std::vector<_FPOINT> p = PointsOf(layer, a);
    EXPECT_LT(p.size(), 7u) << operation;
    EXPECT_DOUBLE_EQ(p.front().x, 0);
    EXPECT_DOUBLE_EQ(p.back().x, 6);
    EXPECT_EQ(TopologyFault(layer), "") << operation;
  }
  // A thinning that leaves one point pair on top of each other changes nothing.
  VltLayer ring;
  const int32_t r = Arc(ring, {{0, 0}, {0.01, 0.01}, {0.02, 0}, {0, 0}});
  EXPECT_EQ(ring.FitArcCurveSimple(r, 4, 1, 0), 0);
  EXPECT_EQ(PointsOf(ring, r).size(), 4u);
}

TEST_F(TopologyTest, ASplineFitStoresItsInputAsTheArcsCurve) {
  VltLayer layer;
  const int32_t a = Arc(layer, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
  const int32_t plain = Arc(layer, {{0, 5}, {1, 6}, {2, 5}, {3, 6}});
  ASSERT_EQ(layer.FitArcCurve(a, -1, 0.01, 0, 1), 1);
  const std::vector<_FPOINT> p = PointsOf(layer, a);
  EXPECT_GT(p.size(), 4u);
  EXPECT_DOUBLE_EQ(p.back().x, 3);
  const ArcCurve* curve = layer.GetArcCurve(a, false);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->Kind, 1);
  EXPECT_EQ(curve->Points.GetSize(), 4);
  EXPECT_DOUBLE_EQ(curve->Points[1].y, 1);
  EXPECT_EQ(int64_t(curve->Time), int64_t(layer.GetArc(a)->TM));
  // Bezier points replace the arc's points without a curve.
  ASSERT_EQ(layer.FitArcCurve(plain, -1, 0.01, 0, 2), 1);
  EXPECT_GT(PointsOf(layer, plain).size(), 4u);
  EXPECT_EQ(layer.GetArcCurve(plain, true), nullptr);
  // Without a curve kind and without an operation nothing is gained.
  EXPECT_EQ(layer.FitArcCurve(plain, -1, 0.5, 0, 0), 0);
  EXPECT_EQ(layer.FitArcCurve(plain, 4, 0, 0, 0), 0);  // no tolerance
}

TEST_F(TopologyTest, FittingAllArcsCanKeepToTheMarkedOnes) {
  VltLayer layer;
  const int32_t a = Arc(layer, {{0, 0}, {1, 0.01}, {2, 0}});
  const int32_t b = Arc(layer, {{0, 5}, {1, 5.01}, {2, 5}});
  layer.SetItemFlags(kVltKindArc, b, 0, kVltFlagMark);
  ASSERT_EQ(layer.FitArcCurves(4, 0.1, 0, 0, 0x1, nullptr), 1);
  EXPECT_EQ(PointsOf(layer, a).size(), 3u);
  EXPECT_EQ(PointsOf(layer, b).size(), 2u);
  ASSERT_EQ(layer.FitArcCurves(4, 0.1, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(PointsOf(layer, a).size(), 2u);
  EXPECT_EQ(layer.FitArcCurves(4, 0.1, 0, 0, 0, nullptr), 0);
}
