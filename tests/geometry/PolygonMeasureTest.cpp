#include <gtest/gtest.h>

#include <numbers>

#include "geometry/core/PolygonMeasure.h"
#include "geometry/core/VectorAngle.h"

namespace {
constexpr double kPi = std::numbers::pi;
KwArray<_FPOINT> Arr(std::initializer_list<_FPOINT> pts) { return KwArray<_FPOINT>(pts); }
}  // namespace

TEST(VectorAngle, DirectionsInTheirRanges) {
  struct Case {
    double got, want;
  };
  const Case cases[] = {
      {AngleOfVector(0, 0), 3 * kPi / 2},     {Atan2Safe(0, 0), kPi / 2},
      {DirectionAngle2Pi(0, 0), kPi / 2},     {AngleOfVector(-1, 0), kPi},
      {AngleOfVector(1, -1), 7 * kPi / 4},    {AngleOfVector(-1, -1), 5 * kPi / 4},
      {AngleOfVector(1, 1), kPi / 4},         {Atan2Safe(-1, 0), kPi},
      {LineAngle(-1, 0), 0},                  {LineAngle(-1, -1), kPi / 4},
      {LineAngle(0, -1), -kPi / 2},           {DirectionAngle2Pi(0, -1), 3 * kPi / 2},
      {DirectionAngle(1, -1), -kPi / 4},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(cases[i].got, cases[i].want, 1e-15) << i;
}

TEST(VectorAngle, LengthAndCosine) {
  double ux = 9, uy = 9;
  EXPECT_EQ(VectorLengthAndDirection({1, 1}, {1, 1}, ux, uy), 0);
  EXPECT_EQ(ux, 0);
  EXPECT_EQ(uy, 0);
  EXPECT_DOUBLE_EQ(VectorLengthAndDirection({3, 4}, {0, 0}, ux, uy), 5);
  EXPECT_DOUBLE_EQ(ux, 0.6);
  EXPECT_DOUBLE_EQ(CosAngleBetween({1, 0}, {0, 0}, {0, 1}, {0, 0}), 0);
  EXPECT_DOUBLE_EQ(CosAngleBetween({1, 0}, {0, 0}, {-2, 0}, {0, 0}), -1);
  EXPECT_EQ(CosAngleBetween({1, 0}, {1, 0}, {-2, 0}, {0, 0}), 0);
}

TEST(PolygonMeasure, SignedAreaIsPositiveClockwise) {
  const std::vector<_FPOINT> ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<_FPOINT> cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  EXPECT_EQ(PolygonSignedAreaVec(ccw), -1);
  EXPECT_EQ(PolygonSignedAreaVec(cw), 1);
  EXPECT_EQ(PolygonSignedAreaOfVector({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), -1);
  EXPECT_EQ(PolygonSignedArea(Arr({{0, 0}, {0, 1}, {1, 1}, {1, 0}})), 1);
  EXPECT_EQ(PolygonSignedAreaXY(ccw.data(), 2), 0);
  EXPECT_LT(TriangleSignedArea({0, 0}, {1, 0}, {1, 1}), 0);
  EXPECT_GT(TriangleSignedArea({0, 0}, {1, 0}, {1, -1}), 0);
  EXPECT_EQ(TriangleSignedArea({0, 0}, {1, 1}, {2, 2}), 0);
}

TEST(PolygonMeasure, CentroidAndBounds) {
  _FPOINT c(9, 9, 9);
  EXPECT_EQ(PolygonCentroid({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, &c), 1);
  EXPECT_DOUBLE_EQ(c.x, 1);
  EXPECT_DOUBLE_EQ(c.y, 1);
  EXPECT_DOUBLE_EQ(c.z, 4);
  EXPECT_EQ(PolygonCentroid({{0, 0}, {1, 1}, {2, 2}}, &c), 0);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.z, 0);
  EXPECT_EQ(PolygonCentroid({}, &c), 0);

  _FRECT r{7, 7, 7, 7};
  EXPECT_FALSE(PolylineBounds(Arr({{1, 1}, {3, 1}}), r));
  EXPECT_EQ(r.minx, 1);
  EXPECT_EQ(r.maxx, 3);
  EXPECT_EQ(r.maxy, 1);
  EXPECT_TRUE(PolylineBounds(Arr({{1, 1}, {3, -1}}), r));
  EXPECT_FALSE(PolylineBounds(KwArray<_FPOINT>(), r));
  EXPECT_EQ(r.maxx, 0);
  r = _FRECT{7, 7, 8, 8};
  PointVectorBounds({}, r);
  EXPECT_EQ(r.minx, 7);
  PointVectorBounds({{2, 3}, {-1, 5}}, r);
  EXPECT_EQ(r.minx, -1);
  EXPECT_EQ(r.miny, 3);
  EXPECT_EQ(r.maxx, 2);
  EXPECT_EQ(r.maxy, 5);
}

TEST(PolygonMeasure, Convexity) {
  EXPECT_EQ(IsConvexPolygon(Arr({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})), 1);
  EXPECT_EQ(IsConvexPolygon(Arr({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}})), 0);
  EXPECT_EQ(IsConvexPolygon(Arr({{0, 0}, {1, 0}, {2, 0}, {3, 0}})), 1);
  EXPECT_EQ(IsConvexPolygon(Arr({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}, {1, 1}})), 1);
  EXPECT_EQ(IsConvexPolygon(KwArray<_FPOINT>()), 1);
}

TEST(PolygonMeasure, ConvexHullRunsCounterClockwiseFromTheLeftmostPoint) {
  KwArray<_FPOINT> hull;
  ASSERT_EQ(ConvexHull(Arr({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}}), hull, 1), 4);
  EXPECT_EQ(hull[0].x, 0);
  EXPECT_LT(PolygonSignedArea(hull), 0);  // counter-clockwise
  EXPECT_DOUBLE_EQ(PolygonSignedArea(hull), -16);
  // Many interior points in a shuffled order.
  KwArray<_FPOINT> cloud;
  for (int i = 0; i < 50; ++i) cloud.Add({double((i * 37) % 11) - 5, double((i * 53) % 13) - 6});
  cloud.Add({-20, 0});
  cloud.Add({20, 0});
  cloud.Add({0, 20});
  cloud.Add({0, -20});
  ASSERT_EQ(ConvexHull(cloud, hull, 1), 4);
  EXPECT_EQ(hull[0].x, -20);
  EXPECT_DOUBLE_EQ(PolygonSignedArea(hull), -800);
  const KwArray<_FPOINT> three = Arr({{5, 5}, {0, 0}, {1, 9}});
  ASSERT_EQ(ConvexHull(three, hull, 1), 3);
  EXPECT_EQ(hull[0].x, 5);
  EXPECT_LT(CompareAngleAboutCentre({1, 0}, {0, 1}, {0, 0}), 0);
}
