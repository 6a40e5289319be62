// Bulk edits over the item primitives: deleting marked items or whole kinds, and copying
// an arc of another layer with its end nodes, their cells and the arc's curve.
#include "TopologyTestUtil.h"

using namespace topology_test;

namespace {

KwString Cell(VltDb& db, const char16_t* field, int32_t row) {
  KwString out;
  db.GetValueText(db.FindField(field), row, out, 1000, false);
  return out;
}

void Mark(VltLayer& layer, int32_t kind, int32_t id, uint32_t flags = kVltFlagMark) {
  ASSERT_EQ(layer.SetItemFlags(kind, id, 0, flags), 1);
}

int32_t NrmPnt(VltLayer& layer, _FPOINT p) { return layer.AddNrmPnt(&p, nullptr); }

}  // namespace

TEST_F(TopologyTest, DeleteMarkedWithoutKindBitsTakesMarkedArcsAndPointsOnly) {
  VltLayer layer;
  const int32_t a1 = Arc(layer, {{0, 0}, {10, 0}});
  const int32_t a2 = Arc(layer, {{0, 5}, {10, 5}});
  const int32_t ring = layer_test::AddSquareArc(layer, 20, 0, 5);
  const int32_t pol = layer_test::AddPol(layer, {ring});
  const int32_t p1 = layer_test::AddPnt(layer, {1, 1});
  const int32_t p2 = layer_test::AddPnt(layer, {2, 2});
  const int32_t n1 = NrmPnt(layer, {3, 3});
  const int32_t n2 = NrmPnt(layer, {4, 4});
  Mark(layer, 1, a2);
  Mark(layer, 3, pol);
  Mark(layer, 4, p1);
  Mark(layer, 8, n1);

  EXPECT_EQ(layer.DeleteMarked(0), 2);
  EXPECT_NE(layer.GetArc(a1), nullptr);
  EXPECT_EQ(layer.GetArc(a2), nullptr);
  EXPECT_NE(layer.GetPol(pol), nullptr);  // a marked polygon is not an arc or point
  EXPECT_EQ(layer.GetPnt(p1), nullptr);
  EXPECT_NE(layer.GetPnt(p2), nullptr);
  EXPECT_EQ(TopologyFault(layer), "");

  // Normal points go whole, marked or not; other bits are ignored.
  EXPECT_EQ(layer.DeleteMarked(VltLayer::kVltDeleteNrmPnts | 0x1), 2);
  EXPECT_EQ(layer.GetNrmPnt(n1), nullptr);
  EXPECT_EQ(layer.GetNrmPnt(n2), nullptr);
  EXPECT_NE(layer.GetArc(a1), nullptr);

  // Arcs first: the ring's polygon dies with its arc and is not counted again.
  EXPECT_EQ(layer.DeleteMarked(VltLayer::kVltDeleteArcs | VltLayer::kVltDeletePols | VltLayer::kVltDeletePnts), 3);
  EXPECT_EQ(layer.CountArcs(), 0);
  EXPECT_EQ(layer.GetPol(pol), nullptr);
  EXPECT_EQ(layer.CountPnts(), 0);
}

