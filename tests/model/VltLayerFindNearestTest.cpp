// The nearest-item search that fills the view's hit list: the display gate, the keep-all
// and keep-nearest modes, the item filters and the polygon searches.
#include "VltLayerTestUtil.h"
#include "model/layer/VltHitSink.h"
#include "model/render/VltDispMode.h"

using namespace layer_test;

namespace {

// Records every call; AddNearest takes every hit so the order of calls shows.
class RecordingSink : public VltHitSink {
 public:
  struct Call {
    bool nearest;
    int32_t kind, layer, id;
    double distance;
    _FPOINT point;
  };
  double ToleranceX() const override { return tx; }
  double ToleranceY() const override { return ty; }
  int32_t GetCount() const override { return static_cast<int32_t>(calls.size()); }
  void AddHit(const _ITEMID& id, double d, const _FPOINT& p, int32_t extra) override {
    EXPECT_EQ(extra, 0);
    calls.push_back({false, id.Kind, id.LayerId, id.ItemId, d, p});
  }
  bool AddNearest(const _ITEMID& id, double d, const _FPOINT& p, int32_t extra) override {
    EXPECT_EQ(extra, 0);
    calls.push_back({true, id.Kind, id.LayerId, id.ItemId, d, p});
    return true;
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> out;
    for (const Call& c : calls) out.push_back(c.id);
    return out;
  }
  double tx = 2, ty = 2;
  std::vector<Call> calls;
};

// A project that owns the layer, with a display mode and an aperture setting.
class DisplayProjects : public FakeProjects {
 public:
  const DispModeBlock* GetDispModeBlock(uint32_t) override { return withMode ? &mode.Block() : nullptr; }
  int32_t GetApertureMode(uint32_t) override { return aperture; }
  VltDispMode mode;
  bool withMode = true;
  int32_t aperture = 0;
};

class FindNearestTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    projects.project.SetId(910);
    VltLayerServicesFind()->projects = &projects;
  }
  void TearDown() override { VltLayerServicesFind()->projects = nullptr; }
  void Own(VltLayer& layer, bool current = true) {
    layer.SetOwner(&projects.project);
    projects.currentLayer = current ? layer.GetId() : 0;
  }
  uint8_t* Flags(int set) {
    return projects.mode.Block().FlagSet(set == 0 ? DispModeBlockAt::Foreground : DispModeBlockAt::Background);
  }
  DisplayProjects projects;
};

}  // namespace

TEST_F(FindNearestTest, NodesAreFoundOnlyWhileTheDisplayDrawsTheirShapesOrLabels) {
  VltLayer layer;
  AddNode(layer, {1, 0});
  Own(layer);
  LayerDisp& fore = *layer.GetLayerDisp(kVltKindNode, 0);
  struct Case {
    uint8_t tNode, jNode, nodeAttrib, shape2, attrib1;
    bool found;
  } cases[] = {
      {0, 0, 0, 1, 1, false},  // the mode draws nothing of nodes
      {1, 0, 0, 1, 0, true},   // T nodes drawn, a shape switch of the layer on
      {0, 1, 0, 1, 0, true},   // J nodes drawn
      {1, 1, 0, 0, 1, false},  // nodes drawn by the mode but no shape switch of the layer
      {0, 0, 1, 0, 1, true},   // labels drawn
      {0, 0, 1, 1, 0, false},  // labels switched on by the mode but not by the layer
  };
  for (const Case& c : cases) {
    Flags(0)[DispFlagAt::TNode] = c.tNode;
    Flags(0)[DispFlagAt::JNode] = c.jNode;
    Flags(0)[DispFlagAt::NodeAttrib] = c.nodeAttrib;
    fore.LDShape = {};
    fore.LDAttrib = {};
    fore.LDShape[2] = c.shape2;
    fore.LDAttrib[1] = c.attrib1;
    RecordingSink sink;
    EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindNode, sink, 0, 0), c.found ? 1 : 0)
        << int(c.tNode) << int(c.jNode) << int(c.nodeAttrib) << int(c.shape2) << int(c.attrib1);
    EXPECT_EQ(layer.FindNearestSimple({0, 0}, kVltKindNode, sink), c.found ? 2 : 0);
    // Ignoring the display finds the node whatever it shows.
    RecordingSink all;
    EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindNode, all, 0x8, 0), 1);
  }
}

