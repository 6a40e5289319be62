// Node snapping: dangling ends to dangling ends, nodes onto lines, the guards against
// merging what a short arc already joins, the tie rule, and that the pick exclusion the
// line search borrows is given back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TopologyTestUtil.h"

using namespace topology_test;

namespace {

class SnapTest : public TopologyTest {
 protected:
  // A plane layer whose point tolerance is 1e-6.
  static void Plane(VltLayer& layer) {
    CoordInfoData d = layer.Data();
    d.Type = CoordInfoData::kTypePlane;
    d.Tolerance = 1e-6;
    d.FixedTolerance = 1;
    layer.CoordInfo::SetCoordParam(d);
  }
  static int32_t LiveArcs(VltLayer& layer) { return layer.CountArcs(); }
  static int32_t NodeAt(VltLayer& layer, _FPOINT p) {
    for (int32_t id = 1; id <= layer.Nodes().Count; ++id)
      if (const VltNode* n = layer.GetNode(id); n && std::hypot(n->Pos.x - p.x, n->Pos.y - p.y) < 1e-9) return id;
    return 0;
  }
};

TEST_F(SnapTest, DanglingEndsWithinTheDistanceMergeAndTheirArcsJoin) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {5, 1}, {10, 0}});
  Arc(layer, {{10.4, 0}, {15, 1}, {20, 0}});
  EXPECT_EQ(layer.SnapNodes(0, 0.5, 0, 0, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
  ASSERT_EQ(LiveArcs(layer), 1);
  const int32_t joined = layer.GetArc(1) ? 1 : 2;
  const std::vector<_FPOINT> pts = PointsOf(layer, joined);
  ASSERT_EQ(pts.size(), 5u);
  // The second end moved onto the first: the line runs through (10, 0).
  bool through = false;
  for (const _FPOINT& p : pts) through = through || (p.x == 10 && p.y == 0);
  EXPECT_TRUE(through);
}

TEST_F(SnapTest, WhatIsNotSnapped) {
  {
    // A node of three arcs is no dangling end: mode 0 leaves the end beside it alone.
    VltLayer layer;
    Plane(layer);
    Arc(layer, {{0, 0}, {5, 1}, {10, 0}});
    Arc(layer, {{10, 0}, {15, 1}, {20, 0}});
    Arc(layer, {{10, 0}, {10, 5}, {10, 10}});
    layer.MergeNodes(2, 3, 0, 0);
    layer.MergeNodes(2, 5, 0, 0);
    ASSERT_EQ(layer.GetNode(2)->ArcCount, 3);
    Arc(layer, {{10.3, 0.1}, {12, -5}, {14, -8}});
    EXPECT_EQ(layer.SnapNodes(0, 0.5, 0, 0, nullptr), 0);
  }
  {
    // Two dangling ends joined by a two-point arc are never merged with each other.
    VltLayer layer;
    Plane(layer);
    const int32_t a = Arc(layer, {{0, 0}, {0.3, 0}});
    EXPECT_TRUE(layer.NodesShareShortArc(layer.GetArc(a)->N1, layer.GetArc(a)->N2));
    EXPECT_EQ(layer.SnapNodes(0, 0.5, 0, 0, nullptr), 0);
    EXPECT_EQ(LiveArcs(layer), 1);
  }
  {
    // Mode 3 with the target-mark rule and no marked arc; without the rule it snaps.
    for (const int32_t options : {0x103, 0x3}) {
      VltLayer layer;
      Plane(layer);
      Arc(layer, {{0, 0}, {5, 0}, {10, 0}});
      Arc(layer, {{5, 0.3}, {5, 5}, {6, 9}});
      EXPECT_EQ(layer.SnapNodes(options, 0.5, 0, 0, nullptr), options == 0x3 ? 1 : 0) << options;
      EXPECT_EQ(TopologyFault(layer), "");
    }
  }
  {
    // Distance 0: the point tolerance, so only coincident nodes merge.
    VltLayer layer;
    Plane(layer);
    Arc(layer, {{0, 0}, {5, 1}, {10, 0}});
    Arc(layer, {{10, 0}, {15, 1}, {20, 0}});
    Arc(layer, {{20.001, 0}, {25, 1}, {30, 0}});
    EXPECT_EQ(layer.SnapNodes(0x1000, 0, 0, 0, nullptr), 1);
    EXPECT_NE(NodeAt(layer, {20.001, 0}), 0);
    EXPECT_EQ(TopologyFault(layer), "");
  }
}

TEST_F(SnapTest, ANodeNearTheMiddleOfAnArcSplitsItAndJoinsIt) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 0}});
  Arc(layer, {{5, 0.3}, {5, 5}, {6, 9}});
  EXPECT_EQ(layer.SnapNodes(2, 0.5, 0, 0, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
  const int32_t node = NodeAt(layer, {5, 0});
  ASSERT_NE(node, 0);
  EXPECT_EQ(layer.GetNode(node)->ArcCount, 3);
  EXPECT_EQ(LiveArcs(layer), 3);
  EXPECT_EQ(NodeAt(layer, {5, 0.3}), 0);
}

TEST_F(SnapTest, EqualDistancesTakeTheHigherNode) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {5, 1}, {10, 0}});          // nodes 1, 2
  Arc(layer, {{10.25, 0}, {15, 0}, {20, 5}});     // nodes 3, 4
  Arc(layer, {{10, -0.25}, {10, -5}, {15, -8}});  // nodes 5, 6
  EXPECT_EQ(layer.SnapNodes(0x1000, 0.35, 0, 0, nullptr), 1);
  EXPECT_FALSE(layer.GetNode(5));
  EXPECT_TRUE(layer.GetNode(3));
  EXPECT_EQ(layer.GetNode(2)->ArcCount, 2);
}

