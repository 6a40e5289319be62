// Point-only helpers of the arc operations: line meeting points, points inside segments,
// direction alignment, longitude wrapping, vertex turn angles and the point hash.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/core/PointHash.h"
#include "geometry/core/SegmentGeometry.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(SegmentGeometry, LinesMeetWhereBothParametersSay) {
  double t = 0, u = 0;
  // The line y = x meets the line x = 2 at (2, 2): a quarter along p, u from q2 back to q1.
  ASSERT_TRUE(LineIntersectParams({0, 0}, {8, 8}, {2, 4}, {2, -4}, t, u));
  EXPECT_DOUBLE_EQ(t, 0.25);
  EXPECT_DOUBLE_EQ(u * 4 + (1 - u) * -4, 2);
  _FPOINT at;
  ASSERT_TRUE(LineSegmentIntersection({0, 0}, {1, 1}, {2, 4}, {2, -4}, at));  // the line, not the segment p
  EXPECT_DOUBLE_EQ(at.x, 2);
  EXPECT_DOUBLE_EQ(at.y, 2);
  EXPECT_TRUE(LineSegmentIntersection({0, 0}, {1, 1}, {2, 2}, {2, -4}, at));  // an end counts
  EXPECT_FALSE(LineSegmentIntersection({0, 0}, {1, 1}, {2, 1}, {2, -4}, at));
  EXPECT_FALSE(LineIntersectParams({0, 0}, {1, 1}, {0, 1}, {1, 2}, t, u));  // parallel
  EXPECT_FALSE(LineIntersectParams({0, 0}, {0, 0}, {0, 1}, {1, 2}, t, u));  // no line
}

TEST(SegmentGeometry, PointInsideSegmentNeedsCollinearAndStrictlyBetween) {
  const struct {
    _FPOINT a, b, p;
    bool inside;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 0}, true},   {{0, 0}, {10, 0}, {0, 0}, false},    {{0, 0}, {10, 0}, {10, 0}, false},
      {{0, 0}, {10, 0}, {11, 0}, false}, {{0, 0}, {10, 0}, {5, 1e-9}, false}, {{0, 0}, {0, 10}, {0, 3}, true},
      {{0, 0}, {4, 8}, {1, 2}, true},    {{0, 0}, {4, 8}, {2, 2}, false},     {{1, 1}, {1, 1}, {1, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PointInsideSegment(c.a, c.b, c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(SegmentGeometry, AbsCosAngleIgnoresOrientation) {
  EXPECT_DOUBLE_EQ(AbsCosAngle({0, 0}, {1, 0}, {5, 5}, {3, 5}), 1);
  EXPECT_NEAR(AbsCosAngle({0, 0}, {1, 0}, {0, 0}, {0, 2}), 0, 1e-15);
  EXPECT_NEAR(AbsCosAngle({0, 0}, {1, 1}, {0, 0}, {-1, 0}), std::sqrt(0.5), 1e-15);
  EXPECT_EQ(AbsCosAngle({0, 0}, {0, 0}, {0, 0}, {1, 0}), 0);
}

TEST(SegmentGeometry, WrapLongitudeMovesAcrossTheMeridianOneWay) {
  const struct {
    double x;
    bool east;
    double out;
  } cases[] = {{-179, true, 181},  {-90, true, -90}, {181, true, 181 - 360.0}, {170, true, 170},
               {179, false, -181}, {90, false, 90},  {-181, false, 179},       {-100, false, -100}};
  for (const auto& c : cases) {
    _FPOINT p{c.x, 35};
    EXPECT_EQ(WrapLongitude(p, c.east), c.out != c.x) << c.x;
    EXPECT_DOUBLE_EQ(p.x, c.out) << c.x;
  }
}

TEST(SegmentGeometry, VertexTurnAngleIsPiStraightOnAndZeroTurningBack) {
  EXPECT_NEAR(VertexTurnAngle({0, 0}, {1, 0}, {2, 0}, 0), kPi, 1e-12);
  EXPECT_NEAR(VertexTurnAngle({0, 0}, {1, 0}, {0, 0}, 0), 0, 1e-12);
  EXPECT_NEAR(VertexTurnAngle({0, 0}, {1, 0}, {1, 1}, 0), kPi / 2, 1e-12);
  EXPECT_NEAR(VertexTurnAngle({0, 0}, {1, 0}, {1, -1}, 0), kPi / 2, 1e-12);  // folded into [0, pi]
  EXPECT_NEAR(VertexTurnAngle({0, 0}, {1, 0}, {1, -1}, 2), kPi / 2, 1e-12);  // signed: 3pi/2 - pi
  EXPECT_NEAR(VertexTurnAngle({0, 0}, {1, 0}, {1, 1}, 2), -kPi / 2, 1e-12);
  // Longitude and latitude: measured on the ground, where a degree east is shorter.
  EXPECT_NEAR(VertexTurnAngle({139, 35}, {139, 35.01}, {139, 35.02}, 1), kPi, 1e-9);
  EXPECT_NEAR(VertexTurnAngle({139, 35}, {139, 35.01}, {139, 35}, 1), 0, 1e-9);
  const double plain = VertexTurnAngle({139, 35}, {139.01, 35}, {139.02, 35.01}, 0);
  const double ground = VertexTurnAngle({139, 35}, {139.01, 35}, {139.02, 35.01}, 1);
  EXPECT_NEAR(plain, 3 * kPi / 4, 1e-9);
  EXPECT_LT(ground, plain - 0.05);  // 0.01 degree north is longer than 0.01 degree east
}

TEST(PointHash, FindsEqualPointsOfOneBucketOnly) {
  PointHash hash;
  EXPECT_EQ(hash.Tolerance(), 1e-10);
  EXPECT_EQ(hash.Init(false, 1000, nullptr, 0), 0);  // raised to 1024 buckets
  EXPECT_EQ(hash.Tolerance(), 1e-4);
  EXPECT_EQ(hash.FindOrAdd({10, 20}), 0);
  EXPECT_EQ(hash.FindOrAdd({30, 40}), 0);
  EXPECT_EQ(hash.FindOrAdd({10, 20}), 1);
  EXPECT_EQ(hash.FindOrAdd({30.00005, 40}), 2);  // within the tolerance and the same bucket
  // Within the tolerance, but snapped to another grid value in another bucket: not found.
  _FPOINT a{1, 2}, b{1.00002, 2};
  while (hash.BucketOf(a) == hash.BucketOf(b) && a.x < 2) {
    a.x += 1e-5;
    b.x += 1e-5;
  }
  ASSERT_NE(hash.BucketOf(a), hash.BucketOf(b));
  EXPECT_EQ(hash.FindOrAdd(a), 0);
  EXPECT_EQ(hash.FindOrAdd(b), 0);
  EXPECT_EQ(hash.Points().size(), 4u);
  // 3D: z must differ by less than the tolerance.
  EXPECT_EQ(hash.FindOrAdd3D({10, 20, 0.5}), 0);
  EXPECT_EQ(hash.FindOrAdd3D({10, 20, 0.5}), 5);

  PointHash degrees;
  const _FPOINT initial[] = {{139.5, 35.5}, {140, 36}};
  EXPECT_EQ(degrees.Init(true, 64, initial, 2), 2);
  EXPECT_EQ(degrees.Tolerance(), 1e-10);
  EXPECT_EQ(degrees.FindOrAdd({140, 36}), 2);
  EXPECT_EQ(degrees.FindOrAdd({140.00001, 36}), 0);
}

}  // namespace
