// Item arrays: growth, the int pool, flags and their propagation, id lists and stamps.
#include "VltLayerTestUtil.h"

using namespace layer_test;

TEST(VltLayerArrays, GrowItemCountDoublesThenStepsByAHundredThousand) {
  struct {
    int64_t c, n, expected;
  } cases[] = {{0, 1, 256}, {1000, 1, 2000}, {200000, 1, 300000}, {10, 500, 765}};
  for (const auto& c : cases) EXPECT_EQ(GrowItemCount(c.c, c.n), c.expected) << c.c << " + " << c.n;
}

TEST_F(LayerTest, ReserveGrowsOnlyWhenTheNextIdsWouldNotFit) {
  VltLayer layer;
  ASSERT_EQ(layer.ReserveNodes(1), 1);
  EXPECT_EQ(layer.Nodes().Capacity, 256);
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(layer.Nodes().Items[i].State, 0);
  layer.Nodes().Count = 253;
  layer.ReserveNodes(1);
  EXPECT_EQ(layer.Nodes().Capacity, 256);
  layer.Nodes().Count = 254;
  layer.ReserveNodes(1);
  EXPECT_EQ(layer.Nodes().Capacity, 512);
  layer.Nodes().Count = 0;

  ASSERT_EQ(layer.ReserveNrmPnts(1), 1);
  EXPECT_EQ(layer.NrmPnts().Capacity, 257);
  layer.NrmPnts().Count = 255;
  layer.NrmPnts().Items[256].Flags = 7;
  ASSERT_EQ(layer.ReserveNrmPnts(1), 1);
  EXPECT_EQ(layer.NrmPnts().Capacity, 771);
  EXPECT_EQ(layer.NrmPnts().Items[256].Flags, 7u);
  for (int32_t i = 257; i < 771; ++i) ASSERT_EQ(layer.NrmPnts().Items[i].Flags, 0u);
  layer.NrmPnts().Count = 0;
}

TEST_F(LayerTest, ListsInsideTheIntPoolAreNeverFreedAlone) {
  VltLayer layer;
  auto* pool = static_cast<int32_t*>(std::calloc(64, sizeof(int32_t)));
  pool[3] = 42;
  layer.SetIntPool(pool, 64 * sizeof(int32_t));
  layer.FreeBlock(pool + 2);  // must not free: the pool owns it
  auto* copy = static_cast<int32_t*>(layer.ReallocBlock(pool + 2, 8, 16));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, pool + 2);
  EXPECT_EQ(copy[1], 42);
  layer.FreeBlock(copy);
  EXPECT_EQ(pool[3], 42);
}

TEST_F(LayerTest, FlagSettersCoverDeadSlotsButNotIdsBeyondTheCount) {
  VltLayer layer;
  const int32_t a = AddArc(layer, {{0, 0}, {1, 0}});
  layer.Arcs().Items[a].State = 0;
  EXPECT_EQ(layer.SetItemFlags(kVltKindArc, a, 0, 4), 1);
  EXPECT_EQ(layer.Arcs().Items[a].Flags, 4u);
  EXPECT_EQ(layer.SetItemFlags(kVltKindArc, a + 1, 0, 4), 0);
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, a, 4));  // not live

  layer.Arcs().Items[a].State = kVltLive;
  _ITEMID ref;
  _ITEMID::Init(ref, int32_t(layer.GetId()) + 1, kVltKindArc, a);
  EXPECT_EQ(layer.SetItemRefFlags(ref, 4, 0), 0);
  EXPECT_TRUE(layer.ItemRefHasFlags(ref, 4));
}

TEST_F(LayerTest, ExcludedPolygonsAreSeenOnlyWhenAskedForTheExclusionBit) {
  VltLayer layer;
  const int32_t p = AddPol(layer, {});
  layer.Pols().Items[p].Flags = kVltFlagExcluded | kVltFlagMark;
  EXPECT_TRUE(layer.AnyPolFlagged(8));
  EXPECT_FALSE(layer.AnyPolFlagged(9));
  EXPECT_EQ(layer.CountFlagged(kVltKindPol, 1), 1);
}

