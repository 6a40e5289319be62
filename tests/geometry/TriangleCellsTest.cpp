// Triangle containment on edges and vertices, and the cell lookup of a piecewise-affine map.
#include <gtest/gtest.h>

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
