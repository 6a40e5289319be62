// The clean-up of degenerate and duplicate arcs, the segment intersection in its marking
// form, and the crossing pass, checked against GEOS noding (unary union) on random lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "TopologyTestUtil.h"
#include "foundation/KwProgress.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

using namespace topology_test;

namespace {

class CrossingsTest : public TopologyTest {
 protected:
  static void Plane(VltLayer& layer, double tolerance = 1e-9) {
    CoordInfoData d = layer.Data();
    d.Type = CoordInfoData::kTypePlane;
    d.Tolerance = tolerance;
    d.FixedTolerance = 1;
    layer.CoordInfo::SetCoordParam(d);
  }
  static double TotalLength(VltLayer& layer) {
    double total = 0;
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id)
      if (const VltArc* a = layer.GetArc(id))
        for (int32_t k = 0; k + 1 < a->PointCount; ++k)
          total += std::hypot(a->Points[k + 1].x - a->Points[k].x, a->Points[k + 1].y - a->Points[k].y);
    return total;
  }
  // Positions of the live nodes with at least three arc ends, sorted.
  static std::vector<_FPOINT> Junctions(VltLayer& layer) {
    std::vector<_FPOINT> out;
    for (int32_t id = 1; id <= layer.Nodes().Count; ++id)
      if (const VltNode* n = layer.GetNode(id); n && n->ArcCount >= 3) out.push_back(n->Pos);
    return out;
  }
  // Groups of points joined by steps shorter than d.
  static size_t Clusters(const std::vector<_FPOINT>& points, double d) {
    std::vector<size_t> group(points.size());
    for (size_t i = 0; i < points.size(); ++i) group[i] = i;
    auto root = [&](size_t i) {
      while (group[i] != i) i = group[i] = group[group[i]];
      return i;
    };
    size_t n = points.size();
    for (size_t i = 0; i < points.size(); ++i)
      for (size_t j = i + 1; j < points.size(); ++j)
        if (std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) < d && root(i) != root(j)) {
          group[root(i)] = root(j);
          --n;
        }
    return n;
  }
  static bool Flagged(VltLayer& layer, int32_t arc) { return layer.ItemHasFlags(kVltKindArc, arc, kVltFlagError); }
};

TEST_F(CrossingsTest, TwoCrossingArcsBecomeFourPiecesAtOneNode) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 10}});
  Arc(layer, {{0, 10}, {10, 0}});
  int32_t count = 0;
  EXPECT_EQ(layer.SplitArcsAtCrossings(3, 0, &count, nullptr), 1);
  EXPECT_GT(count, 0);
  EXPECT_EQ(TopologyFault(layer), "");
  EXPECT_EQ(layer.CountArcs(), 4);
  const std::vector<_FPOINT> j = Junctions(layer);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_NEAR(j[0].x, 5, 1e-12);
  EXPECT_NEAR(j[0].y, 5, 1e-12);
  EXPECT_DOUBLE_EQ(TotalLength(layer), 2 * std::hypot(10, 10));
}

TEST_F(CrossingsTest, AnArcThatCrossesItselfMeetsItselfAtOneNode) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  int32_t count = 0;
  EXPECT_EQ(layer.SplitArcsAtCrossings(3, 0, &count, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
  const std::vector<_FPOINT> j = Junctions(layer);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_NEAR(j[0].x, 5, 1e-12);
  EXPECT_NEAR(j[0].y, 5, 1e-12);
  EXPECT_EQ(layer.CountArcs(), 3);  // two tails and the loop
}

TEST_F(CrossingsTest, CollinearOverlapKeepsOneCopyOfTheSharedPart) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 0}});
  Arc(layer, {{5, 0}, {15, 0}});
  int32_t count = 0;
  EXPECT_EQ(layer.SplitArcsAtCrossings(3, 0, &count, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
  EXPECT_DOUBLE_EQ(TotalLength(layer), 15);
}

TEST_F(CrossingsTest, BorrowedMarksAndToleranceAreGivenBack) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 10}});
  Arc(layer, {{0, 10}, {10, 0}});
  Arc(layer, {{20, 0}, {30, 0}});
  layer.SetItemFlags(kVltKindNode, 5, 0, kVltFlagMark);
  int32_t count = 0;
  ASSERT_EQ(layer.SplitArcsAtCrossings(3, 0, &count, nullptr), 1);
  EXPECT_EQ(layer.GetPointTolerance(), 1e-9);
  EXPECT_EQ(layer.CountFlagged(kVltKindNode, kVltFlagMark), 1);
  EXPECT_TRUE(layer.ItemHasFlags(kVltKindNode, 5, kVltFlagMark));
  EXPECT_EQ(layer.CountFlagged(kVltKindNode, kVltFlagCrossNode), 0);
}

