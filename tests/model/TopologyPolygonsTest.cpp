// Polygons from the arc network: arc order and ring walks, the rebuild of all polygons
// with their tree, attributes and label points, the cover quadtree's polygon search, and
// the copy of the marked items of a layer.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeosOracle.h"
#include "TopologyTestUtil.h"
#include "foundation/KwProgress.h"
#include "model/layer/VltLayerCoverQuad.h"
#include "model/layer/ArcCheckStats.h"
#include "model/topology/MakePolStats.h"
#include "model/topology/NodeArcOrder.h"

namespace {

using topology_test::Arc;

class PolygonsTest : public topology_test::TopologyTest {};

// Arcs from point lists, then shared nodes at coincident ends.
void Network(VltLayer& layer, std::initializer_list<std::vector<_FPOINT>> arcs) {
  for (const auto& points : arcs) Arc(layer, points);
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
}

// A 4 x 4 square split by the line x = 2.
void SplitSquare(VltLayer& layer) {
  Network(layer, {{{0, 0, 0}, {2, 0, 0}},
                  {{2, 0, 0}, {4, 0, 0}},
                  {{4, 0, 0}, {4, 4, 0}},
                  {{4, 4, 0}, {2, 4, 0}},
                  {{2, 4, 0}, {0, 4, 0}},
                  {{0, 4, 0}, {0, 0, 0}},
                  {{2, 0, 0}, {2, 4, 0}}});
}

std::vector<_FPOINT> Square(double x0, double y0, double size) {
  return {{x0, y0, 0}, {x0, y0 + size, 0}, {x0 + size, y0 + size, 0}, {x0 + size, y0, 0}, {x0, y0, 0}};
}

// The polygon whose rings contain the point, by an independent angle-sum test over the
// polygon's own boundary (children not subtracted).
bool Inside(VltLayer& layer, int32_t polId, const _FPOINT& p) {
  const VltPol* pol = layer.GetPol(polId);
  return pol && PolRingsWinding(p, pol->PBA, pol->PBACount, layer) == 1;
}

// Answers "stop" at the n-th report (SetRatio and SetPos counted together).
class CancelAt : public KwProgress {
 public:
  explicit CancelAt(int n) : m_left(n) {}
  int32_t SetRatio(double) override { return --m_left == 0; }
  int32_t SetPos(int64_t, int64_t) override { return --m_left == 0; }

 private:
  int m_left;
};

TEST(NodeArcOrder, AnglesOfAxesAndQuadrants) {
  constexpr double pi = std::numbers::pi;
  const struct {
    double dx, dy, angle;
  } cases[] = {{0, 1, pi / 2}, {0, -1, 3 * pi / 2}, {0, 0, pi / 2},       {1, 0, 0},          {-1, 0, pi},
               {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4}};
  for (const auto& c : cases) EXPECT_NEAR(AngleOfVectorEps(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
}

TEST(NodeArcOrder, SameFirstDirectionIsOrderedByLaterPoints) {
  VltArc arcs[3];
  _FPOINT a[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  _FPOINT b[] = {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}};
  arcs[1].Points = a;
  arcs[1].PointCount = 3;
  arcs[2].Points = b;
  arcs[2].PointCount = 3;
  const NodeArcLess less{arcs, 2, {0, 0, 0}};
  // Arc 2 bends below the axis (angle near 2 pi), arc 1 above it.
  EXPECT_TRUE(less(1, 2));
  EXPECT_FALSE(less(2, 1));
  EXPECT_FALSE(less(1, 1));
}

TEST_F(PolygonsTest, RingWalksAroundASquareInBothDirections) {
  VltLayer layer;
  Network(layer, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}}});
  const int32_t start = layer.Arcs().Items[1].N1;
  std::vector<int32_t> ring;
  ASSERT_EQ(layer.TraceRing(1, start, false, ring), 1);
  EXPECT_EQ(ring, (std::vector<int32_t>{1, 2, 3, 4}));
  double area = 0;
  EXPECT_TRUE(layer.TracedRingArea(ring.data(), 4, area));
  EXPECT_DOUBLE_EQ(area, -1);  // the outside of the network
  const int32_t end = layer.Arcs().Items[1].N2;
  ASSERT_EQ(layer.TraceRing(-1, end, false, ring), 1);
  EXPECT_EQ(ring, (std::vector<int32_t>{-1, -4, -3, -2}));
  EXPECT_TRUE(layer.TracedRingArea(ring.data(), 4, area));
  EXPECT_DOUBLE_EQ(area, 1);  // the face inside
}

