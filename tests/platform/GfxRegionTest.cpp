#include <gtest/gtest.h>

#include "platform/gfx/Region.h"

using namespace gfx;

namespace {
int Area(const Region& r) {
  int n = 0;
  for (const RECT& b : r.Rects()) n += (b.right - b.left) * (b.bottom - b.top);
  return n;
}
}  // namespace

TEST(GfxRegion, IntegerPolygonsLeaveOutTheirRightAndBottomEdges) {
  const POINT sq[] = {{2, 3}, {12, 3}, {12, 8}, {2, 8}};
  const Region r = Region::FromPolygon(sq, 4, ALTERNATE);
  EXPECT_EQ(r, Region::FromRect(2, 3, 12, 8));
  EXPECT_TRUE(r.Contains(11, 7));
  EXPECT_FALSE(r.Contains(12, 7));
  EXPECT_FALSE(r.Contains(11, 8));
}

TEST(GfxRegion, FillRulesDifferOnDoublyWoundAreas) {
  // Two squares wound the same way, the second inside the first.
  const POINT pts[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  const int counts[] = {4, 4};
  const Region alt = Region::FromPolyPolygon(pts, counts, 2, ALTERNATE);
  const Region wind = Region::FromPolyPolygon(pts, counts, 2, WINDING);
  EXPECT_FALSE(alt.Contains(10, 10));
  EXPECT_TRUE(wind.Contains(10, 10));
  EXPECT_EQ(Area(alt), 400 - 100);
  EXPECT_EQ(Area(wind), 400);
}

TEST(GfxRegion, EllipseStaysInsideItsBoxAndIsSymmetric) {
  const Region e = Region::FromEllipse(RECT{10, 10, 31, 21});
  const RECT b = e.Bounds();
  EXPECT_GE(b.left, 10);
  EXPECT_LE(b.right, 31);
  EXPECT_GE(b.top, 10);
  EXPECT_LE(b.bottom, 21);
  EXPECT_TRUE(e.Contains(20, 15));
  EXPECT_FALSE(e.Contains(10, 10));
  for (int y = 10; y < 21; ++y)
    for (int x = 10; x < 31; ++x) EXPECT_EQ(e.Contains(x, y), e.Contains(40 - x, y)) << x << "," << y;
}

TEST(GfxRegion, CombineOperationsFollowSetLogicPixelByPixel) {
  const Region a = Region::FromRect(0, 0, 10, 10);
  const POINT tri[] = {{5, 0}, {15, 10}, {5, 10}};
  const Region b = Region::FromPolygon(tri, 3, ALTERNATE);
  struct Case {
    RegionOp op;
    bool (*in)(bool, bool);
  } cases[] = {
      {RGN_AND, [](bool x, bool y) { return x && y; }},  {RGN_OR, [](bool x, bool y) { return x || y; }},
      {RGN_XOR, [](bool x, bool y) { return x != y; }},  {RGN_DIFF, [](bool x, bool y) { return x && !y; }},
      {RGN_COPY, [](bool, bool y) { return y; }},
  };
  for (const Case& c : cases) {
    const Region r = Region::Combined(a, b, c.op);
    for (int y = -2; y < 14; ++y)
      for (int x = -2; x < 18; ++x)
        ASSERT_EQ(r.Contains(x, y), c.in(a.Contains(x, y), b.Contains(x, y))) << c.op << " " << x << "," << y;
  }
  Region moved = a;
  moved.Offset(3, -2);
  EXPECT_EQ(moved.Bounds(), (RECT{3, -2, 13, 8}));
  EXPECT_TRUE(Region().IsEmpty());
  EXPECT_EQ(Region().Bounds(), RECT{});
}
