#include <gtest/gtest.h>

#include <cmath>

#include "geometry/fit/QuadWarp.h"

namespace {
const _FPOINT kUnit[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
}

TEST(QuadWarp, UnitSquareGivesTheParametersAndBlendsTheTarget) {
  QuadWarp w;
  w.Setup(kUnit);
  double s = 0, t = 0;
  ASSERT_EQ(w.ToUnit(_FPOINT(0.25, 0.75), s, t), 1);
  EXPECT_DOUBLE_EQ(s, 0.25);
  EXPECT_DOUBLE_EQ(t, 0.75);
  const _FPOINT target[4] = {{10, 10}, {12, 30}, {40, 33}, {38, 8}};
  for (int i = 0; i < 4; ++i) {
    _FPOINT out;
    ASSERT_EQ(w.MapPoint(kUnit[i], target, out), 1);
    EXPECT_NEAR(out.x, target[i].x, 1e-12);
    EXPECT_NEAR(out.y, target[i].y, 1e-12);
  }
  _FPOINT out;
  w.MapPoint(_FPOINT(0.25, 0.75, 5), target, out);
  EXPECT_NEAR(out.x, 0.1875 * 10 + 0.5625 * 12 + 0.1875 * 40 + 0.0625 * 38, 1e-12);
  EXPECT_EQ(out.z, 5);
  EXPECT_EQ(w.failures, 0);
}

TEST(QuadWarp, GeneralQuadrilateralRoundTripsAndExtrapolates) {
  const _FPOINT q[4] = {{0, 0}, {1, 9}, {11, 12}, {10, -2}};
  QuadWarp w;
  w.Setup(q);
  for (const _FPOINT& p : {_FPOINT(3, 4), _FPOINT(9, 1), _FPOINT(12, 5)}) {
    _FPOINT back;
    // Warping a quadrilateral onto itself is the identity.
    ASSERT_EQ(w.MapPoint(p, q, back), 1);
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
  }
  double s = 0, t = 0;
  w.ToUnit(_FPOINT(12, 5), s, t);
  EXPECT_GT(s, 1);  // outside the quadrilateral
}

TEST(SolveQuadraticUnit, PicksTheRootTheWarpNeeds) {
  struct {
    double a, b, c;
    int result;
    double root;
  } cases[] = {
      {1, -3, 2, 1, 1},        // roots 1 and 2: neither strictly inside, 1 is nearer
      {1, -1.5, 0.5, 1, 0.5},  // roots 0.5 and 1
      {0, 2, -1, 1, 0.5},      // linear
      {1, 0, 1, 0, 0},         // no real root
      {2, 0, 0, 1, 0},         // q = 0
  };
  for (const auto& c : cases) {
    double r = -7;
    EXPECT_EQ(SolveQuadraticUnit(c.a, c.b, c.c, r), c.result) << c.a << " " << c.b << " " << c.c;
    if (c.result) {
      EXPECT_DOUBLE_EQ(r, c.root) << c.a << " " << c.b << " " << c.c;
    }
  }
}

TEST(QuadWarp, NoRealRootCountsFailuresAndStillWrites) {
  // Far outside a non-parallelogram some points have no real parameter.
  const _FPOINT q[4] = {{0, 0}, {2, 10}, {10, 9}, {10, 0}};
  QuadWarp w;
  w.Setup(q);
  int failed = 0;
  for (double x = -50; x <= 50; x += 7)
    for (double y = -50; y <= 50; y += 7) {
      _FPOINT out(-1, -1);
      if (!w.MapPoint(_FPOINT(x, y), kUnit, out)) ++failed;
    }
  EXPECT_GT(failed, 0);
  EXPECT_GE(w.failures, 2 * failed);
}

TEST(InscribedRect, AxisAlignedRectangleShrinksByATenth) {
  KwArray<_FPOINT> rect({{0, 0}, {0, 10}, {20, 10}, {20, 0}});
  _FPOINT out[4];
  ASSERT_EQ(InscribedRect(rect, 1, 0, out), 1);
  const _FPOINT want[4] = {{1, 0.5}, {1, 9.5}, {19, 9.5}, {19, 0.5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[i].x, want[i].x, 1e-12);
    EXPECT_NEAR(out[i].y, want[i].y, 1e-12);
  }
  KwArray<_FPOINT> flat({{0, 0}, {5, 0}, {9, 0}});
  EXPECT_EQ(InscribedRect(flat, 1, 0, out), 0);
}

TEST(QuadWarp, FitInnerRectOfARectangleMovesTheTarget) {
  const _FPOINT q[4] = {{0, 0}, {0, 10}, {20, 10}, {20, 0}};
  _FPOINT r[4] = {{100, 100}, {100, 200}, {300, 200}, {300, 100}};
  QuadWarp w;
  ASSERT_EQ(w.FitInnerRect(q, r), 1);
  EXPECT_NEAR(r[0].x, 110, 1e-9);
  EXPECT_NEAR(r[0].y, 105, 1e-9);
  EXPECT_NEAR(r[2].x, 290, 1e-9);
  EXPECT_NEAR(r[2].y, 195, 1e-9);
  EXPECT_NEAR(w.cornerX[0], 1, 1e-12);
  EXPECT_NEAR(w.cornerY[1], 9.5, 1e-12);
  // A degenerate source leaves the target alone.
  const _FPOINT flat[4] = {{0, 0}, {5, 0}, {10, 0}, {15, 0}};
  _FPOINT keep[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  EXPECT_EQ(w.FitInnerRect(flat, keep), 0);
  EXPECT_EQ(keep[0].x, 1);
  EXPECT_EQ(keep[3].y, 8);
}

TEST(QuadWarp, MapBoundingBoxRebasesOnTheBoundingRectangle) {
  // A rectangle stays as it is; a trapezoid mapped onto itself gives its bounding box.
  const _FPOINT rect[4] = {{0, 0}, {0, 10}, {20, 10}, {20, 0}};
  _FPOINT r[4] = {{100, 100}, {100, 200}, {300, 200}, {300, 100}};
  QuadWarp w;
  ASSERT_EQ(w.MapBoundingBox(rect, r), 1);
  EXPECT_NEAR(r[0].x, 100, 1e-9);
  EXPECT_NEAR(r[2].y, 200, 1e-9);
  const _FPOINT trapezoid[4] = {{0, 0}, {2, 10}, {18, 10}, {20, 0}};
  _FPOINT same[4] = {trapezoid[0], trapezoid[1], trapezoid[2], trapezoid[3]};
  ASSERT_EQ(w.MapBoundingBox(trapezoid, same), 1);
  const _FPOINT box[4] = {{0, 0}, {0, 10}, {20, 10}, {20, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(same[i].x, box[i].x, 1e-9) << i;
    EXPECT_NEAR(same[i].y, box[i].y, 1e-9) << i;
  }
  EXPECT_NEAR(w.cornerX[1], 0, 1e-12);
}

TEST(FRectScaleAtCenter, KeepsTheCentre) {
  _FRECT r{0, 0, 10, 20};
  FRectScaleAtCenter(r, 0.5);
  EXPECT_EQ(r.minx, 2.5);
  EXPECT_EQ(r.miny, 5);
  EXPECT_EQ(r.maxx, 7.5);
  EXPECT_EQ(r.maxy, 15);
  _FPOINT p[1] = {{1, 0, 3}};
  RotatePoints(p, 1, M_PI / 2);
  EXPECT_NEAR(p[0].x, 0, 1e-15);
  EXPECT_NEAR(p[0].y, 1, 1e-15);
  EXPECT_EQ(p[0].z, 3);
}
