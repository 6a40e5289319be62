// Node building and the topology check, on small hand-built layers and on a layer under
// thousands of random edits.
#include <random>

#include "TopologyTestUtil.h"

using namespace topology_test;

namespace {

_FPOINT P(double x, double y, double z = 0) { return {x, y, z}; }

// An arc laid in with AddArcRecord and its points copied in, as bulk importers do.
int32_t BulkArc(VltLayer& layer, std::vector<_FPOINT> points) {
  const int32_t id = layer.AddArcRecord(1, static_cast<int32_t>(points.size()), 0, 0, 0);
  std::copy(points.begin(), points.end(), layer.Arcs().Items[id].Points);
  return id;
}

}  // namespace

TEST_F(TopologyTest, BuildNodesSharesEndsAndDropsArcsWithoutPoints) {
  VltLayer layer;
  const int32_t a = BulkArc(layer, {P(0, 0), P(5, 0)});
  const int32_t b = BulkArc(layer, {P(5, 0), P(5, 5)});
  const int32_t ring = BulkArc(layer, {P(10, 0), P(10, 5), P(15, 5), P(10, 0)});
  const int32_t empty = layer.AddArcRecord(1, 0, 0, 0, 0);
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  EXPECT_EQ(layer.Arcs().Items[a].N2, layer.Arcs().Items[b].N1);
  EXPECT_EQ(ListOf(layer, layer.Arcs().Items[a].N2), (std::vector<int32_t>{-a, b}));
  EXPECT_EQ(ListOf(layer, layer.Arcs().Items[ring].N1), (std::vector<int32_t>{ring, -ring}));
  EXPECT_EQ(layer.Arcs().Items[empty].State, 0);
  EXPECT_EQ(layer.CountNodes(), 4);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, BuildNodesNeverComparesAcrossHashBuckets) {
  VltLayer layer;
  CoordInfoData data = layer.Data();
  data.Tolerance = 1e-6;
  data.FixedTolerance = 1;
  layer.Data() = data;
  BulkArc(layer, {P(0, 0), P(1.0004999, 0)});
  BulkArc(layer, {P(1.0005001, 0), P(3, 0)});
  layer.BuildNodes(0, nullptr);
  EXPECT_EQ(layer.CountNodes(), 4);  // near, yet on either side of a rounding step
}

TEST_F(TopologyTest, BuildNodesComparesHeightOnlyWhenAsked) {
  for (const int32_t flags : {0, 1}) {
    VltLayer layer;
    BulkArc(layer, {P(0, 0), P(5, 0, 0)});
    BulkArc(layer, {P(5, 0, 1), P(9, 0)});
    layer.BuildNodes(flags, nullptr);
    EXPECT_EQ(layer.CountNodes(), flags ? 4 : 3) << "flags " << flags;
  }
}

TEST_F(TopologyTest, BuildNodesPausesTheProjectsUndoAndSwitchesItOnAgainEvenAfterACancel) {
  const struct {
    int32_t flags;
    int cancelAt;  // 0: never
    int result;
    std::vector<bool> switches;
  } cases[] = {
      {0, 0, 1, {false, false, true}},
      {0x10, 0, 1, {}},
      {0, 1, 0, {false, false, true}},  // cancelled in the node pass
  };
  for (const auto& c : cases) {
    VltLayer layer;
    Own(layer);
    BulkArc(layer, {P(0, 0), P(5, 0)});
    projects.undoSwitches.clear();
    projects.undoOn = true;
    CancelAt cancel(c.cancelAt);
    EXPECT_EQ(layer.BuildNodes(c.flags, c.cancelAt ? &cancel : nullptr), c.result) << c.flags;
    EXPECT_EQ(projects.undoSwitches, c.switches) << c.flags << " " << c.cancelAt;
    EXPECT_TRUE(projects.undoOn);
  }
}

TEST_F(TopologyTest, CheckArcsLeavesAConsistentLayerAndItsModifiedStateAlone) {
  for (const bool modified : {false, true}) {
    VltLayer layer;
    Arc(layer, {P(0, 0), P(5, 0), P(5, 5)});
    Arc(layer, {P(10, 0), P(10, 5), P(15, 5), P(10, 0)});
    layer.ClearModified();
    if (modified) layer.SetModified(1);
    ArcCheckStats stats;
    EXPECT_EQ(layer.CheckArcs(-1, &stats, nullptr), 0);
    EXPECT_EQ(stats.NodeRefErrors + stats.ArcEndErrors + stats.ArcsDeleted + stats.PointsRemoved, 0);
    EXPECT_EQ(layer.IsModified(), modified);
  }
}

TEST_F(TopologyTest, CheckArcsRemovesRepeatedPointsWithoutARebuild) {
  VltLayer layer;
  const int32_t a = Arc(layer, {P(0, 0), P(0, 0), P(5, 0)});
  layer.ClearModified();
  ArcCheckStats stats;
  EXPECT_EQ(layer.CheckArcs(1, &stats, nullptr), 0);
  EXPECT_EQ(stats.PointsRemoved, 1);
  EXPECT_EQ(layer.Arcs().Items[a].PointCount, 2);
  EXPECT_FALSE(layer.IsModified());
}