TEST_F(PolygonsTest, AWalkRoundATouchingNodeErasesItsLoop) {
  // Two triangles touching at (0, 0): the outside walk meets that node twice.
  VltLayer layer;
  Network(layer, {{{0, 0, 0}, {-2, 1, 0}}, {{-2, 1, 0}, {-2, -1, 0}}, {{-2, -1, 0}, {0, 0, 0}},
                  {{0, 0, 0}, {2, 1, 0}}, {{2, 1, 0}, {2, -1, 0}}, {{2, -1, 0}, {0, 0, 0}}});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 0, nullptr), 1);  // sorts the node lists
  EXPECT_EQ(layer.CountPols(), 2);
  int outside = 0;
  for (int32_t a = 1; a <= 6; ++a)
    for (const int32_t e : {a, -a}) {
      const VltArc& arc = layer.Arcs().Items[a];
      std::vector<int32_t> ring;
      ASSERT_EQ(layer.TraceRing(e, e > 0 ? arc.N1 : arc.N2, false, ring), 1) << e;
      std::vector<int32_t> nodes;
      for (const int32_t r : ring) nodes.push_back(r > 0 ? layer.Arcs().Items[r].N1 : layer.Arcs().Items[-r].N2);
      std::sort(nodes.begin(), nodes.end());
      EXPECT_EQ(std::adjacent_find(nodes.begin(), nodes.end()), nodes.end()) << "entry " << e << " repeats a node";
      double area = 0;
      ASSERT_TRUE(layer.TracedRingArea(ring.data(), int32_t(ring.size()), area));
      outside += area < 0;
    }
  EXPECT_GT(outside, 0);
}

TEST_F(PolygonsTest, RingWalkFailuresGiveTheirCodes) {
  VltLayer layer;
  // A dangling arc: walking out to its free end is a dead end and sets no mark.
  Network(layer, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}});
  std::vector<int32_t> ring;
  EXPECT_EQ(layer.TraceRing(1, layer.Arcs().Items[1].N1, false, ring), 3);
  EXPECT_EQ(layer.Arcs().Items[1].Flags & 4, 0u);
  // A closed arc of three points is degenerate and gets the error mark.
  const int32_t loop = Arc(layer, {{5, 5, 0}, {6, 5, 0}, {5, 5, 0}});
  layer.BuildNodes(0, nullptr);
  EXPECT_EQ(layer.TraceRing(loop, layer.Arcs().Items[loop].N1, false, ring), 2);
  EXPECT_EQ(layer.Arcs().Items[loop].Flags & 4, 4u);
}

TEST_F(PolygonsTest, SplitSquareGivesTwoPolygonsUnderTheRoot) {
  VltLayer layer;
  SplitSquare(layer);
  MakePolStats stats;
  ASSERT_EQ(layer.MakePolLabels(false, &stats, 1, nullptr), 1);
  EXPECT_EQ(stats.Counters[0], 2);
  ASSERT_EQ(layer.Pols().Count, 2);
  const VltPol& root = layer.Pols().Items[0];
  ASSERT_EQ(root.PCHCount, 2);
  for (int32_t p = 1; p <= 2; ++p) {
    const VltPol* pol = layer.GetPol(p);
    ASSERT_TRUE(pol);
    EXPECT_EQ(pol->PAR, 0);
    EXPECT_DOUBLE_EQ(layer.GetPolArea(p, false, 0), 8);
    EXPECT_EQ(pol->Label.z, 1);
    EXPECT_TRUE(Inside(layer, p, pol->Label)) << p;
  }
  EXPECT_EQ(layer.PolType, 0);
  // The middle arc has a polygon on each side, the rim arcs one.
  const VltArc& middle = layer.Arcs().Items[7];
  EXPECT_NE(middle.RA, 0);
  EXPECT_NE(middle.LA, 0);
  EXPECT_NE(middle.RA, middle.LA);
  const VltArc& rim = layer.Arcs().Items[1];
  EXPECT_EQ((rim.RA == 0) + (rim.LA == 0), 1);
}

TEST_F(PolygonsTest, SquareInSquareNestsAndKeepsTheLabelOutOfTheHole) {
  VltLayer layer;
  Network(layer, {Square(0, 0, 10), Square(4, 4, 2)});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 2);
  // Sorted by area: the inner square is polygon 1.
  const VltPol& inner = layer.Pols().Items[1];
  const VltPol& outer = layer.Pols().Items[2];
  EXPECT_EQ(inner.PAR, 2);
  EXPECT_EQ(outer.PAR, 0);
  ASSERT_EQ(outer.PCHCount, 1);
  EXPECT_EQ(outer.PCH[0], 1);
  ASSERT_EQ(layer.Pols().Items[0].PCHCount, 1);
  EXPECT_TRUE(Inside(layer, 2, outer.Label));
  EXPECT_FALSE(Inside(layer, 1, outer.Label));
  EXPECT_EQ(layer.HitPol(outer.Label, 0, 0), 2);

  VltLayerCoverQuad cover;
  cover.BuildPols(layer);
  EXPECT_TRUE(cover.IsKind(kVltKindPol));
  EXPECT_EQ(cover.FindPol({5, 5, 0}, 0), 1);
  EXPECT_EQ(cover.FindPol({1, 1, 0}, 0), 2);
  EXPECT_EQ(cover.FindPol({20, 20, 0}, 0), 0);
  // As a hole polygon the inner square answers only when holes count.
  layer.Pols().Items[1].Flags = kVltFlagExcluded;
  EXPECT_EQ(cover.FindPol({5, 5, 0}, 0), 0);
  EXPECT_EQ(cover.FindPol({5, 5, 0}, 0x8000), 1);
  EXPECT_EQ(cover.FindPolAt({5, 5, 0}, nullptr, 0x8000), 1);
  EXPECT_EQ(cover.FindPolAt({1, 1, 0}, nullptr, 0x8000), 2);
  EXPECT_EQ(cover.FindPolAt({5, 5, 0}, nullptr, 0), 0);
}