TEST_F(CrossingsTest, DegenerateAndDuplicateArcs) {
  {
    // Reversed duplicates: the later one goes, or both are marked.
    for (const bool markOnly : {false, true}) {
      VltLayer layer;
      Plane(layer);
      Arc(layer, {{0, 0}, {5, 5}, {10, 0}});
      Arc(layer, {{10, 0}, {5, 5}, {0, 0}});
      Arc(layer, {{0, 0}, {5, 6}, {10, 0}});
      EXPECT_EQ(layer.RemoveBadArcs(0, markOnly, nullptr), 1);
      EXPECT_TRUE(layer.GetArc(1));
      EXPECT_EQ(layer.GetArc(2) != nullptr, markOnly);
      EXPECT_EQ(Flagged(layer, 1), markOnly);
      EXPECT_EQ(Flagged(layer, 2), markOnly);
      EXPECT_FALSE(Flagged(layer, 3));
    }
    // Option 2 keeps the marked one of a pair.
    VltLayer layer;
    Plane(layer);
    Arc(layer, {{0, 0}, {5, 5}, {10, 0}});
    Arc(layer, {{0, 0}, {5, 5}, {10, 0}});
    layer.SetItemFlags(kVltKindArc, 2, 0, kVltFlagMark);
    EXPECT_EQ(layer.RemoveBadArcs(2, false, nullptr), 1);
    EXPECT_FALSE(layer.GetArc(1));
    EXPECT_TRUE(layer.GetArc(2));
  }
  {
    // A closed arc of three points is deleted (or marked).
    for (const bool markOnly : {false, true}) {
      VltLayer layer;
      Plane(layer);
      const int32_t ring = Arc(layer, {{0, 0}, {5, 5}, {0, 0}});
      const int32_t fine = Arc(layer, {{0, 0}, {5, 5}, {5, 0}, {0, 0}});
      ASSERT_EQ(layer.GetArc(ring)->N1, layer.GetArc(ring)->N2);
      EXPECT_EQ(layer.RemoveDegenerateArcs(false, markOnly, nullptr), 1);
      EXPECT_EQ(layer.GetArc(ring) != nullptr, markOnly);
      EXPECT_EQ(Flagged(layer, ring), markOnly);
      EXPECT_TRUE(layer.GetArc(fine));
    }
  }
  {
    // A vertex on a segment of its own arc: marked in the marking form, else left alone.
    for (const bool markOnly : {false, true}) {
      VltLayer layer;
      Plane(layer);
      const int32_t a = Arc(layer, {{0, 0}, {10, 0}, {10, 5}, {5, 0}, {5, -5}});
      EXPECT_EQ(layer.RemoveDegenerateArcs(false, markOnly, nullptr), markOnly ? 1 : 0);
      EXPECT_EQ(Flagged(layer, a), markOnly);
      EXPECT_EQ(layer.GetArc(a)->PointCount, 5);
    }
  }
}

TEST_F(CrossingsTest, MarkModeListsThePointsWithTheirKinds) {
  const struct {
    std::vector<_FPOINT> a, b;
    int32_t options;
    int32_t met;
    std::vector<_FPOINT> points;  // z: the kind
  } cases[] = {
      {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, 2, 1, {{5, 5, 2}}},
      {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, 1, 1, {{5, 0, 1}}},
      {{{0, 0}, {10, 0}}, {{12, 0}, {0, 0}}, 1, 1, {{10, 0, 1}}},
      {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}, 1, 1, {{0, 0, -1}, {10, 0, -1}}},
      // A vertex inside one arc that is the end of another: recorded at both segments.
      {{{0, 0}, {5, 5}, {10, 0}}, {{5, 5}, {5, 10}}, 2, 2, {{5, 5, 4}, {5, 5, 4}}},
      // Arcs that share only an end node: nothing.
      {{{0, 0}, {5, 5}}, {{5, 5}, {10, 0}}, 3, 0, {}},
      // Parallel apart, and crossing only on the extended lines: nothing.
      {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, 3, 0, {}},
      {{{0, 0}, {10, 0}}, {{11, -1}, {11, 1}}, 3, 0, {}},
  };
  for (const auto& c : cases) {
    for (const int32_t quiet : {0, 0x10}) {
      VltLayer layer;
      Plane(layer);
      const int32_t a = Arc(layer, c.a), b = Arc(layer, c.b);
      KwPointArray points;
      EXPECT_EQ(IntersectArcPair(layer, a, b, c.options | 4 | quiet, &points), c.met);
      ASSERT_EQ(size_t(points.GetSize()), c.points.size());
      for (size_t k = 0; k < c.points.size(); ++k) {
        EXPECT_NEAR(points[intptr_t(k)].x, c.points[k].x, 1e-12);
        EXPECT_NEAR(points[intptr_t(k)].y, c.points[k].y, 1e-12);
        EXPECT_EQ(points[intptr_t(k)].z, c.points[k].z);
      }
      EXPECT_EQ(Flagged(layer, a), c.met > 0 && !quiet);
      EXPECT_EQ(layer.GetArc(a)->PointCount, int32_t(c.a.size()));  // nothing split
      EXPECT_EQ(layer.CountArcs(), 2);
    }
  }
}

