// Polygon rings from boundary arcs: joint points, reversal, holes and shared hole arcs.
#include "VltLayerTestUtil.h"

using namespace layer_test;

namespace {

::testing::AssertionResult SamePoints(const std::vector<_FPOINT>& got, const std::vector<_FPOINT>& want) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " points, want " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i].x != want[i].x || got[i].y != want[i].y)
      return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << "," << got[i].y << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(LayerTest, RingsKeepJointPointsOnceAndWalkNegativeArcsBackwards) {
  VltLayer layer;
  const _FPOINT p0{0, 0}, p1{0, 10}, p2{10, 10}, p3{10, 0}, p4{5, -5}, p5{5, 3};
  const int32_t a = AddArc(layer, {p0, p1, p2, p3});
  const int32_t b = AddArc(layer, {p3, p4, p0});
  const int32_t c = AddArc(layer, {p0, p5, p3});
  const int32_t single = AddSquareArc(layer, 20, 0, 5);

  const int32_t ab = AddPol(layer, {a, b});
  std::vector<_FPOINT> ring;
  ASSERT_EQ(layer.GetPolRing(ab, ring, false), 1);
  EXPECT_TRUE(SamePoints(ring, {p0, p1, p2, p3, p4, p0}));
  std::vector<_FPOINT> reversed;
  ASSERT_EQ(layer.GetPolRing(ab, reversed, true), 1);
  EXPECT_TRUE(SamePoints(reversed, std::vector<_FPOINT>(ring.rbegin(), ring.rend())));
  KwPointArray forward;
  layer.GetPolPoints(ab, forward, false, false);
  EXPECT_GT(KwPolygonArea(forward), 0);

  const int32_t ac = AddPol(layer, {a, -c});
  ring.clear();
  ASSERT_EQ(layer.GetPolRing(ac, ring, false), 1);
  EXPECT_TRUE(SamePoints(ring, {p0, p1, p2, p3, p5, p0}));

  const int32_t one = AddPol(layer, {single});
  KwPointArray pts;
  ASSERT_EQ(layer.GetPolPoints(one, pts, false, false), 1);
  EXPECT_EQ(pts.GetSize(), 5);
  EXPECT_TRUE(pts[0].x == pts[4].x && pts[0].y == pts[4].y);
}

TEST_F(LayerTest, RingWithAMissingArcDeletesThePolygon) {
  VltLayer layer;
  const int32_t a = AddSquareArc(layer, 0, 0, 10);
  const int32_t p = AddPol(layer, {a});
  KillArc(layer, a);
  std::vector<_FPOINT> ring;
  EXPECT_EQ(layer.GetPolRing(p, ring, false), 0);
  EXPECT_EQ(layer.GetPol(p), nullptr);
  EXPECT_EQ(layer.GetPol(0, true)->PCHCount, 0);

  const int32_t q = AddPol(layer, {a + 5});
  layer.UpdatePolBounds(layer.Pols().Items[q]);
  EXPECT_EQ(layer.Pols().Items[q].State, 0);
  EXPECT_EQ(layer.GetPol(0, true)->PCHCount, 1);  // only marked, not unlinked
  FreeLists(layer, layer.Pols().Items[q]);
}