TEST_F(PolygonsTest, CoverOfALayerWithoutPolygonsFindsNothing) {
  VltLayer layer;
  SplitSquare(layer);
  VltLayerCoverQuad cover;
  cover.BuildPols(layer);
  EXPECT_EQ(cover.FindPolAt({1, 1, 0}, nullptr, 0x8000), 0);
  EXPECT_EQ(cover.FindPol({1, 1, 0}, 0), 0);
  VltLayerCoverQuad arcs;
  arcs.BuildArcs(layer);
  EXPECT_EQ(arcs.NearestArc({2.1, 1, 0}, {0.5, 0.5, 0}), 7);
  EXPECT_EQ(arcs.NearestArc({3, 2, 0}, {0.5, 0.5, 0}), 0);  // nothing within the box
}

TEST_F(PolygonsTest, DanglingArcIsLeftOutOfItsFace) {
  VltLayer layer;
  Network(layer, {{{0, 0, 0}, {4, 0, 0}},
                  {{4, 0, 0}, {4, 4, 0}},
                  {{4, 4, 0}, {0, 4, 0}},
                  {{0, 4, 0}, {0, 0, 0}},
                  {{4, 4, 0}, {3, 3, 0}}});
  MakePolStats stats;
  ASSERT_EQ(layer.MakePolLabels(false, &stats, 1, nullptr), 1);
  // Walks that turn into the dangling arc stop at its free end, the walk starting there
  // meets its own arc again; the face is traced from its corner without the dangling arc.
  EXPECT_GE(stats.Counters[3] + stats.Counters[4], 1);
  ASSERT_EQ(layer.Pols().Count, 1);
  EXPECT_EQ(layer.Pols().Items[1].PBACount, 4);
  EXPECT_DOUBLE_EQ(layer.GetPolArea(1, false, 0), 16);
  EXPECT_TRUE(Inside(layer, 1, layer.Pols().Items[1].Label));
}

TEST_F(PolygonsTest, MicroPolygonsMarkTheirArcs) {
  // With grid scale 1 a 1 x 1 square's diagonal (1.41) exceeds its area; a 2 x 2 one's does not.
  const struct {
    double size;
    int32_t micro;
  } cases[] = {{1, 1}, {2, 0}};
  for (const auto& c : cases) {
    VltLayer layer;
    layer.Data().PaperResolution[0] = layer.Data().PaperResolution[1] = 1;
    layer.Recalc();
    ASSERT_EQ(layer.GetGridScale()[0], 1);
    Network(layer, {Square(0, 0, c.size)});
    MakePolStats stats;
    ASSERT_EQ(layer.MakePolLabels(false, &stats, 1, nullptr), 1);
    EXPECT_EQ(stats.Counters[6], c.micro) << c.size;
    EXPECT_EQ((layer.Arcs().Items[1].Flags & 4) != 0, c.micro == 1) << c.size;
    // With the test switched off nothing is marked.
    layer.Arcs().Items[1].Flags = 0;
    ASSERT_EQ(layer.MakePolLabels(false, &stats, 0x08000001, nullptr), 1);
    EXPECT_EQ(stats.Counters[6], 0);
  }
}

TEST_F(PolygonsTest, HoleMarksSurviveTheRebuildWhenAsked) {
  VltLayer layer;
  Network(layer, {Square(0, 0, 10), Square(4, 4, 2)});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  layer.Pols().Items[1].Flags = kVltFlagExcluded;  // the inner square is a hole
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 0x04000001, nullptr), 1);
  EXPECT_EQ(layer.Pols().Items[layer.HitPol({5, 5, 0}, 0, 0x8000)].Flags, kVltFlagExcluded);
  EXPECT_EQ(layer.Pols().Items[layer.HitPol({1, 1, 0}, 0, 0x8000)].Flags, 0u);
  // Without the option the marks are gone.
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  EXPECT_EQ(layer.Pols().Items[1].Flags | layer.Pols().Items[2].Flags, 0u);
}