#ifndef TRH_NO_GEOS
// GEOS noding of the same lines: the total length and the points where three or more
// pieces end.
void GeosNoded(const std::vector<std::vector<_FPOINT>>& lines, double& length, std::vector<_FPOINT>& junctions) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> parts;
  for (const auto& line : lines) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(line.size()), 2);
    for (size_t i = 0; i < line.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, unsigned(i), line[i].x, line[i].y);
    parts.push_back(GEOSGeom_createLineString_r(h, seq));
  }
  GEOSGeometry* multi = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), unsigned(parts.size()));
  GEOSGeometry* noded = GEOSUnaryUnion_r(h, multi);
  GEOSLength_r(h, noded, &length);
  std::map<std::pair<double, double>, int> ends;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, noded); ++i) {
    const GEOSGeometry* g = GEOSGetGeometryN_r(h, noded, i);
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, seq, &n);
    for (unsigned k : {0u, n - 1}) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
      ++ends[{x, y}];
    }
  }
  for (const auto& [p, k] : ends)
    if (k >= 3) junctions.push_back({p.first, p.second});
  GEOSGeom_destroy_r(h, noded);
  GEOSGeom_destroy_r(h, multi);
  GEOS_finish_r(h);
}
#endif

TEST_F(CrossingsTest, RandomLinesAreNodedAsGeosNodesThem) {
#ifdef TRH_NO_GEOS
  GTEST_SKIP() << "built without GEOS";
#else
  auto check = [&](const std::vector<std::vector<_FPOINT>>& lines, int set) {
    VltLayer layer;
    Plane(layer);
    for (const auto& line : lines) Arc(layer, line);
    double geosLength = 0;
    std::vector<_FPOINT> geosJunctions;
    GeosNoded(lines, geosLength, geosJunctions);
    int32_t count = 0;
    ASSERT_EQ(layer.SplitArcsAtCrossings(3, 0, &count, nullptr), 1);
    ASSERT_EQ(TopologyFault(layer), "") << set;
    EXPECT_NEAR(TotalLength(layer), geosLength, 1e-6) << set;
    // Where three segments cross within a millionth of each other, both sides move their
    // nodes by about that much (GEOS may also snap them into one): junctions are compared
    // as clusters of points closer than 1e-5.
    const std::vector<_FPOINT> ours = Junctions(layer);
    EXPECT_EQ(Clusters(ours, 1e-5), Clusters(geosJunctions, 1e-5)) << set;
    using Points = const std::vector<_FPOINT>*;
    for (const auto& [from, to] :
         {std::pair<Points, Points>{&ours, &geosJunctions}, std::pair<Points, Points>{&geosJunctions, &ours}})
      for (const _FPOINT& g : *from) {
        const bool found = std::any_of(to->begin(), to->end(), [&](const _FPOINT& p) {
          return std::fabs(p.x - g.x) < 1e-5 && std::fabs(p.y - g.y) < 1e-5;
        });
        EXPECT_TRUE(found) << set << ": " << g.x << "," << g.y;
      }
  };
  std::mt19937 rng(212);
  std::uniform_real_distribution<double> u(0, 100);
  std::uniform_int_distribution<int> lineCount(2, 8), pointCount(2, 6);
  for (int set = 0; set < 500; ++set) {
    std::vector<std::vector<_FPOINT>> lines(size_t(lineCount(rng)));
    for (auto& line : lines) {
      line.resize(size_t(pointCount(rng)));
      for (_FPOINT& p : line) p = {u(rng), u(rng)};
    }
    check(lines, set);
  }
  // Long random walks, which cross each other and themselves many times.
  std::normal_distribution<double> step(0, 1);
  for (int set = 0; set < 20; ++set) {
    std::vector<std::vector<_FPOINT>> lines(3);
    for (auto& line : lines) {
      _FPOINT p{u(rng) / 10, u(rng) / 10};
      line.resize(size_t(100 + 10 * set));
      for (_FPOINT& q : line) {
        q = p;
        p.x += step(rng);
        p.y += step(rng);
      }
    }
    check(lines, 1000 + set);
  }
#endif
}

}  // namespace

