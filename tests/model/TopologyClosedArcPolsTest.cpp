// Polygons from closed arcs and polygon records (the batch and incremental builds, single
// polygons from arc lists and traced rings, deletion, links and ring tracers) and the
// polygon rebuild around a set of new arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "GeosOracle.h"
#include "TopologyTestUtil.h"
#include "model/db/VltFieldType.h"

using namespace topology_test;

namespace {

class ClosedArcPolsTest : public TopologyTest {};

std::vector<_FPOINT> Square(double x0, double y0, double size, bool clockwise = true) {
  std::vector<_FPOINT> r = {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}, {x0, y0}};
  if (!clockwise) std::reverse(r.begin(), r.end());
  return r;
}

std::vector<int32_t> Pba(VltLayer& layer, int32_t p) {
  const VltPol& pol = layer.Pols().Items[p];
  return std::vector<int32_t>(pol.PBA, pol.PBA + pol.PBACount);
}
std::vector<int32_t> Pch(VltLayer& layer, int32_t p) {
  const VltPol& pol = layer.Pols().Items[p];
  return pol.PCH ? std::vector<int32_t>(pol.PCH, pol.PCH + pol.PCHCount) : std::vector<int32_t>();
}

KwString NameOf(VltLayer& layer, int32_t p) {
  KwString s;
  layer.GetDb(kVltKindPol)->GetValueText(0, p, s, 64, false);
  return s;
}

std::vector<double> LiveAreas(VltLayer& layer) {
  std::vector<double> out;
  for (int32_t p = 1; p <= layer.Pols().Count; ++p)
    if (layer.GetPol(p)) out.push_back(std::fabs(layer.GetPolArea(p, true, 0)));
  std::sort(out.begin(), out.end());
  return out;
}

void ExpectPolygonizeFaces(VltLayer& layer) {
  bool available = false;
  std::vector<double> expected = geos_oracle::PolygonizeAreas(layer, &available);
  if (!available) return;
  std::sort(expected.begin(), expected.end());
  const std::vector<double> got = LiveAreas(layer);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9);
}

}  // namespace