TEST_F(SnapTest, ThePickExclusionIsGivenBack) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 0}});
  Arc(layer, {{5, 0.3}, {5, 5}, {6, 9}});
  Arc(layer, {{20, 0.3}, {20, 5}});  // looks for a line and finds none
  layer.PickExclusion = {1, 7, 3, 9};
  layer.PickVertex = {7, 2, 0};
  layer.SnapNodes(2, 0.5, 0, 0, nullptr);
  EXPECT_EQ(layer.PickExclusion, (std::array<int32_t, 4>{1, 7, 3, 9}));
  EXPECT_EQ(layer.PickVertex, (std::array<int32_t, 3>{7, 2, 0}));
}

// 2,000 dangling ends: every pair within the distance that is each other's only neighbour
// is merged, no end moves farther than the distance, and an end with no neighbour stays.
TEST_F(SnapTest, RandomDanglingEndsMergeExactlyTheNearPairs) {
  VltLayer layer;
  Plane(layer);
  std::mt19937 rng(81);
  std::uniform_real_distribution<double> u(0, 1000);
  const double x = 2.0;
  struct End {
    int32_t arc;
    bool last;
    _FPOINT p;
  };
  std::vector<End> ends;
  for (int k = 0; k < 1000; ++k) {
    const _FPOINT a{u(rng), u(rng)}, b{u(rng), u(rng)};
    const _FPOINT mid{(a.x + b.x) / 2 + 0.5, (a.y + b.y) / 2 + 0.5};
    const int32_t arc = Arc(layer, {a, mid, b});
    ends.push_back({arc, false, a});
    ends.push_back({arc, true, b});
  }
  // A few ends placed near others, so that many pairs lie within the distance.
  for (int k = 0; k < 200; ++k) {
    const End& e = ends[size_t(k) * 7];
    const _FPOINT a{e.p.x + std::fmod(double(k) * 0.37, 1.9) - 0.9, e.p.y + 0.6}, b{u(rng), u(rng)};
    const int32_t arc = Arc(layer, {a, {(a.x + b.x) / 2 + 0.5, (a.y + b.y) / 2}, b});
    ends.push_back({arc, false, a});
    ends.push_back({arc, true, b});
  }
  auto near = [&](const _FPOINT& p, const _FPOINT& q) { return std::hypot(p.x - q.x, p.y - q.y) <= x; };
  std::vector<int> neighbours(ends.size(), 0);
  std::vector<size_t> partner(ends.size(), 0);
  for (size_t i = 0; i < ends.size(); ++i)
    for (size_t j = 0; j < ends.size(); ++j)
      if (i != j && near(ends[i].p, ends[j].p)) {
        ++neighbours[i];
        partner[i] = j;
      }
  EXPECT_GT(layer.SnapNodes(0x1000, x, 0, 0, nullptr), 100);
  EXPECT_EQ(TopologyFault(layer), "");
  auto now = [&](const End& e) {
    const VltArc* a = layer.GetArc(e.arc);
    return e.last ? a->Points[a->PointCount - 1] : a->Points[0];
  };
  int pairs = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    ASSERT_TRUE(layer.GetArc(ends[i].arc));
    const _FPOINT p = now(ends[i]);
    EXPECT_TRUE(near(p, ends[i].p)) << i;
    if (neighbours[i] == 0) {
      EXPECT_TRUE(p.x == ends[i].p.x && p.y == ends[i].p.y) << i;
    }
    if (neighbours[i] == 1 && neighbours[partner[i]] == 1) {
      const _FPOINT q = now(ends[partner[i]]);
      EXPECT_TRUE(p.x == q.x && p.y == q.y) << i;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 100);
}

}  // namespace

