// Joining the two arcs of a node, joining at every suitable node, and merging nodes.
#include "TopologyTestUtil.h"

using namespace topology_test;

namespace {

// A layer whose arcs are joined at chosen ends by merging their nodes.
struct Chain {
  VltLayer layer;
  // Merges the node at arc a's end (sign: + start, - end) into the node at b's end.
  void Meet(int32_t a, int32_t b) {
    const VltArc& x = layer.Arcs().Items[a > 0 ? a : -a];
    const VltArc& y = layer.Arcs().Items[b > 0 ? b : -b];
    const int32_t keep = a > 0 ? x.N1 : x.N2;
    const int32_t drop = b > 0 ? y.N1 : y.N2;
    ASSERT_EQ(layer.MergeNodes(keep, drop, 0, 0), 0);
  }
};

_FPOINT P(double x, double y) { return {x, y}; }

}  // namespace

TEST_F(TopologyTest, JoinKeepsTheFirstArcAndTurnsTheSecondOntoIt) {
  Chain c;
  VltLayer& layer = c.layer;
  auto filler = [&layer](int i) { Arc(layer, {P(100 + 10 * i, 0), P(105 + 10 * i, 0)}); };
  for (int i = 0; i < 4; ++i) filler(i);
  const int32_t five = Arc(layer, {P(0, 0), P(1, 0), P(2, 0)});  // ends at the joint (2, 0)
  for (int i = 4; i < 7; ++i) filler(i);
  const int32_t nine = Arc(layer, {P(4, 1), P(3, 0), P(2, 0)});  // also ends there
  ASSERT_EQ(five, 5);
  ASSERT_EQ(nine, 9);
  const int32_t farStart = layer.Arcs().Items[nine].N1;
  c.Meet(-five, -nine);
  const int32_t joint = layer.Arcs().Items[five].N2;
  ASSERT_EQ(ListOf(layer, joint), (std::vector<int32_t>{-five, -nine}));

  ASSERT_EQ(layer.JoinArcsAtNode(joint, 2, 0, nullptr, nullptr), five);
  const std::vector<_FPOINT> pts = PointsOf(layer, five);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts[2].x, 2);
  EXPECT_EQ(pts[3].x, 3);
  EXPECT_EQ(pts[4].x, 4);
  EXPECT_EQ(layer.Arcs().Items[five].N2, farStart);
  EXPECT_EQ(ListOf(layer, farStart), std::vector<int32_t>{-five});
  EXPECT_EQ(layer.Arcs().Items[nine].State, 0);
  EXPECT_EQ(layer.Nodes().Items[joint].State, 0);
  EXPECT_EQ(layer.Arcs().Items[five].Bounds.maxy, 1);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, ALoopAtItsOwnNodeIsNeverJoined) {
  VltLayer layer;
  const int32_t ring = Arc(layer, {P(0, 0), P(0, 5), P(5, 5), P(0, 0)});
  EXPECT_EQ(layer.JoinArcsAtNode(layer.Arcs().Items[ring].N1, 2, 0, nullptr, nullptr), 0);
  EXPECT_EQ(layer.JoinArcsAtNodes(0, 0, nullptr, 2, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(TopologyTest, JoinModesCompareTheRecordsAndConcatenateTexts) {
  Chain c;
  VltLayer& layer = c.layer;
  VltDb& db = *layer.GetDb(kVltKindArc);
  db.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  db.AddFieldNamed(kVltTypeString, u"Kind", 0, 16);
  db.AddFieldNamed(kVltTypeString, u"@@ID履歴", 0, 64);
  const int32_t a = Arc(layer, {P(0, 0), P(1, 0)});
  const int32_t b = Arc(layer, {P(1, 0), P(2, 0)});
  c.Meet(-a, b);
  const int32_t joint = layer.Arcs().Items[a].N2;
  db.SetValueText(0, a, u"A", 0);
  db.SetValueText(0, b, u"B", 0);
  db.SetValueText(1, a, u"road", 0);
  db.SetValueText(1, b, u"road", 0);
  db.SetValueText(2, a, u"3", 0);
  db.SetValueText(2, b, u"7 8", 0);

  EXPECT_EQ(layer.JoinArcsAtNode(joint, 1, 0, nullptr, nullptr), 0);  // the names differ
  const KwIntArray kindOnly{1}, names{0};
  ASSERT_EQ(layer.JoinArcsAtNode(joint, 1, 0, &kindOnly, &names), a);
  KwString text;
  db.GetValueText(0, a, text, 100, false);
  EXPECT_EQ(text, u"A B");
  db.GetValueText(2, a, text, 100, false);
  EXPECT_EQ(text, u"3 7 8");
}

TEST_F(TopologyTest, ConcatenatingAnEmptyTextStillAddsTheSeparator) {
  Chain c;
  VltLayer& layer = c.layer;
  VltDb& db = *layer.GetDb(kVltKindArc);
  db.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  const int32_t a = Arc(layer, {P(0, 0), P(1, 0)});
  const int32_t b = Arc(layer, {P(1, 0), P(2, 0)});
  c.Meet(-a, b);
  db.SetValueText(0, a, u"A", 0);
  const KwIntArray names{0};
  ASSERT_EQ(layer.JoinArcsAtNode(layer.Arcs().Items[a].N2, 2, 0, nullptr, &names), a);
  KwString text;
  db.GetValueText(0, a, text, 100, false);
  EXPECT_EQ(text, u"A ");
}

TEST_F(TopologyTest, AnEmptyAbsorbedHistoryLeavesTheKeptOne) {
  VltLayer layer;
  VltDb& db = *layer.GetDb(kVltKindArc);
  db.AddFieldNamed(kVltTypeString, u"@@ID履歴", 0, 64);
  db.SetRecordCount(3);
  db.SetValueText(0, 1, u"3", 0);
  EXPECT_EQ(db.AppendIdHistory(1, 2), 0);
  EXPECT_EQ(db.AppendIdHistory(2, 1), 1);  // an empty kept history takes the absorbed one
  KwString text;
  db.GetValueText(0, 2, text, 100, false);
  EXPECT_EQ(text, u"3");
  VltDb plain;
  EXPECT_EQ(plain.AppendIdHistory(1, 2), 0);
}

TEST_F(TopologyTest, JoinAtNodesHonoursTheRegionAndEndsARingAsOneLoop) {
  Chain c;
  VltLayer& layer = c.layer;
  // A square ring of four arcs meeting at four idle nodes.
  const int32_t a = Arc(layer, {P(0, 0), P(0, 10)});
  const int32_t b = Arc(layer, {P(0, 10), P(10, 10)});
  const int32_t d = Arc(layer, {P(10, 10), P(10, 0)});
  const int32_t e = Arc(layer, {P(10, 0), P(0, 0)});
  c.Meet(-a, b);
  c.Meet(-b, d);
  c.Meet(-d, e);
  c.Meet(-e, a);

  // The region's vertex lies exactly on the node at (0, 10): that node stays.
  const KwPointArray region{P(-5, -5), P(0, 10), P(5, -5)};
  EXPECT_EQ(layer.JoinArcsAtNodes(0, 0, &region, 2, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");

  EXPECT_EQ(layer.JoinArcsAtNodes(0, 0, nullptr, 2, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(layer.CountArcs(), 1);
  EXPECT_EQ(layer.CountNodes(), 1);
  KwIntArray live;
  layer.ListLiveIds(kVltKindArc, live);
  ASSERT_EQ(live.GetSize(), 1);
  const VltArc* loop = layer.GetArc(live[0]);
  EXPECT_EQ(loop->N1, loop->N2);
  EXPECT_EQ(loop->PointCount, 5);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, MergeNodesCollapsesTwoPointArcsAndLoopsLongerOnes) {
  VltLayer layer;
  const int32_t shortArc = Arc(layer, {P(0, 0), P(1, 0)});
  const int32_t longArc = Arc(layer, {P(10, 0), P(11, 5), P(12, 0)});
  EXPECT_EQ(layer.MergeNodes(1, 1, 0, 0), -1);
  EXPECT_EQ(layer.MergeNodes(1, layer.Nodes().Count + 1, 0, 0), -1);

  const int32_t keep = layer.Arcs().Items[shortArc].N1;
  EXPECT_EQ(layer.MergeNodes(keep, layer.Arcs().Items[shortArc].N2, 0, 0), 0);
  EXPECT_EQ(layer.Arcs().Items[shortArc].State, 0);
  EXPECT_EQ(layer.Nodes().Items[keep].State, 0);  // no arc left there

  const int32_t keep2 = layer.Arcs().Items[longArc].N1;
  EXPECT_EQ(layer.MergeNodes(keep2, layer.Arcs().Items[longArc].N2, 0, 0), 0);
  EXPECT_EQ(layer.Arcs().Items[longArc].N2, keep2);
  EXPECT_EQ(PointsOf(layer, longArc).back().x, 10);
  EXPECT_EQ(ListOf(layer, keep2), (std::vector<int32_t>{longArc, -longArc}));
  EXPECT_EQ(TopologyFault(layer), "");
}
