#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/KwColorMapText.h"
#include "foundation/KwErrorText.h"
#include "foundation/KwTypes.h"

TEST(KwRound, HalvesGoAwayFromZeroAndOutOfRangeSaturates) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {{0.5, 1},         {-0.5, -1},         {1.4999, 1},           {-1.5, -2},
               {2.5, 3},         {-2.5, -3},         {-0.4, 0},             {0, 0},
               {2147483646.6, 2147483647}, {1e300, 2147483647}, {-1e300, -2147483647 - 1},
               {std::numeric_limits<double>::infinity(), 2147483647},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(KwRound(c.in), c.out) << c.in;
}

TEST(KwColor, ColorRefBecomesArgbWithOpaqueDefault) {
  EXPECT_EQ(KwColorRefToArgb(0x00332211, 0), 0xFF112233u);
  EXPECT_EQ(KwColorRefToArgb(0x00332211, 0x40), 0x40112233u);
  EXPECT_EQ(KwColorRefAToArgb(0x80332211), 0x80112233u);
  EXPECT_EQ(KwColorRefAToArgb(0x00332211), 0xFF112233u);
}

TEST(KwPolygonArea, SignFollowsRingDirection) {
  KwArray<_FPOINT> ring{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  EXPECT_DOUBLE_EQ(KwPolygonArea(ring), 1.0);
  KwArray<_FPOINT> reverse{{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  EXPECT_DOUBLE_EQ(KwPolygonArea(reverse), -1.0);
  KwArray<_FPOINT> two{{0, 0}, {5, 5}};
  EXPECT_EQ(KwPolygonArea(two), 0.0);
}

TEST(KwPoints, NearIsASquareWithInclusiveBounds) {
  EXPECT_TRUE(KwNearPoint({0, 0}, {1, 1}, 1));
  EXPECT_FALSE(KwNearPoint({0, 0}, {1.0000001, 0}, 1));
  EXPECT_TRUE(KwPointEquals({1, 2, 3}, {1, 2, 9}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(KwPointEquals({nan, 0}, {nan, 0}));
  EXPECT_DOUBLE_EQ(KwDistance2D({0, 0, 100}, {3, 4, -100}), 5.0);
}

TEST(KwPoints, BoundsAndRotationOfPointLists) {
  KwArray<_FPOINT> pts{{1, 5, -1}, {-2, 3, 4}, {0, 7, 0}};
  _FPOINT lo(9, 9, 9), hi(9, 9, 9);
  KwPolylineBounds(KwArray<_FPOINT>(), lo, hi);
  EXPECT_EQ(lo.x, 9);
  KwPolylineBounds(pts, lo, hi);
  EXPECT_EQ(lo.x, -2); EXPECT_EQ(lo.y, 3); EXPECT_EQ(lo.z, -1);
  EXPECT_EQ(hi.x, 1); EXPECT_EQ(hi.y, 7); EXPECT_EQ(hi.z, 4);
  KwRotatePointsLeft(pts);
  EXPECT_EQ(pts[0].x, -2);
  EXPECT_EQ(pts[2].x, 1);
}

TEST(KwRects, CornersAndBoxes) {
  _FRECT r{0, 1, 2, 3};
  _FPOINT c[4];
  r.ToCornerPoints(c);
  EXPECT_EQ(c[1].x, 0); EXPECT_EQ(c[1].y, 3); EXPECT_EQ(c[3].x, 2); EXPECT_EQ(c[3].y, 1);
  r.Union({-1, 2, 1, 5});
  EXPECT_EQ(r.minx, -1); EXPECT_EQ(r.maxy, 5); EXPECT_EQ(r.maxx, 2);
  _FBOX3D box;
  box.Set(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(box.minz, 3); EXPECT_EQ(box.maxx, 4);
  _FPOINT c8[8];
  box.ToBoxCorners3D(c8);
  EXPECT_EQ(c8[0].z, 3); EXPECT_EQ(c8[7].z, 6); EXPECT_EQ(c8[6].x, 4); EXPECT_EQ(c8[6].y, 5);
}

TEST(KwRotRect, BoundsAtZeroAndQuarterTurn) {
  _ROTRECT r{0, 0, 2, 1, 0};
  _FRECT b = r.GetBounds();
  EXPECT_EQ(b.minx, -1); EXPECT_EQ(b.miny, -0.5); EXPECT_EQ(b.maxx, 1); EXPECT_EQ(b.maxy, 0.5);
  r.angle = std::numbers::pi / 2;
  b = r.GetBounds();
  EXPECT_NEAR(b.minx, -0.5, 1e-12); EXPECT_NEAR(b.miny, -1, 1e-12);
  EXPECT_NEAR(b.maxx, 0.5, 1e-12); EXPECT_NEAR(b.maxy, 1, 1e-12);
}

TEST(KwRotRect, FromCornersFitsAnAxisAlignedRectangle) {
  const _FPOINT p[4] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
  _ROTRECT r;
  r.FromCorners(p);
  EXPECT_DOUBLE_EQ(r.cx, 1); EXPECT_DOUBLE_EQ(r.cy, 0.5);
  EXPECT_DOUBLE_EQ(r.width, 2); EXPECT_DOUBLE_EQ(r.height, 1);
  EXPECT_DOUBLE_EQ(r.angle, 0);
}

TEST(KwRotRect, FromCornersFindsTheAngleOfATurnedRectangle) {
  // Corners of a rectangle whose width side p0 -> p3 runs at 30 degrees (y up).
  const double a = std::numbers::pi / 6;
  const _FPOINT along(std::cos(a) * 4, std::sin(a) * 4), across(-std::sin(a) * 2, std::cos(a) * 2);
  const _FPOINT p[4] = {{0, 0}, {across.x, across.y}, {across.x + along.x, across.y + along.y}, {along.x, along.y}};
  _ROTRECT r;
  r.FromCorners(p);
  EXPECT_NEAR(r.angle, a, 1e-12);
  EXPECT_NEAR(r.width, 4, 1e-12);
  EXPECT_NEAR(r.height, 2, 1e-12);
}

TEST(KwExtent3D, PointsAndExtentsAccumulate) {
  KwExtent3D e;
  e.AddPoint({1, 2, 3});
  e.AddLPoint({-1, 5, 0});
  EXPECT_EQ(e.box.minx, -1); EXPECT_EQ(e.box.miny, 2); EXPECT_EQ(e.box.maxx, 1); EXPECT_EQ(e.box.maxy, 5);
  EXPECT_EQ(e.box.minz, 0); EXPECT_EQ(e.box.maxz, 3);
  EXPECT_EQ(e.sum.x, 0); EXPECT_EQ(e.sum.y, 7); EXPECT_EQ(e.sum.z, 3);
  EXPECT_EQ(e.count, 2);
  e.AddPoint({std::numeric_limits<double>::quiet_NaN(), 3, 1});
  EXPECT_EQ(e.box.minx, -1);

  KwExtent3D empty;
  empty.AddExtent(e);
  EXPECT_EQ(empty.count, 2);
  EXPECT_EQ(empty.box.maxy, 5);
  EXPECT_EQ(empty.sum.y, 7);  // min y 2 + max y 5
}

TEST(KwArray, GrowsLikeTheClassicArrayAndThrowsOutsideIt) {
  KwArray<uint32_t, uint32_t> a;
  EXPECT_EQ(a.Add(7), 0);
  EXPECT_EQ(a.Add(8), 1);
  a.SetAtGrow(4, 9);
  EXPECT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[2], 0u);
  EXPECT_THROW(a[5], CInvalidArgException);
  EXPECT_THROW(a.GetAt(-1), CInvalidArgException);
  a.InsertAt(0, 1);
  a.RemoveAt(1);
  EXPECT_EQ(a[0], 1u);
  EXPECT_EQ(a[1], 8u);
  EXPECT_THROW(a.RemoveAt(3, 5), CInvalidArgException);
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(KwTextHelpers, BoundedCopiesKeepTheTerminatorInside) {
  char16_t small[256];
  KwString longText(300, u'x');
  KwWcsCpy256(small, longText.c_str());
  EXPECT_EQ(std::char_traits<char16_t>::length(small), 255u);
  char16_t big[4096];
  KwWcsCpy256(big, u"ab");
  KwWcsCat4096(big, u"cd");
  EXPECT_EQ(KwString(big), u"abcd");
  KwString huge(5000, u'y');
  KwWcsCat4096(big, huge.c_str());
  EXPECT_EQ(std::char_traits<char16_t>::length(big), 4095u);
  EXPECT_STREQ(KwStrStrA("abcabd", "abd"), "abd");
  EXPECT_EQ(KwStrStrA("abc", "x"), nullptr);
}

TEST(KwColorMapText, ReadsStopsWithOptionalExtras) {
  std::vector<KwColorMapEntry> e;
  ASSERT_EQ(KwParseColorMapLine(u"2, 255 0 0 1.5 3 0, 0 255 0 2.5 4 1 0.1 0.2", e, 0), 2);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].color, 0x0000FFu); EXPECT_EQ(e[0].value, 1.5); EXPECT_EQ(e[0].number, 3); EXPECT_EQ(e[0].flag, 0);
  EXPECT_EQ(e[1].color, 0x00FF00u); EXPECT_EQ(e[1].value, 2.5); EXPECT_EQ(e[1].number, 4); EXPECT_EQ(e[1].flag, 1);
  EXPECT_EQ(e[1].extra1, 0.1); EXPECT_EQ(e[1].extra2, 0.2);
}

TEST(KwColorMapText, CapsAtCapacityAndRefusesNonsenseCounts) {
  std::vector<KwColorMapEntry> e(2);
  EXPECT_EQ(KwParseColorMapLine(u"5 1 2 3 1 1 0 4 5 6 2 2 0 7 8 9 3 3 0", e, 2), 2);
  EXPECT_EQ(e[1].color, 0x060504u);
  std::vector<KwColorMapEntry> untouched(1);
  untouched[0].value = 42;
  const char16_t* nonsense[] = {u"", u"   ", u"0 1 2 3", u"-3 1 2 3", u"abc", u"99999999999 1 2 3"};
  for (const char16_t* text : nonsense) {
    EXPECT_EQ(KwParseColorMapLine(text, untouched, 0), 0) << KwUtf16ToUtf8(text);
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched[0].value, 42);
  }
}

TEST(KwColorMapText, ContourEntriesAndCarriedColourComponents) {
  std::vector<KwContourEntry> e;
  // The second entry's text ends after its number: its colour repeats the first's.
  ASSERT_EQ(KwParseColorMapLine2(u"\"2\"\t7 10 20 30 1.5 2.5\r\n8", e, 0), 2);
  EXPECT_EQ(e[0].number, 7); EXPECT_EQ(e[0].color, 0x1E140Au); EXPECT_EQ(e[0].value2, 2.5);
  EXPECT_EQ(e[1].number, 8); EXPECT_EQ(e[1].color, 0x1E140Au); EXPECT_EQ(e[1].value1, 0);
}

TEST(KwErrorText, KnownCodesHaveTextUnknownOnesNone) {
  KwString text;
  EXPECT_FALSE(KwGetErrorText(text, ENOENT).empty());
  errno = EACCES;
  KwString last;
  KwGetErrorText(last, 0);
  EXPECT_EQ(last, KwGetErrorText(text, EACCES));
  EXPECT_TRUE(KwGetErrorText(text, 987654).empty());
}
