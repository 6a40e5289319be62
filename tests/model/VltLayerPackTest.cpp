// Packing and reordering items: ids close up, references and attribute records follow.
#include "VltLayerTestUtil.h"
#include "model/db/VltFieldType.h"

using namespace layer_test;

namespace {

// Numbers the records of a kind's table 1..n in an integer column "id".
void NumberRecords(VltLayer& layer, int32_t kind, int32_t n) {
  VltDb* db = layer.GetDb(kind);
  ASSERT_NE(db, nullptr);
  db->AddFieldNamed(kVltTypeInteger, u"id", 0, 0);
  ASSERT_EQ(db->SetRecordCount(n), 1);
  for (int32_t r = 1; r <= n; ++r) db->SetInt(0, r, r * 10);
}

}  // namespace

TEST_F(LayerTest, PackingDropsADeadNodeAndRenumbersEverythingThatNamesIt) {
  VltLayer layer;
  AddArc(layer, {{0, 0}, {1, 0}});  // nodes 1, 2
  AddArc(layer, {{5, 5}, {6, 6}});  // nodes 3, 4
  // Node 2 dies with its arc 1; arc 2 stays and its end nodes 3, 4 become 1, 2 ... but
  // node 1 keeps living alone.
  KillArc(layer, 1);
  KillNode(layer, 2);
  NumberRecords(layer, kVltKindNode, 4);
  NumberRecords(layer, kVltKindArc, 2);
  const int32_t members[] = {3, 4};
  ASSERT_EQ(layer.AddUnion(kVltKindNode, kVltLive, 2, members), 1);
  layer.ClearModified();

  ASSERT_EQ(layer.PackItems(), 1);
  EXPECT_TRUE(layer.IsModified());
  EXPECT_EQ(layer.Nodes().Count, 3);
  EXPECT_EQ(layer.Arcs().Count, 1);
  EXPECT_EQ(layer.Arcs().Items[1].N1, 2);
  EXPECT_EQ(layer.Arcs().Items[1].N2, 3);
  EXPECT_EQ(layer.Nodes().Items[2].Arcs[0], 1);
  EXPECT_EQ(layer.Nodes().Items[3].Arcs[0], -1);
  // Node 1's list named the dead arc 1: the entry reads 0 now.
  EXPECT_EQ(layer.Nodes().Items[1].Arcs[0], 0);
  VltDb* nodes = layer.GetDb(kVltKindNode);
  EXPECT_EQ(nodes->GetCount(0) >= 0, true);
  EXPECT_EQ(nodes->GetInt(0, 1), 10);
  EXPECT_EQ(nodes->GetInt(0, 2), 30);
  EXPECT_EQ(nodes->GetInt(0, 3), 40);
  EXPECT_EQ(layer.GetDb(kVltKindArc)->GetInt(0, 1), 20);
  EXPECT_EQ(layer.GetUnion(kVltKindNode, 1)->Members[0], 2);
  EXPECT_EQ(layer.GetUnion(kVltKindNode, 1)->Members[1], 3);
  // Slots above the new counts own nothing.
  EXPECT_EQ(layer.Nodes().Items[4].Arcs, nullptr);
  EXPECT_EQ(layer.Arcs().Items[2].Points, nullptr);
  EXPECT_EQ(layer.Arcs().Items[2].State, 0);
}

TEST_F(LayerTest, PackingDropsAPolygonWhoseBoundaryLostAnArc) {
  VltLayer layer;
  const int32_t a = AddSquareArc(layer, 0, 0, 10);
  const int32_t b = AddSquareArc(layer, 1, 1, 2);
  const int32_t c = AddSquareArc(layer, 5, 5, 2);
  const int32_t outer = AddPol(layer, {a});
  AddPol(layer, {b}, outer);
  AddPol(layer, {c}, outer);
  NumberRecords(layer, kVltKindPol, 3);
  KillArc(layer, b);
  ASSERT_EQ(layer.PackItems(), 1);
  EXPECT_EQ(layer.Pols().Count, 2);
  EXPECT_EQ(layer.Pols().Items[1].PCHCount, 1);
  EXPECT_EQ(layer.Pols().Items[1].PCH[0], 2);
  EXPECT_EQ(layer.Pols().Items[2].PBA[0], 2);  // arc c became arc 2
  EXPECT_EQ(layer.GetDb(kVltKindPol)->GetInt(0, 2), 30);
  EXPECT_EQ(layer.Pols().Items[3].PBA, nullptr);
}

