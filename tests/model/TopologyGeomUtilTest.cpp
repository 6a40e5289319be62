// Layer geometry utilities: repeated point items, longitudes across the 180th meridian,
// polygon records from boundary arcs, the HTML table key, and line simplification
// against GEOS's Douglas-Peucker.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TopologyTestUtil.h"
#include "model/base/HtmlTableKey.h"
#include "model/db/VltDbField.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

using namespace topology_test;

namespace {

class GeomUtilTest : public TopologyTest {
 protected:
  static void Degrees(VltLayer& layer) {
    CoordInfoData d = layer.Data();
    d.Type = CoordInfoData::kTypeDegrees;
    layer.CoordInfo::SetCoordParam(d);
  }
  static void Plane(VltLayer& layer) {
    CoordInfoData d = layer.Data();
    d.Type = CoordInfoData::kTypePlane;
    d.Tolerance = 1e-9;
    d.FixedTolerance = 1;
    layer.CoordInfo::SetCoordParam(d);
  }
};

TEST_F(GeomUtilTest, RemoveDuplicatePointsKeepsTheFirstOfEqualPoints) {
  VltLayer layer;
  Plane(layer);
  const _FPOINT at[] = {{10, 20}, {30, 40}, {10, 20}, {30.00005, 40}, {50, 60}};
  for (const _FPOINT& p : at) layer.AddPnt(1, &p, 0);
  EXPECT_EQ(layer.RemoveDuplicatePoints(), 0);
  EXPECT_TRUE(layer.GetPnt(1));
  EXPECT_TRUE(layer.GetPnt(2));
  EXPECT_FALSE(layer.GetPnt(3));
  EXPECT_FALSE(layer.GetPnt(4));  // 5e-5 apart in plane mode, in the same bucket
  EXPECT_TRUE(layer.GetPnt(5));
  EXPECT_EQ(layer.DeleteDuplicatePnts(), 0);
  EXPECT_EQ(layer.CountPnts(), 3);
}

TEST_F(GeomUtilTest, UnwrapLongitudesNeedsBothSignsAndAWideSpan) {
  const struct {
    std::vector<double> xs;
    int32_t mode;
    int32_t changed;
    std::vector<double> after;
  } cases[] = {
      {{179, 178, -179}, -1, 1, {179, 178, 181}},      // more positive: eastward
      {{179, -178, -179}, -1, 1, {-181, -178, -179}},  // more negative: westward
      {{80, -80}, -1, 0, {80, -80}},                   // span 160: nothing
      {{10, 170}, 0, 0, {10, 170}},                    // one sign only
      {{10, -170}, 0, 1, {10, 190}},                   // mode 0: western ones east
      {{100, -10}, 1, 1, {-260, -10}},                 // mode 1: eastern ones west
  };
  for (const auto& c : cases) {
    VltLayer layer;
    Degrees(layer);
    for (double x : c.xs) {
      const _FPOINT p{x, 35};
      layer.AddPnt(1, &p, 0);
    }
    EXPECT_EQ(layer.UnwrapLongitudes(c.mode), c.changed) << c.xs[0];
    for (size_t k = 0; k < c.after.size(); ++k) EXPECT_DOUBLE_EQ(layer.GetPnt(int32_t(k) + 1)->Pos.x, c.after[k]);
  }
  // Arcs and their nodes move together, and the frame follows.
  VltLayer layer;
  Degrees(layer);
  Arc(layer, {{179, 35}, {179.5, 35.5}, {-179.5, 35.2}});
  EXPECT_EQ(layer.UnwrapLongitudes(-1), 2);
  EXPECT_DOUBLE_EQ(layer.Nodes().Items[2].Pos.x, 180.5);
  EXPECT_EQ(TopologyFault(layer), "");
  _FRECT e;
  layer.GetExtent(e);
  EXPECT_NEAR(e.maxx, 180.5, 1e-6);
  VltLayer plane;
  Plane(plane);
  const _FPOINT p{-170, 0}, q{170, 0};
  plane.AddPnt(1, &p, 0);
  plane.AddPnt(1, &q, 0);
  EXPECT_EQ(plane.UnwrapLongitudes(-1), 0);
}

TEST_F(GeomUtilTest, PolDbFromArcsCopiesTheFirstBoundaryArcsRecord) {
  VltLayer layer;
  Plane(layer);
  VltDb& arcs = *layer.GetDb(kVltKindArc);
  arcs.AddFieldNamed(kVltTypeString, u"Name", 0, 16);
  arcs.AddFieldNamed(kVltTypeInteger, u"Code", 0, 0);
  arcs.AddFieldNamed(kVltTypeColor, u"Colour", 0, 0);
  // A table keys its symbols by one integer field, or else by fields of other types.
  arcs.GetField(0)->RenderKey = 1;
  arcs.GetField(2)->RenderKey = 1;
  const int32_t a = Arc(layer, {{0, 0}, {0, 10}, {10, 10}, {0, 0}});
  const int32_t b = Arc(layer, {{20, 0}, {20, 10}, {30, 10}, {20, 0}});
  arcs.SetValueText(0, a, u"first", 0);
  arcs.SetValueText(1, a, u"7", 0);
  arcs.SetValueText(0, b, u"second", 0);
  const int32_t ringA[] = {a}, ringB[] = {-b};
  ASSERT_GT(layer.AddPol(ringA, 1, 0, 0), 0);
  ASSERT_GT(layer.AddPol(ringB, 1, 0, 0), 0);
  EXPECT_EQ(layer.PolDbFromArcs(), 2);
  VltDb& pols = *layer.GetDb(kVltKindPol);
  ASSERT_EQ(pols.GetFieldCount(), 3);
  KwString text;
  pols.GetValueText(0, 1, text, 100, false);
  EXPECT_EQ(text, u"first");
  pols.GetValueText(1, 1, text, 100, false);
  EXPECT_EQ(text, u"7");
  pols.GetValueText(0, 2, text, 100, false);
  EXPECT_EQ(text, u"second");
  EXPECT_EQ(pols.GetField(0)->RenderKey, 0);
  EXPECT_EQ(pols.GetField(2)->RenderKey, 1);
}

TEST(HtmlTableKey, ParsesAnywhereAndFormatsBack) {
  const struct {
    const char16_t* text;
    int result;
    HtmlTableSpec spec;
  } cases[] = {
      {u"@HtmlTable2@Size=120@BG=ffffe0", 1, {2, 120, 0xFFFFE0, 1}},
      {u"@HtmlTable1@Width=80", 1, {1, 80, 0, 1}},
      {u"@HtmlTable3@Size=40@Width=80@QD=0", 1, {3, 40, 0, 0}},
      {u"@HtmlTable@BG=80FFFFE0", 1, {0, 0, int32_t(0x80FFFFE0), 1}},  // an alpha byte is kept
      {u"label@HtmlTable2", 1, {0, 0, 0, 1}},                          // the kind is read at the eleventh character
      {u"@HtmlTable", 1, {0, 0, 0, 1}},
      {u"Table3@Size=20", 0, {5, 6, 7, 8}},  // unchanged
  };
  for (const auto& c : cases) {
    HtmlTableSpec spec{5, 6, 7, 8};
    if (c.result) spec = HtmlTableSpec{};
    EXPECT_EQ(ParseHtmlTableKey(c.text, spec), c.result);
    EXPECT_EQ(spec.kind, c.spec.kind);
    EXPECT_EQ(spec.width, c.spec.width);
    EXPECT_EQ(spec.background, c.spec.background);
    EXPECT_EQ(spec.QD, c.spec.QD);
  }
  HtmlTableSpec spec;
  ParseHtmlTableKey(u"@HtmlTable2@Size=120@BG=ffffe0", spec);
  EXPECT_EQ(FormatHtmlTableKey(spec), u"@HtmlTable2@Size=120@BG=ffffe0");
  EXPECT_EQ(FormatHtmlTableKey(HtmlTableSpec{4, 0, 0x0000ff, 0}), u"@HtmlTable4@BG=0000ff");
}

TEST_F(GeomUtilTest, SimplifyLinesKeepsTheVerticesGeosKeeps) {
#ifdef TRH_NO_GEOS
  GTEST_SKIP() << "built without GEOS";
#else
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(213);
  std::normal_distribution<double> step(0, 1);
  for (int set = 0; set < 100; ++set) {
    VltLayer layer;
    Plane(layer);
    std::vector<std::vector<_FPOINT> > lines(5);
    for (auto& line : lines) {
      _FPOINT p{100.0 * set, 0};
      line.resize(30 + size_t(set % 40));
      for (_FPOINT& q : line) {
        p.x += step(rng) + 0.3;
        p.y += step(rng);
        q = p;
      }
      Arc(layer, line);
    }
    const double tolerance = 0.5 + 0.02 * set;
    layer.SimplifyLines(2, tolerance, nullptr);
    for (size_t k = 0; k < lines.size(); ++k) {
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(lines[k].size()), 2);
      for (size_t i = 0; i < lines[k].size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, unsigned(i), lines[k][i].x, lines[k][i].y);
      GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
      GEOSGeometry* simple = GEOSSimplify_r(h, line, tolerance);
      const GEOSCoordSequence* out = GEOSGeom_getCoordSeq_r(h, simple);
      unsigned n = 0;
      GEOSCoordSeq_getSize_r(h, out, &n);
      const std::vector<_FPOINT> ours = PointsOf(layer, int32_t(k) + 1);
      ASSERT_EQ(ours.size(), size_t(n)) << set << "/" << k;
      for (unsigned i = 0; i < n; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(h, out, i, &x, &y);
        EXPECT_EQ(ours[i].x, x);
        EXPECT_EQ(ours[i].y, y);
      }
      GEOSGeom_destroy_r(h, simple);
      GEOSGeom_destroy_r(h, line);
    }
  }
  GEOS_finish_r(h);
#endif
}

}  // namespace