TEST_F(PolygonsTest, NodeListNamingMissingArcsIsSkipped) {
  VltLayer layer;
  SplitSquare(layer);
  // A damaged file: a node lists arcs that do not exist.
  VltNode& node = layer.Nodes().Items[1];
  int32_t* grown =
      static_cast<int32_t*>(layer.ReallocBlock(node.Arcs, size_t(node.ArcCount) * 4, size_t(node.ArcCount + 2) * 4));
  ASSERT_TRUE(grown);
  node.Arcs = grown;
  node.Arcs[node.ArcCount++] = 99999;
  node.Arcs[node.ArcCount++] = -77777;
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  EXPECT_EQ(layer.Pols().Count, 2);
}

TEST_F(PolygonsTest, NoClosedFaceKeepsTheOldPolygons) {
  VltLayer layer;
  Network(layer, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}});
  EXPECT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 0);
  EXPECT_EQ(layer.Pols().Count, 0);
}

TEST_F(PolygonsTest, CancelLeavesThePolygonsAsTheyWere) {
  // Reports come once per pass here: 1 rings, 2 interior points, 3 nesting, 4 labels.
  for (int report : {1, 2, 3}) {
    VltLayer layer;
    SplitSquare(layer);
    ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
    const VltPol& first = layer.Pols().Items[1];
    const std::vector<int32_t> before(first.PBA, first.PBA + first.PBACount);
    Arc(layer, {{-1, -1, 0}, {-1, 5, 0}, {5, 5, 0}, {5, -1, 0}, {-1, -1, 0}});  // a frame around it
    layer.BuildNodes(0, nullptr);
    CancelAt cancel(report);
    EXPECT_EQ(layer.MakePolLabels(false, nullptr, 1, &cancel), 0) << report;
    ASSERT_EQ(layer.Pols().Count, 2) << report;
    const VltPol& now = layer.Pols().Items[1];
    EXPECT_EQ(std::vector<int32_t>(now.PBA, now.PBA + now.PBACount), before) << report;
    EXPECT_EQ(layer.Pols().Items[0].PCHCount, 2) << report;
  }
  // A cancel in the label pass only stops the labels: the rebuild completes.
  VltLayer layer;
  SplitSquare(layer);
  CancelAt cancel(4);
  EXPECT_EQ(layer.MakePolLabels(false, nullptr, 1, &cancel), 1);
  EXPECT_EQ(layer.Pols().Count, 2);
  EXPECT_EQ(layer.Pols().Items[1].Label.z, 0);
}

// Keeps every status text shown, starting from a text of its own.
class StatusLog : public KwProgress {
 public:
  int32_t GetStatusText(KwString& out) override {
    out = texts.back();
    return 1;
  }
  void SetStatusText(const KwString& text) override { texts.push_back(text); }
  std::vector<KwString> texts{u"読込"};
};

TEST_F(PolygonsTest, PassesAreShownAfterTheStatusTextWhichComesBack) {
  VltLayer layer;
  SplitSquare(layer);
  StatusLog log;
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, &log), 1);
  EXPECT_EQ(log.texts,
            (std::vector<KwString>{u"読込", u"読込 pass1 ", u"読込 pass2 ", u"読込 pass3 ", u"読込 pass4 ", u"読込"}));
}

TEST_F(PolygonsTest, NewFacesTakeTheRecordOfTheirOldPolygon) {
  VltLayer layer;
  // The split square with nodes halfway up the middle line and the right edge.
  Network(layer, {{{0, 0, 0}, {2, 0, 0}},
                  {{2, 0, 0}, {4, 0, 0}},
                  {{4, 0, 0}, {4, 2, 0}},
                  {{4, 2, 0}, {4, 4, 0}},
                  {{4, 4, 0}, {2, 4, 0}},
                  {{2, 4, 0}, {0, 4, 0}},
                  {{0, 4, 0}, {0, 0, 0}},
                  {{2, 0, 0}, {2, 2, 0}},
                  {{2, 2, 0}, {2, 4, 0}}});
  VltDb* db = layer.GetDb(kVltKindPol);
  ASSERT_TRUE(db);
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 0x80000001, nullptr), 1);
  // Without old polygons every face's source is 0.
  EXPECT_EQ(layer.Pols().Items[1].TM, 0u);
  // Split the right half (x 2..4) again; both of its parts come from the same old polygon.
  const int32_t right = layer.HitPol({3, 1, 0}, 0, 0);
  ASSERT_GT(right, 0);
  db = layer.GetDb(kVltKindPol);
  db->AddFieldNamed(kVltTypeInteger, u"番号", 0, 0);
  db->SetRecordCount(2);
  db->SetInt(0, 0, -1);  // the template record
  db->SetInt(0, right, 77);
  db->SetInt(0, 3 - right, 11);
  Arc(layer, {{2, 2, 0}, {4, 2, 0}});
  layer.BuildNodes(0, nullptr);
  MakePolStats stats;
  ASSERT_EQ(layer.MakePolLabels(false, &stats, 0x80000001, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 3);
  EXPECT_EQ(int32_t(layer.Pols().Items[layer.HitPol({3, 1, 0}, 0, 0)].TM), right);
  EXPECT_EQ(int32_t(layer.Pols().Items[layer.HitPol({3, 3, 0}, 0, 0)].TM), right);
  // The cut-off faces mix the old polygon with the new arc's empty side.
  EXPECT_EQ(stats.Counters[5], 2);
  db = layer.GetDb(kVltKindPol);
  ASSERT_EQ(db->GetRecordCount(), 3);
  EXPECT_EQ(db->GetInt(0, layer.HitPol({3, 1, 0}, 0, 0)), 77);
  EXPECT_EQ(db->GetInt(0, layer.HitPol({3, 3, 0}, 0, 0)), 77);
  EXPECT_EQ(db->GetInt(0, layer.HitPol({1, 1, 0}, 0, 0)), 11);
  EXPECT_EQ(db->GetInt(0, 0), -1);
}

