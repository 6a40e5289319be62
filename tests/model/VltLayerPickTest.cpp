// Picking arcs, nodes and points under the cursor, snapping, and related-item selection.
#include <cmath>

#include "VltLayerTestUtil.h"
#include "model/layer/VltLayerPick.h"
#include "model/layer/VltLayerRenderHooks.h"

using namespace layer_test;

TEST_F(LayerTest, AVertexBeatsANearerSegmentWithinAThirdOfTheAperture) {
  VltLayer layer;
  // Vertex (3, 0) of arc 1 lies 3 from q; the segment of arc 2 passes 1 from q.
  const int32_t vertexArc = AddArc(layer, {{3, 0}, {3, -20}, {40, -20}});
  const int32_t segmentArc = AddArc(layer, {{-20, 1}, {-20, 50}});
  (void)segmentArc;
  AddArc(layer, {{-5, 1}, {5, 1}});
  std::vector<_ITEMIDEx> hits;
  // R = sqrt(6^2 + 8^2) = 10: 3 > 2 * 1, but 3 < 10 / 3.
  EXPECT_EQ(layer.PickItems({0, 0}, 0x3, {6, 8, 0}, hits, false, false, false, 0, false, 0), 1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].ItemId, vertexArc);
  EXPECT_EQ(hits[0].Word, 0);
  EXPECT_DOUBLE_EQ(hits[0].Distance, 3);
  // With a narrower aperture (R = 8) the third no longer holds: the segment wins.
  EXPECT_EQ(layer.PickItems({0, 0}, 0x3, {4.8, 6.4, 0}, hits, false, false, false, 0, false, 0), 2);
  EXPECT_EQ(hits[0].Word, 1);
  EXPECT_DOUBLE_EQ(hits[0].Distance, 1);
}

TEST_F(LayerTest, ArcsMeetingAtANodeGiveOneVertexHitUnlessDuplicatesAreKept) {
  VltLayer layer;
  AddArc(layer, {{-10, 0}, {0, 0}});
  AddArc(layer, {{0, 0}, {10, 5}});
  std::vector<_ITEMIDEx> hits;
  EXPECT_EQ(layer.PickItems({0.5, 0.5}, 0x1, {2, 2, 0}, hits, false, false, false, 0, false, 0), 1);
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(layer.PickItems({0.5, 0.5}, 0x4001, {2, 2, 0}, hits, false, false, false, 0, false, 0), 1);
  EXPECT_EQ(hits.size(), 2u);
  // A vertex on the pick box edge is inside.
  EXPECT_EQ(layer.PickItems({2, 0}, 0x1, {2, 2, 0}, hits, false, false, false, 0, false, 0), 1);
  // The whole-arc exclusion keeps the arc being edited out of its own picks.
  layer.SetPickExclusion(-1, 1, 0, 0);
  EXPECT_EQ(layer.PickItems({-10, 0}, 0x1, {1, 1, 0}, hits, false, true, false, 0, false, 0), 0);
  EXPECT_EQ(layer.PickItems({-10, 0}, 0x1, {1, 1, 0}, hits, false, false, false, 0, false, 0), 1);
}

TEST_F(LayerTest, NearestNodeTakesTheLowerIdOnATieAndPickNodesListsAllTies) {
  VltLayer layer;
  const int32_t a = AddNode(layer, {1, 0});
  const int32_t b = AddNode(layer, {-1, 0});
  AddNode(layer, {5, 5});
  double d = 0;
  EXPECT_EQ(layer.NearestNode({0, 0}, 2, 2, false, false, &d), a);
  EXPECT_DOUBLE_EQ(d, 1);
  KwIntArray ids;
  EXPECT_EQ(layer.PickNodes({0, 0}, 2, 2, ids, false, false, &d, 0), 2);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], b);
  EXPECT_EQ(layer.NearestNode({20, 20}, 1, 1, false, false, &d), 0);
  EXPECT_EQ(d, 1e10);
}

