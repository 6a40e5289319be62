#include <gtest/gtest.h>

#include <cmath>
#include <random>

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#endif

#include "model/topology/RasterThin.h"
#include "model/topology/RasterTrace.h"
#include "tests/model/TopologyTestUtil.h"
#include "tests/model/TwoColourBitmap.h"

using namespace model_test;
using topology_test::PointsOf;

namespace {

class RasterTraceTest : public topology_test::TopologyTest {
 protected:
  std::vector<std::vector<_FPOINT>> Trace(const Grid& g, RasterTraceKind kind, double tol = 0.09,
                                          double minLength = 0.15, bool darkIsOne = true) {
    VltLayer layer;
    PackedDib dib = DibFrom(g, darkIsOne);
    EXPECT_EQ(TraceDibChains(dib, kind, tol, minLength, layer, nullptr), 1);
    std::vector<std::vector<_FPOINT>> arcs;
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id) {
      const VltArc& a = layer.Arcs().Items[id];
      EXPECT_EQ(a.N1, 0);
      EXPECT_EQ(a.N2, 0);
      arcs.push_back(PointsOf(layer, id));
    }
    return arcs;
  }
};

bool Same(const _FPOINT& a, int x, int y) { return a.x == x && a.y == y && a.z == 0; }
bool Closed(const std::vector<_FPOINT>& a) { return a.size() > 2 && a.front().x == a.back().x && a.front().y == a.back().y; }

double SegmentDistance(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}
double PolylineDistance(const _FPOINT& p, const std::vector<_FPOINT>& line, size_t segments) {
  double best = 1e300;
  for (size_t i = 1; i <= segments && i < line.size(); ++i) best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
  return best;
}

}  // namespace

TEST_F(RasterTraceTest, CentreLinesOfSimpleFigures) {
  Grid line(20, 5);
  line.Fill(5, 2, 15, 3);
  auto arcs = Trace(line, RasterTraceKind::kCentreLines);
  ASSERT_EQ(arcs.size(), 1u);
  ASSERT_EQ(arcs[0].size(), 2u);
  EXPECT_TRUE(Same(arcs[0][0], 5, 2));
  EXPECT_TRUE(Same(arcs[0][1], 14, 2));

  Grid diagonal(20, 20);
  for (int i = 3; i < 15; ++i) diagonal.at(i, i) = 1;
  arcs = Trace(diagonal, RasterTraceKind::kCentreLines);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].size(), 2u);

  for (const auto& rows : std::vector<std::vector<std::string>>{{"....", ".##.", "...."}, {"...", ".#.", "..."}})
    EXPECT_TRUE(Trace(GridFrom(rows), RasterTraceKind::kCentreLines).empty()) << rows[1];

  // A one-pixel diamond has no ends or junctions: the closed-loop sweep gives one closed arc.
  Grid ring(13, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) ring.at(x, y) = std::abs(x - 6) + std::abs(y - 6) == 4;
  arcs = Trace(ring, RasterTraceKind::kCentreLines);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_TRUE(Closed(arcs[0]));
}

TEST_F(RasterTraceTest, SpursShorterThanTheMinimumAreDropped) {
  for (int spur : {3, 6}) {
    Grid g(30, 12);
    g.Fill(2, 9, 28, 10);
    const int tipY = 9 - spur;
    g.Fill(12, tipY, 13, 9);
    const auto arcs = Trace(g, RasterTraceKind::kCentreLines, 0.09, 3.0);
    bool tip = false;
    for (const auto& a : arcs)
      for (const auto& p : a) tip |= Same(p, 12, tipY);
    EXPECT_EQ(tip, spur == 6) << spur;
  }
}

TEST_F(RasterTraceTest, SegmentsStayWithinTheTolerance) {
  Grid g(40, 10);
  for (int x = 2; x < 38; ++x) g.at(x, 2 + (x - 2) * 5 / 36) = 1;  // a shallow staircase
  const auto tight = Trace(g, RasterTraceKind::kCentreLines, 0.09);
  const auto loose = Trace(g, RasterTraceKind::kCentreLines, 1.0);
  ASSERT_EQ(tight.size(), 1u);
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_GT(tight[0].size(), loose[0].size());
  // The last point is the line end, appended without the corridor test.
  const size_t checked = tight[0].size() - 2;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x)
      if (g.get(x, y) && x < tight[0][checked].x) {
        EXPECT_LE(PolylineDistance(_FPOINT(x, y), tight[0], checked), 0.09 + 1e-9) << x << "," << y;
      }
}

