#include <gtest/gtest.h>

#include "model/topology/TraceShapeSteps.h"
#include "tests/model/TopologyTestUtil.h"

using topology_test::PointsOf;
using topology_test::TopologyFault;

namespace {

class TraceShapeTest : public topology_test::TopologyTest {
 protected:
  // Arcs without nodes, as the tracer adds them, then nodes built over them.
  void Build(const std::vector<std::vector<_FPOINT>>& arcs) {
    for (const auto& pts : arcs) {
      const int32_t id = layer.AddArcRecord(1, int32_t(pts.size()), 0, 0, 0);
      ASSERT_GT(id, 0);
      std::copy(pts.begin(), pts.end(), layer.Arcs().Items[id].Points);
      layer.UpdateArc(id, false);
    }
    ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
    ASSERT_EQ(TopologyFault(layer), "");
  }
  int32_t NodeAt(double x, double y) {
    for (int32_t id = 1; id <= layer.Nodes().Count; ++id) {
      const VltNode* n = layer.GetNode(id);
      if (n && n->Pos.x == x && n->Pos.y == y) return id;
    }
    return 0;
  }
  std::vector<int32_t> LiveNodes() {
    std::vector<int32_t> out;
    for (int32_t id = 1; id <= layer.Nodes().Count; ++id)
      if (layer.GetNode(id)) out.push_back(id);
    return out;
  }
  VltLayer layer;
};

}  // namespace

TEST_F(TraceShapeTest, KnotOfShortArcsCollapsesToOneNode) {
  // The second knot lies apart in the same layer, off whole positions.
  for (double shift : {0.0, 100.5}) {
    auto P = [shift](double x, double y) { return _FPOINT(x + shift, y + shift); };
    Build({{P(10, 10), P(11, 10)}, {P(11, 10), P(11, 11)}, {P(11, 11), P(10, 11)},
           {P(0, 10), P(10, 10)}, {P(11, 10), P(11, 0)}, {P(11, 11), P(21, 11)}, {P(10, 11), P(10, 21)}});
    ASSERT_TRUE(layer.CollapseShortArcs(3));
    const int32_t first = shift == 0 ? 1 : 8;
    for (int32_t id = first; id < first + 3; ++id) EXPECT_EQ(layer.GetArc(id), nullptr);
    // Whole pixel positions keep the truncated integer mean (10); others the plain mean.
    const double mean = shift == 0 ? 10 : 111;
    EXPECT_EQ(LiveNodes().size(), shift == 0 ? 5u : 10u);  // each knot's node and its four outer ends
    const int32_t knot = NodeAt(mean, mean);
    ASSERT_GT(knot, 0) << shift;
    EXPECT_EQ(layer.GetNode(knot)->ArcCount, 4);
    EXPECT_EQ(TopologyFault(layer), "");
  }
}

TEST_F(TraceShapeTest, OnlyShortArcsOfFewPointsAreCollected) {
  Build({{_FPOINT(0, 0), _FPOINT(5, 0)},
         {_FPOINT(5, 0), _FPOINT(5.2, 0), _FPOINT(5.4, 0), _FPOINT(5.6, 0), _FPOINT(5.8, 0), _FPOINT(6, 0)},
         {_FPOINT(6, 0), _FPOINT(12, 0)}});
  EXPECT_FALSE(layer.CollapseShortArcs(3));
  EXPECT_EQ(layer.Arcs().Count, 3);
  for (int32_t id = 1; id <= 3; ++id) EXPECT_NE(layer.GetArc(id), nullptr);
}

TEST_F(TraceShapeTest, TJunctionMovesOntoItsThroughLine) {
  Build({{_FPOINT(0, 0), _FPOINT(3, 0), _FPOINT(10, 1)},
         {_FPOINT(10, 1), _FPOINT(17, 0), _FPOINT(20, 0)},
         {_FPOINT(10, 1), _FPOINT(10, 6), _FPOINT(10, 12)}});
  const int32_t n = NodeAt(10, 1);
  ASSERT_GT(n, 0);
  layer.SquareTJunctions(3, 0);
  EXPECT_EQ(layer.GetNode(n)->Pos.x, 10);
  EXPECT_NEAR(layer.GetNode(n)->Pos.y, 0, 1e-12);
  EXPECT_EQ(TopologyFault(layer), "");
  EXPECT_EQ(PointsOf(layer, 1).size(), 3u);
}

TEST_F(TraceShapeTest, StraightArmsAreLeftAlone) {
  Build({{_FPOINT(0, 0), _FPOINT(10, 1)}, {_FPOINT(10, 1), _FPOINT(17, 0), _FPOINT(20, 0)},
         {_FPOINT(10, 1), _FPOINT(10, 12)}});
  const int32_t n = NodeAt(10, 1);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(layer.AlignTJunction(n, 3));
  layer.SquareTJunctions(3, 1);
  EXPECT_EQ(layer.GetNode(n)->Pos.y, 1);
}

TEST_F(TraceShapeTest, ThreeWayNodeIsCentredWithoutAThroughLine) {
  Build({{_FPOINT(10, 10), _FPOINT(11, 10.3), _FPOINT(20, 10)},
         {_FPOINT(10, 10), _FPOINT(9.5, 10.9), _FPOINT(5, 18.66)},
         {_FPOINT(10, 10), _FPOINT(9.5, 9.2), _FPOINT(5, 1.34)}});
  const int32_t n = NodeAt(10, 10);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(layer.AlignTJunction(n, 4));
  layer.SquareTJunctions(4, 1);
  const _FPOINT p = layer.GetNode(n)->Pos;
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, (10.3 + 10.9 + 9.2) / 3, 1e-12);
  for (int32_t id = 1; id <= 3; ++id) EXPECT_EQ(PointsOf(layer, id).size(), 2u);  // the near points merged
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TraceShapeTest, CutOffCornerIsSquared) {
  Build({{_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(11, 1), _FPOINT(11, 11)}});
  layer.SquareArcCorners(2);
  const auto pts = PointsOf(layer, 1);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_NEAR(pts[1].x, 11, 1e-12);
  EXPECT_NEAR(pts[1].y, 0, 1e-12);
  // Far apart lines fall back to the midpoint of their inner ends.
  EXPECT_NEAR(LineIntersectOrMid(_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(0, 1), _FPOINT(1, 1)).y, 0.5, 1e-12);
}
