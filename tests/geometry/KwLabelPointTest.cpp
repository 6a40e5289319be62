#include <gtest/gtest.h>

#include <cmath>

#include "geometry/core/KwLabelPoint.h"

namespace {
const std::vector<_FPOINT> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<_FPOINT> kHole = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
}  // namespace

TEST(KwLabelPoint, SquareWithAHoleSettlesInTheFirstCornerRegion) {
  KwLabelPoint lp;
  _FPOINT p;
  double clearance = 0;
  ASSERT_TRUE(lp.Find({kSquare, kHole}, p, &clearance));
  EXPECT_NEAR(p.x, 1.758, 2e-3);
  EXPECT_NEAR(p.y, 1.758, 2e-3);
  EXPECT_NEAR(clearance, 1.757, 2e-3);
}

TEST(KwLabelPoint, TheCentroidIsTheAnswerWhenNothingBeatsIt) {
  KwLabelPoint lp;
  _FPOINT p;
  double clearance = 0;
  EXPECT_EQ(lp.Search({kSquare}, p, &clearance), 1);
  ASSERT_TRUE(lp.Find({kSquare}, p, &clearance));
  EXPECT_DOUBLE_EQ(p.x, 5);
  EXPECT_DOUBLE_EQ(p.y, 5);
  EXPECT_DOUBLE_EQ(clearance, 5);
  // The centroid is scaled like the rings before it is compared.
  lp.SetScale(2, 3);
  ASSERT_TRUE(lp.Find({kSquare}, p, &clearance));
  EXPECT_NEAR(p.x, 5, 1e-9);
  EXPECT_NEAR(p.y, 5, 1e-9);
  EXPECT_NEAR(clearance, 10 / 2.0, 1e-9);
}

TEST(KwLabelPoint, NoAreaOrNoRingsGiveFalse) {
  KwLabelPoint lp;
  _FPOINT p(7, 7);
  EXPECT_FALSE(lp.Find({}, p));
  EXPECT_FALSE(lp.Find({{{0, 0}, {5, 5}, {10, 10}}}, p));
  EXPECT_EQ(p.x, 7);
}

TEST(KwLabelPoint, StartingCellSizeFollowsTheAspect) {
  struct {
    double w, h, half;
  } cases[] = {{1000, 5, 5}, {1000, 20, 5}, {5, 1000, 5}};
  for (const auto& c : cases) {
    KwLabelPoint lp;
    _FPOINT p;
    std::vector<KwLabelCell> cells;
    lp.Search({{{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}}}, p, nullptr, &cells);
    ASSERT_FALSE(cells.empty());
    EXPECT_DOUBLE_EQ(cells.front().half, c.half) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(cells.front().centre.x, c.half);
  }
}

TEST(KwLabelPoint, ConcavePolygonLabelLiesInside) {
  // An L shape of arms 2 wide: the best point sits in the corner square, equally far from
  // both outer edges and the inner corner: d = sqrt(2) (2 - d).
  const std::vector<_FPOINT> ell = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
  KwLabelPoint lp;
  _FPOINT p;
  double clearance = 0;
  ASSERT_TRUE(lp.Find({ell}, p, &clearance));
  const double d = 2 * std::sqrt(2.0) / (1 + std::sqrt(2.0));
  EXPECT_NEAR(clearance, d, 5e-3);
  EXPECT_NEAR(p.x, d, 5e-3);
  EXPECT_NEAR(p.y, d, 5e-3);
}

TEST(SegmentNearestToRectCenterScaled, WeightOneMatchesThePlainProjection) {
  double out[3];
  _FPOINT q;
  SegmentNearestToRectCenterScaled(out, {0, 0, 10}, {10, 0, 20}, _FRECT{4, 2, 6, 4}, 1, &q);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(q.z, 15);
  SegmentNearestToRectCenterScaled(out, {0, 0}, {10, 10}, _FRECT{4, 0, 6, 0}, 0, &q);
  EXPECT_EQ(q.x, 5);  // with k = 0 only x counts
}