TEST_F(ClosedArcPolsTest, BuildPolygonsFromClosedArcs) {
  VltLayer layer;
  const int32_t ccw = Arc(layer, Square(0, 0, 10, false));
  const int32_t inner = Arc(layer, Square(2, 2, 3));
  Arc(layer, {{20, 20}, {30, 30}});  // open: no polygon
  ASSERT_EQ(layer.BuildPolygons(false, 1, nullptr), 2);
  EXPECT_EQ(layer.PolType, 1);
  // Both are top-level, the smaller first; the counter-clockwise ring is stored as -id.
  EXPECT_EQ(Pch(layer, 0), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(Pba(layer, 1), std::vector<int32_t>{-ccw});
  EXPECT_EQ(Pba(layer, 2), std::vector<int32_t>{inner});
  EXPECT_EQ(layer.Arcs().Items[ccw].LA, 1);
  EXPECT_EQ(layer.Arcs().Items[ccw].RA, 0);
  for (int32_t p : {1, 2}) {
    const VltPol& pol = layer.Pols().Items[p];
    EXPECT_EQ(pol.PAR, 0);
    ASSERT_EQ(pol.Label.z, 1);
    EXPECT_GT(layer.HitPolBox(pol.Label, p, 0), 0) << p;
  }
}

TEST_F(ClosedArcPolsTest, SliverArcsAreMarkedUnlessAsked) {
  for (const uint32_t option : {1u, 0x1001u}) {
    VltLayer layer;
    const double unit = 1 / layer.GetGridScale()[0];
    const int32_t tiny = Arc(layer, Square(0, 0, unit));
    const int32_t big = Arc(layer, Square(10 * unit, 0, 100 * unit));
    ASSERT_EQ(layer.BuildPolygons(false, option, nullptr), 2);
    EXPECT_EQ((layer.Arcs().Items[tiny].Flags & 4) != 0, option == 1u);
    EXPECT_EQ(layer.Arcs().Items[big].Flags & 4, 0u);
  }
  // The incremental form makes no polygon for a sliver under option 1.
  VltLayer layer;
  const int32_t tiny = Arc(layer, Square(0, 0, 1 / layer.GetGridScale()[0]));
  EXPECT_EQ(layer.AddPolsFromClosedArcs({tiny}, 1), 0);
  EXPECT_NE(layer.Arcs().Items[tiny].Flags & 4, 0u);
}

TEST_F(ClosedArcPolsTest, AddPolsFromClosedArcsReplacesAOneArcPolygon) {
  VltLayer layer;
  VltDb& arcs = *layer.GetDb(kVltKindArc);
  arcs.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  const int32_t a = Arc(layer, Square(0, 0, 10));
  arcs.SetValueText(0, a, u"first", 0);
  ASSERT_EQ(layer.BuildPolygons(false, 0, nullptr), 1);
  EXPECT_EQ(NameOf(layer, 1), u"first");
  const int32_t b = Arc(layer, Square(20, 0, 5));
  arcs.SetValueText(0, b, u"second", 0);
  ASSERT_EQ(layer.AddPolsFromClosedArcs({a, b}, 0), 2);
  EXPECT_FALSE(layer.GetPol(1));
  EXPECT_EQ(Pch(layer, 0), (std::vector<int32_t>{1, 3, 2}));  // the dead one counts as area 0
  EXPECT_EQ(Pba(layer, 2), std::vector<int32_t>{a});
  EXPECT_EQ(NameOf(layer, 3), u"second");
  EXPECT_EQ(layer.Arcs().Items[a].RA, 2);
}

TEST_F(ClosedArcPolsTest, AddPolOrientsItsRingAndChecksItsParent) {
  VltLayer layer;
  const int32_t left = Arc(layer, {{0, 0}, {0, 4}, {4, 4}});
  const int32_t right = Arc(layer, {{4, 4}, {4, 0}, {0, 0}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  const int32_t reversed[] = {-right, -left};
  const int32_t p = layer.AddPol(reversed, 2, 0, 0);
  ASSERT_EQ(p, 1);
  EXPECT_EQ(Pba(layer, p), (std::vector<int32_t>{left, right}));
  EXPECT_EQ(Pch(layer, 0), std::vector<int32_t>{p});
  EXPECT_EQ(layer.Pols().Items[p].Bounds.maxx, 4);

  // A parent that names no polygon adds nothing.
  const int32_t ring[] = {left, right};
  EXPECT_EQ(layer.AddPol(ring, 2, 0, 5), 0);
  EXPECT_EQ(layer.Pols().Count, 1);
  // Parent -1: in no child list.
  const int32_t loose = layer.AddPol(ring, 2, 0, -1);
  EXPECT_EQ(Pch(layer, 0), std::vector<int32_t>{p});
  EXPECT_TRUE(layer.GetPol(loose));
  EXPECT_EQ(layer.AddPol(ring, 0, 0, 0), 0);

  // A list naming a deleted arc gives a dead polygon.
  layer.DeleteArc(right);
  const int32_t dead = layer.AddPol(ring, 2, 0, 0);
  ASSERT_GT(dead, 0);
  EXPECT_EQ(layer.Pols().Items[dead].State, 0);
}

TEST_F(ClosedArcPolsTest, AddTracedPolRefusesARotatedDuplicate) {
  VltLayer layer;
  const int32_t a = Arc(layer, {{0, 0}, {0, 4}});
  const int32_t b = Arc(layer, {{0, 4}, {4, 4}, {4, 0}});
  const int32_t c = Arc(layer, {{4, 0}, {0, 0}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  const int32_t p = layer.AddTracedPol({a, b, c}, 0);
  ASSERT_GT(p, 0);
  EXPECT_EQ(layer.AddTracedPol({b, c, a}, 0), 0);
  EXPECT_EQ(layer.AddTracedPol({c, a, b}, 0), 0);
  EXPECT_EQ(layer.Pols().Count, 1);
  EXPECT_EQ(layer.Pols().Items[p].Label.z, 1);
}

TEST_F(ClosedArcPolsTest, DeletePolHandsItsHolesToItsParent) {
  VltLayer layer;
  const int32_t outer = layer_test::AddPol(layer, {Arc(layer, Square(0, 0, 10))});
  const int32_t h1 = layer_test::AddPol(layer, {Arc(layer, Square(1, 1, 2))}, outer);
  const int32_t h2 = layer_test::AddPol(layer, {Arc(layer, Square(5, 5, 2))}, outer);
  ASSERT_EQ(layer.DeletePol(outer), 1);
  EXPECT_EQ(Pch(layer, 0), (std::vector<int32_t>{h1, h2}));
  EXPECT_EQ(layer.Pols().Items[h1].PAR, 0);
  EXPECT_EQ(layer.Pols().Items[h2].PAR, 0);
  EXPECT_EQ(layer.DeletePol(outer), 0);
  EXPECT_EQ(layer.DeletePol(99), 0);
}

TEST_F(ClosedArcPolsTest, LinkKeepFlagLeavesUnlistedArcs) {
  VltLayer layer;
  const int32_t a = Arc(layer, Square(0, 0, 10));
  const int32_t free = Arc(layer, {{20, 0}, {30, 0}});
  layer_test::AddPol(layer, {a});
  layer.Arcs().Items[free].RA = 9;
  ASSERT_EQ(layer.LinkArcsToPols(true), 1);
  EXPECT_EQ(layer.Arcs().Items[free].RA, 9);
  EXPECT_EQ(layer.Arcs().Items[a].RA, 1);
  ASSERT_EQ(layer.LinkArcsToPols(false), 1);
  EXPECT_EQ(layer.Arcs().Items[free].RA, 0);
}

TEST_F(ClosedArcPolsTest, RingTracers) {
  VltLayer layer;
  const int32_t closed = Arc(layer, Square(0, 0, 2));
  const int32_t open = Arc(layer, {{10, 0}, {12, 0}});
  KwIntArray set, ring;
  set.Add(closed);
  ASSERT_EQ(layer.TraceRingFromArcs(set, ring), 1);
  EXPECT_EQ(ring.Vector(), std::vector<int32_t>{closed});
  set.RemoveAll();
  set.Add(open);
  EXPECT_EQ(layer.TraceRingFromArcs(set, ring), 0);

  // Two arcs of one ring, listed out of order or both against their direction.
  const int32_t up = Arc(layer, {{20, 0}, {20, 4}, {24, 4}});
  const int32_t down = Arc(layer, {{24, 4}, {24, 0}, {20, 0}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  for (const std::vector<int32_t>& given : {std::vector<int32_t>{down, up}, std::vector<int32_t>{-up, -down}}) {
    set.Vector() = given;
    ASSERT_EQ(layer.TraceRingFromArcs(set, ring), 1);
    double area = 0;
    ASSERT_EQ(layer.ArcRingArea(ring.GetData(), int32_t(ring.GetSize()), area), 1);
    EXPECT_NEAR(area, 16, 1e-12);
    EXPECT_EQ(ring.GetSize(), 2);
  }

  // Two holes side by side: their shared arc counts twice, the outline is the rest.
  VltLayer holes;
  Arc(holes, {{0, 0}, {4, 0}});
  Arc(holes, {{4, 0}, {4, 2}});
  Arc(holes, {{4, 2}, {0, 2}});
  Arc(holes, {{0, 2}, {0, 0}});
  const int32_t shared = Arc(holes, {{2, 0}, {2, 2}});
  ASSERT_EQ(holes.BuildNodes(0, nullptr), 1);
  std::map<int32_t, int32_t> counts;
  for (int32_t id = 1; id <= holes.Arcs().Count; ++id)
    if (holes.GetArc(id)) counts[id] = 1;
  counts[shared] = 2;
  std::vector<int32_t> outline;
  ASSERT_EQ(holes.TraceRingFromArcCounts(counts, outline), 1);
  double area = 0;
  ASSERT_EQ(holes.ArcRingArea(outline.data(), int32_t(outline.size()), area), 1);
  EXPECT_NEAR(area, 8, 1e-12);
  for (int32_t e : outline) EXPECT_NE(std::abs(e), shared);
}

#ifndef TRH_NO_GEOS
TEST_F(ClosedArcPolsTest, AreasAndLabelPointsAgreeWithGeos) {
  VltLayer layer;
  Arc(layer, {{0, 0}, {0, 10}, {3, 3}, {10, 10}, {10, 0}, {0, 0}});
  Arc(layer, {{20, 0}, {30, 0}, {30, 10}, {21, 10}, {21, 1}, {29, 1}, {29, 9}, {20, 9}, {20, 0}});
  Arc(layer, {{40, 0}, {45, 8}, {50, 0}, {40, 0}});
  ASSERT_EQ(layer.BuildPolygons(false, 1, nullptr), 3);
  GEOSContextHandle_t h = GEOS_init_r();
  for (int32_t p = 1; p <= 3; ++p) {
    std::vector<_FPOINT> ring;
    ASSERT_EQ(layer.GetPolRing(p, ring, false), 1);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(ring.size()), 2);
    for (size_t i = 0; i < ring.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, unsigned(i), ring[i].x, ring[i].y);
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    double area = 0;
    GEOSArea_r(h, poly, &area);
    EXPECT_NEAR(std::fabs(layer.GetPolArea(p, false, 0)), area, 1e-9) << p;
    const _FPOINT& label = layer.Pols().Items[p].Label;
    ASSERT_EQ(label.z, 1) << p;
    GEOSGeometry* at = GEOSGeom_createPointFromXY_r(h, label.x, label.y);
    EXPECT_EQ(GEOSContains_r(h, poly, at), 1) << p;
    GEOSGeom_destroy_r(h, at);
    GEOSGeom_destroy_r(h, poly);
  }
  GEOS_finish_r(h);
}
#endif

// ---- rebuild around new arcs ----

class RebuildAroundTest : public TopologyTest {
 protected:
  // A 4 x 4 square of six arcs with nodes at (2, 0) and (2, 4), and its polygon named "A".
  void Square6(VltLayer& layer) {
    for (const auto& pts : std::vector<std::vector<_FPOINT>>{{{0, 0}, {2, 0}},
                                                            {{2, 0}, {4, 0}},
                                                            {{4, 0}, {4, 4}},
                                                            {{4, 4}, {2, 4}},
                                                            {{2, 4}, {0, 4}},
                                                            {{0, 4}, {0, 0}}})
      Arc(layer, pts);
  }
  static void Named(VltLayer& layer) {
    VltDb& db = *layer.GetDb(kVltKindPol);
    db.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  }
};

TEST_F(RebuildAroundTest, NewArcSplitsAPolygonIntoTwoWithItsRecord) {
  VltLayer layer;
  Named(layer);
  Square6(layer);
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  ASSERT_EQ(layer.MakePolLabelsDefault(false, nullptr, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 1);
  layer.GetDb(kVltKindPol)->SetValueText(0, 1, u"A", 0);
  const int32_t cut = Arc(layer, {{2, 0}, {2, 4}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  EXPECT_EQ(layer.RebuildPolsAroundArcs({}), 0);
  ASSERT_EQ(layer.RebuildPolsAroundArcs({cut}), 2);
  EXPECT_FALSE(layer.GetPol(1));
  for (int32_t p : {2, 3}) {
    ASSERT_TRUE(layer.GetPol(p));
    EXPECT_EQ(NameOf(layer, p), u"A");
  }
  EXPECT_NE(layer.Arcs().Items[cut].RA, 0);
  EXPECT_NE(layer.Arcs().Items[cut].LA, 0);
  ExpectPolygonizeFaces(layer);
}

TEST_F(RebuildAroundTest, AHoleIsTracedAgainWithItsParent) {
  VltLayer layer;
  Square6(layer);
  Arc(layer, Square(0.5, 0.5, 1));
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  ASSERT_EQ(layer.MakePolLabelsDefault(false, nullptr, nullptr), 1);
  ASSERT_EQ(layer.Pols().Count, 2);
  const int32_t cut = Arc(layer, {{2, 0}, {2, 4}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  ASSERT_EQ(layer.RebuildPolsAroundArcs({cut}), 3);
  EXPECT_FALSE(layer.GetPol(1));
  EXPECT_FALSE(layer.GetPol(2));
  int32_t holes = 0;
  for (int32_t p = 3; p <= layer.Pols().Count; ++p)
    if (layer.GetPol(p) && layer.Pols().Items[p].PAR > 0) ++holes;
  EXPECT_EQ(holes, 1);
  ExpectPolygonizeFaces(layer);
}

TEST_F(RebuildAroundTest, TiesGoToTheLowerPolygonId) {
  VltLayer layer;
  Named(layer);
  const int32_t r1 = Arc(layer, {{2, 0}, {4, 0}});
  const int32_t r2 = Arc(layer, {{4, 0}, {4, 4}});
  const int32_t r3 = Arc(layer, {{4, 4}, {2, 4}});
  const int32_t l1 = Arc(layer, {{2, 4}, {0, 4}});
  const int32_t l2 = Arc(layer, {{0, 4}, {0, 0}});
  const int32_t l3 = Arc(layer, {{0, 0}, {2, 0}});
  const int32_t shared = Arc(layer, {{2, 0}, {2, 4}});
  ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
  const int32_t right = layer_test::AddPol(layer, {shared, -r3, -r2, -r1});
  const int32_t left = layer_test::AddPol(layer, {-shared, -l3, -l2, -l1});
  ASSERT_GT(layer.GetPolArea(right, false, 0), 0);
  layer.GetDb(kVltKindPol)->SetRecordCount(2);
  layer.GetDb(kVltKindPol)->SetValueText(0, right, u"right", 0);
  layer.GetDb(kVltKindPol)->SetValueText(0, left, u"left", 0);
  ASSERT_EQ(layer.LinkArcsToPols(false), 1);
  ASSERT_EQ(layer.DeleteArc(shared), 1);
  ASSERT_EQ(layer.RebuildPolsAroundArcs({r1, r2, r3, l1, l2, l3}), 1);
  const int32_t merged = layer.Pols().Count;
  EXPECT_EQ(NameOf(layer, merged), u"right");
  EXPECT_NEAR(layer.GetPolArea(merged, false, 0), 16, 1e-12);
}

TEST_F(RebuildAroundTest, PolType1TakesTheClosedArcRoad) {
  VltLayer layer;
  const int32_t a = Arc(layer, Square(0, 0, 4));
  ASSERT_EQ(layer.BuildPolygons(false, 0, nullptr), 1);
  const int32_t b = Arc(layer, Square(10, 0, 4));
  ASSERT_EQ(layer.PolType, 1);
  ASSERT_EQ(layer.RebuildPolsAroundArcs({b}), 1);
  EXPECT_TRUE(layer.GetPol(1));
  EXPECT_EQ(Pba(layer, 2), std::vector<int32_t>{b});
  EXPECT_EQ(layer.Arcs().Items[a].RA, 1);
}