TEST_F(TopologyTest, DeleteMarkedArcsListsTheDeletedAndClearsOnlyLiveMarks) {
  VltLayer layer;
  for (int i = 0; i < 4; ++i) Arc(layer, {{0, double(i)}, {10, double(i)}});
  for (int32_t id = 1; id <= 4; ++id) Mark(layer, 1, id, 0x10);
  KwIntArray ids;
  EXPECT_EQ(layer.DeleteMarkedArcs(&ids), 0);  // nothing marked: nothing changes
  EXPECT_EQ(ids.GetSize(), 0);
  for (int32_t id = 1; id <= 4; ++id) EXPECT_EQ(layer.Arcs().Items[id].Flags, 0x10u);

  Mark(layer, 1, 2);
  Mark(layer, 1, 4);
  ASSERT_EQ(layer.DeleteArc(4), 1);  // a dead arc keeps its flags
  layer.Arcs().Items[4].Flags |= kVltFlagMark;
  Mark(layer, 1, 3);
  EXPECT_EQ(layer.DeleteMarkedArcs(&ids), 2);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 3);
  EXPECT_EQ(layer.Arcs().Items[2].Flags, 0x10u);
  EXPECT_EQ(layer.Arcs().Items[3].Flags, 0x10u);
  EXPECT_EQ(layer.Arcs().Items[4].Flags, 0x11u);
  EXPECT_NE(layer.GetArc(1), nullptr);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, DeleteMarkedPntsReportsEachDeletionToTheProject) {
  VltLayer layer;
  Own(layer);
  for (int i = 0; i < 3; ++i) layer_test::AddPnt(layer, {double(i), 0});
  Mark(layer, 4, 1);
  Mark(layer, 4, 3);
  KwIntArray ids;
  EXPECT_EQ(layer.DeleteMarkedPnts(&ids), 2);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(ids[1], 3);
  EXPECT_TRUE(Recorded(4, 1));
  EXPECT_TRUE(Recorded(4, 3));
  EXPECT_FALSE(Recorded(4, 2));
  EXPECT_EQ(layer.CountPnts(), 1);
}

namespace {

// A source layer with one open and one closed arc and attribute fields of both kinds.
struct CopySource {
  CopySource() {
    VltDb& arcs = *layer.GetDb(1);
    arcs.AddFieldNamed(0, u"Name", 0, 16);
    arcs.AddFieldNamed(0, u"Len", 0, 16);
    arcs.AddFieldNamed(1, u"SourceOnly", 0, 16);
    VltDb& nodes = *layer.GetDb(2);
    nodes.AddFieldNamed(0, u"Tag", 0, 16);
    nodes.AddFieldNamed(1, u"Height", 0, 16);
    open = Arc(layer, {{0, 0}, {5, 5}, {10, 0}});
    closed = Arc(layer, {{20, 0}, {20, 5}, {25, 5}, {20, 0}});
    arcs.SetValueText(0, open, u"road", 0);
    arcs.SetValueText(1, open, u"42", 0);
    arcs.SetValueText(2, open, u"7", 0);
    const VltArc& c = layer.Arcs().Items[closed];
    nodes.SetValueText(0, layer.Arcs().Items[open].N1, u"start", 0);
    nodes.SetValueText(1, layer.Arcs().Items[open].N1, u"3", 0);
    nodes.SetValueText(0, layer.Arcs().Items[open].N2, u"end", 0);
    nodes.SetValueText(1, layer.Arcs().Items[open].N2, u"4", 0);
    nodes.SetValueText(0, c.N1, u"ring", 0);
  }
  VltLayer layer;
  int32_t open = 0, closed = 0;
};

}  // namespace

TEST_F(TopologyTest, CopyArcWithNodesCarriesCellsByNameAndTheCurve) {
  CopySource source;
  KwArray<_FPOINT> control;
  control.Add({0, 0});
  control.Add({10, 0});
  ASSERT_EQ(source.layer.GetArcCurves().Put(source.open, control, 10, 1), 1);  // stale: older than its arc

  VltLayer target;
  Own(target);
  VltDb& arcs = *target.GetDb(1);
  arcs.AddFieldNamed(1, u"Len", 0, 16);  // another type: the text is parsed for it
  arcs.AddFieldNamed(0, u"Name", 0, 16);
  arcs.AddFieldNamed(0, u"Keep", 0, 16);
  arcs.SetValueText(2, 0, u"template", 0);
  target.GetDb(2)->AddFieldNamed(0, u"Tag", 0, 16);
  target.GetDb(2)->AddFieldNamed(0, u"Height", 0, 16);
  Arc(target, {{100, 100}, {110, 100}});

  const int32_t id = target.CopyArcWithNodes(&source.layer, source.open);
  ASSERT_EQ(id, 2);
  EXPECT_TRUE(Recorded(102, id));
  const std::vector<_FPOINT> copied = PointsOf(target, id), original = PointsOf(source.layer, source.open);
  ASSERT_EQ(copied.size(), original.size());
  for (size_t i = 0; i < copied.size(); ++i) EXPECT_TRUE(KwIsNear(target, copied[i], original[i])) << i;
  EXPECT_EQ(arcs.GetInt(0, id), 42);
  EXPECT_EQ(Cell(arcs, u"Name", id), u"road");
  EXPECT_EQ(Cell(arcs, u"Keep", id), u"template");  // no namesake: AddArc's value stays
  EXPECT_EQ(arcs.FindField(u"SourceOnly"), -1);
  const VltArc& copy = target.Arcs().Items[id];
  EXPECT_EQ(Cell(*target.GetDb(2), u"Tag", copy.N1), u"start");
  EXPECT_EQ(Cell(*target.GetDb(2), u"Height", copy.N2), u"4");
  EXPECT_EQ(TopologyFault(target), "");

  const ArcCurve* curve = target.GetArcCurves().Find(id);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->ArcId, id);
  EXPECT_EQ(curve->Time, 1u);  // its own time stamp goes along
  EXPECT_EQ(curve->Points.GetSize(), 2);
}