TEST_F(PolygonsTest, ConcaveShapeLabelLiesInside) {
  VltLayer layer;
  // A U whose area centroid falls into the notch.
  Network(layer, {{{0, 0, 0}, {0, 6, 0}, {2, 6, 0}, {2, 2, 0}, {4, 2, 0}, {4, 6, 0}, {6, 6, 0}, {6, 0, 0}, {0, 0, 0}}});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 1);
  EXPECT_TRUE(Inside(layer, 1, layer.Pols().Items[1].Label));
  for (int32_t mode : {0, 5, 11}) {
    _FPOINT p;
    ASSERT_TRUE(layer.PolLabelPoint(1, p, mode, 0)) << mode;
    EXPECT_TRUE(Inside(layer, 1, p)) << mode << ": " << p.x << "," << p.y;
  }
  for (int32_t setting : {0, 1}) {
    Setting(u"PolyLabelMode", setting);
    ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
    EXPECT_TRUE(Inside(layer, 1, layer.Pols().Items[1].Label)) << setting;
  }
  _FPOINT untouched{7, 7, 7};
  ASSERT_EQ(layer.DeletePol(1), 1);
  EXPECT_FALSE(layer.PolLabelPoint(1, untouched, 0, 0));
  EXPECT_EQ(untouched.x, 7);
}

TEST_F(PolygonsTest, AZeroAreaRingAnswersItsFirstPointInTheLabelSearch) {
  // Two arcs out and back along one line: a ring without area.
  VltLayer layer;
  Network(layer, {{{3, 1, 0}, {8, 1, 0}}, {{8, 1, 0}, {3, 1, 0}}});
  const int32_t ring[2] = {1, 2};
  const int32_t pol = layer.AddPol(ring, 2, 0, 0);
  ASSERT_GT(pol, 0);
  _FPOINT p{-1, -1, 0};
  ASSERT_TRUE(layer.PolLabelPoint(pol, p, 11, 0));
  EXPECT_TRUE((p.x == 3 || p.x == 8) && p.y == 1) << p.x << "," << p.y;
}

TEST_F(PolygonsTest, ConvexPolygonTakesItsCentroid) {
  VltLayer layer;
  Network(layer, {Square(0, 0, 4)});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 0, nullptr), 1);
  _FPOINT p;
  ASSERT_TRUE(layer.PolLabelPoint(1, p, 0, 0));
  EXPECT_DOUBLE_EQ(p.x, 2);
  EXPECT_DOUBLE_EQ(p.y, 2);
  EXPECT_EQ(p.z, 1);
}

TEST_F(PolygonsTest, TreeRebuildAndUnnest) {
  VltLayer layer;
  Network(layer, {Square(0, 0, 10), Square(20, 0, 10), Square(2, 2, 3)});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  // Flatten by hand, then rebuild the tree from the geometry.
  for (int32_t p = 0; p <= 3; ++p) {
    VltPol& pol = layer.Pols().Items[p];
    layer.FreeBlock(pol.PCH);
    pol.PCH = nullptr;
    pol.PCHCount = 0;
    pol.PAR = 0;
  }
  ASSERT_EQ(layer.RebuildPolTreeDefault(nullptr), 1);
  const int32_t small = layer.HitPol({3, 3, 0}, 0, 0);
  const int32_t big = layer.HitPol({8, 8, 0}, 0, 0);
  const int32_t other = layer.HitPol({25, 5, 0}, 0, 0);
  EXPECT_EQ(layer.Pols().Items[small].PAR, big);
  EXPECT_EQ(layer.Pols().Items[big].PAR, 0);
  EXPECT_EQ(layer.Pols().Items[other].PAR, 0);
  EXPECT_EQ(layer.Pols().Items[0].PCHCount, 2);
  ASSERT_TRUE(layer.UnnestPol(big));
  EXPECT_EQ(layer.Pols().Items[small].PAR, 0);
  EXPECT_EQ(layer.Pols().Items[big].PCHCount, 0);
  EXPECT_EQ(layer.Pols().Items[0].PCHCount, 2);  // big out, small in
}