namespace {

TEST_F(SnapTest, TheExtensionHitLiesAheadOfTheEnd) {
  VltLayer layer;
  Plane(layer);
  const int32_t ahead = Arc(layer, {{0, 0}, {10, 0}});
  const int32_t behind = Arc(layer, {{0, -0.6}, {4, -0.6}, {10, -0.6}});  // behind the end
  int32_t arc = 0, segment = -1;
  _FPOINT at;
  double distance = 0;
  ASSERT_EQ(layer.FindExtensionHit({5, -0.3}, {5, -5}, 0.5, 0.5, arc, segment, at, distance, 0, false), 1);
  EXPECT_EQ(arc, ahead);
  EXPECT_EQ(segment, 0);
  EXPECT_NEAR(at.x, 5, 1e-12);
  EXPECT_NEAR(at.y, 0, 1e-12);
  EXPECT_NEAR(distance, 0.3, 1e-12);
  // Coming from above, the other line is the one ahead.
  ASSERT_EQ(layer.FindExtensionHit({5, -0.3}, {5, 5}, 0.5, 0.5, arc, segment, at, distance, 0, false), 1);
  EXPECT_EQ(arc, behind);
  EXPECT_EQ(segment, 1);
  EXPECT_NEAR(at.y, -0.6, 1e-12);
  // Marked arcs only: none is marked.
  EXPECT_EQ(layer.FindExtensionHit({5, -0.3}, {5, -5}, 0.5, 0.5, arc, segment, at, distance, 0, true), 0);
}

}  // namespace

namespace {

// Two dangling ends 0.4 apart, node 2 at (10, 0) and node 3 at (10.4, 0), under the
// options that move, bridge or extend instead of a plain merge.
TEST_F(SnapTest, OptionsThatMoveBridgeOrExtend) {
  const struct {
    int32_t options, keepEnd;
    int32_t arcs, nodes;     // live counts after
    double x2, x3;           // x of nodes 2 and 3 (NaN: gone)
    int32_t firstArcPoints;  // points of arc 1 after
  } cases[] = {
      {0x21000, 0, 2, 4, 10, 10, 3},      // the target moves onto the node, no merge
      {0x41000, 0, 2, 3, 10.2, NAN, 3},   // both to the midpoint, merged
      {0x61000, 0, 2, 4, 10.2, 10.2, 3},  // both to the midpoint, not merged
      {0x3000, 0, 3, 4, 10, 10.4, 3},     // a two-point arc bridges the gap
      {0x1000, 1, 2, 3, 10.4, NAN, 4},    // the own arc is extended to the target
  };
  for (const auto& c : cases) {
    VltLayer layer;
    Plane(layer);
    Arc(layer, {{0, 0}, {5, 1}, {10, 0}});
    Arc(layer, {{10.4, 0}, {15, 1}, {20, 0}});
    EXPECT_EQ(layer.SnapNodes(c.options, 0.5, c.keepEnd, 0, nullptr), 1) << c.options;
    EXPECT_EQ(TopologyFault(layer), "") << c.options;
    EXPECT_EQ(layer.CountArcs(), c.arcs) << c.options;
    EXPECT_EQ(layer.CountNodes(), c.nodes) << c.options;
    for (const auto& [id, x] : {std::pair{2, c.x2}, std::pair{3, c.x3}}) {
      if (std::isnan(x)) {
        EXPECT_FALSE(layer.GetNode(id)) << c.options;
      } else {
        ASSERT_TRUE(layer.GetNode(id)) << c.options;
        EXPECT_NEAR(layer.GetNode(id)->Pos.x, x, 1e-12) << c.options;
      }
    }
    EXPECT_EQ(layer.GetArc(1)->PointCount, c.firstArcPoints) << c.options;
  }
}

}  // namespace
