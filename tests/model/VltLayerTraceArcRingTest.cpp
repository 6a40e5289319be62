// Tracing a closed ring through counted arcs: shared arcs (count 2) drop out, an open
// chain gives no ring.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/model/VltLayerTestUtil.h"

using namespace layer_test;

TEST_F(LayerTest, TraceArcRingFollowsCountOneArcsUntilTheChainCloses) {
  VltLayer layer;
  // Two squares side by side sharing the arc x = 10.
  const int32_t left = AddArc(layer, {{10, 0}, {0, 0}, {0, 10}, {10, 10}});
  const int32_t mid = AddArc(layer, {{10, 10}, {10, 0}});
  const int32_t right = AddArc(layer, {{10, 0}, {20, 0}, {20, 10}, {10, 10}});
  std::vector<int32_t> ring;
  ASSERT_EQ(layer.TraceArcRing({{left, 1}, {mid, 2}, {right, 1}}, ring), 1);
  ASSERT_EQ(ring.size(), 2u);
  std::vector<_FPOINT> pts;
  ASSERT_TRUE(layer.ArcIdsToPoints(ring, pts));
  EXPECT_EQ(pts.front().x, pts.back().x);  // closed
  EXPECT_EQ(pts.front().y, pts.back().y);

  // The left square alone: its own two arcs.
  ASSERT_EQ(layer.TraceArcRing({{left, 1}, {mid, 1}}, ring), 1);
  EXPECT_EQ(ring.size(), 2u);
  // An open chain, an empty count and a dead arc id give no ring.
  EXPECT_EQ(layer.TraceArcRing({{left, 1}}, ring), 0);
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(layer.TraceArcRing({}, ring), 0);
  EXPECT_EQ(layer.TraceArcRing({{99, 1}}, ring), 0);
}