TEST_F(LayerTest, PackingRefusesALinkedLayer) {
  VltLayer layer;
  AddPnt(layer, {0, 0});
  AddPnt(layer, {1, 1});
  layer.Pnts().Items[1].State = 0;
  layer.LinkWordA = 1;
  EXPECT_EQ(layer.PackItems(), 0);
  EXPECT_EQ(layer.Pnts().Count, 2);
  layer.LinkWordA = 0;
  EXPECT_EQ(layer.PackItems(), 1);
  EXPECT_EQ(layer.Pnts().Count, 1);
  EXPECT_EQ(layer.Pnts().Items[1].Pos.x, 1);
}

TEST_F(LayerTest, MovingOneItemRotatesTheIdsBetween) {
  struct {
    int32_t id, target;
    std::vector<double> xs;  // node x by new id 1..6
  } cases[] = {
      {2, 5, {1, 3, 4, 5, 2, 6}},
      {5, 2, {1, 5, 2, 3, 4, 6}},
      {3, 0, {3, 1, 2, 4, 5, 6}},
      {3, 99, {1, 2, 4, 5, 6, 3}},
  };
  for (const auto& c : cases) {
    VltLayer layer;
    for (int i = 1; i <= 6; ++i) AddNode(layer, {double(i), 0});
    NumberRecords(layer, kVltKindNode, 6);
    ASSERT_EQ(layer.ReorderItems(kVltKindNode, c.id, c.target), 1) << c.id;
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(layer.Nodes().Items[i].Pos.x, c.xs[size_t(i - 1)]) << c.id << " -> " << c.target;
      EXPECT_EQ(layer.GetDb(kVltKindNode)->GetInt(0, i), c.xs[size_t(i - 1)] * 10);
    }
  }
}

TEST_F(LayerTest, ReordersFollowReferencesAndRefuseOrdersThatAreNoPermutation) {
  VltLayer layer;
  const int32_t a1 = AddArc(layer, {{0, 0}, {1, 0}});
  const int32_t a2 = AddArc(layer, {{1, 0}, {2, 0}});
  KwArray<_FPOINT> circle;
  circle.Add({0, 0, 0});
  circle.Add({1, 0, 0});
  layer.GetArcCurves().Put(a1, circle, 10, 0);
  const int32_t swapped[] = {2, 1};
  ASSERT_EQ(layer.ReorderArcs(1, 2, swapped), 1);
  EXPECT_EQ(layer.Arcs().Items[2].Points[1].x, 1);  // old arc 1
  EXPECT_NE(layer.GetArcCurves().Find(2), nullptr);
  EXPECT_EQ(layer.GetArcCurves().Find(1), nullptr);
  EXPECT_EQ(layer.Nodes().Items[1].Arcs[0], 2);
  EXPECT_EQ(layer.Nodes().Items[2].Arcs[0], -2);
  EXPECT_EQ(layer.Nodes().Items[2].Arcs[1], 1);
  (void)a2;

  const int32_t twice[] = {1, 1};
  EXPECT_EQ(layer.ReorderArcs(1, 2, twice), 0);
  const int32_t outside[] = {1, 3};
  EXPECT_EQ(layer.ReorderArcs(1, 2, outside), 0);
  EXPECT_EQ(layer.ReorderArcs(2, 1, swapped), 0);
  EXPECT_EQ(layer.ReorderNodes(1, layer.Nodes().Capacity, swapped), 0);
  EXPECT_EQ(layer.Arcs().Items[2].Points[1].x, 1);
}