TEST_F(LayerTest, CollectAndFlagByIds) {
  VltLayer layer;
  for (int i = 0; i < 10; ++i) AddArc(layer, {{double(i), 0}, {double(i), 1}});
  KwIntArray ids{99};
  EXPECT_FALSE(layer.CollectFlagged(kVltKindArc, 1, ids));
  EXPECT_EQ(ids.GetSize(), 1);

  layer.SetAllItemFlags(kVltKindArc, 0, 1);
  const int32_t list[] = {3, 99};
  EXPECT_TRUE(layer.FlagItemsByIds(kVltKindArc, 1, list, 2, 1));
  EXPECT_EQ(layer.CountFlagged(kVltKindArc, 1), 10);
  EXPECT_TRUE(layer.FlagItemsByIds(kVltKindArc, 1, list, 2, 0));
  EXPECT_EQ(layer.CountFlagged(kVltKindArc, 1), 1);
  EXPECT_TRUE(layer.CollectFlagged(kVltKindArc, 1, ids));
  EXPECT_EQ(ids.Vector(), (std::vector<int32_t>{99, 3}));
}

TEST_F(LayerTest, PolygonsFlaggedByTheirArcs) {
  VltLayer layer;
  const int32_t a = AddSquareArc(layer, 0, 0, 10);
  AddPol(layer, {a});
  const int32_t empty = AddPol(layer, {});
  EXPECT_EQ(layer.FlagPolsByArcs(2, false), 1);  // only the one without arcs
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindPol, empty, 2));
  layer.SetAllItemFlags(kVltKindPol, 2, 0);
  EXPECT_EQ(layer.FlagPolsByArcs(2, true), 0);
  layer.SetItemFlags(kVltKindArc, a, 0, 2);
  EXPECT_EQ(layer.FlagPolsByArcs(2, true), 1);
}

TEST_F(LayerTest, FlagPolArcsReachesOutlinesAndTheHoleArcsThatFaceThePolygon) {
  VltLayer layer;
  const int32_t outer = AddSquareArc(layer, 0, 0, 10);
  const int32_t inner = AddSquareArc(layer, 2, 2, 2);
  const int32_t other = AddSquareArc(layer, 20, 0, 1);
  const int32_t p = AddPol(layer, {outer});
  AddPol(layer, {inner}, p);
  AddPol(layer, {other});
  layer.SetItemFlags(kVltKindPol, p, 0, 0x100);
  EXPECT_EQ(layer.FlagPolArcs(0x100), 2);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, outer, 0x100));
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindArc, inner, 0x100));
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindArc, other, 0x100));
}

TEST_F(LayerTest, MarkChildPolsMovesTheMarksDownOneLevel) {
  VltLayer layer;
  const int32_t p1 = AddPol(layer, {});
  const int32_t p2 = AddPol(layer, {}, p1);
  const int32_t p3 = AddPol(layer, {}, p1);
  layer.SetItemFlags(kVltKindPol, p1, 0, 1);
  EXPECT_EQ(layer.MarkChildPols(0, false), 2);
  EXPECT_FALSE(layer.ItemHasFlags(kVltKindPol, p1, 1));
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindPol, p2, 1));
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindPol, p3, 1));
  layer.SetAllItemFlags(kVltKindPol, 1, 0);
  layer.SetItemFlags(kVltKindPol, p1, 0, 1);
  layer.MarkParentPols(0, false);  // a top-level polygon only loses its mark
  EXPECT_EQ(layer.CountFlagged(kVltKindPol, 1), 0);
}

TEST_F(LayerTest, MarkConnectedWalksARingOnce) {
  VltLayer layer;
  AddArc(layer, {{0, 0}, {1, 0}});
  AddArc(layer, {{1, 0}, {1, 1}});
  AddArc(layer, {{1, 1}, {0, 0}});
  AddArc(layer, {{5, 5}, {6, 6}});
  EXPECT_EQ(layer.MarkConnected(1), 3);
  EXPECT_EQ(layer.MarkConnected(1), 0);
  EXPECT_EQ(layer.CountFlagged(kVltKindArc, 1), 3);
}

