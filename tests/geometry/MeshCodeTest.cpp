#include <gtest/gtest.h>
#include <cmath>

#include "geometry/mesh/MeshCode.h"

TEST(MeshCode, CodesOfPositions) {
  EXPECT_EQ(LonLatToMesh2(139.75, 35.68), 533946);
  EXPECT_EQ(LonLatToMesh3(139.75, 35.68), 53394610);
  EXPECT_EQ(LonLatToMesh2(100.0, 35), 0);
  EXPECT_EQ(LonLatToMesh2(120, 5), 0);
  EXPECT_EQ(LonLatToMesh3(99.9, 35), 0);
  EXPECT_EQ(LonLatToMesh3(139, 70.1), 0);
  EXPECT_EQ(LonLatToMesh3(139, std::nan("")), 0);
  // Half squares: quarters 1 south-west, 2 south-east, 3 north-west, 4 north-east.
  EXPECT_EQ(LonLatToMeshHalf(139.751, 35.6672), 533946001);
  EXPECT_EQ(LonLatToMeshHalf(139.757, 35.6672), 533946002);
  EXPECT_EQ(LonLatToMeshHalf(139.751, 35.6710), 533946003);
  EXPECT_EQ(LonLatToMeshHalf(139.757, 35.6710), 533946004);
  EXPECT_EQ(LonLatToMeshHalf(181, 35), 0);
}

TEST(MeshCode, SquaresOfCodes) {
  struct Case {
    int32_t code;
    double x0, y0, x1, y1;
  };
  const Case cases[] = {
      {5339, 139, 35 + 1.0 / 3, 140, 36},
      {533946, 139.75, 35 + 2.0 / 3, 139.875, 35.75},
      {53394610, 139.75, 35 + 2.0 / 3 + 1.0 / 120, 139.7625, 35 + 2.0 / 3 + 2.0 / 120},
      {533946102, 139.75625, 35.675, 139.7625, 35.675 + 1.0 / 240},
  };
  for (const Case& c : cases) {
    _FRECT r;
    ASSERT_EQ(MeshCodeToRect(c.code, r), 1) << c.code;
    EXPECT_NEAR(r.minx, c.x0, 1e-12) << c.code;
    EXPECT_NEAR(r.miny, c.y0, 1e-12) << c.code;
    EXPECT_NEAR(r.maxx, c.x1, 1e-12) << c.code;
    EXPECT_NEAR(r.maxy, c.y1, 1e-12) << c.code;
  }
  _FRECT r;
  EXPECT_EQ(MeshCodeToRect(53394, r), 0);
  EXPECT_EQ(MeshCodeToRect(-5, r), 0);
  double lon = 0, lat = 0;
  EXPECT_EQ(MeshCodeToLonLat(53394, lon, lat), 1);  // a secondary code with a leading 0
  EXPECT_EQ(MeshCodeToLonLat(1200000000, lon, lat), 0);
  // Each position lies in the square of its own code, at every level.
  for (double lo : {122.9, 135.01, 139.71, 145.55}) {
    for (double la : {24.3, 35.68, 43.06}) {
      for (int32_t code : {LonLatToMesh2(lo, la), LonLatToMesh3(lo, la), LonLatToMeshHalf(lo, la)}) {
        ASSERT_EQ(MeshCodeToRect(code, r), 1) << code;
        EXPECT_LE(r.minx, lo + 1e-12);
        EXPECT_GT(r.maxx, lo);
        EXPECT_LE(r.miny, la + 1e-12);
        EXPECT_GT(r.maxy, la);
      }
    }
  }
}