TEST_F(FindNearestTest, ALayerThatIsNotCurrentIsGatedByTheBackgroundSwitches) {
  VltLayer layer;
  AddPnt(layer, {0.5, 0.5});
  Own(layer, false);
  Flags(0)[DispFlagAt::Pnt] = 1;
  Flags(1)[DispFlagAt::Pnt] = 0;
  Flags(1)[DispFlagAt::PntAttrib] = 0;
  layer.GetLayerDisp(kVltKindPnt, 0)->LDShape[0] = 1;
  layer.GetLayerDisp(kVltKindPnt, 1)->LDShape[0] = 1;
  RecordingSink sink;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, sink, 0, 0), 0);
  projects.currentLayer = layer.GetId();
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, sink, 0, 0), 1);
  // Arcs have their own switches: the point switches do not open them.
  AddArc(layer, {{-1, 1}, {1, 1}});
  Flags(0)[DispFlagAt::ArcLine] = 0;
  Flags(0)[DispFlagAt::ArcVertex] = 0;
  Flags(0)[DispFlagAt::ArcAttrib] = 0;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindArc, sink, 0, 0), 0);
  Flags(0)[DispFlagAt::ArcVertex] = 1;
  layer.GetLayerDisp(kVltKindArc, 0)->LDShape[3] = 1;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindArc, sink, 0, 0), 2);
}

TEST_F(FindNearestTest, EveryArcSegmentInTheBoxIsOfferedAtItsNearestPoint) {
  VltLayer layer;  // no project: no display gate, square aperture
  const int32_t arc = AddArc(layer, {{-5, 1}, {0, 1}, {0, 5}, {5, 5}});
  AddArc(layer, {{10, 10}, {20, 10}});  // box outside the pick box
  RecordingSink sink;
  EXPECT_EQ(layer.FindNearest({0.5, 0}, kVltKindArc, sink, 0, 0), 2);
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_TRUE(sink.calls[0].nearest);
  EXPECT_EQ(sink.calls[0].kind, kVltKindArc);
  EXPECT_EQ(sink.calls[0].layer, int32_t(layer.GetId()));
  EXPECT_EQ(sink.calls[0].id, arc);
  EXPECT_DOUBLE_EQ(sink.calls[0].point.x, 0);
  EXPECT_DOUBLE_EQ(sink.calls[0].point.y, 1);
  EXPECT_DOUBLE_EQ(sink.calls[0].distance, std::hypot(0.5, 1));
  EXPECT_DOUBLE_EQ(sink.calls[1].point.y, 1);  // the end of the vertical segment
  // The keep-all option hands the hits over with AddHit.
  RecordingSink all;
  layer.FindNearest({0.5, 0}, kVltKindArc, all, 0x10000000, 0);
  EXPECT_FALSE(all.calls.at(0).nearest);
}

TEST_F(FindNearestTest, TheRoundApertureOfTheProjectDropsTheBoxCorners) {
  VltLayer layer;
  AddPnt(layer, {1.9, 1.9});  // in the box, outside the ellipse
  const int32_t inside = AddPnt(layer, {0, 1.9});
  Own(layer);
  projects.withMode = false;
  RecordingSink sink;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, sink, 0, 0), 2);
  projects.aperture = 1;
  RecordingSink round;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, round, 0, 0), 1);
  EXPECT_EQ(round.Ids(), std::vector<int32_t>{inside});
}

TEST_F(FindNearestTest, FlaggedItemsAreSkippedOnlyWhenADisplayModeIsKnown) {
  VltLayer layer;
  const int32_t flagged = AddPnt(layer, {1, 0});
  const int32_t marked = AddPnt(layer, {0, 1});
  layer.SetItemFlags(kVltKindPnt, flagged, 0, 0x2);
  layer.SetItemFlags(kVltKindPnt, marked, 0, kVltFlagMark);
  RecordingSink sink;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, sink, 0x2, 0), 2);  // no mode: nothing skipped
  VltDispMode mode;
  RecordingSink withMode;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, withMode, 0x2 | 0x8, 0, &mode.Block()), 1);
  EXPECT_EQ(withMode.Ids(), std::vector<int32_t>{marked});
  RecordingSink onlyMarked;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, onlyMarked, 0x4, 0), 1);
  EXPECT_EQ(onlyMarked.Ids(), std::vector<int32_t>{marked});
}

TEST_F(FindNearestTest, TheKeepAllSearchStopsJustOverTenThousandHits) {
  VltLayer layer;
  ASSERT_EQ(layer.ReservePnts(10100), 1);
  for (int i = 0; i < 10100; ++i) AddPnt(layer, {0, 0});
  RecordingSink sink;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, sink, 0x10000000, 0), 10001);
  RecordingSink nearest;
  EXPECT_EQ(layer.FindNearest({0, 0}, kVltKindPnt, nearest, 0, 0), 10100);
}