TEST_F(PolygonsTest, IslandInAGridCellNestsUnderItsCell) {
  // Enough cells that the root's list is long and the nesting goes by the cover's candidates.
  VltLayer layer;
  constexpr int n = 9;
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c < n; ++c) {
      Arc(layer, {{double(c), double(r), 0}, {double(c + 1), double(r), 0}});
      Arc(layer, {{double(r), double(c), 0}, {double(r), double(c + 1), 0}});
    }
  Arc(layer, Square(4.25, 4.25, 0.5));
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  Setting(u"PolyLabelMode", 0);
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 0, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, n * n + 1);
  EXPECT_EQ(layer.Pols().Items[0].PCHCount, n * n);
  const int32_t island = layer.HitPol({4.5, 4.5, 0}, 0, 0);
  const int32_t cell = layer.HitPol({4.1, 4.1, 0}, 0, 0);
  ASSERT_GT(island, 0);
  ASSERT_GT(cell, 0);
  EXPECT_EQ(layer.Pols().Items[island].PAR, cell);
  for (int32_t p = 1; p <= layer.Pols().Count; ++p)
    if (p != island) EXPECT_EQ(layer.Pols().Items[p].PAR, 0) << p;
}

// ---- the copy of marked items ----

class DupSelectedTest : public PolygonsTest {
 protected:
  // Two squares side by side as polygons.
  void Build(VltLayer& layer) {
    layer.SetName(u"Parcels");
    Network(layer, {{{0, 0, 0}, {2, 0, 0}},
                    {{2, 0, 0}, {4, 0, 0}},
                    {{4, 0, 0}, {4, 2, 0}},
                    {{4, 2, 0}, {2, 2, 0}},
                    {{2, 2, 0}, {0, 2, 0}},
                    {{0, 2, 0}, {0, 0, 0}},
                    {{2, 0, 0}, {2, 2, 0}}});
    ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
    left = layer.HitPol({1, 1, 0}, 0, 0);
    right = layer.HitPol({3, 1, 0}, 0, 0);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
  }
  int32_t left = 0, right = 0;
};

TEST_F(DupSelectedTest, MarkedPolygonBringsItsArcsAndNodesAndSelectionIsKept) {
  VltLayer layer;
  Build(layer);
  layer.SetItemFlags(kVltKindPol, left, 0, kVltFlagMark);
  layer.SetItemFlags(kVltKindArc, 2, 0, kVltFlagMark);  // an arc of the other square
  VltDb* db = layer.GetDb(kVltKindPol);
  db->AddFieldNamed(kVltTypeInteger, u"地番", 0, 0);
  db->SetRecordCount(2);
  db->SetInt(0, left, 101);
  db->SetInt(0, right, 202);
  auto copy = layer.Dup(2);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->CountPols(), 1);
  ASSERT_EQ(copy->GetDb(kVltKindPol)->GetRecordCount(), 1);
  EXPECT_EQ(copy->GetDb(kVltKindPol)->GetInt(0, 1), 101);
  EXPECT_EQ(copy->CountArcs(), 5);  // the four arcs of the left square and the marked one
  EXPECT_EQ(copy->CountNodes(), 5);
  EXPECT_EQ(topology_test::TopologyFault(*copy), "");
  EXPECT_TRUE(Inside(*copy, 1, {1, 1, 0}));
  EXPECT_FALSE(copy->AnyArcFlagged(kVltFlagMark));
  // The source's arc and node marks are exactly as before.
  KwIntArray arcs, nodes;
  layer.CollectFlagged(kVltKindArc, kVltFlagMark, arcs);
  layer.CollectFlagged(kVltKindNode, kVltFlagMark, nodes);
  EXPECT_EQ(arcs.Vector(), std::vector<int32_t>{2});
  EXPECT_TRUE(nodes.Vector().empty());
}

TEST_F(DupSelectedTest, MarkedNodeWithoutMarkedArcsIsNotCopied) {
  VltLayer layer;
  Build(layer);
  const int32_t lone = layer.Arcs().Items[5].N1;
  layer.SetItemFlags(kVltKindNode, lone, 0, kVltFlagMark);
  layer.SetItemFlags(kVltKindArc, 1, 0, kVltFlagMark);
  auto copy = layer.Dup(2 | 0x8000);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetName(), u"Parcels");
  EXPECT_EQ(copy->CountArcs(), 1);
  EXPECT_EQ(copy->CountNodes(), 2);
  EXPECT_EQ(copy->CountPols(), 0);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindNode, lone, kVltFlagMark));
}