TEST_F(TopologyTest, CopyOfAClosedArcWritesBothEndNodesIntoItsOneNode) {
  CopySource source;
  // Give the ring an end node of its own at its start position.
  VltLayer& from = source.layer;
  const int32_t endNode = layer_test::AddNode(from, {20, 0});
  VltArc& ring = from.Arcs().Items[source.closed];
  from.Nodes().Items[ring.N1].ArcCount = 1;
  layer_test::AddNodeArc(from, endNode, -source.closed);
  ring.N2 = endNode;
  from.GetDb(2)->SetValueText(1, ring.N1, u"1", 0);
  from.GetDb(2)->SetValueText(0, endNode, u"ring end", 0);
  from.GetDb(2)->SetValueText(1, endNode, u"9", 0);
  ASSERT_EQ(TopologyFault(from), "");

  VltLayer target;
  target.GetDb(2)->AddFieldNamed(0, u"Tag", 0, 16);
  target.GetDb(2)->AddFieldNamed(0, u"Height", 0, 16);
  const int32_t id = target.CopyArcWithNodes(&from, source.closed);
  ASSERT_EQ(id, 1);
  EXPECT_EQ(target.CountNodes(), 1);
  EXPECT_EQ(Cell(*target.GetDb(2), u"Tag", 1), u"ring end");  // the end node is written last
  EXPECT_EQ(Cell(*target.GetDb(2), u"Height", 1), u"9");
  EXPECT_EQ(target.GetArcCurves().Find(id), nullptr);
  EXPECT_EQ(TopologyFault(target), "");
}

TEST_F(TopologyTest, CopyRefusesBadAndDeadArcsAndDeadSourceNodes) {
  CopySource source;
  VltLayer target;
  for (int32_t bad : {0, -1, 3, 99}) EXPECT_EQ(target.CopyArcWithNodes(&source.layer, bad), 0) << bad;
  EXPECT_EQ(target.CopyArcWithNodes(nullptr, 1), 0);
  ASSERT_EQ(source.layer.DeleteArc(source.open), 1);
  EXPECT_EQ(target.CopyArcWithNodes(&source.layer, source.open), 0);
  EXPECT_EQ(target.CountArcs(), 0);
  EXPECT_EQ(target.CountNodes(), 0);

  target.GetDb(2)->AddFieldNamed(0, u"Tag", 0, 16);
  Arc(target, {{0, 0}, {1, 1}});
  EXPECT_EQ(target.CopyNodeFrom(1, &source.layer, 1), 0);  // died with the open arc
  EXPECT_EQ(target.CopyNodeFrom(1, &source.layer, 99), 0);
  const int32_t ringNode = source.layer.Arcs().Items[source.closed].N1;
  EXPECT_EQ(target.CopyNodeFrom(2, &source.layer, ringNode), 2);
  EXPECT_EQ(Cell(*target.GetDb(2), u"Tag", 2), u"ring");
}