TEST(MapSheet, NamesAtEveryScaleAndBack) {
  struct Case {
    int zone;
    int32_t x, y;
    int scale;
    const char16_t* name;
    int32_t west, south, east, north;
  };
  const Case cases[] = {
      {9, -20000, -40500, 2500, u"09ld351", -20000, -40500, -18000, -39000},
      {9, -20000, -40500, 5000, u"09ld35", -20000, -42000, -16000, -39000},
      {9, -20000, -40500, 1000, u"09ld352a", -20000, -40800, -19200, -40200},
      {9, -20000, -40500, 500, u"09ld3540", -20000, -40500, -19600, -40200},
      {9, -20000, -40500, 250, u"09ld35ja", -20000, -40500, -19800, -40350},
      {9, 5000, 328600, 2500, u"09aze011", 4000, 328500, 6000, 330000},
      {9, 5000, 330100, 2500, u"09aye913", 4000, 330000, 6000, 331500},
      {1, 159999, -481000, 5000, u"01zah09", 156000, -483000, 160000, -480000},
      {19, 3999, 2999, 2500, u"19je902", 2000, 1500, 4000, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << KwUtf16ToUtf8(c.name));
    KwString name;
    EXPECT_TRUE(MapSheetCode(c.zone, c.x, c.y, c.scale, name));
    EXPECT_EQ(name, c.name);
    _LRECT r;
    int zone = 0, scale = 0;
    ASSERT_EQ(ParseMapSheetCode(c.name, r, &zone, &scale), 1);
    EXPECT_EQ(zone, c.zone);
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(r.left, c.west);
    EXPECT_EQ(r.top, c.south);
    EXPECT_EQ(r.right, c.east);
    EXPECT_EQ(r.bottom, c.north);
    // The sheet's own south-west corner names it again.
    EXPECT_TRUE(MapSheetCode(zone, r.left, r.top, scale, name));
    EXPECT_EQ(name, c.name);
  }
}

TEST(MapSheet, ParserAcceptsCaseAndSpacesAndRefusesMalformedNames) {
  _LRECT a, b;
  ASSERT_EQ(ParseMapSheetCode(u"09LD351 ", a), 1);
  ASSERT_EQ(ParseMapSheetCode(u"09ld351", b), 1);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.bottom, b.bottom);
  _LRECT untouched{1, 2, 3, 4};
  for (const char16_t* bad : {u"09LD355", u"09LD35123", u"20LD35", u"9LD35", u"09LI35", u"09AZI011", u"09L",
                              u"09LDX5", u"09LD35UA", u"09LD355F"})
    EXPECT_EQ(ParseMapSheetCode(bad, untouched), 0) << KwUtf16ToUtf8(bad);
  EXPECT_EQ(ParseMapSheetCode(nullptr, untouched), 0);
  EXPECT_EQ(ParseMapSheetCode(KwString(2000, u'1').c_str(), untouched), 0);
  EXPECT_EQ(untouched.left, 1);
  _FRECT f{9, 9, 9, 9};
  EXPECT_EQ(ParseMapSheetCodeRect(u"09LD355", &f), 0);
  EXPECT_EQ(f.minx, 0);
  EXPECT_EQ(f.maxy, 0);
  EXPECT_EQ(ParseMapSheetCodeRect(u"09LD35", &f), 1);
  EXPECT_EQ(f.maxx, -16000);
}

TEST(MapSheet, PositionsOutsideTheLetteredBlocksAreReported) {
  KwString name;
  EXPECT_FALSE(MapSheetCode(9, -170000, 0, 5000, name));  // west of -160 km
  EXPECT_EQ(name.substr(2, 2), u"j@");
  EXPECT_FALSE(MapSheetCode(9, 170000, 0, 5000, name));   // east of +160 km
  EXPECT_FALSE(MapSheetCode(9, 0, 400000, 5000, name));   // north of +390 km
  EXPECT_FALSE(MapSheetCode(9, 0, -700000, 5000, name));  // south of -630 km
  EXPECT_TRUE(MapSheetCode(9, -160000, 0, 5000, name));
  EXPECT_EQ(name.substr(2, 2), u"ja");
}

TEST(MapSheet, FmodIntKeepsTheSignOfX) {
  EXPECT_DOUBLE_EQ(FmodInt(370, 360), 10);
  EXPECT_DOUBLE_EQ(FmodInt(-370, 360), -10);
  EXPECT_DOUBLE_EQ(FmodInt(5.5, 2), 1.5);
}