TEST_F(DupSelectedTest, LabelAndExclusionCarryOverFromTheSource) {
  VltLayer layer;
  Build(layer);
  // The left polygon is marked with a label fixed by hand; the right one only has its
  // arcs marked, so its face is rebuilt in the copy but lies in an unmarked polygon.
  layer.SetItemFlags(kVltKindPol, left, 0, kVltFlagMark);
  layer.Pols().Items[left].Label = {0.5, 1.5, 2};
  for (int32_t a = 1; a <= layer.Arcs().Count; ++a) layer.SetItemFlags(kVltKindArc, a, 0, kVltFlagMark);
  auto copy = layer.Dup(2 | 0x100);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Pols().Count, 2);
  EXPECT_EQ(copy->CountPols(), 1);  // the excluded one is not counted
  const int32_t l = copy->HitPol({1, 1, 0}, 0, 0x8000);
  const int32_t r = copy->HitPol({3, 1, 0}, 0, 0x8000);
  ASSERT_GT(l, 0);
  ASSERT_GT(r, 0);
  EXPECT_EQ(copy->Pols().Items[l].Label.x, 0.5);
  EXPECT_EQ(copy->Pols().Items[l].Label.y, 1.5);
  EXPECT_EQ(copy->Pols().Items[l].Label.z, 2);
  EXPECT_EQ(copy->Pols().Items[l].Flags, 0u);
  EXPECT_EQ(copy->Pols().Items[r].Flags, kVltFlagExcluded);

  // A layer of flat polygons gets no transfer.
  layer.PolType = 1;
  auto flat = layer.Dup(2 | 0x100);
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->Pols().Count, 1);  // only the marked polygon, not rebuilt from the arcs
  EXPECT_EQ(flat->Pols().Items[1].Flags, 0u);
}

}  // namespace

// ---- faults of real data: self-crossing rings and identical arcs ----

namespace {

using topology_test::TopologyTest;

TEST_F(PolygonsTest, AChildStickingOutOfABowTieParentIsFoundAtAllItsPoints) {
  // The bow-tie crosses itself at (6.67, 6.67); the child square straddles the parent's
  // edge from (20, 0) to (0, 10): its interior point and its first edge lie inside the
  // right lobe, its lower left corner outside every lobe.
  VltLayer layer;
  Network(layer, {{{0, 0, 0}, {20, 20, 0}, {20, 0, 0}, {0, 10, 0}, {0, 0, 0}},
                  {{18, 2, 0}, {18, 6, 0}, {10, 6, 0}, {10, 2, 0}, {18, 2, 0}}});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 2);
  const int32_t child = 1, bowTie = 2;  // sorted by area
  ASSERT_NEAR(layer.GetPolArea(child, false, 0), 32, 1e-9);
  EXPECT_EQ(layer.Pols().Items[child].PAR, bowTie);
  for (const _FPOINT& p : {_FPOINT{17, 5, 0}, _FPOINT{10.5, 2.5, 0}, _FPOINT{13, 2.2, 0}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(layer.HitPol(p, 0, 0), child);
    layer_test::IdSink picked;
    EXPECT_EQ(layer.FindNearest(p, kVltKindPol, picked, 0, 0), 1);
    EXPECT_EQ(picked.ids, std::vector<int32_t>{child});
    VltLayerCoverQuad cover;
    cover.BuildPols(layer);
    EXPECT_EQ(cover.FindPolAt(p, nullptr, 0), child);
  }
  EXPECT_EQ(layer.HitPol({18, 10, 0}, 0, 0), bowTie);
  EXPECT_EQ(layer.HitPol({8, 3, 0}, 0, 0), 0);  // below both lobes, outside the child
  // The check names the ring that crosses itself.
  ArcCheckStats stats;
  EXPECT_EQ(layer.CheckArcs(3, &stats, nullptr), 0);
  EXPECT_EQ(stats.CrossingRings, 1);
  EXPECT_EQ(stats.IdenticalArcs, 0);
}

TEST_F(PolygonsTest, ThePolygonTreeTakesInOnlyWhatLiesWithinTheParentsBox) {
  // A ring that crosses itself around the child's interior point, while the child's box
  // reaches beyond it: the child stays beside it, where the search finds it.
  VltLayer layer;
  Network(layer, {{{0, 0, 0}, {20, 20, 0}, {20, 0, 0}, {0, 10, 0}, {0, 0, 0}},
                  {{18, 2, 0}, {18, 6, 0}, {25, 6, 0}, {25, 2, 0}, {18, 2, 0}}});
  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 2);
  EXPECT_EQ(layer.Pols().Items[1].PAR, 0);
  EXPECT_EQ(layer.Pols().Items[0].PCHCount, 2);
  EXPECT_EQ(layer.HitPol({24, 3, 0}, 0, 0), 1);
}

// The node nearest to a position.
int32_t NodeNear(VltLayer& layer, double x, double y) {
  int32_t best = 0;
  double bestD = 1e300;
  for (int32_t n = 1; n <= layer.Nodes().Count; ++n) {
    const VltNode* node = layer.GetNode(n);
    if (!node) continue;
    const double d = std::hypot(node->Pos.x - x, node->Pos.y - y);
    if (d < bestD) bestD = d, best = n;
  }
  return best;
}