TEST_F(LayerTest, PickArcsBySegmentWithoutToleranceKeepsOnlyArcsThroughTheQuery) {
  VltLayer layer;
  AddArc(layer, {{-5, 0}, {5, 0}});
  AddArc(layer, {{-5, 0.5}, {5, 0.5}});
  KwIntArray arcs;
  std::vector<double> distances;
  std::vector<_FPOINT> points;
  EXPECT_EQ(layer.PickArcsBySegment({0, 0}, 0, 0, 0, arcs, distances, points), 1);
  EXPECT_EQ(arcs[0], 1);
  EXPECT_EQ(layer.PickArcsBySegment({0, 0.4}, 0, 1, 1, arcs, distances, points), 2);
  EXPECT_EQ(arcs[0], 2);  // nearer first
  EXPECT_NEAR(distances[0], 0.1, 1e-12);
}

TEST_F(LayerTest, TheNodeWinsTheSnapOverANearerSegmentWithinAThirdOfTheAperture) {
  VltLayer layer;
  const int32_t node = AddNode(layer, {2, 0});
  AddArc(layer, {{-20, 0.5}, {-10, 0.5}, {-5, 0.5}});  // its segment passes 0.5 from q
  layer.Arcs().Items[1].Points[2] = {5, 0.5};
  layer.UpdateArcBounds(layer.Arcs().Items[1]);
  _FPOINT at{9, 9, 9};
  double d = 0;
  _ITEMID ref;
  EXPECT_EQ(layer.FindSnapPoint(0x1 | 0x8, {0, 0}, 10, 10, false, &at, &d, &ref, 0), 1);
  EXPECT_DOUBLE_EQ(d, 2);
  EXPECT_EQ(at.x, 2);
  EXPECT_EQ(at.z, 0);
  EXPECT_EQ(ref.ItemId, node);
  EXPECT_EQ(ref.Kind, kVltKindNode);
}

TEST_F(LayerTest, TheSnapExclusionNeedsItsTagAndThenSkipsThePoint) {
  VltLayer layer;
  const int32_t near = AddPnt(layer, {1, 0});
  const int32_t far = AddPnt(layer, {3, 0});
  _ITEMID ref;
  ref.Kind = kVltKindPnt;
  ref.ItemId = near;
  EXPECT_EQ(layer.FindSnapPoint(0x40, {0, 0}, 5, 5, false, nullptr, nullptr, &ref, 0), 64);
  EXPECT_EQ(ref.ItemId, near);  // untagged: nothing excluded, the record receives the result
  ref.LayerId = 0x35234640;
  EXPECT_EQ(layer.FindSnapPoint(0x40, {0, 0}, 5, 5, false, nullptr, nullptr, &ref, 0), 64);
  EXPECT_EQ(ref.ItemId, far);
  _FPOINT at{1, 1, 7};
  EXPECT_EQ(layer.FindSnapPoint(0x40, {50, 50}, 1, 1, false, &at, nullptr, nullptr, 0), 0);
  EXPECT_EQ(at.z, 0);
}

TEST_F(LayerTest, CrossingsCompeteWithoutTheBoxTest) {
  VltLayer layer;
  AddArc(layer, {{-10, 0.5}, {10, 0.5}});
  AddArc(layer, {{-3, -3.5}, {9, 4.5}});  // passes (0, -1.5), crosses at (3, 0.5)
  _FPOINT at;
  // The crossing (3, 0.5) lies outside the 2 x 2 box around the origin.
  EXPECT_EQ(layer.FindSnapPoint(0x10, {0, 0}, 2, 2, false, &at, nullptr, nullptr, 0), 16);
  EXPECT_NEAR(at.x, 3, 1e-9);
  EXPECT_EQ(layer.FindSnapPoint(0x10, {0, 0}, 2, 2, true, &at, nullptr, nullptr, 0), 0);
}

// ---- related-item selection ----

TEST_F(LayerTest, BothEndNodesOfTwoArcsSharingANodeCountFourAndMarkThree) {
  VltLayer layer;
  const int32_t a = AddArc(layer, {{0, 0}, {1, 0}});
  const int32_t b = AddArc(layer, {{1, 0}, {2, 0}});
  layer.SetItemFlags(kVltKindArc, a, 0, 1);
  layer.SetItemFlags(kVltKindArc, b, 0, 1);
  EXPECT_EQ(layer.SelectRelated(0x1, 2, 0, 0), 4);
  EXPECT_EQ(layer.CountFlagged(kVltKindNode, 0x1), 3);
}