TEST_F(LayerTest, AdjacentHolesSharingAnArcGiveOneRingAroundBoth) {
  VltLayer layer;
  const int32_t outer = AddSquareArc(layer, 0, 0, 100);
  // Two unit-10 squares side by side at (10..20, 10..20) and (20..30, 10..20).
  const int32_t left = AddArc(layer, {{20, 20}, {10, 20}, {10, 10}, {20, 10}});
  const int32_t shared = AddArc(layer, {{20, 10}, {20, 20}});
  const int32_t right = AddArc(layer, {{20, 20}, {30, 20}, {30, 10}, {20, 10}});
  const int32_t single = AddSquareArc(layer, 50, 50, 10);
  const int32_t p = AddPol(layer, {outer});
  // Each hole clockwise; the shared arc is walked down by the left hole, up by the right.
  AddPol(layer, {-left, -shared}, p);
  AddPol(layer, {right, shared}, p);
  AddPol(layer, {single}, p);

  KwPointArray rings[4];
  ASSERT_EQ(layer.GetPolParts(p, rings, 4), 2);
  EXPECT_EQ(rings[0].GetSize(), 5);  // the single-arc hole first
  EXPECT_EQ(rings[1].GetSize(), 7);  // six corners around both squares, closed
  EXPECT_DOUBLE_EQ(KwPolygonArea(rings[1]), 200);
  for (const _FPOINT& pt : rings[1]) EXPECT_FALSE(pt.x == 20 && pt.y == 15);  // the shared arc is not in it

  std::vector<std::vector<_FPOINT>> region;
  ASSERT_EQ(layer.GetPolRegion(p, region, false), 2);
  EXPECT_EQ(region[1].size(), 7u);
  KwPointArray r;
  r.Vector() = region[1];
  EXPECT_DOUBLE_EQ(KwPolygonArea(r), 200);

  KwPointArray one[1];
  EXPECT_EQ(layer.GetPolParts(p, one, 1), 1);
}

TEST_F(LayerTest, OutlineWithHolesBridgesBackToTheStart) {
  VltLayer layer;
  const int32_t outer = AddSquareArc(layer, 0, 0, 100);
  const int32_t hole = AddSquareArc(layer, 10, 10, 10);
  const int32_t p = AddPol(layer, {outer});
  KwPointArray pts;
  KwIntArray ends;
  ASSERT_EQ(layer.GetPolPointsEx(p, pts, ends, true, false), 1);
  EXPECT_EQ(ends.Vector(), std::vector<int32_t>{5});

  AddPol(layer, {hole}, p);
  pts.RemoveAll();
  ends.RemoveAll();
  ASSERT_EQ(layer.GetPolPointsEx(p, pts, ends, true, false), 1);
  EXPECT_EQ(ends.Vector(), (std::vector<int32_t>{5, 10}));
  ASSERT_EQ(pts.GetSize(), 11);
  EXPECT_TRUE(pts[10].x == 0 && pts[10].y == 0);
  EXPECT_TRUE(pts[6].x == 20 && pts[6].y == 10);  // the hole runs backwards

  KwArray<uint8_t, uint8_t> markers;
  pts.RemoveAll();
  ASSERT_EQ(layer.GetPolPointsParts(p, pts, true, false, &markers), 1);
  ASSERT_EQ(markers.GetSize(), pts.GetSize());
  EXPECT_EQ(markers[5], 1);
  EXPECT_EQ(markers[10], 1);
  EXPECT_EQ(markers[6], 0);
}

TEST_F(LayerTest, ExtentsWidenByLiveItemsAndMarkedOnes) {
  VltLayer layer;
  AddArc(layer, {{1, 2}, {3, 4}});
  AddPnt(layer, {-5, 0});
  _FRECT rect;
  EXPECT_EQ(layer.GetExtent(kVltKindArc, true, 0, rect), 0);
  EXPECT_EQ(rect.maxx, 0);
  rect = {};
  EXPECT_EQ(layer.GetExtent(0, false, 1, rect), 4);  // two arcs' nodes count too
  EXPECT_EQ(rect.minx, -5);
  EXPECT_EQ(rect.maxy, 4);
  int32_t counter = 0;
  EXPECT_EQ(layer.WidenByItem(kVltKindNrmPnt, 1, rect, counter), 1);
  EXPECT_EQ(counter, 0);
}

TEST_F(LayerTest, SetLayerDispMarksOnlyRealChanges) {
  VltLayer layer;
  layer.ClearModified();
  LayerDisp same = *layer.GetLayerDisp(kVltKindArc, 0);
  EXPECT_EQ(layer.SetLayerDisp(kVltKindArc, 0, same), 0);
  EXPECT_FALSE(layer.IsModified());
  EXPECT_EQ(layer.SetLayerDisp(8, 0, same), 0);
  same.NoMark = 1;
  EXPECT_EQ(layer.SetLayerDisp(kVltKindArc, 0, same), 1);
  EXPECT_TRUE(layer.IsModified());
}
