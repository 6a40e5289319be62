// Triangle containment on edges and vertices, and the cell lookup of a piecewise-affine map.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/core/TriangleCells.h"

TEST(PointInTriangle, InsideOutsideAndOnTheBoundary) {
  // A triangle with a vertical edge at x = 0.
  const _FPOINT t[3] = {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}};
  const struct {
    double x, y;
    int inside;
  } cases[] = {
      {1, 1, 1},   {0, 0, 1},  {4, 0, 1},  {0, 4, 1},   // inside and vertices
      {0, 2, 1},   {2, 0, 1},                           // on the vertical and lower edges
      {2, 2, 0},  // on the upper edge: it belongs to the neighbour above
      {0, 5, 0},   {0, -1, 0},                          // on the vertical line, outside
      {3, 3, 0},   {-1, 1, 0}, {5, 0, 0},  {2, -0.1, 0},  // outside
  };
  for (const auto& c : cases) EXPECT_EQ(PointInTriangle(t, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(TriangleCellList, MapsByTheCellThatHoldsThePointAndRefusesOthers) {
  // Two halves of the unit square: the lower right one shifts by (10, 0), the upper left
  // one by (0, 10).
  TriangleCellList list;
  TriangleCell lower{{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}}};
  lower.c = 10;
  TriangleCell upper{{{0, 0, 1}, {1, 1, 3}, {0, 1, 4}}};
  upper.f = 10;
  list.Add(lower);
  list.Add(upper);
  double x = -1, y = -1;
  EXPECT_EQ(list.Map(0.8, 0.2, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 10.8);
  EXPECT_DOUBLE_EQ(y, 0.2);
  // The last cell no longer holds the point: the search starts again from the first.
  EXPECT_EQ(list.Map(0.2, 0.8, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 0.2);
  EXPECT_DOUBLE_EQ(y, 10.8);
  // A point on the shared diagonal belongs to one cell only: the one above it.
  EXPECT_EQ(list.FindCell(0.5, 0.5), 1);
  x = y = 7;
  EXPECT_EQ(list.Map(2, 2, x, y), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(TriangleCellList().FindCell(0, 0), -1);
}

TEST(TriangleCellList, ALongListFindsTheSameFirstCellAsAStraightSearch) {
  // A 10 x 10 grid of unit squares cut into two triangles each, and overlapping cells at
  // the end that must never win over the earlier ones.
  TriangleCellList list;
  std::vector<TriangleCell> all;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const double x = c, y = r;
      all.push_back(TriangleCell{{{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}}});
      all.push_back(TriangleCell{{{x, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}}});
    }
  all.push_back(TriangleCell{{{-1, -1, 0}, {12, -1, 0}, {-1, 12, 0}}});
  for (const TriangleCell& c : all) list.Add(c);
  for (double y = -1.5; y <= 11.5; y += 0.25)
    for (double x = -1.5; x <= 11.5; x += 0.25) {
      int32_t want = -1;
      for (size_t i = 0; i < all.size() && want < 0; ++i)
        if (PointInTriangle(all[i].P, x, y)) want = int32_t(i);
      ASSERT_EQ(list.FindCell(x, y), want) << x << "," << y;
    }
}
