// Node building and the polygon rebuild on random planar arrangements of lines, against
// GEOS: the lines are noded by GEOS's union, then both sides make faces from the same
// segments. The faces must agree in count and area, children must lie within their
// parents, label points inside their polygons less their holes, and the point search of
// the polygon cover must find the face GEOS finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "TopologyTestUtil.h"
#include "model/layer/VltLayerCoverQuad.h"
#include "model/topology/MakePolStats.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

using topology_test::Arc;
using topology_test::TopologyFault;

#ifndef TRH_NO_GEOS
namespace {

class Geos {
 public:
  Geos() : h(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSGeometry* Line(const std::vector<_FPOINT>& points) { return GEOSGeom_createLineString_r(h, Seq(points)); }
  GEOSGeometry* Polygon(const std::vector<_FPOINT>& shell, const std::vector<std::vector<_FPOINT>>& holes) {
    std::vector<GEOSGeometry*> rings;
    for (const auto& hole : holes) rings.push_back(GEOSGeom_createLinearRing_r(h, Seq(Closed(hole))));
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, Seq(Closed(shell))), rings.data(),
                                    unsigned(rings.size()));
  }
  std::vector<_FPOINT> Points(const GEOSGeometry* g) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, seq, &n);
    std::vector<_FPOINT> out(n);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, seq, i, &out[i].x, &out[i].y);
    return out;
  }

  GEOSContextHandle_t h;

 private:
  static std::vector<_FPOINT> Closed(std::vector<_FPOINT> ring) {
    if (!ring.empty() && (ring.front().x != ring.back().x || ring.front().y != ring.back().y)) ring.push_back(ring.front());
    return ring;
  }
  GEOSCoordSequence* Seq(const std::vector<_FPOINT>& points) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(points.size()), 2);
    for (size_t i = 0; i < points.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, unsigned(i), points[i].x, points[i].y);
    return seq;
  }
};

}  // namespace
#endif

class ArrangementTest : public topology_test::TopologyTest {};

