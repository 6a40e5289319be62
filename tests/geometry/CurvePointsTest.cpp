#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/curve/BSplinePoint.h"
#include "geometry/curve/CurvePoints.h"

namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(ArcPoints, SegmentCounts) {
  struct {
    int count;
    double sweep;
    int points;
  } cases[] = {
      {0, kPi / 2, 91},        // one segment per degree
      {0, 3 * kPi / 180, 17},  // at least 16 segments
      {0, 10 * kPi, 1441},     // at most 1440
      {-100, kPi / 2, 101},    // |count| when larger
      {8, kPi / 2, 9},         // 8 or more is used as given
  };
  KwArray<_FPOINT> out;
  for (const auto& c : cases)
    EXPECT_EQ(ArcPoints(_FPOINT(1, 2, 3), 5, c.count, 0.2, 0.2 + c.sweep, out), c.points) << c.count;
  EXPECT_NEAR(out[0].x, 1 + 5 * std::cos(0.2), 1e-12);
  EXPECT_EQ(out[0].z, 3);
  EXPECT_EQ(ArcPoints(_FPOINT(1, 2), 0, 0, 0, kPi, out), 1);
}

TEST(CircleFrom3Points, CollinearAndUnitCircle) {
  _FPOINT c;
  double r = 0;
  EXPECT_EQ(CircleFrom3Points({0, 0}, {1, 1}, {2, 2}, c, r), 0);
  ASSERT_EQ(CircleFrom3Points({1, 0}, {0, 1, 7}, {-1, 0}, c, r), 1);
  EXPECT_NEAR(c.x, 0, 1e-15);
  EXPECT_NEAR(c.y, 0, 1e-15);
  EXPECT_EQ(c.z, 7);
  EXPECT_NEAR(r, 1, 1e-15);
}

TEST(ArcThrough3Points, DirectionFlag) {
  KwArray<_FPOINT> out;
  int dir = 0;
  ASSERT_GT(ArcThrough3Points({1, 0}, {0, 1}, {-1, 0}, 0, out, &dir), 3);
  EXPECT_EQ(dir, -1);
  EXPECT_NEAR(out[0].x, 1, 1e-12);
  EXPECT_NEAR(out[1].y, std::sin(kPi / 180), 1e-12);  // counter-clockwise
  EXPECT_NEAR(out[out.GetSize() - 1].x, -1, 1e-12);
  dir = 0;
  ASSERT_GT(ArcThrough3Points({1, 0}, {0, -1}, {-1, 0}, 0, out, &dir), 3);
  EXPECT_EQ(dir, 1);
  EXPECT_NEAR(out[0].x, 1, 1e-12);
  EXPECT_LT(out[1].y, 0);  // clockwise from (1, 0)
  EXPECT_NEAR(out[out.GetSize() - 1].x, -1, 1e-12);
  // Asking for counter-clockwise order keeps the list as made: from p3 to p1.
  dir = -1;
  ArcThrough3Points({1, 0}, {0, -1}, {-1, 0}, 0, out, &dir);
  EXPECT_NEAR(out[0].x, -1, 1e-12);
  EXPECT_EQ(dir, -1);
  dir = 5;
  EXPECT_EQ(ArcThrough3Points({0, 0}, {1, 1}, {2, 2}, 0, out, &dir), 3);
  EXPECT_EQ(dir, 5);
  EXPECT_EQ(ArcThrough3PointsEx({0, 0}, {1, 1}, {2, 2}, 0, out, &dir), 0);
  EXPECT_TRUE(out.IsEmpty());
  dir = 0;
  EXPECT_EQ(ArcThrough3PointsEx({1, 0}, {0, -1}, {-1, 0}, 0, out, &dir), 361);
  EXPECT_EQ(dir, 1);
}

TEST(CirclePoints, StartAndReverse) {
  KwArray<_FPOINT> out;
  EXPECT_EQ(CirclePoints({0, 0}, 2, {0, 2}, 0, 0, out), 361);
  EXPECT_NEAR(out[0].y, 2, 1e-12);
  EXPECT_NEAR(out[1].x, -2 * std::sin(kPi / 180), 1e-12);
  CirclePointsRadius({0, 0}, 2, 1, 0, out);
  EXPECT_NEAR(out[1].y, -2 * std::sin(kPi / 180), 1e-12);  // reversed: clockwise
}