TEST_F(LayerTest, TimeStampsAreUnsignedAndValidPast2038) {
  VltLayer layer;
  for (int i = 0; i < 5; ++i) AddArc(layer, {{double(i), 0}, {double(i), 1}});
  EXPECT_EQ(layer.SetItemTime(kVltKindArc, 5, 0), 1);
  EXPECT_NEAR(double(layer.GetItemTime(kVltKindArc, 5)), double(VltNowSeconds()), 5);
  EXPECT_EQ(layer.SetItemTime(kVltKindArc, 0, 100), 0);
  EXPECT_EQ(layer.SetItemTime(7, 1, 100), 0);
  EXPECT_EQ(layer.SetItemTime(kVltKindArc, 99, 100), 1);  // accepted, nothing stored
  EXPECT_EQ(layer.GetItemTime(kVltKindArcCurve, 1), 0);
  // 2100-01-01 does not fit a signed 32-bit stamp; it must read back unchanged.
  const int64_t in2100 = 4102444800;
  layer.SetItemTime(kVltKindArc, 2, in2100);
  EXPECT_EQ(layer.GetItemTime(kVltKindArc, 2), in2100);
  layer.SetAllItemTimes(kVltKindArc, in2100);
  EXPECT_EQ(layer.GetItemTime(kVltKindArc, 4), in2100);
}

TEST_F(LayerTest, PruneKeepsOnlyLiveCountedIds) {
  VltLayer layer;
  for (int i = 0; i < 7; ++i) AddPol(layer, {});
  layer.Pols().Items[7].Flags = kVltFlagExcluded;
  KwIntArray ids{0, 5, -2, 7};
  EXPECT_EQ(layer.PruneIdList(kVltKindPol, ids), 1);
  EXPECT_EQ(ids[0], 5);
  std::vector<int32_t> other{3, -1, 4, 0, -2};
  EXPECT_EQ(layer.PruneIdVector(99, other), 3);
  KwIntArray live;
  layer.ListLiveIds(kVltKindPol, live);
  EXPECT_EQ(live.GetSize(), 6);
}

TEST_F(LayerTest, SyncDbSelectionCopiesMarksAndEmptiesTheMeshSelection) {
  VltLayer layer;
  AddPnt(layer, {0, 0});
  AddPnt(layer, {1, 1});
  layer.SetItemFlags(kVltKindPnt, 2, 0, 1);
  EXPECT_EQ(layer.SyncDbSelection(kVltKindPnt), 1);
  std::vector<int32_t> selection;
  layer.GetDb(kVltKindPnt)->GetSelection(selection);
  EXPECT_EQ(selection, std::vector<int32_t>{2});
  EXPECT_EQ(layer.SyncDbSelection(kVltKindMeshCell), 1);
  layer.GetDb(kVltKindMeshCell)->GetSelection(selection);
  EXPECT_TRUE(selection.empty());
}

TEST_F(LayerTest, FreeItemsKeepsFileCountsAndEmptiesTheTables) {
  VltLayer layer;
  AddArc(layer, {{0, 0}, {1, 0}});
  layer.Arcs().FileCount = 9;
  layer.GetDb(kVltKindArc)->SetRecordCount(1);
  layer.SetCoverQuad(std::make_unique<VltLayerCoverQuad>(kVltKindArc));
  EXPECT_TRUE(layer.HasCoverQuad(kVltKindArc));
  layer.FreeItems();
  EXPECT_EQ(layer.Arcs().Count, 0);
  EXPECT_EQ(layer.Arcs().FileCount, 9);
  EXPECT_EQ(layer.MaxArcId(), 9);
  EXPECT_FALSE(layer.HasCoverQuad(kVltKindArc));
}
