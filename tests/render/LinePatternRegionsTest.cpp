#include <gtest/gtest.h>

#include <cmath>

#include "render/engine/LinePatternRegions.h"

TEST(SegmentBand, TruncatesHalfAPixelAwayFromTheSegment) {
  struct Case {
    POINT a, b;
    std::vector<POINT> band;
  } cases[] = {
      {{10, 10}, {20, 10}, {{10, 13}, {9, 6}, {19, 6}, {20, 13}, {10, 13}}},
      {{10, 10}, {20, 20}, {{7, 12}, {12, 7}, {22, 17}, {17, 22}, {7, 12}}},
  };
  for (const Case& c : cases) {
    POINT q[5];
    ASSERT_EQ(SegmentBand(c.a, c.b, 3, q), 1);
    EXPECT_EQ(std::vector<POINT>(q, q + 5), c.band);
  }
  POINT q[5] = {};
  EXPECT_EQ(SegmentBand({5, 5}, {5, 5}, 3, q), 0);
}

TEST(IntersectLines, ClampsFarParametersOnlyWhenAskedForThem) {
  gfx::PointF p;
  double t = 0;
  // The first line runs from (0,0) to (1,0); the second crosses x = 7.
  ASSERT_EQ(IntersectLines(0, 0, 1, 0, 7, -1, 7, 1, p, &t), 1);
  EXPECT_EQ(t, 5);
  EXPECT_DOUBLE_EQ(p.x, 5);
  EXPECT_EQ(IntersectLines(0, 0, 1, 0, 7, -1, 7, 1, p, nullptr), 0);
  EXPECT_EQ(IntersectLines(0, 0, 1, 0, 0, 1, 1, 1, p, &t), 0);  // parallel
  ASSERT_EQ(IntersectLines(0, 0, 10, 0, 4, -1, 4, 1, p, nullptr), 1);
  EXPECT_DOUBLE_EQ(p.x, 4);
}

TEST(RimCircle, UsesAtLeastSixteenAndAtMostOneHundredEightyStepsPlusTheClosingPoint) {
  for (auto [r, points] : {std::pair{5, 17}, std::pair{400, 181}}) {
    const POINT pts[2] = {{1000, 1000}, {1000 + r, 1000}};
    KwArray<POINT> out;
    int l, t, w, h;
    RimCircle(pts, l, t, w, h, &out);
    EXPECT_EQ(out.GetSize(), points);
    EXPECT_EQ(l, 1000 - r);
    EXPECT_EQ(w, 2 * r);
    EXPECT_EQ(h, 2 * r);
  }
}

TEST(MiterJoin, RightAngleGivesTheFivePointFormAndAHairpinTheSevenPointForm) {
  const double h = 3;
  // A right-angle turn at (50, 10): both corner points lie h * sqrt(2) from the vertex.
  POINT q[5];
  SegmentBand({50, 10}, {50, 60}, h, q);
  double ext = 0;
  const auto right = JoinPolygon(JoinKind::Miter, true, {0, 10}, {50, 10}, {50, 60}, h, q, ext);
  ASSERT_EQ(right.size(), 5u);
  EXPECT_EQ(right.front(), right.back());
  EXPECT_NEAR(std::hypot(right[0].x - 50, right[0].y - 10), h * std::sqrt(2), 1);
  EXPECT_GT(ext, 0);
  EXPECT_TRUE(MiterJoinStart({0, 10}, {50, 10}, {50, 60}, h, q, ext).has_value());

  // Segments meeting at a few degrees (a hairpin) put the corner point far out: r < 1,
  // seven points.
  SegmentBand({100, 0}, {0, 6}, h, q);
  const auto shallow = JoinPolygon(JoinKind::Miter, true, {0, 0}, {100, 0}, {0, 6}, h, q, ext);
  ASSERT_EQ(shallow.size(), 7u);
  EXPECT_EQ(shallow.front(), shallow.back());
  // The pulled-in points stay near the band, not at the far corner point.
  for (const POINT& p : shallow) EXPECT_LT(std::hypot(p.x - 100.0, p.y - 0.0), 4 * h);
  SegmentBand({0, 0}, {100, 0}, h, q);
  const auto shallowEnd = JoinPolygon(JoinKind::Miter, false, {0, 0}, {100, 0}, {0, 6}, h, q, ext);
  ASSERT_EQ(shallowEnd.size(), 7u);
  for (const POINT& p : shallowEnd) EXPECT_LT(std::hypot(p.x - 100.0, p.y - 0.0), 4 * h);
}

TEST(JoinBuilders, ParallelSegmentsGiveNoRegionAndNoExtension) {
  POINT q[5];
  SegmentBand({10, 0}, {20, 0}, 3, q);
  for (JoinKind k : {JoinKind::Miter, JoinKind::Bevel, JoinKind::Round}) {
    double ext = 7;
    EXPECT_TRUE(JoinPolygon(k, true, {0, 0}, {10, 0}, {20, 0}, 3, q, ext).empty());
    EXPECT_EQ(ext, 0);
  }
  double ext = 0;
  EXPECT_EQ(JoinPolygon(JoinKind::Round, true, {0, 10}, {50, 10}, {50, 60}, 3, q, ext).size(), 20u);
  EXPECT_EQ(JoinPolygon(JoinKind::Bevel, true, {0, 10}, {50, 10}, {50, 60}, 3, q, ext).size(), 5u);
}