TEST(SplineInterpolate, CountsAndFallbacks) {
  const _FPOINT three[] = {{0, 0}, {1, 1}, {2, 0}, {2, 0}};
  KwArray<_FPOINT> out;
  EXPECT_EQ(SplineInterpolate(three, 4, out, 0, 4), 0);
  EXPECT_EQ(out.GetSize(), 4);  // the input, copied
  const _FPOINT five[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
  ASSERT_EQ(SplineInterpolate(five, 5, out, 0, 4), 1);
  EXPECT_EQ(out.GetSize(), 20);
  EXPECT_EQ(out[4].x, out[5].x);  // joints occur twice
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[19].x, 4);
  // A closed ring keeps the samples of its own four spans.
  const _FPOINT ring[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  ASSERT_EQ(SplineInterpolate(ring, 5, out, 0, 4), 1);
  EXPECT_EQ(out.GetSize(), 20);
  EXPECT_NEAR(out[0].x, 0, 1e-12);
  EXPECT_NEAR(out[19].y, 0, 1e-12);
  // With a tolerance the samples are thinned and the ring stays closed.
  ASSERT_EQ(SplineInterpolate(ring, 5, out, 0.5, 8), 1);
  EXPECT_LT(out.GetSize(), 36);
  EXPECT_TRUE(KwPointEquals(out[0], out[out.GetSize() - 1]));
}

TEST(SmoothPolyline, FewStepsMeanTwenty) {
  KwArray<_FPOINT> pts({{0, 0}, {5, 3}, {10, 0}, {15, 3}});
  KwArray<_FPOINT> out;
  ASSERT_EQ(SmoothPolyline(pts, out, 0, 2, 0), 1);
  EXPECT_EQ(out.GetSize(), 3 * 21);
  ASSERT_EQ(SmoothPolyline(pts, out, 0.5, 2, 2), 1);
  EXPECT_LT(out.GetSize(), 63);
  KwArray<_FPOINT> two({{0, 0}, {5, 3}});
  ASSERT_EQ(SmoothPolyline(two, out, 0, 0, 0), 1);
  EXPECT_EQ(out.GetSize(), 2);
}

TEST(BezierSplinePoints, OpenAndClosed) {
  std::vector<_FPOINT> pts = {{0, 0, 1}, {10, 5, 2}, {20, 0, 3}, {30, 5, 4}};
  std::vector<_FPOINT> out;
  ASSERT_EQ(BezierSplinePoints(pts, 10, out), 1);
  ASSERT_EQ(out.size(), 31u);
  EXPECT_EQ(out.back().x, 30);
  EXPECT_EQ(out.back().z, 4);
  EXPECT_NEAR(out[10].x, 10, 1e-9);  // spans run through the points
  EXPECT_NEAR(out[10].y, 5, 1e-9);
  std::vector<_FPOINT> three = {{0, 0}, {1, 1}, {2, 0}};
  EXPECT_EQ(BezierSplinePoints(three, 10, out), 0);
  // A closed curve (first point equal to the last in x, y and z).
  std::vector<_FPOINT> ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  std::vector<_FPOINT> closed;
  ASSERT_EQ(BezierSplinePoints(ring, 5, closed), 1);
  EXPECT_EQ(closed.size(), (7 - 1) * 5 + 1 - 10u);  // the extended curve less its first and last span
  EXPECT_NEAR(closed.front().x, 0, 1e-9);
  EXPECT_NEAR(closed.back().x, 0, 1e-9);
}

TEST(SampleCurveByStep, StartsAtTheFirstControlPoint) {
  KwArray<_FPOINT> ctrl({{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}});
  _FPOINT p;
  BSplinePoint(-1, ctrl, p);
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.z, 5, 1e-14);
  KwArray<_FPOINT> out;
  ASSERT_EQ(SampleCurveByStep(ctrl, out, 0.25), 1);
  EXPECT_EQ(out.GetSize(), 21);  // t = -1 ... 4, the samples equal to the first left out
  EXPECT_EQ(SampleCurveByStep(ctrl, out, 0), 0);
  EXPECT_EQ(Point3Equal({1, 2, 3}, {1, 2, 3}), 1);
  EXPECT_EQ(Point3Equal({1, 2, 3}, {1, 2, 4}), 0);
}

TEST(Ellipse, ParameterAnglesAndPoints) {
  const _FPOINT c(5, 5), a(5 + 4 * std::cos(0.5), 5 + 4 * std::sin(0.5)),
      b(5 - 2 * std::sin(0.5), 5 + 2 * std::cos(0.5));
  EXPECT_NEAR(EllipseParamAngle(c, a, b, a), 0, 1e-12);
  EXPECT_NEAR(EllipseParamAngle(c, a, b, b), kPi / 2, 1e-12);
  KwArray<_FPOINT> out;
  EXPECT_EQ(EllipseArcPoints(c, a, b, 0, 0, kPi / 2, out), 91);
  EXPECT_NEAR(out[0].x, a.x, 1e-12);
  EXPECT_NEAR(out[90].y, b.y, 1e-12);
  EXPECT_EQ(EllipsePoints(c, a, b, b, 0, 0, out), 361);
  EXPECT_NEAR(out[0].x, b.x, 1e-12);
  int dir = 0;
  // From A through B to the far end of the first axis: counter-clockwise.
  const _FPOINT far(2 * c.x - a.x, 2 * c.y - a.y);
  EllipseArcPoints3(c, a, b, a, far, b, 0, out, &dir);
  EXPECT_EQ(dir, -1);
  EXPECT_NEAR(out[0].x, a.x, 1e-12);
  EXPECT_NEAR(out[out.GetSize() - 1].x, far.x, 1e-9);
}