namespace {
// Two adjacent squares (polygons 1 and 2) sharing arc 2, and square 3 beside polygon 2.
struct Blocks {
  explicit Blocks(VltLayer& layer) {
    // Polygon 1: left square 0..10; its arcs walk clockwise (x right, y up).
    left = AddArc(layer, {{10, 0}, {0, 0}, {0, 10}, {10, 10}});
    shared = AddArc(layer, {{10, 10}, {10, 0}});
    right = AddArc(layer, {{10, 0}, {10, 0.001}});  // placeholder replaced below
    KillArc(layer, right);
    outerRight = AddArc(layer, {{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    sharedFar = AddArc(layer, {{20, 10}, {20, 0}});
    farOuter = AddArc(layer, {{20, 0}, {30, 0}, {30, 10}, {20, 10}});
    p1 = AddPol(layer, {left, shared});
    p2 = AddPol(layer, {outerRight, -shared, sharedFar});
    p3 = AddPol(layer, {farOuter, -sharedFar});
  }
  int32_t left, shared, right, outerRight, sharedFar, farOuter, p1, p2, p3;
};
}  // namespace

TEST_F(LayerTest, BoundaryArcsOfMarkedPolygonsSkipArcsSharedWithUnmarkedNeighbours) {
  VltLayer layer;
  Blocks b(layer);
  layer.SetItemFlags(kVltKindPol, b.p1, 0, 1);
  layer.SetItemFlags(kVltKindPol, b.p2, 0, 1);
  EXPECT_EQ(layer.SelectRelated(0x1, 15, 0, 0), 2);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, b.shared, 1));      // both sides marked
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, b.left, 1));        // open outside
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, b.outerRight, 1));  // open outside
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, b.sharedFar, 1));  // unmarked neighbour
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, b.farOuter, 1));
}

TEST_F(LayerTest, PointsInAHoleFollowTheHoleNotItsParent) {
  VltLayer layer;
  const int32_t outer = AddPol(layer, {AddSquareArc(layer, 0, 0, 10)});
  const int32_t hole = AddPol(layer, {AddSquareArc(layer, 2, 2, 2)}, outer);
  const int32_t inHole = AddPnt(layer, {3, 3});
  const int32_t inOuter = AddPnt(layer, {7, 7});
  const int32_t outside = AddPnt(layer, {50, 50});
  layer.SetItemFlags(kVltKindPnt, outside, 0, 1);
  layer.SetItemFlags(kVltKindPol, outer, 0, 1);
  // Even with add, points not taken lose the mask.
  EXPECT_EQ(layer.SelectRelated(0x1, 7, 1, 0), 2);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindPnt, inOuter, 1));
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindPnt, inHole, 1));
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindPnt, outside, 1));
  layer.SetItemFlags(kVltKindPol, hole, 0, 1);
  layer.SelectRelated(0x1, 7, 0, 0);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindPnt, inHole, 1));
}

TEST_F(LayerTest, ArcsNearASelectedPointAreMarkedButNotCounted) {
  VltLayer layer;
  const int32_t nearArc = AddArc(layer, {{-10, 0.5}, {10, 0.5}});
  const int32_t farArc = AddArc(layer, {{-10, 30}, {10, 30}});
  const int32_t p = AddPnt(layer, {0, 0});
  layer.SetItemFlags(kVltKindPnt, p, 0, 1);
  const double tolerance = 1;
  EXPECT_EQ(layer.SelectRelated(0x1, 18, 0, 0), 0);  // needs a tolerance
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, nearArc, 1));
  double dx = 0, dy = 0;
  layer.PaperLengthToNativeXY(tolerance, &dx, &dy);
  ASSERT_GT(dx, 0.5);
  EXPECT_EQ(layer.SelectRelated(0x1, 18, &tolerance, 0, 0), 0);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, nearArc, 1));
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, farArc, 1));
  EXPECT_EQ(layer.SelectRelated(0x1, 19, 0, 0), 0);
}

TEST_F(LayerTest, TheConnectedNetworkStopsAtItsOwnPart) {
  VltLayer layer;
  const int32_t a = AddArc(layer, {{0, 0}, {1, 0}});
  const int32_t b = AddArc(layer, {{1, 0}, {2, 0}});
  const int32_t c = AddArc(layer, {{5, 5}, {6, 5}});
  layer.SetItemFlags(kVltKindArc, a, 0, 1);
  EXPECT_EQ(layer.SelectRelated(0x1, 14, 0, 0), 1);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, b, 1));
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, c, 1));
}