TEST_F(ArrangementTest, FacesLabelsAndPointSearchAgreeWithGeos) {
#ifdef TRH_NO_GEOS
  GTEST_SKIP() << "built without GEOS";
#else
  Geos g;
  for (const unsigned seed : {1u, 5u, 9u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(0, 100), size(1, 4);
    // Random segments, a frame, and small squares of which some fall inside faces as islands.
    std::vector<GEOSGeometry*> lines;
    for (int i = 0; i < 30; ++i) lines.push_back(g.Line({{coord(rng), coord(rng), 0}, {coord(rng), coord(rng), 0}}));
    lines.push_back(g.Line({{-1, -1, 0}, {-1, 101, 0}, {101, 101, 0}, {101, -1, 0}, {-1, -1, 0}}));
    for (int i = 0; i < 12; ++i) {
      const double x = coord(rng), y = coord(rng), s = size(rng);
      lines.push_back(g.Line({{x, y, 0}, {x, y + s, 0}, {x + s, y + s, 0}, {x + s, y, 0}, {x, y, 0}}));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(g.h, GEOS_MULTILINESTRING, lines.data(), unsigned(lines.size()));
    GEOSGeometry* noded = GEOSUnaryUnion_r(g.h, all);
    ASSERT_NE(noded, nullptr);
    // Faces with a dangling arc or a bridge on their boundary are not made (their walks end
    // as dead ends or meet an arc twice), so both sides get the network without the edges
    // GEOS reports as dangles and cut edges.
    std::vector<const GEOSGeometry*> all_parts;
    for (int i = 0; i < GEOSGetNumGeometries_r(g.h, noded); ++i) all_parts.push_back(GEOSGetGeometryN_r(g.h, noded, i));
    GEOSGeometry *cuts = nullptr, *dangles = nullptr, *invalid = nullptr;
    GEOSGeometry* first = GEOSPolygonize_full_r(g.h, noded, &cuts, &dangles, &invalid);
    std::vector<const GEOSGeometry*> removed;
    for (GEOSGeometry* set : {cuts, dangles})
      for (int i = 0; set && i < GEOSGetNumGeometries_r(g.h, set); ++i) removed.push_back(GEOSGetGeometryN_r(g.h, set, i));
    VltLayer layer;
    std::vector<const GEOSGeometry*> segments;
    for (const GEOSGeometry* part : all_parts) {
      if (std::any_of(removed.begin(), removed.end(), [&](const GEOSGeometry* r) { return GEOSEquals_r(g.h, r, part) == 1; }))
        continue;
      segments.push_back(part);
      Arc(layer, g.Points(part));
    }
    ASSERT_EQ(layer.BuildNodes(0, nullptr), 1);
    EXPECT_EQ(TopologyFault(layer), "");
    MakePolStats stats;
    ASSERT_EQ(layer.MakePolLabels(false, &stats, 1, nullptr), 1);
    EXPECT_EQ(stats.Counters[3] + stats.Counters[4], 0) << "seed " << seed;

    GEOSGeometry* faces = GEOSPolygonize_r(g.h, segments.data(), unsigned(segments.size()));
    ASSERT_NE(faces, nullptr);
    std::vector<double> geosAreas;
    std::vector<const GEOSPreparedGeometry*> prepared;
    for (int i = 0; i < GEOSGetNumGeometries_r(g.h, faces); ++i) {
      double a = 0;
      GEOSArea_r(g.h, GEOSGetGeometryN_r(g.h, faces, i), &a);
      geosAreas.push_back(a);
      prepared.push_back(GEOSPrepare_r(g.h, GEOSGetGeometryN_r(g.h, faces, i)));
    }

    // Our polygons: area less the children, children within, label points clear of them.
    std::vector<double> ours;
    for (int32_t p = 1; p <= layer.Pols().Count; ++p) {
      const VltPol* pol = layer.GetPol(p);
      if (!pol) continue;
      ours.push_back(layer.GetPolArea(p, true, 0));
      std::vector<_FPOINT> shell;
      ASSERT_TRUE(layer.GetPolRing(p, shell, false));
      // The label lies inside the outer ring and in none of the children (whose rings may
      // share edges, so they are tested one by one rather than as holes of one polygon).
      GEOSGeometry* outer = g.Polygon(shell, {});
      GEOSGeometry* label = GEOSGeom_createPointFromXY_r(g.h, pol->Label.x, pol->Label.y);
      EXPECT_EQ(GEOSContains_r(g.h, outer, label), 1)
          << "seed " << seed << ": label of " << p << " at " << pol->Label.x << "," << pol->Label.y;
      for (int32_t k = 0; k < pol->PCHCount; ++k) {
        std::vector<_FPOINT> ring;
        ASSERT_TRUE(layer.GetPolRing(pol->PCH[k], ring, false));
        GEOSGeometry* child = g.Polygon(ring, {});
        EXPECT_EQ(GEOSCoveredBy_r(g.h, child, outer), 1) << "seed " << seed << ": child " << pol->PCH[k] << " of " << p;
        EXPECT_EQ(GEOSIntersects_r(g.h, child, label), 0) << "seed " << seed << ": label of " << p << " in child " << pol->PCH[k];
        GEOSGeom_destroy_r(g.h, child);
      }
      GEOSGeom_destroy_r(g.h, label);
      GEOSGeom_destroy_r(g.h, outer);
    }
    std::vector<double> a = ours, b = geosAreas;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a.size(), b.size()) << "seed " << seed;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, b[i])) << "seed " << seed;

    // The face around random points, told apart by area.
    VltLayerCoverQuad cover;
    cover.BuildPols(layer);
    int disagreements = 0;
    for (int i = 0; i < 10000; ++i) {
      const _FPOINT p(coord(rng) * 1.04 - 2, coord(rng) * 1.04 - 2, 0);
      const int32_t found = cover.FindPolAt(p, nullptr, 0);
      const double oursArea = found ? layer.GetPolArea(found, true, 0) : -1;
      double geosArea = -1;
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(g.h, p.x, p.y);
      for (size_t k = 0; k < prepared.size() && geosArea < 0; ++k)
        if (GEOSPreparedContains_r(g.h, prepared[k], point) == 1) geosArea = geosAreas[k];
      GEOSGeom_destroy_r(g.h, point);
      if (std::fabs(oursArea - geosArea) > 1e-9 * std::max(1.0, geosArea)) ++disagreements;
    }
    EXPECT_EQ(disagreements, 0) << "seed " << seed;
    for (const GEOSPreparedGeometry* pg : prepared) GEOSPreparedGeom_destroy_r(g.h, pg);
    GEOSGeom_destroy_r(g.h, faces);
    for (GEOSGeometry* x : {first, cuts, dangles, invalid})
      if (x) GEOSGeom_destroy_r(g.h, x);
    GEOSGeom_destroy_r(g.h, noded);
    GEOSGeom_destroy_r(g.h, all);
  }
#endif
}
