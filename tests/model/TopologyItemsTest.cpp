// Adding and deleting nodes, arcs, points and control points of a layer.
#include "TopologyTestUtil.h"

using namespace topology_test;

namespace {
constexpr int32_t kAddedArc = 101, kAddedNode = 102, kAddedNrmPnt = 108;
}

TEST_F(TopologyTest, AddArcMakesEndNodesAndRecordsTheAdditions) {
  VltLayer layer;
  Own(layer);
  const _FPOINT one[] = {{1, 1}};
  EXPECT_EQ(layer.AddArc(one, 1, 0), 0);
  EXPECT_EQ(layer.Arcs().Count, 0);
  EXPECT_EQ(layer.Nodes().Count, 0);

  const int32_t a = Arc(layer, {{0, 0}, {5, 0}, {5, 5}});
  ASSERT_EQ(a, 1);
  const VltArc& arc = layer.Arcs().Items[a];
  EXPECT_EQ(arc.N1, 1);
  EXPECT_EQ(arc.N2, 2);
  EXPECT_EQ(ListOf(layer, 1), std::vector<int32_t>{1});
  EXPECT_EQ(ListOf(layer, 2), std::vector<int32_t>{-1});
  EXPECT_EQ(layer.Nodes().Items[2].Pos.y, 5);
  EXPECT_EQ(arc.Bounds.maxx, 5);
  EXPECT_TRUE(Recorded(kAddedArc, 1));
  EXPECT_TRUE(Recorded(kAddedNode, 1));
  EXPECT_TRUE(Recorded(kAddedNode, 2));
  EXPECT_TRUE(layer.IsModified());

  // A ring shares one node, listed once each way.
  const int32_t ring = Arc(layer, {{10, 0}, {10, 5}, {15, 5}, {10, 0}});
  EXPECT_EQ(layer.Arcs().Items[ring].N1, 3);
  EXPECT_EQ(layer.Arcs().Items[ring].N2, 3);
  EXPECT_EQ(ListOf(layer, 3), (std::vector<int32_t>{ring, -ring}));
  EXPECT_EQ(layer.Nodes().Count, 3);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, AddNodeAppliesTheTemplateRuleToItsRecord) {
  VltLayer layer;
  VltDb& db = *layer.GetDb(kVltKindNode);
  db.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  db.SetValueText(0, 0, u"default", 0);

  const int32_t plain = layer.AddNode(1, 0, nullptr, -999);
  ASSERT_EQ(plain, 1);
  const VltNode& node = layer.Nodes().Items[plain];
  EXPECT_EQ(node.ArcCount, 0);
  EXPECT_EQ(node.Arcs, nullptr);
  EXPECT_EQ(node.Pos.x, 0);
  EXPECT_EQ(node.Pos.z, 0);
  KwString text;
  db.GetValueText(0, plain, text, 100, false);
  EXPECT_EQ(text, u"");

  const _FPOINT at{2, 3, 4};
  const int32_t copied = layer.AddNode(1, 2, &at, 0);
  db.GetValueText(0, copied, text, 100, false);
  EXPECT_EQ(text, u"default");
  EXPECT_EQ(layer.Nodes().Items[copied].ArcCount, 2);
  EXPECT_EQ(ListOf(layer, copied), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(layer.Nodes().Items[copied].Pos.z, 4);
  EXPECT_GT(layer.Nodes().Items[copied].TM, 0u);
}

TEST_F(TopologyTest, AddArcRecordLeavesNodesForLaterBuilding) {
  VltLayer layer;
  const int32_t id = layer.AddArcRecord(1, 3, 0, 0, 0);
  ASSERT_EQ(id, 1);
  const VltArc& arc = layer.Arcs().Items[id];
  EXPECT_EQ(arc.PointCount, 3);
  EXPECT_EQ(arc.Points[2].x, 0);
  EXPECT_EQ(arc.N1, 0);
  EXPECT_EQ(layer.Nodes().Count, 0);
}

TEST_F(TopologyTest, AddNrmPntReturnsTheControlPointAlreadyThere) {
  VltLayer layer;
  Own(layer);
  const _FPOINT p1{1, 1}, p2{2, 2, 0}, r2{20, 20};
  EXPECT_EQ(layer.AddNrmPnt(&p1, nullptr), 1);
  EXPECT_EQ(layer.AddNrmPnt(&p2, &r2), 2);
  EXPECT_TRUE(Recorded(kAddedNrmPnt, 2));
  const VltNrmPnt& first = layer.NrmPnts().Items[1];
  EXPECT_EQ(first.W, 1.0);
  EXPECT_EQ(first.R.x, 1);  // no reference: the position
  EXPECT_EQ(first.Mark, layer.Data().Type);

  // Same x and y, another z, another reference: the highest existing id comes back as it was.
  const _FPOINT again{2, 2, 9}, otherRef{99, 99};
  EXPECT_EQ(layer.AddNrmPnt(&again, &otherRef), 2);
  EXPECT_EQ(layer.NrmPnts().Count, 2);
  EXPECT_EQ(layer.NrmPnts().Items[2].R.x, 20);

  EXPECT_EQ(layer.DeleteNrmPnt(2), 1);
  EXPECT_EQ(layer.DeleteNrmPnt(2), 0);
  EXPECT_EQ(layer.AddNrmPnt(&again, nullptr), 3);  // a deleted one is not found again
}

TEST_F(TopologyTest, PointsMoveAndDieOnlyWhileLive) {
  VltLayer layer;
  Own(layer);
  const _FPOINT at{1, 2}, to{3, 4, 5};
  const int32_t id = layer.AddPnt(1, &at, 0);
  ASSERT_EQ(id, 1);
  EXPECT_EQ(layer.MovePnt(id, &to), 1);
  EXPECT_EQ(layer.Pnts().Items[id].Pos.z, 5);
  EXPECT_EQ(layer.DeletePnt(id), 1);
  const size_t recorded = projects.undo.size();
  EXPECT_EQ(layer.DeletePnt(id), 0);
  EXPECT_EQ(layer.MovePnt(id, &at), 0);
  EXPECT_EQ(layer.DeletePnt(0), 0);
  EXPECT_EQ(layer.DeletePnt(2), 0);
  EXPECT_EQ(projects.undo.size(), recorded);  // refusals record nothing
}

TEST_F(TopologyTest, DeleteArcDetachesItsNodesAndDropsDeadOnes) {
  VltLayer layer;
  const int32_t a = Arc(layer, {{0, 0}, {5, 0}});
  const int32_t b = Arc(layer, {{5, 0}, {5, 5}});  // its own start node at (5, 0)
  const int32_t ring = Arc(layer, {{10, 0}, {10, 5}, {15, 5}, {10, 0}});
  EXPECT_EQ(layer.DeleteArc(0), 0);
  EXPECT_EQ(layer.DeleteArc(layer.Arcs().Count + 1), 0);

  const int32_t ringNode = layer.Arcs().Items[ring].N1;
  EXPECT_EQ(layer.DeleteArc(ring), 1);
  EXPECT_EQ(layer.Nodes().Items[ringNode].State, 0);
  EXPECT_EQ(layer.Arcs().Items[ring].State, 0);
  EXPECT_EQ(layer.DeleteArc(ring), 0);

  // A node shared by two arcs keeps the other one.
  layer.MergeNodes(layer.Arcs().Items[a].N2, layer.Arcs().Items[b].N1, 0, 0);
  const int32_t shared = layer.Arcs().Items[a].N2;
  EXPECT_EQ(layer.DeleteArc(a), 1);
  EXPECT_EQ(layer.Nodes().Items[shared].State, 1);
  EXPECT_EQ(ListOf(layer, shared), std::vector<int32_t>{b});
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, DeleteArcDeletesAtMostTheTwoPolygonsItBounds) {
  VltLayer layer;
  const int32_t a = Arc(layer, {{0, 0}, {0, 5}, {5, 5}, {0, 0}});
  const int32_t p1 = layer_test::AddPol(layer, {a});
  const int32_t p2 = layer_test::AddPol(layer, {-a});
  const int32_t p3 = layer_test::AddPol(layer, {a});
  ASSERT_EQ(layer.DeleteArc(a), 1);
  EXPECT_EQ(layer.Pols().Items[p1].State, 0);
  EXPECT_EQ(layer.Pols().Items[p2].State, 0);
  EXPECT_EQ(layer.Pols().Items[p3].State, 1);
}