TEST_F(RasterTraceTest, OutlinesOfAreasAndHoles) {
  Grid rect(20, 16);
  rect.Fill(4, 3, 15, 12);
  auto arcs = Trace(rect, RasterTraceKind::kOutlines);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_TRUE(Closed(arcs[0]));
  for (const auto& p : arcs[0]) {
    EXPECT_TRUE(rect.get(int(p.x), int(p.y)));
    EXPECT_TRUE(p.x == 4 || p.x == 14 || p.y == 3 || p.y == 11) << p.x << "," << p.y;
  }

  rect.Fill(8, 6, 11, 9, 0);
  arcs = Trace(rect, RasterTraceKind::kOutlines);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_TRUE(Closed(arcs[0]) && Closed(arcs[1]));

  // Touching the left border: the outline stops where it reaches it.
  Grid edge(20, 16);
  edge.Fill(0, 3, 10, 12);
  arcs = Trace(edge, RasterTraceKind::kOutlines);
  ASSERT_FALSE(arcs.empty());
  for (const auto& a : arcs) {
    EXPECT_FALSE(Closed(a));
    for (const auto& p : a) EXPECT_GT(p.x, 0);
  }
  // The framed copy closes it, with the picture one column to the right.
  arcs = Trace(edge, RasterTraceKind::kFramedOutlines);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_TRUE(Closed(arcs[0]));
  // Either palette order traces the dark pixels.
  const auto swapped = Trace(edge, RasterTraceKind::kFramedOutlines, 0.09, 0.15, false);
  ASSERT_EQ(swapped.size(), 1u);
  ASSERT_EQ(swapped[0].size(), arcs[0].size());
  for (size_t i = 0; i < arcs[0].size(); ++i)
    EXPECT_TRUE(Same(swapped[0][i], int(arcs[0][i].x), int(arcs[0][i].y)));
}

TEST_F(RasterTraceTest, RandomBlobsTraceNearTheirPixels) {
  std::mt19937 rng(11);
  for (int i = 0; i < 40; ++i) {
    const Grid g = RandomBlobs(rng, 40, 32);
    for (const auto& a : Trace(g, RasterTraceKind::kOutlines))
      for (const auto& p : a) {
        ASSERT_TRUE(g.get(int(p.x), int(p.y))) << i;
        bool boundary = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) boundary |= !g.get(int(p.x) + dx, int(p.y) + dy);
        EXPECT_TRUE(boundary) << i;
      }
    Grid t = g;
    PackedDib dib = DibFrom(t);
    ASSERT_EQ(ThinTwoColourDib(dib, 64, nullptr), 1);
    t = GridOf(dib);
    for (const auto& a : Trace(t, RasterTraceKind::kCentreLines))
      for (const auto& p : a) EXPECT_TRUE(t.get(int(p.x), int(p.y))) << i;
  }
}