namespace {

TEST_F(CrossingsTest, VertexSnappingJoinsAVertexToTheLineItTouches) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 0}});
  const int32_t b = Arc(layer, {{4, 4}, {5, 5e-10}, {6, 4}});
  layer.PickVertex = {9, 9, 0};
  EXPECT_EQ(layer.SnapArcVertices(false, 1, nullptr), 1);
  EXPECT_EQ(TopologyFault(layer), "");
  EXPECT_EQ(layer.PickVertex, (std::array<int32_t, 3>{9, 9, 0}));
  EXPECT_TRUE(layer.GetArc(b));  // taken out of its own search only while it looked
  const std::vector<_FPOINT> j = Junctions(layer);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].x, 5);
}

}  // namespace

namespace {

TEST_F(CrossingsTest, ArcsByGridCellOfTheFrame) {
  VltLayer layer;
  Plane(layer);
  const _FPOINT corners[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  ASSERT_EQ(layer.SetCorners(corners), 1);
  const int32_t a = Arc(layer, {{10, 10}, {20, 20}});
  const int32_t b = Arc(layer, {{60, 10}, {70, 20}});
  const int32_t c = Arc(layer, {{-10, 10}, {-5, 20}});
  const int32_t d = Arc(layer, {{40, 10}, {60, 20}});
  const int32_t e = Arc(layer, {{40, 110}, {60, 120}});
  layer.SetItemFlags(kVltKindArc, d, 0, kVltFlagMark);
  const struct {
    int32_t k, l, n;
    bool marked;
    std::vector<int32_t> ids;
  } cases[] = {
      {0, 0, 2, false, {a, d}},
      {1, 0, 2, false, {b, d}},
      {-1, 0, 2, false, {c}},
      {0, 2, 2, false, {e}},
      {1, 2, 2, false, {e}},
      {1, 0, 2, true, {d}},
      {-1, -1, 1, false, {a, b, c, d, e}},
  };
  std::vector<int32_t> out;
  for (const auto& t : cases) {
    EXPECT_EQ(layer.CollectArcsInCell(t.k, t.l, t.n, out, t.marked), int32_t(t.ids.size()));
    EXPECT_EQ(out, t.ids) << t.k << "," << t.l;
  }
}

}  // namespace

namespace {

// Cancels at the first position it is told.
class CancelAtOnce : public KwProgress {
 public:
  int32_t SetPos(int64_t, int64_t) override { return 1; }
  int32_t IsCancelled() override { return 1; }
};

TEST_F(CrossingsTest, AClosedRingMeetsItselfOnlyAtItsNode) {
  VltLayer layer;
  Plane(layer);
  const int32_t ring = Arc(layer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  KwPointArray points;
  EXPECT_EQ(IntersectArcPair(layer, ring, ring, 3 | 4, &points), 0);
  EXPECT_EQ(points.GetSize(), 0);
  EXPECT_FALSE(Flagged(layer, ring));
  const int32_t bow = Arc(layer, {{20, 0}, {30, 10}, {30, 0}, {20, 10}, {20, 0}});
  EXPECT_EQ(IntersectArcPair(layer, bow, bow, 3 | 4, &points), 1);
  ASSERT_EQ(points.GetSize(), 1);
  EXPECT_EQ(points[0].z, 2);
}

TEST_F(CrossingsTest, ACancelInTheFirstCleanUpChangesNothing) {
  VltLayer layer;
  Plane(layer);
  Arc(layer, {{0, 0}, {10, 10}});
  Arc(layer, {{0, 10}, {10, 0}});
  CancelAtOnce cancel;
  int32_t count = 0;
  EXPECT_EQ(layer.SplitArcsAtCrossings(3, 0, &count, &cancel), 0);
  EXPECT_EQ(count, 2);  // 1 minus the complement the clean-up returned
  EXPECT_EQ(layer.CountArcs(), 2);
  EXPECT_EQ(layer.GetPointTolerance(), 1e-9);
  EXPECT_EQ(layer.SnapNodes(1, 100, 0, 0, &cancel), 0);
  EXPECT_EQ(layer.CountNodes(), 4);
}

}  // namespace
