#include <gtest/gtest.h>
#include <cmath>

#include <vector>

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/RectOutcode.h"

namespace {
const std::vector<_FPOINT> kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
KwArray<_FPOINT> ToArray(const std::vector<_FPOINT>& v) {
  KwArray<_FPOINT> a;
  a.Vector() = v;
  return a;
}
}  // namespace

TEST(RectOutcode, CodesOfPointsRoundARectangle) {
  const _FRECT r{0, 0, 10, 5};
  EXPECT_EQ(RectOutcode(0, 5, r), 0u);  // a corner is inside
  EXPECT_EQ(RectOutcode(-1e-9, 0, r), 1u);
  EXPECT_EQ(RectOutcode(-1, 6, r), 9u);
  EXPECT_EQ(RectOutcode(11, -1, r), 6u);
  EXPECT_EQ(RectOutcode(std::nan(""), 6, r), 8u);
  EXPECT_EQ(PointRectOutcodeInt(5, -1, _LRECT{0, 0, 10, 10}), 4u);  // above the top
  EXPECT_EQ(RectOutcodeLPoint(_LPOINT(11, 2), r), 2u);
}

TEST(RectOutcode, TrivialRejects) {
  const _FRECT unit{0, 0, 1, 1};
  EXPECT_EQ(RectOutsideRect(_FRECT{1, 1, 2, 2}, unit), 0u);
  EXPECT_NE(RectOutsideRect(_FRECT{1.0000001, 0, 2, 1}, unit), 0u);
  EXPECT_EQ(SegmentOutsideRect({-1, 5}, {5, -1}, unit), 0u);  // misses, but not trivially
  EXPECT_NE(SegmentOutsideRect({-1, 5}, {-1, -1}, unit), 0u);
  EXPECT_EQ(FRectOutsideExpanded(_FRECT{1.2, 0, 2, 1}, unit, 0.5), 0u);
  EXPECT_NE(FRectOutsideExpanded(_FRECT{1.2, 0, 2, 1}, unit, 0.1), 0u);
}

TEST(RectOutcode, NearestPointOfSegmentToRectCentre) {
  double d[3];
  _FPOINT q;
  SegmentNearestToRectCenter(d, {0, 0, 10}, {10, 0, 20}, _FRECT{4, 2, 6, 4}, &q);
  EXPECT_DOUBLE_EQ(d[0], 0);
  EXPECT_DOUBLE_EQ(d[1], 3);
  EXPECT_DOUBLE_EQ(q.x, 5);
  EXPECT_DOUBLE_EQ(q.z, 15);
  SegmentNearestToRectCenter(d, {0, 0, 10}, {10, 0, 20}, _FRECT{14, -1, 16, 1}, &q);
  EXPECT_DOUBLE_EQ(d[0], 5);
  EXPECT_DOUBLE_EQ(d[1], 0);
  EXPECT_DOUBLE_EQ(q.z, 20);
}

TEST(PointInPolygon, UnitSquareTable) {
  struct Case {
    _FPOINT p;
    int tolerant;
    int exact;
  };
  const Case cases[] = {
      {{0.5, 0.5}, 1, 1}, {{2, 0.5}, -1, 0}, {{1, 1}, 0, 0},   {{0.5, 1}, 0, 0},
      {{0.5, 0}, 0, 1},   {{1, 0.5}, 0, 0},  {{0, 0.5}, 1, 1}, {{0.5, 0.5 + 5e-11}, 1, 1},
  };
  const KwArray<_FPOINT> arr = ToArray(kUnitSquare);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(PointInPolygonXY(c.p, kUnitSquare.data(), kUnitSquare.size()), c.tolerant);
    EXPECT_EQ(PointInPolygonVec(c.p, kUnitSquare), c.tolerant);
    EXPECT_EQ(PointInPolygonTol(c.p, arr), c.tolerant);
    EXPECT_EQ(PointInPolygon(c.p, arr), c.exact);
  }
}