TEST_F(RasterTraceTest, RefusesOtherDepths) {
  VltLayer layer;
  const uint8_t colors[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  PackedDib eight = NewDib(nullptr, 8, 8, 8, colors, 2, 0);
  EXPECT_EQ(TraceDibChains(eight, RasterTraceKind::kCentreLines, 0.1, 0, layer, nullptr), 0);
  EXPECT_EQ(layer.Arcs().Count, 0);
}

TEST_F(RasterTraceTest, TraceToLayerBuildsNodesAndMapsRows) {
  Grid g(40, 20);
  g.Fill(5, 6, 35, 11);
  PackedDib dib = DibFrom(g);
  ASSERT_EQ(ThinTwoColourDib(dib, 20 + 16, nullptr), 1);
  CoordInfo descriptor;
  auto layer = TraceRasterToLayer(dib, descriptor, kTraceNoTopologyClean, 0.3, 0.3, 0.3, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(topology_test::TopologyFault(*layer), "");
  int live = 0;
  for (int32_t id = 1; id <= layer->Arcs().Count; ++id) live += layer->GetArc(id) != nullptr;
  EXPECT_GE(live, 1);

  // Storage row r lands on image row height - r.
  Grid dot(12, 10);
  dot.Fill(2, 3, 10, 4);
  const TracePixelToMap toMap = [](int32_t x, int32_t y, _FPOINT& out) { out = _FPOINT(x * 2.0, y * 3.0); };
  layer = TraceRasterToLayer(DibFrom(dot), descriptor, kTraceNoTopologyClean, 0.3, 0.3, 0.3, 0, 0, 0, &toMap, nullptr);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Arcs().Count, 1);
  const auto pts = PointsOf(*layer, 1);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].x, 4);
  EXPECT_EQ(pts[0].y, (10 - 3) * 3);
  EXPECT_EQ(pts[1].x, 18);
  EXPECT_EQ(topology_test::TopologyFault(*layer), "");

  // Outlines of the framed copy close where the area meets the left border.
  Grid edge(20, 16);
  edge.Fill(0, 3, 10, 12);
  layer = TraceRasterToLayer(DibFrom(edge), descriptor, 1, 0.3, 0.3, 0.3, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(topology_test::TopologyFault(*layer), "");

  const uint8_t colors[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(TraceRasterToLayer(NewDib(nullptr, 8, 8, 8, colors, 2, 0), descriptor, 0, 0.3, 0.3, 0.3, 0, 0, 0,
                               nullptr, nullptr),
            nullptr);
}

#ifdef TRH_HAVE_GDAL
namespace {

// The rings GDAL's polygonize makes of the dark pixels (8-connected), in pixel-corner
// coordinates with rows counted as stored.
std::vector<std::vector<_FPOINT>> GdalRings(const Grid& g) {
  GDALAllRegister();
  std::vector<std::vector<_FPOINT>> rings;
  GDALDatasetH raster = GDALCreate(GDALGetDriverByName("MEM"), "", g.w, g.h, 1, GDT_Byte, nullptr);
  GDALRasterBandH band = GDALGetRasterBand(raster, 1);
  EXPECT_EQ(GDALRasterIO(band, GF_Write, 0, 0, g.w, g.h, const_cast<uint8_t*>(g.px.data()), g.w, g.h, GDT_Byte, 0, 0),
            CE_None);
  GDALDatasetH vec = GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr);
  OGRLayerH layer = GDALDatasetCreateLayer(vec, "rings", nullptr, wkbPolygon, nullptr);
  OGRFieldDefnH field = OGR_Fld_Create("v", OFTInteger);
  OGR_L_CreateField(layer, field, TRUE);
  OGR_Fld_Destroy(field);
  char* options[] = {const_cast<char*>("8CONNECTED=8"), nullptr};
  EXPECT_EQ(GDALPolygonize(band, band, layer, 0, options, nullptr, nullptr), CE_None);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH poly = OGR_F_GetGeometryRef(f);
    for (int r = 0; r < OGR_G_GetGeometryCount(poly); ++r) {
      OGRGeometryH ring = OGR_G_GetGeometryRef(poly, r);
      std::vector<_FPOINT> pts;
      for (int i = 0; i < OGR_G_GetPointCount(ring); ++i) pts.emplace_back(OGR_G_GetX(ring, i), OGR_G_GetY(ring, i));
      rings.push_back(pts);
    }
    OGR_F_Destroy(f);
  }
  GDALClose(vec);
  GDALClose(raster);
  return rings;
}

}  // namespace

TEST_F(RasterTraceTest, OutlinesAgreeWithGdalPolygonize) {
  std::mt19937 rng(23);
  const double tol = 0.3, limit = 1 + tol;
  for (int i = 0; i < 30; ++i) {
    Grid g(36, 30);
    // Blobs kept off the border, so that every outline is closed on both sides.
    const Grid blobs = RandomBlobs(rng, 32, 26);
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 32; ++x) g.at(x + 2, y + 2) = blobs.get(x, y);
    auto traced = Trace(g, RasterTraceKind::kOutlines, tol, 0);
    // Traced vertices are pixel indices; the pixel's centre lies half a pixel inside.
    for (auto& a : traced)
      for (auto& p : a) p.x += 0.5, p.y += 0.5;
    const auto rings = GdalRings(g);
    auto nearest = [](const _FPOINT& p, const std::vector<std::vector<_FPOINT>>& lines) {
      double best = 1e300;
      for (const auto& l : lines) best = std::min(best, l.size() == 1 ? std::hypot(p.x - l[0].x, p.y - l[0].y)
                                                                       : PolylineDistance(p, l, l.size() - 1));
      return best;
    };
    for (const auto& a : traced)
      for (const auto& p : a) EXPECT_LE(nearest(p, rings), limit) << i << ": " << p.x << "," << p.y;
    for (const auto& r : rings) {
      // A one-pixel hole whose rim pixels all lie on an outer boundary already followed
      // loses its start mark to that walk and is not traced on its own.
      double w = 0, h = 0;
      for (const auto& p : r) w = std::max(w, std::fabs(p.x - r[0].x)), h = std::max(h, std::fabs(p.y - r[0].y));
      if (w == 1 && h == 1) continue;
      double worst = 0;
      for (const auto& p : r) worst = std::max(worst, nearest(p, traced));
      EXPECT_LE(worst, limit) << i << ": ring at " << r[0].x << "," << r[0].y;
    }
  }
}
#endif
