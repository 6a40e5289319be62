// Arc editing (coincident points, reversal, node moves, splits) and the frame arcs of a
// layer's coordinate descriptor.
#include <gtest/gtest.h>

#include "GeosOracle.h"
#include "TopologyTestUtil.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"

using namespace topology_test;

namespace {

constexpr int32_t kSavedArc = 1, kSavedNode = 2, kSavedPol = 3, kAddedArc = 101, kAddedNode = 102;

class ArcEditTest : public TopologyTest {};

bool SamePoint(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

std::vector<int32_t> PbaOf(VltLayer& layer, int32_t pol) {
  const VltPol& p = layer.Pols().Items[pol];
  return std::vector<int32_t>(p.PBA, p.PBA + p.PBACount);
}

}  // namespace

TEST_F(ArcEditTest, RemoveDupArcPointsKeepsExactEnds) {
  const _FPOINT A{0, 0, 1}, A2{0.0001, 0, 2}, B{5, 5, 3}, B2{5.0001, 5, 4};
  const struct {
    std::vector<_FPOINT> in;
    int result;
    std::vector<_FPOINT> out;  // empty: the arc collapsed
  } cases[] = {
      {{A, A2, A2, B}, 1, {A, B}},
      {{A, B2, B2, B}, 1, {A, B}},
      {{A, A2}, 1, {}},
      {{A, B}, 0, {A, B}},
  };
  for (const auto& c : cases) {
    VltLayer layer;
    CoordInfoData d = layer.Data();
    d.Tolerance = 0.001;
    d.FixedTolerance = 1;
    layer.CoordInfo::SetCoordParam(d);
    const int32_t a = Arc(layer, c.in);
    ASSERT_GT(a, 0);
    EXPECT_EQ(layer.RemoveDupArcPoints(a), c.result);
    if (c.out.empty()) {
      EXPECT_EQ(layer.Arcs().Items[a].State, 0);
      EXPECT_EQ(layer.Arcs().Items[a].PointCount, 0);
      continue;
    }
    const std::vector<_FPOINT> got = PointsOf(layer, a);
    ASSERT_EQ(got.size(), c.out.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SamePoint(got[i], c.out[i])) << i;
  }
  VltLayer layer;
  EXPECT_EQ(layer.RemoveDupArcPoints(1), 0);
}

TEST_F(ArcEditTest, ReverseTwiceRestoresEverythingAndClosedArcsKeepBothSigns) {
  VltLayer layer;
  Own(layer);
  const int32_t a = Arc(layer, {{0, 0, 1}, {3, 1, 2}, {5, 5, 3}});
  const int32_t ring = Arc(layer, {{10, 0}, {10, 5}, {15, 5}, {10, 0}});
  VltArc& arc = layer.Arcs().Items[a];
  arc.RA = 7;
  arc.LA = 9;
  const std::vector<_FPOINT> before = PointsOf(layer, a);
  const int32_t n1 = arc.N1, n2 = arc.N2;
  const auto list1 = ListOf(layer, n1), list2 = ListOf(layer, n2);

  ASSERT_EQ(layer.ReverseArc(a), 1);
  EXPECT_EQ(arc.N1, n2);
  EXPECT_EQ(arc.RA, 9);
  EXPECT_EQ(ListOf(layer, n1), std::vector<int32_t>{-a});
  EXPECT_TRUE(SamePoint(PointsOf(layer, a)[0], before.back()));
  EXPECT_TRUE(Recorded(kSavedArc, a));
  EXPECT_TRUE(Recorded(kSavedNode, n1) && Recorded(kSavedNode, n2));
  EXPECT_EQ(TopologyFault(layer), "");
  ASSERT_EQ(layer.ReverseArc(a), 1);
  const std::vector<_FPOINT> after = PointsOf(layer, a);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SamePoint(after[i], before[i]));
  EXPECT_EQ(arc.N1, n1);
  EXPECT_EQ(arc.N2, n2);
  EXPECT_EQ(arc.RA, 7);
  EXPECT_EQ(arc.LA, 9);
  EXPECT_EQ(ListOf(layer, n1), list1);
  EXPECT_EQ(ListOf(layer, n2), list2);