TEST_F(FindNearestTest, PolygonSearchesFindTheDeepestContainingPolygon) {
  VltLayer layer;
  RecordingSink sink;
  sink.calls.push_back({});                                          // a hit of an earlier layer
  EXPECT_EQ(layer.FindNearest({1, 1}, kVltKindPol, sink, 0, 0), 0);  // no polygons: 0, not the count
  sink.calls.clear();
  const int32_t outer = AddPol(layer, {AddSquareArc(layer, 0, 0, 10)});
  const int32_t hole = AddPol(layer, {AddSquareArc(layer, 2, 2, 2)}, outer);
  EXPECT_EQ(layer.FindNearest({3, 3}, kVltKindPol, sink, 0, 0), 1);
  EXPECT_EQ(sink.calls[0].id, hole);
  EXPECT_EQ(sink.calls[0].distance, 0);
  EXPECT_EQ(sink.calls[0].point.x, 3);
  sink.calls.clear();
  EXPECT_EQ(layer.FindNearest({7, 7}, kVltKindPol, sink, 0, 0), 1);
  EXPECT_EQ(sink.calls[0].id, outer);
  // An excluded polygon is found only when asked for.
  layer.SetItemFlags(kVltKindPol, hole, 0, kVltFlagExcluded);
  sink.calls.clear();
  EXPECT_EQ(layer.FindNearest({3, 3}, kVltKindPol, sink, 0, 0), 0);
  EXPECT_EQ(layer.FindNearest({3, 3}, kVltKindPol, sink, 0x80000000, 0), 1);
  EXPECT_EQ(sink.calls[0].id, hole);
  // A point on the boundary counts as inside with option 0x20.
  sink.calls.clear();
  EXPECT_EQ(layer.FindNearest({0, 5}, kVltKindPol, sink, 0, 0), 0);
  EXPECT_EQ(layer.FindNearest({0, 5}, kVltKindPol, sink, 0x20, 0), 1);
  EXPECT_EQ(sink.calls[0].id, outer);
}

TEST_F(FindNearestTest, OverlappingTopLevelPolygonsAreAllFoundWhenAsked) {
  VltLayer layer;
  const int32_t a = AddPol(layer, {AddSquareArc(layer, 0, 0, 10)});
  const int32_t b = AddPol(layer, {AddSquareArc(layer, 5, 5, 10)});
  const int32_t inA = AddPol(layer, {AddSquareArc(layer, 1, 1, 2)}, a);
  RecordingSink sink;
  // The deepest polygon only, then with its overlapping siblings added as kept hits.
  EXPECT_EQ(layer.FindNearest({7, 7}, kVltKindPol, sink, 0, 0), 1);
  EXPECT_EQ(sink.Ids(), std::vector<int32_t>{a});
  sink.calls.clear();
  EXPECT_EQ(layer.FindNearest({7, 7}, kVltKindPol, sink, 0x40000000, 0), 2);
  EXPECT_EQ(sink.Ids(), (std::vector<int32_t>{a, b}));
  EXPECT_FALSE(sink.calls[1].nearest);
  // Every containing top-level polygon, by option or by the layer's polygon type; a
  // top-level polygon whose child holds the point is left to that child.
  for (const auto& [options, polType] : {std::pair{0x20000000u, 0}, std::pair{0u, 1}}) {
    layer.PolType = polType;
    sink.calls.clear();
    EXPECT_EQ(layer.FindNearest({7, 7}, kVltKindPol, sink, options, 0), 2);
    EXPECT_EQ(sink.Ids(), (std::vector<int32_t>{a, b}));
    EXPECT_TRUE(sink.calls[1].nearest);
    sink.calls.clear();
    EXPECT_EQ(layer.FindNearest({2, 2}, kVltKindPol, sink, options, 0), 0);
  }
  (void)inA;
}

TEST_F(FindNearestTest, TheMeshCellUnderThePointIsTheHit) {
  VltLayer layer;
  _FRECT extent;
  ASSERT_EQ(layer.GetExtent(extent), 1);
  ASSERT_GT(extent.maxx, extent.minx);
  ASSERT_GT(extent.maxy, extent.miny);
  layer.SetMeshGrid(2, 2);
  const VltMeshCell cell{1, 0};
  const int32_t index = layer.AddMeshCell(&cell);
  const double w = extent.maxx - extent.minx, h = extent.maxy - extent.miny;
  RecordingSink sink;
  EXPECT_EQ(layer.FindNearest({extent.minx + 0.75 * w, extent.miny + 0.25 * h}, kVltKindMeshCell, sink, 0, 0), 1);
  EXPECT_EQ(sink.Ids(), std::vector<int32_t>{index});
  sink.calls.clear();
  EXPECT_EQ(layer.FindNearest({extent.minx + 0.25 * w, extent.miny + 0.25 * h}, kVltKindMeshCell, sink, 0, 0), 0);
  EXPECT_EQ(layer.FindNearest({0, 0}, 8, sink, 0x8, 0), 0);  // not a kind the search serves
}