TEST_F(LayerTest, SortingThePointTableKeepsEachPointWithItsRecord) {
  VltLayer layer;
  const double xs[] = {5, 3, 9, 1, 7};
  for (double x : xs) AddPnt(layer, {x, 0});
  VltDb* db = layer.GetDb(kVltKindPnt);
  db->AddFieldNamed(kVltTypeReal, u"x", 0, 0);
  db->SetRecordCount(5);
  for (int32_t r = 1; r <= 5; ++r) db->SetDouble(0, r, xs[r - 1]);
  const int32_t key[] = {0}, descending[] = {1};
  ASSERT_EQ(db->SortRecords(key, descending, 1), 1);
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(db->GetDouble(0, i), layer.Pnts().Items[i].Pos.x) << i;
  EXPECT_EQ(db->GetDouble(0, 1), 9);
  EXPECT_EQ(db->GetDouble(0, 5), 1);

  layer.LinkWordB = 1;  // a linked layer keeps its order
  const int32_t ascending[] = {0};
  EXPECT_EQ(db->SortRecords(key, ascending, 1), 0);
  EXPECT_EQ(db->GetDouble(0, 1), 9);
}

TEST_F(LayerTest, PolygonsMoveOnlyAmongTheirSiblings) {
  VltLayer layer;
  const int32_t p1 = AddPol(layer, {});
  const int32_t p2 = AddPol(layer, {});
  const int32_t p3 = AddPol(layer, {});
  const int32_t child = AddPol(layer, {}, p1);
  ASSERT_EQ(layer.MovePolInSiblings(p1, p3), 1);
  const VltPol& root = layer.Pols().Items[0];
  EXPECT_EQ(root.PCH[0], p2);
  EXPECT_EQ(root.PCH[1], p3);
  EXPECT_EQ(root.PCH[2], p1);
  EXPECT_EQ(layer.MovePolInSiblings(child, p2), 0);
  ASSERT_EQ(layer.ReorderItems(kVltKindPol, 3, 1), 1);  // polygon 3 to polygon 1's place
  EXPECT_EQ(root.PCH[0], p2);
  EXPECT_EQ(root.PCH[1], p1);
  EXPECT_EQ(root.PCH[2], p3);
}

TEST_F(LayerTest, UnionsAreFoundListedPurgedAndReorderedWithTheirMembers) {
  VltLayer layer;
  for (int i = 1; i <= 4; ++i) AddPnt(layer, {double(i), 0});
  const int32_t u1[] = {3, 4}, u2[] = {1, 2};
  ASSERT_EQ(layer.AddUnion(kVltKindPnt, kVltLive, 2, u1), 1);
  ASSERT_EQ(layer.AddUnion(kVltKindPnt, kVltLive, 2, u2), 2);
  EXPECT_EQ(layer.AddUnion(kVltKindPnt, kVltLive, 0, nullptr), 0);
  int32_t pilot = -1;
  EXPECT_EQ(layer.FindUnionOfMember(kVltKindPnt, 2, &pilot), 2);
  EXPECT_EQ(pilot, 0);
  ASSERT_EQ(layer.SetUnionPilot(kVltKindPnt, 2, 2, false), 1);
  EXPECT_EQ(layer.SetUnionPilot(kVltKindPnt, 2, 4, false), 0);
  KwIntArray members;
  layer.GetUnionMembers(kVltKindPnt, 2, members);
  EXPECT_EQ(members[0], 2);
  EXPECT_EQ(members[1], 1);

  // Unions partition the points: reordering them renumbers the points to follow.
  const int32_t order[] = {2, 1};
  ASSERT_EQ(layer.ReorderUnions(kVltKindPnt, 1, 2, order), 1);
  EXPECT_EQ(layer.Pnts().Items[1].Pos.x, 1);
  EXPECT_EQ(layer.Pnts().Items[3].Pos.x, 3);
  EXPECT_EQ(layer.GetUnion(kVltKindPnt, 1)->Members[0], 1);
  EXPECT_EQ(layer.GetUnion(kVltKindPnt, 2)->Members[1], 4);

  layer.Pnts().Items[1].State = 0;
  layer.Pnts().Items[2].State = 0;
  layer.PurgeUnionMembers(kVltKindPnt, true);
  EXPECT_EQ(layer.CountUnions(kVltKindPnt), 1);
  EXPECT_EQ(layer.GetUnion(kVltKindPnt, 1)->Members[0], 3);
}
