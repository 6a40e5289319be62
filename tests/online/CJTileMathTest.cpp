#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <random>
#include <vector>

#include "online/tiles/CJTileMath.h"

TEST(CJTileMath, ColumnsAndRowsFollowTheWebMercatorScheme) {
  for (int z : {0, 1, 5, 18}) {
    EXPECT_DOUBLE_EQ(TileXFromLon(-180, z), 0.0);
    EXPECT_DOUBLE_EQ(TileXFromLon(180, z), std::ldexp(1.0, z));
    EXPECT_NEAR(TileYFromLat(0, z), std::ldexp(1.0, z) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(TileYFromLat(90, z), TileYFromLat(kCJMaxLatitude, z));
    EXPECT_NEAR(TileYFromLat(90, z), 0.0, 1e-6);
  }
  // Longitudes are not wrapped.
  EXPECT_NEAR(TileXFromLon(190, 1), 2.0555555555555554, 1e-12);

  double x = -1, y = -1;
  EXPECT_FALSE(LonLatToTile(139, 35, 27, &x, &y));
  EXPECT_FALSE(LonLatToTile(139, 35, -1, &x, &y));
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_TRUE(LonLatToTile(139, 35, 26, &x, &y));

  double minX, minY, maxX, maxY;
  ASSERT_TRUE(LonLatRectToTileRange({139, 35, 140, 36}, 10, &minX, &minY, &maxX, &maxY));
  EXPECT_DOUBLE_EQ(minY, TileYFromLat(36, 10));
  EXPECT_DOUBLE_EQ(maxY, TileYFromLat(35, 10));
  EXPECT_DOUBLE_EQ(minX, TileXFromLon(139, 10));
  EXPECT_DOUBLE_EQ(maxX, TileXFromLon(140, 10));
}

TEST(CJTileMath, TileRectanglesClampTheirRows) {
  _FRECT r;
  ASSERT_TRUE(TileToLonLatRect(0, 0, 0, &r));
  EXPECT_DOUBLE_EQ(r.minx, -180);
  EXPECT_DOUBLE_EQ(r.maxx, 180);
  EXPECT_NEAR(r.maxy, 85.05112877980659, 1e-12);
  EXPECT_NEAR(r.miny, -85.05112877980659, 1e-12);
  // Row -1 clamps both edges to the top of the world.
  ASSERT_TRUE(TileToLonLatRect(0, -1, 1, &r));
  EXPECT_DOUBLE_EQ(r.maxy, r.miny);
  EXPECT_NEAR(r.maxy, 85.0511, 1e-4);
  _FRECT untouched{1, 2, 3, 4};
  EXPECT_FALSE(TileToLonLatRect(0, 0, 27, &untouched));
  EXPECT_EQ(untouched.minx, 1);

  std::vector<double> lats{42.0};
  EXPECT_EQ(TileRowLatitudes(3, 3, 1, &lats), 1);
  ASSERT_EQ(lats.size(), 2u);
  _FRECT tile;
  TileToLonLatRect(0, 3, 3, &tile);
  // The middle of the row in row units: between the edges, not their mean in degrees.
  EXPECT_LT(lats[1], tile.maxy);
  EXPECT_GT(lats[1], tile.miny);
  EXPECT_NE(lats[1], (tile.maxy + tile.miny) / 2);
  lats.clear();
  EXPECT_EQ(TileRowLatitudes(3, 3, 4, &lats), 4);
  EXPECT_TRUE(std::is_sorted(lats.begin(), lats.end()));  // south first
  EXPECT_EQ(TileRowLatitudes(3, 30, 4, &lats), 0);
  EXPECT_EQ(TileRowLatitudes(3, 3, -5, &lats), 0);
  EXPECT_EQ(lats.size(), 4u);
}

TEST(CJTileMath, ZoomFromSpanRoundsClampsAndRefusesTinyViews) {
  struct Case {
    double span;
    int pixels, flags, zoom;
  } cases[] = {
      {0.01, 1000, 0, 17},   // v = 105,469.25 -> 2^17
      {0.001, 1000, 0, 18},  // capped at 18
      {360, 256, 0, 5},      // v = 1.25 -> z 0, raised to 5
      {360, 256, 1, 3},      // raised to 3
      {360, 256, 3, 0},      // no lower bound
      {0.0001, 1000, 0, 18},  {0.0001, 1000, 0x1000, 19}, {0.0001, 1000, 0x11400, 20},
      {0.00001, 1000, 0, -1},  // v above 2^26
      {0, 1000, 0, -1},        // a zero span
      {-0.01, -1000, 0, 17},   // magnitudes only
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomFromSpan(c.span, c.pixels, c.flags), c.zoom) << c.span << " " << c.flags;
  EXPECT_EQ(ZoomFromSpan(std::nan(""), 1000, 0), -1);
  for (double span : {360.0, 10.0, 0.5, 0.01, 0.0001}) {
    const int z = ZoomFromSpanClamped(span, 1000, 6, 14);
    EXPECT_GE(z, 6);
    EXPECT_LE(z, 14);
  }
  EXPECT_EQ(ZoomFromSpanClamped(0.00001, 1000, 6, 14), -1);
}

// PROJ's EPSG:3857 in-process as the oracle of the tile rectangles.
TEST(CJTileMath, TileRectanglesAgreeWithProj) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:3857", "EPSG:4326", nullptr);
  ASSERT_TRUE(raw) << "PROJ cannot make EPSG:3857 -> EPSG:4326";
  PJ* pj = proj_normalize_for_visualization(ctx, raw);
  proj_destroy(raw);
  ASSERT_TRUE(pj);
  const double half = 20037508.342789244;  // pi x 6378137
  std::mt19937 random(93);
  for (int i = 0; i < 400; ++i) {
    const int z = int(random() % 23);
    const uint32_t n = 1u << z;
    const int x = int(random() % n), y = int(random() % n);
    _FRECT r;
    ASSERT_TRUE(TileToLonLatRect(x, y, z, &r));
    const auto corner = [&](double tx, double ty, double& lon, double& lat) {
      PJ_COORD c = proj_coord(tx / n * 2 * half - half, half - ty / n * 2 * half, 0, 0);
      c = proj_trans(pj, PJ_FWD, c);
      lon = c.lp.lam;
      lat = c.lp.phi;
    };
    double west, north, east, south;
    corner(x, y, west, north);
    corner(x + 1.0, y + 1.0, east, south);
    EXPECT_NEAR(r.minx, west, 1e-9) << z << "/" << x << "/" << y;
    EXPECT_NEAR(r.maxx, east, 1e-9) << z << "/" << x << "/" << y;
    EXPECT_NEAR(r.maxy, north, 1e-9) << z << "/" << x << "/" << y;
    EXPECT_NEAR(r.miny, south, 1e-9) << z << "/" << x << "/" << y;
  }
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
