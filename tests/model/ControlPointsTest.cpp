#include <gtest/gtest.h>

#include <cstring>

#include "model/base/ControlPoints.h"

namespace {

_BPOS Point(uint8_t placement, _FPOINT pos, _FPOINT ref, double weight = 0) {
  _BPOS p;
  p.status = 1;
  p.coordType = placement;
  p.pos = pos;
  p.ref = ref;
  p.weight = weight;
  return p;
}

}  // namespace

TEST(ControlPoints, SimilarityFitNeedsTwoPointsAndIgnoresWeightsUnlessAsked) {
  KwArray<_BPOS> one;
  one.Add(Point(1, _FPOINT(0, 0), _FPOINT(5, 5)));
  KwTransform2D t;
  t.a = 42;
  EXPECT_FALSE(FitHelmertToControlPoints(one, &t, nullptr, 0));
  EXPECT_EQ(t.a, 42);

  // A turn by 90 degrees, doubled in size, moved by (100, 200).
  KwArray<_BPOS> pts;
  const _FPOINT src[3] = {{0, 0}, {10, 0}, {0, 5}};
  for (const _FPOINT& s : src) pts.Add(Point(1, s, _FPOINT(100 - 2 * s.y, 200 + 2 * s.x), 1));
  KwTransform2D plain;
  ASSERT_TRUE(FitHelmertToControlPoints(pts, &plain, nullptr, 0));
  pts[1].weight = 50;
  KwTransform2D reweighted;
  ASSERT_TRUE(FitHelmertToControlPoints(pts, &reweighted, nullptr, 0));
  EXPECT_DOUBLE_EQ(plain.a, reweighted.a);
  EXPECT_DOUBLE_EQ(plain.c, reweighted.c);
  EXPECT_NEAR(plain.c, 100, 1e-9);
  EXPECT_NEAR(plain.d, 2, 1e-9);
  EXPECT_TRUE(FitHelmertToControlPoints(pts, nullptr, nullptr, 1));
}

TEST(ControlPoints, SegmentCrossingCases) {
  const struct {
    _FPOINT p1, p2, q1, q2;
    int crosses;
    _FPOINT at;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1, {5, 0}},  // a plain crossing
      {{0, 0}, {10, 0}, {5, 5}, {5, 0}, 1, {5, 0}},   // ends on the segment
      {{0, 0}, {10, 0}, {0, 0}, {0, 5}, 0, {}},       // shares its first end point
      {{0, 0}, {10, 0}, {0, 5}, {0, 0}, 1, {0, 0}},   // shares only its second end point
      {{0, 0}, {10, 0}, {2, 0}, {12, 0}, 0, {}},      // collinear overlap
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, {}},      // parallel
      {{0, 0}, {10, 0}, {11, -5}, {12, 5}, 0, {}},    // boxes apart
      {{0, 0}, {0, 0}, {0, -1}, {0, 1}, 0, {}},       // degenerate
      {{0, 0}, {10, 10}, {0, 10}, {4, 6}, 0, {}},     // would cross beyond q2
  };
  for (const auto& c : cases) {
    _FPOINT at(-99, -99);
    EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.q1, c.q2, at), c.crosses) << c.q1.x << "," << c.q1.y;
    if (c.crosses) {
      EXPECT_DOUBLE_EQ(at.x, c.at.x);
      EXPECT_DOUBLE_EQ(at.y, c.at.y);
    }
  }
}

TEST(ControlPoints, CrossingsOfKnownLinesBecomeControlPoints) {
  KwArray<_BPOS> layer;
  layer.Add(Point(1, _FPOINT(1, 1), _FPOINT(1000, 2000)));  // id 1: ordinary
  layer.Add(Point(4, _FPOINT(0, 10), _FPOINT(0, 5000)));    // id 2: known Y 5000
  layer.Add(Point(5, _FPOINT(20, -5), _FPOINT(7000, 0)));   // id 3: known X 7000
  layer.Add(Point(4, _FPOINT(40, 10), _FPOINT(0, 5000)));   // id 4: pairs with id 2
  layer.Add(Point(4, _FPOINT(80, 10), _FPOINT(0, 5000)));   // id 5: third of its key, dropped
  layer.Add(Point(5, _FPOINT(20, 30), _FPOINT(7000, 0)));   // id 6: pairs with id 3
  layer.Add(Point(4, _FPOINT(0, -100), _FPOINT(0, 100)));   // id 7: alone on its key
  _BPOS deleted = Point(1, _FPOINT(), _FPOINT());
  deleted.status = 0;
  layer.Add(deleted);  // id 8: not live

  KwArray<_BPOS> result;
  KwArray<_FPOINT> ends;
  ASSERT_EQ(BuildControlPointCrossings(layer, result, &ends), 2);
  EXPECT_EQ(result[0].pos.x, 1);
  const _BPOS& made = result[1];
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.coordType, kPlacementBoth);
  EXPECT_DOUBLE_EQ(made.pos.x, 20);
  EXPECT_DOUBLE_EQ(made.pos.y, 10);
  EXPECT_EQ(made.ref.x, 7000);
  EXPECT_EQ(made.ref.y, 5000);
  ASSERT_EQ(ends.GetSize(), 4);
  EXPECT_EQ(ends[0].z, 2);
  EXPECT_EQ(ends[1].z, 4);
  EXPECT_EQ(ends[2].z, 3);
  EXPECT_EQ(ends[3].z, 6);

  // Without line points the result is just the other control points.
  KwArray<_BPOS> plain;
  plain.Add(Point(1, _FPOINT(1, 1), _FPOINT(2, 2)));
  plain.Add(Point(2, _FPOINT(3, 3), _FPOINT(4, 4)));
  EXPECT_EQ(BuildControlPointCrossings(plain, result, nullptr), 2);
}

TEST(ControlPoints, RecordLayoutsOfFilesAndOlderBodies) {
  _BPOS p;
  p.status = 1;
  p.coordType = 2;
  p.flags = 0x01020304;
  p.time = 7;
  p.pos = _FPOINT(1.5, 2.5, 3.5);
  p.ref = _FPOINT(139.5, 35.25, 12);
  p.weight = 0.75;
  uint8_t record[kBposSize];
  BposWrite(p, record);
  EXPECT_EQ(record[0], 1);
  EXPECT_EQ(record[1], 2);
  EXPECT_EQ(record[4], 0x04);
  EXPECT_EQ(record[8], 7);
  double v = 0;
  std::memcpy(&v, record + 36, 8);
  EXPECT_EQ(v, 139.5);
  std::memcpy(&v, record + 60, 8);
  EXPECT_EQ(v, 0.75);
  const _BPOS back = BposRead(record);
  EXPECT_EQ(back.ref.y, 35.25);
  EXPECT_EQ(back.pos.z, 3.5);
  EXPECT_EQ(back.flags, p.flags);

  uint8_t old[LegacyCtrlPoint::kSize] = {};
  old[0] = 1;
  old[1] = 1;
  const int32_t x = -20, y = 40;
  std::memcpy(old + 12, &x, 4);
  std::memcpy(old + 16, &y, 4);
  const double map[4] = {1000, 2000, 0, 2};
  std::memcpy(old + 24, map, 24);
  std::memcpy(old + 48, map + 3, 8);
  const _BPOS converted = LegacyCtrlPoint::ToBpos(old);
  EXPECT_EQ(converted.status, 1);
  EXPECT_EQ(converted.pos.x, -20);
  EXPECT_EQ(converted.pos.y, 40);
  EXPECT_EQ(converted.ref.y, 2000);
  EXPECT_EQ(converted.weight, 2);
}