TEST(PointInPolygon, OpenRingsAreClosedOnlyByTheCopyingTests) {
  const std::vector<_FPOINT> open{{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  EXPECT_EQ(PointInPolygonXY({0.5, 0.5}, open.data(), open.size()), -1);
  EXPECT_EQ(PointInPolygonVec({0.5, 0.5}, open), 1);
  // Repeated points do not disturb the exact test.
  EXPECT_EQ(PointInPolygon({0.5, 0.5}, ToArray({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}})), 1);
}

TEST(PointInPolygon, RayThroughAVertexStepsAside) {
  // Upward from (0.5, 0) the ray hits the apex (0.5, 1) of the roof exactly; stepped to
  // x = 0.6 it crosses the right flank once (at the apex itself neither flank counts).
  const std::vector<_FPOINT> roof{{0, 0.5}, {0.5, 1}, {1, 0.5}};
  EXPECT_EQ(RayCrossingParityVec({0.5, 0}, 0, 1, roof), 1);
  // The step holds for later edges: the flat edge above then counts as well (at x = 0.5
  // alone the parity would be odd).
  const std::vector<_FPOINT> roofAndStub{{0, 0.5}, {0.5, 1}, {1, 0.5}, {0.7, 2}, {0.4, 2}};
  EXPECT_EQ(RayCrossingParityVec({0.5, 0}, 0, 1, roofAndStub), 0);
  EXPECT_EQ(RayCrossingParityArr({2, 0}, 0, 1, KwArray<_FPOINT>({{0, 0.5}, {0.5, 1}, {1, 0.5}})), 0);
}

TEST(SegmentIntersection, CrossingsTouchesAndCollinearCases) {
  struct Case {
    _FPOINT p1, p2, q1, q2;
    int result;
    double x, y;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, -1, 1, 0},
      {{0, 0}, {2, 0}, {2, -1}, {2, 1}, 1, 2, 0},
      {{0, 0}, {2, 0}, {1, 0}, {1, 1}, 1, 1, 0},
      {{0, 0}, {2, 0}, {0, 0}, {0, 1}, 0, 0, 0},  // meet at q1 = p1: not reported
      {{0, 0}, {2, 0}, {0, 1}, {0, 0}, 1, 0, 0},  // meet at q2
      {{0, 0}, {2, 0}, {3, -1}, {3, 1}, 0, 0, 0},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, 0, 0},  // parallel
      {{0, 0}, {0, 0}, {0, 0}, {1, 1}, 0, 0, 0},  // zero length
      {{0, 0}, {4, 0}, {1, 0}, {2, 0}, -1, 1, 0},
      {{0, 0}, {4, 0}, {3, 0}, {5, 0}, 0, 0, 0},
      {{0, 0}, {4, 0}, {6, 0}, {4, 0}, 1, 4, 0},
      {{0, 0}, {4, 0}, {4, 0}, {6, 0}, 0, 0, 0},  // meet at q1 = p2: a polyline joint
      {{0, 0}, {4, 0}, {-2, 0}, {0, 0}, 1, 0, 0},
      {{0, 0}, {4, 0}, {2, 0}, {0, 0}, -1, 0, 0},
      {{0, 0}, {4, 0}, {4, 0}, {0, 0}, -1, 2, 0},
      {{0, 0}, {0, 4}, {0, 1}, {0, 3}, -1, 0, 1},  // vertical collinear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.q1.x << "," << c.q1.y << " - " << c.q2.x << "," << c.q2.y);
    _FPOINT out(99, 99, 99);
    EXPECT_EQ(SegmentIntersection(c.p1, c.p2, c.q1, c.q2, &out), c.result);
    if (c.result != 0) {
      EXPECT_DOUBLE_EQ(out.x, c.x);
      EXPECT_DOUBLE_EQ(out.y, c.y);
      EXPECT_EQ(out.z, 0);
    }
  }
}

TEST(RingCrossesItself, CrossingsAndOverlapsCountTouchesDoNot) {
  const struct {
    const char* name;
    std::vector<_FPOINT> ring;
    bool crosses;
  } cases[] = {
      {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, false},
      {"open square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false},
      {"bow-tie", {{0, 0}, {20, 20}, {20, 0}, {0, 10}, {0, 0}}, true},
      {"closing edge crosses", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, true},
      {"figure eight through a vertex", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}, {0, 0}}, false},
      {"edge along another", {{0, 0}, {6, 0}, {6, 2}, {4, 2}, {4, 0}, {2, 0}, {2, -2}, {0, -2}, {0, 0}}, true},
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, false},
      {"two points", {{0, 0}, {1, 0}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(RingCrossesItself(c.ring.data(), c.ring.size()), c.crosses) << c.name;
  // A long ring whose last edges cross its first: found whatever the sweep order.
  std::vector<_FPOINT> spiral;
  for (int i = 0; i < 2000; ++i) spiral.push_back({std::cos(i * 0.01) * (10 + i), std::sin(i * 0.01) * (10 + i), 0});
  EXPECT_FALSE(RingCrossesItself(spiral.data(), spiral.size() - 1500));
  EXPECT_TRUE(RingCrossesItself(spiral.data(), spiral.size()));
}

TEST(SegmentIntersection, LinesAndTriangles) {
  _FPOINT f;
  ProjectPointOnLine(f, {0, 0, 1}, {10, 0, 7}, {5, 5});
  EXPECT_DOUBLE_EQ(f.x, 5);
  EXPECT_DOUBLE_EQ(f.y, 0);
  EXPECT_EQ(f.z, 7);
  MovePointByFootOffset(f, {0, 0}, {10, 0}, {3, 4}, {6, 1});
  EXPECT_DOUBLE_EQ(f.x, 6);
  EXPECT_DOUBLE_EQ(f.y, 5);
  double t = 0, u = 0;
  EXPECT_EQ(LineIntersectionParams({0, 0}, {2, 0}, {1, 1}, {1, -1}, t, u), 1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_EQ(LineIntersectionParams({0, 0}, {2, 0}, {0, 1}, {2, 1}, t, u), 0);
  EXPECT_DOUBLE_EQ(InterpolateZInTriangle({5, 5}, {0, 0, 0}, {10, 0, 10}, {0, 10, 20}, 1e-9), 15);
  EXPECT_DOUBLE_EQ(InterpolateZInTriangle({2, 2}, {0, 0, 0}, {10, 0, 10}, {0, 10, 20}, 1e-9), 6);
  EXPECT_EQ(InterpolateZInTriangle({1, 1}, {0, 0, 3}, {10, 0, 3}, {0, 10, 3}, 1e-9), 3);
}