TEST_F(TopologyTest, CheckArcsDeletesOverlongArcsAndRebuildsTheNodes) {
  Setting(u"CheckMaxArcPos", 1000);
  VltLayer layer;
  std::vector<_FPOINT> many;
  for (int i = 0; i < 1001; ++i) many.push_back(P(i, i % 2));
  const int32_t longArc = Arc(layer, many);
  const int32_t other = Arc(layer, {P(-5, 0), P(-1, 0)});
  ArcCheckStats stats;
  EXPECT_EQ(layer.CheckArcs(1, &stats, nullptr), 1);
  EXPECT_EQ(stats.ArcsDeleted, 1);
  EXPECT_EQ(layer.Arcs().Items[longArc].State, 0);
  EXPECT_EQ(layer.CountNodes(), 2);
  EXPECT_EQ(layer.Arcs().Items[other].N1, 1);  // nodes renumbered from 1
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, CheckArcsRepairsNodesThatNameTheWrongArcEnds) {
  VltLayer layer;
  const int32_t a = Arc(layer, {P(0, 0), P(5, 0)});
  Arc(layer, {P(5, 0), P(9, 9)});
  layer.Nodes().Items[layer.Arcs().Items[a].N1].Arcs[0] = -a;  // wrong sign
  ArcCheckStats stats;
  EXPECT_EQ(layer.CheckArcs(1, &stats, nullptr), 1);
  EXPECT_GT(stats.NodeRefErrors, 0);
  EXPECT_EQ(layer.CountNodes(), 3);  // the two ends at (5, 0) now share a node
  EXPECT_EQ(TopologyFault(layer), "");

  // An arc end whose node does not list it.
  const int32_t b = Arc(layer, {P(20, 0), P(25, 0)});
  layer.Arcs().Items[b].N2 = layer.Arcs().Items[b].N1;
  EXPECT_EQ(layer.CheckArcs(1, &stats, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
}

TEST_F(TopologyTest, CheckArcsDeletesPolygonsWhoseBoundaryDoesNotClose) {
  VltLayer layer;
  const int32_t ring = Arc(layer, {P(0, 0), P(0, 5), P(5, 5), P(0, 0)});
  const int32_t open = Arc(layer, {P(10, 0), P(10, 5), P(15, 5)});
  const int32_t good = layer_test::AddPol(layer, {ring});
  const int32_t bad = layer_test::AddPol(layer, {open});
  const int32_t empty = layer_test::AddPol(layer, {});
  ArcCheckStats stats;
  EXPECT_EQ(layer.CheckArcs(-1, &stats, nullptr), 0);
  EXPECT_EQ(stats.PolsDeleted, 2);
  EXPECT_EQ(layer.Pols().Items[good].State, 1);
  EXPECT_EQ(layer.Pols().Items[bad].State, 0);
  EXPECT_EQ(layer.Pols().Items[empty].State, 0);
  EXPECT_EQ(layer.Arcs().Items[ring].RA, good);
}

// Random edits through the primitives never break the topology, and the check keeps it
// whole.
TEST_F(TopologyTest, RandomEditsKeepTheTopologyConsistent) {
  VltLayer layer;
  std::mt19937 random(20240611);
  auto coordinate = [&random] { return double(std::uniform_int_distribution<int>(0, 40)(random)); };
  auto pick = [&random](int32_t count) { return std::uniform_int_distribution<int32_t>(1, count)(random); };
  for (int edit = 0; edit < 10000; ++edit) {
    const int op = std::uniform_int_distribution<int>(0, 9)(random);
    const int32_t arcs = layer.Arcs().Count, nodes = layer.Nodes().Count;
    if (op < 4 || arcs == 0) {
      std::vector<_FPOINT> points;
      const int n = std::uniform_int_distribution<int>(2, 5)(random);
      for (int i = 0; i < n; ++i) points.push_back(P(coordinate(), coordinate()));
      if (op == 0) points.back() = points.front();
      Arc(layer, points);
    } else if (op < 6) {
      layer.DeleteArc(pick(arcs));
    } else if (op < 8 && nodes > 1) {
      layer.MergeNodes(pick(nodes), pick(nodes), op == 7, 2);
    } else {
      layer.JoinArcsAtNode(pick(nodes), 2, 0, nullptr, nullptr);
    }
    const std::string fault = TopologyFault(layer);
    ASSERT_EQ(fault, "") << "after edit " << edit << " (operation " << op << ")";
    if (edit % 100 == 99) {
      // The node and arc-end passes alone find nothing wrong.
      ArcCheckStats stats;
      ASSERT_EQ(layer.CheckArcs(0, &stats, nullptr), 0) << "after edit " << edit;
      ASSERT_EQ(stats.NodeRefErrors + stats.ArcEndErrors, 0);
      // Merges may leave repeated points and arcs shrunk to one place; the full check
      // repairs them, and a second check then has nothing left to do.
      layer.CheckArcs(-1, &stats, nullptr);
      ASSERT_EQ(TopologyFault(layer), "") << "after the check at edit " << edit;
      ASSERT_EQ(layer.CheckArcs(-1, &stats, nullptr), 0) << "after edit " << edit;
      ASSERT_EQ(stats.PointsRemoved + stats.ArcsDeleted, 0);
    }
  }
  // A layer whose node lists were all lost is built back to the same consistency.
  for (int32_t id = 1; id <= layer.Nodes().Count; ++id) layer.Nodes().Items[id].ArcCount = 0;
  EXPECT_EQ(layer.CheckArcs(-1, nullptr, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
  EXPECT_EQ(layer.CheckArcs(-1, nullptr, nullptr), 0);
}