  ASSERT_EQ(layer.ReverseArc(ring), 1);
  const auto closed = ListOf(layer, layer.Arcs().Items[ring].N1);
  EXPECT_EQ(std::count(closed.begin(), closed.end(), ring), 1);
  EXPECT_EQ(std::count(closed.begin(), closed.end(), -ring), 1);
  EXPECT_EQ(layer.ReverseArc(99), 0);
}

TEST_F(ArcEditTest, ReverseFlipsTheArcInPolygonLists) {
  VltLayer layer;
  const int32_t ring = layer_test::AddSquareArc(layer, 0, 0, 4);
  const int32_t p = layer_test::AddPol(layer, {ring});
  ASSERT_EQ(layer.ReverseArc(ring), 1);
  EXPECT_EQ(PbaOf(layer, p), std::vector<int32_t>{-ring});
}

TEST_F(ArcEditTest, MoveNodeMovesArcEndsAndKeepsZUnlessThreeDimensional) {
  VltLayer layer;
  Own(layer);
  const int32_t a = Arc(layer, {{0, 0, 5}, {5, 0, 0}});
  const int32_t b = Arc(layer, {{5, 5, 0}, {0, 0, 7}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  const int32_t node = layer.Arcs().Items[a].N1;
  ASSERT_EQ(layer.Arcs().Items[b].N2, node);

  const double za = PointsOf(layer, a)[0].z, zb = PointsOf(layer, b)[1].z;
  projects.undo.clear();
  const _FPOINT here = layer.Nodes().Items[node].Pos;
  EXPECT_EQ(layer.MoveNode(node, &here, 0), 0);
  EXPECT_TRUE(projects.undo.empty());

  const _FPOINT to{1, 2, 99};
  EXPECT_EQ(layer.MoveNode(node, &to, 0), 1);
  EXPECT_EQ(layer.Nodes().Items[node].Pos.x, 1);
  EXPECT_NE(layer.Nodes().Items[node].Pos.z, 99);
  EXPECT_EQ(PointsOf(layer, a)[0].z, za);
  EXPECT_EQ(PointsOf(layer, b)[1].z, zb);
  EXPECT_EQ(PointsOf(layer, b)[1].y, 2);
  EXPECT_TRUE(Recorded(kSavedArc, a) && Recorded(kSavedArc, b) && Recorded(kSavedNode, node));
  EXPECT_EQ(TopologyFault(layer), "");

  EXPECT_EQ(layer.MoveNode(node, &to, 4), 1);
  EXPECT_EQ(layer.Nodes().Items[node].Pos.z, 99);
  EXPECT_EQ(PointsOf(layer, a)[0].z, 99);
  const _FPOINT flat{3, 3, 50};
  EXPECT_EQ(layer.MoveNode(node, &flat, 4 | 8), 1);
  EXPECT_EQ(layer.Nodes().Items[node].Pos.z, 50);
  EXPECT_EQ(PointsOf(layer, a)[0].z, 99);
  EXPECT_EQ(layer.MoveNode(0, &flat, 0), 0);
}

TEST_F(ArcEditTest, SplitArcRefusalsChangeNothing) {
  VltLayer layer;
  Own(layer);
  const int32_t a = Arc(layer, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  const _FPOINT nearFirst{0.0, 0.0};
  const struct {
    int32_t vertex;
    const _FPOINT* insert;
    uint32_t flags;
  } refused[] = {{0, nullptr, 0}, {4, nullptr, 0}, {4, &nearFirst, 0}, {0, &nearFirst, 8}, {-1, nullptr, 0}};
  for (const auto& r : refused) {
    projects.undo.clear();
    EXPECT_EQ(layer.SplitArc(a, r.vertex, r.insert, nullptr, r.flags), 0) << r.vertex;
    EXPECT_TRUE(projects.undo.empty());
    EXPECT_EQ(layer.Nodes().Count, 2);
    EXPECT_EQ(layer.Arcs().Count, 1);
  }
  EXPECT_EQ(layer.SplitArc(7, 1, nullptr, nullptr, 0), 0);
}

TEST_F(ArcEditTest, SplitArcThatCannotMakeItsArcLeavesNoOrphanNode) {
  VltLayer layer;
  Own(layer);
  const int32_t a = Arc(layer, {{0, 0}, {1, 0}, {2, 0}});
  // The arc array claims to be as large as arc ids can number, so it cannot grow; it
  // is put back before anything reads it whole.
  VltItemStore<VltArc>& store = layer.Arcs();
  const int32_t count = store.Count, capacity = store.Capacity;
  store.Count = INT32_MAX - 300;
  store.Capacity = store.Count + 2;
  projects.undo.clear();
  const int32_t node = layer.SplitArc(a, 1, nullptr, nullptr, 0);
  store.Count = count;
  store.Capacity = capacity;
  EXPECT_EQ(node, 0);
  EXPECT_EQ(layer.Nodes().Count, 2);
  EXPECT_EQ(layer.Arcs().Count, 1);
  EXPECT_EQ(PointsOf(layer, a).size(), 3u);
  EXPECT_TRUE(projects.undo.empty());
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(ArcEditTest, SplitArcAtANeighbouringVertexWithFlag8) {
  VltLayer layer;
  Own(layer);
  const int32_t a = Arc(layer, {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}});
  const int32_t oldEnd = layer.Arcs().Items[a].N2;
  const _FPOINT onVertex2{2, 0, 77};
  EXPECT_EQ(layer.SplitArc(a, 1, &onVertex2, nullptr, 0), 0);
  int32_t newArc = 0;
  const int32_t node = layer.SplitArc(a, 1, &onVertex2, &newArc, 8);
  ASSERT_GT(node, 0);
  EXPECT_TRUE(SamePoint(layer.Nodes().Items[node].Pos, _FPOINT(2, 0, 3)));
  EXPECT_EQ(ListOf(layer, node), (std::vector<int32_t>{-a, newArc}));
  EXPECT_EQ(layer.Arcs().Items[a].N2, node);
  EXPECT_EQ(layer.Arcs().Items[newArc].N1, node);
  EXPECT_EQ(layer.Arcs().Items[newArc].N2, oldEnd);
  EXPECT_EQ(PointsOf(layer, a).size(), 3u);
  EXPECT_EQ(PointsOf(layer, newArc).size(), 3u);
  EXPECT_EQ(ListOf(layer, oldEnd), std::vector<int32_t>{-newArc});
  EXPECT_TRUE(Recorded(kAddedArc, newArc) && Recorded(kAddedNode, node) && Recorded(kSavedArc, a));
  EXPECT_EQ(TopologyFault(layer), "");

  // An inserted point takes the vertex's z unless asked to keep its own.
  const _FPOINT mid{0.5, 0, 40};
  int32_t third = 0;
  ASSERT_GT(layer.SplitArc(a, 0, &mid, &third, 0), 0);
  EXPECT_EQ(PointsOf(layer, third)[0].z, 1);
  const _FPOINT mid2{0.25, 0, 40};
  int32_t fourth = 0;
  ASSERT_GT(layer.SplitArc(a, 0, &mid2, &fourth, 2), 0);
  EXPECT_EQ(PointsOf(layer, fourth)[0].z, 40);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(ArcEditTest, SplitArcWithFlag4WidensBothSidePolygons) {
  VltLayer layer;
  const int32_t shared = Arc(layer, {{0, 0}, {0, 2}, {0, 4}});
  const int32_t right = Arc(layer, {{0, 4}, {4, 4}, {4, 0}, {0, 0}});
  const int32_t left = Arc(layer, {{0, 0}, {-4, 0}, {-4, 4}, {0, 4}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  const int32_t pr = layer_test::AddPol(layer, {shared, right});
  const int32_t pl = layer_test::AddPol(layer, {left, -shared});
  int32_t newArc = 0;
  ASSERT_GT(layer.SplitArc(shared, 1, nullptr, &newArc, 4), 0);
  EXPECT_EQ(PbaOf(layer, pr), (std::vector<int32_t>{shared, newArc, right}));
  EXPECT_EQ(PbaOf(layer, pl), (std::vector<int32_t>{left, -newArc, -shared}));
  EXPECT_NEAR(layer.GetPolArea(pr, false, 0), layer.GetPolArea(pl, false, 0), 1e-12);
  EXPECT_NEAR(std::fabs(layer.GetPolArea(pr, false, 0)), 16, 1e-12);
}

#ifndef TRH_NO_GEOS
TEST_F(ArcEditTest, SplitPartsUnionToTheOldLine) {
  VltLayer layer;
  const int32_t a = Arc(layer, {{0, 0}, {3, 1}, {5, -2}, {8, 4}, {9, 9}});
  GEOSContextHandle_t h = GEOS_init_r();
  auto line = [&](int32_t id) {
    const std::vector<_FPOINT> pts = PointsOf(layer, id);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(pts.size()), 2);
    for (size_t i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, unsigned(i), pts[i].x, pts[i].y);
    return GEOSGeom_createLineString_r(h, seq);
  };
  GEOSGeometry* whole = line(a);
  const _FPOINT inserted{4, -0.5};
  int32_t b = 0;
  ASSERT_GT(layer.SplitArc(a, 1, &inserted, &b, 0), 0);
  GEOSGeometry* first = line(a);
  GEOSGeometry* second = line(b);
  GEOSGeometry* joined = GEOSUnion_r(h, first, second);
  GEOSGeometry* merged = GEOSLineMerge_r(h, joined);
  // The old line with the inserted point on its segment 1-2 is the same set of points
  // only when the point lies on that segment: compare against the line through it.
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 6, 2);
  const _FPOINT expect[] = {{0, 0}, {3, 1}, {4, -0.5}, {5, -2}, {8, 4}, {9, 9}};
  for (unsigned i = 0; i < 6; ++i) GEOSCoordSeq_setXY_r(h, seq, i, expect[i].x, expect[i].y);
  GEOSGeometry* target = GEOSGeom_createLineString_r(h, seq);
  EXPECT_EQ(GEOSEquals_r(h, merged, target), 1);
  EXPECT_EQ(GEOSEquals_r(h, merged, whole), 1);
  for (GEOSGeometry* g : {whole, first, second, joined, merged, target}) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}
#endif

TEST_F(ArcEditTest, SplitUndoneThroughTheProjectRestoresEveryLiveItem) {
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  auto project = std::make_unique<VltMgr>(0);
  auto* layer = new VltLayer();
  project->AddLayer(layer);
  const int32_t a = Arc(*layer, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
  const int32_t c = Arc(*layer, {{3, 1}, {5, 5}});
  ASSERT_EQ(layer->BuildNodes(0, nullptr), 1);
  const std::vector<_FPOINT> before = PointsOf(*layer, a);
  const int32_t end = layer->Arcs().Items[a].N2;
  const auto endList = ListOf(*layer, end);
  ASSERT_EQ(project->UndoBeginStep(u"Split", nullptr), 1);
  int32_t b = 0;
  const int32_t node = layer->SplitArc(a, 1, nullptr, &b, 1);
  ASSERT_GT(node, 0);
  ASSERT_GT(project->Undo(nullptr, nullptr), 0);
  EXPECT_FALSE(layer->GetArc(b));
  EXPECT_FALSE(layer->GetNode(node));
  const std::vector<_FPOINT> after = PointsOf(*layer, a);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SamePoint(after[i], before[i]));
  EXPECT_EQ(layer->Arcs().Items[a].N2, end);
  EXPECT_EQ(ListOf(*layer, end), endList);
  EXPECT_TRUE(layer->GetArc(c));
  EXPECT_EQ(TopologyFault(*layer), "");
}

// ---- frame arcs ----

class FrameArcsTest : public TopologyTest {
 protected:
  // A plane frame of 0..100 x 0..100.
  static void Frame(VltLayer& layer) {
    const _FPOINT corners[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    CoordInfoData d = layer.Data();
    d.Type = CoordInfoData::kTypePlane;
    d.Tolerance = 0.01;
    d.FixedTolerance = 1;
    layer.CoordInfo::SetCoordParam(d);
    ASSERT_EQ(layer.SetCorners(corners), 1);
  }
  static int32_t ArcsBetween(VltLayer& layer, int32_t n1, int32_t n2) {
    int32_t k = 0;
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
      const VltArc* a = layer.GetArc(id);
      k += a && ((a->N1 == n1 && a->N2 == n2) || (a->N1 == n2 && a->N2 == n1));
    }
    return k;
  }
};

TEST_F(FrameArcsTest, EmptyLayerGetsOneClosedArc) {
  VltLayer layer;
  Frame(layer);
  const int32_t a = layer.AddFrameArcs(0);
  ASSERT_GT(a, 0);
  EXPECT_EQ(PointsOf(layer, a).size(), 5u);
  const int32_t node = layer.Arcs().Items[a].N1;
  EXPECT_EQ(ListOf(layer, node), (std::vector<int32_t>{a, -a}));
}

TEST_F(FrameArcsTest, NodesOnASideAreSnappedAndChained) {
  VltLayer layer;
  Frame(layer);
  const int32_t a = Arc(layer, {{0.005, 50}, {50, 50}});
  const int32_t far = Arc(layer, {{0.02, 70}, {50, 70}});
  const int32_t onSide = layer.Arcs().Items[a].N1;
  ASSERT_EQ(layer.AddFrameArcs(0), 1);
  EXPECT_EQ(layer.Nodes().Items[onSide].Pos.x, 0);
  EXPECT_EQ(PointsOf(layer, a)[0].x, 0);
  EXPECT_EQ(PointsOf(layer, far)[0].x, 0.02);  // two tolerances away: not on the side
  const int32_t ll = layer.GetOrCreateNodeAt({0, 0}), ul = layer.GetOrCreateNodeAt({0, 100});
  EXPECT_EQ(ArcsBetween(layer, ll, onSide), 1);
  EXPECT_EQ(ArcsBetween(layer, onSide, ul), 1);
  EXPECT_EQ(ArcsBetween(layer, ll, ul), 0);
  EXPECT_EQ(TopologyFault(layer), "");
  const int32_t arcs = layer.Arcs().Count;
  ASSERT_EQ(layer.AddFrameArcs(0), 1);
  EXPECT_EQ(layer.Arcs().Count, arcs);
}

TEST_F(FrameArcsTest, CornerOnAnInnerVertexSplitsThatArc) {
  VltLayer layer;
  Frame(layer);
  const int32_t a = Arc(layer, {{-10, 100}, {0, 100}, {10, 110}});
  const int32_t nodes = layer.Nodes().Count;
  ASSERT_EQ(layer.AddFrameArcs(0), 1);
  EXPECT_EQ(PointsOf(layer, a).size(), 2u);
  const int32_t ul = layer.Arcs().Items[a].N2;
  EXPECT_EQ(layer.Nodes().Items[ul].Pos.x, 0);
  EXPECT_EQ(layer.Nodes().Items[ul].Pos.y, 100);
  EXPECT_EQ(layer.Nodes().Count, nodes + 4);  // the split node and three free corners
  EXPECT_EQ(TopologyFault(layer), "");
}

#ifndef TRH_NO_GEOS
TEST_F(FrameArcsTest, FramedLinesMakeTheFacesPolygonizeMakes) {
  VltLayer layer;
  Frame(layer);
  Arc(layer, {{0, 30}, {40, 60}, {100, 30}});
  Arc(layer, {{60, 0}, {60, 45}});
  Arc(layer, {{20, 100}, {30, 80}, {50, 100}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  ASSERT_EQ(layer.AddFrameArcs(0), 1);
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  bool available = false;
  std::vector<double> expected = geos_oracle::PolygonizeAreas(layer, &available);
  ASSERT_EQ(layer.MakePolLabelsDefault(false, nullptr, nullptr), 1);
  std::vector<double> got;
  for (int32_t p = 1; p <= layer.Pols().Count; ++p)
    if (layer.GetPol(p)) got.push_back(std::fabs(layer.GetPolArea(p, true, 0)));
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9);
}
#endif