TEST_F(PolygonsTest, MergedNodesLeaveNoIdenticalArcsAndNoTwinPolygons) {
  // A 4 x 4 grid of cells of 10, where two cell sides were digitized twice to a second node
  // a hair away (joined to the first by a short arc), and an island ring digitized twice
  // from two such nodes. Merging each pair of nodes collapses the short arcs and leaves
  // the doubled arcs on the same points.
  VltLayer layer;
  for (int r = 0; r <= 4; ++r)
    for (int c = 0; c < 4; ++c) {
      Arc(layer, {{c * 10.0, r * 10.0, 0}, {c * 10.0 + 10, r * 10.0, 0}});
      Arc(layer, {{r * 10.0, c * 10.0, 0}, {r * 10.0, c * 10.0 + 10, 0}});
    }
  const struct {
    _FPOINT node, twin, far;
  } doubled[] = {{{10, 10, 0}, {10.01, 10.005, 0}, {20, 10, 0}}, {{30, 30, 0}, {30.005, 30.01, 0}, {30, 20, 0}}};
  for (const auto& d : doubled) {
    Arc(layer, {d.far, d.twin});
    Arc(layer, {d.node, d.twin});
  }
  Arc(layer, {{3, 3, 0}, {3, 6, 0}, {6, 6, 0}, {6, 3, 0}, {3, 3, 0}});
  Arc(layer, {{3.01, 3, 0}, {3, 6, 0}, {6, 6, 0}, {6, 3, 0}, {3.01, 3, 0}});
  Arc(layer, {{3, 3, 0}, {3.01, 3, 0}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  for (const auto& d : doubled)
    ASSERT_EQ(layer.MergeNodes(NodeNear(layer, d.node.x, d.node.y), NodeNear(layer, d.twin.x, d.twin.y), 0, 0), 0);
  ASSERT_EQ(layer.MergeNodes(NodeNear(layer, 3, 3), NodeNear(layer, 3.01, 3), 0, 0), 0);
  EXPECT_EQ(topology_test::TopologyFault(layer), "");
  ArcCheckStats stats;
  layer.CheckArcs(1, &stats, nullptr);
  EXPECT_EQ(stats.IdenticalArcs, 0);

  ASSERT_EQ(layer.MakePolLabels(false, nullptr, 1, nullptr), 1);
  std::vector<double> ours;
  std::vector<std::vector<_FPOINT>> rings;
  for (int32_t p = 1; p <= layer.Pols().Count; ++p) {
    if (!layer.GetPol(p)) continue;
    ours.push_back(layer.GetPolArea(p, true, 0));
    std::vector<_FPOINT> ring;
    ASSERT_TRUE(layer.GetPolRing(p, ring, false));
    std::sort(ring.begin(), ring.end(),
              [](const _FPOINT& a, const _FPOINT& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    for (const auto& other : rings)
      EXPECT_FALSE(std::equal(ring.begin(), ring.end(), other.begin(), other.end(),
                              [](const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }))
          << "polygon " << p << " repeats another";
    rings.push_back(ring);
  }
  EXPECT_EQ(ours.size(), 17u);
  bool available = false;
  std::vector<double> oracle = geos_oracle::PolygonizeAreas(layer, &available);
  if (!available) GTEST_SKIP() << "built without GEOS";
  std::sort(ours.begin(), ours.end());
  std::sort(oracle.begin(), oracle.end());
  ASSERT_EQ(ours.size(), oracle.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], oracle[i], 1e-9) << i;
}

TEST_F(TopologyTest, CheckArcsCountsIdenticalArcsInEitherDirection) {
  VltLayer layer;
  const std::vector<_FPOINT> bend{{0, 0, 0}, {5, 2, 0}, {10, 0, 0}};
  topology_test::Arc(layer, bend);
  topology_test::Arc(layer, {bend.rbegin(), bend.rend()});                      // reversed
  topology_test::Arc(layer, bend);                                              // forward
  topology_test::Arc(layer, {{0, 0, 0}, {5, 2.5, 0}, {10, 0, 0}});              // another bend
  topology_test::Arc(layer, {{20, 0, 0}, {20, 5, 0}, {25, 5, 0}, {20, 0, 0}});  // a loop...
  topology_test::Arc(layer, {{20, 0, 0}, {25, 5, 0}, {20, 5, 0}, {20, 0, 0}});  // ...and its reverse
  topology_test::Arc(layer, {{-0.0, 0, 0}, {5, 2, 0}, {10, 0, 0}});             // -0 is 0
  ArcCheckStats stats;
  layer.CheckArcs(1, &stats, nullptr);
  EXPECT_EQ(stats.IdenticalArcs, 4);
}

}  // namespace
