#include <gtest/gtest.h>

#include "model/eshape/EShapePick.h"
#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeCircles.h"
#include "model/eshape/VltEShapeElmLine.h"

using namespace eshape_test;

namespace {

int HitAs(VltEShapeElm& e, EShapePick& pick, int32_t id) {
  pick.elm = id;
  return e.HitTest(pick);
}

}  // namespace

TEST(EShapePick, ClosedRingsHaveAnInside) {
  VltEShapeElmLine closed = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  VltEShapeElmLine open = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EShapePick pick = Pick({5, 5}, 1, kEShapeHitInside);
  EXPECT_EQ(HitAs(open, pick, 1), 0);
  EXPECT_EQ(HitAs(closed, pick, 2), kEShapeHitInside);
  ASSERT_EQ(pick.hits.size(), 1u);
  const EShapeHit& h = pick.hits[0];
  EXPECT_EQ(h.elm, 2);
  EXPECT_EQ(h.index, 0);
  EXPECT_EQ(h.kind, kEShapeHitInside);
  EXPECT_EQ(h.distance, 0);

  // Far from the element's extent nothing is tested.
  EShapePick away = Pick({50, 50}, 1, 7);
  EXPECT_EQ(HitAs(closed, away, 1), 0);
}

TEST(EShapePick, OnlyTheNearestOutlineHitIsKept) {
  VltEShapeElmLine at2 = Line({{-5, 2}, {5, 2}});
  VltEShapeElmLine at3 = Line({{-5, 3}, {5, 3}});
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst);
    EShapePick pick = Pick({0, 0}, 5, kEShapeHitSegment);
    if (nearFirst) {
      EXPECT_EQ(HitAs(at2, pick, 1), kEShapeHitSegment);
      EXPECT_EQ(HitAs(at3, pick, 2), 0);
    } else {
      EXPECT_EQ(HitAs(at3, pick, 2), kEShapeHitSegment);
      EXPECT_EQ(HitAs(at2, pick, 1), kEShapeHitSegment);
    }
    ASSERT_EQ(pick.hits.size(), 1u);
    EXPECT_EQ(pick.hits[0].elm, 1);
    EXPECT_EQ(pick.hits[0].distance, 2);
    ExpectPoint(pick.hits[0].point, 0, 2);
    EXPECT_EQ(pick.D, 2);
  }
}

TEST(EShapePick, VertexHitsAtEqualDistancesAreBothKept) {
  VltEShapeElmLine a = Line({{1, 0}, {9, 9}});
  VltEShapeElmLine b = Line({{-9, -9}, {-1, 0}});
  EShapePick pick = Pick({0, 0}, 2, kEShapeHitVertex);
  EXPECT_EQ(HitAs(a, pick, 1), kEShapeHitVertex);
  EXPECT_EQ(HitAs(b, pick, 2), kEShapeHitVertex);
  ASSERT_EQ(pick.hits.size(), 2u);
  EXPECT_EQ(pick.hits[0].index, 0);
  EXPECT_EQ(pick.hits[1].index, 1);
  ExpectPoint(pick.hits[1].point, -1, 0);
}

TEST(EShapePick, LimitModeHoldsHitsToTheTolerances) {
  VltEShapeElmLine line = Line({{1.5, 0}, {9, 9}});
  for (int32_t limit : {1, 0}) {
    EShapePick pick = Pick({0, 0}, 2, kEShapeHitVertex);
    pick.limit = limit;
    pick.T = 1;
    EXPECT_EQ(HitAs(line, pick, 1), limit ? 0 : kEShapeHitVertex);
  }
  // Segments in limit mode: accepted when sqrt(dx^2 / Tx + dy^2 / Ty) <= 1, measured from
  // the centre of the search rectangle.
  VltEShapeElmLine across = Line({{-9, 2}, {9, 2}});
  struct Case {
    double tx, ty;
    int expected;
  } cases[] = {{4, 4, kEShapeHitSegment}, {4, 3.9, 0}, {0.1, 4, kEShapeHitSegment}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    EShapePick pick = Pick({0, 0}, 2.5, kEShapeHitSegment);
    pick.limit = 1;
    pick.Tx = c.tx;
    pick.Ty = c.ty;
    EXPECT_EQ(HitAs(across, pick, 1), c.expected);
  }
}

TEST(EShapePick, AddHitKeepsInsideHitsAndTheNearestOthers) {
  EShapePick pick;
  pick.AddHit(0, kEShapeHitInside, 0, nullptr);
  pick.AddHit(3, kEShapeHitVertex, 5, nullptr);
  pick.AddHit(1, kEShapeHitSegment, 2, nullptr);  // removes the farther vertex hit
  pick.AddHit(2, kEShapeHitVertex, 4, nullptr);   // dropped: a nearer hit is recorded
  pick.AddHit(0, kEShapeHitInside, 0, nullptr);
  ASSERT_EQ(pick.hits.size(), 3u);
  EXPECT_EQ(pick.hits[0].kind, kEShapeHitInside);
  EXPECT_EQ(pick.hits[1].kind, kEShapeHitSegment);
  EXPECT_EQ(pick.hits[2].kind, kEShapeHitInside);
}

TEST(EShapePick, CirclesArePickedInsideAndOnTheRim) {
  VltEShapeCirP3 p3;
  p3.pts[0] = {10, 0};
  p3.pts[1] = {0, 10};
  p3.pts[2] = {-10, 0};
  p3.Recalc();
  EShapePick inside = Pick({2, 0}, 1, kEShapeHitInside);
  EXPECT_EQ(HitAs(p3, inside, 1), kEShapeHitInside);

  VltEShapeCirCR cr;
  cr.rim = {3, 4};
  cr.Recalc();
  EShapePick rim = Pick({5, 0}, 1, kEShapeHitSegment);
  rim.T = 0;
  EXPECT_EQ(HitAs(cr, rim, 1), kEShapeHitSegment);
  ASSERT_EQ(rim.hits.size(), 1u);
  EXPECT_EQ(rim.hits[0].distance, 0);
  EXPECT_EQ(rim.hits[0].index, 0);
  EShapePick offRim = Pick({5.5, 0}, 1, kEShapeHitSegment);
  offRim.T = 0.4;
  EXPECT_EQ(HitAs(cr, offRim, 1), 0);
  EShapePick centre = Pick({0.5, 0}, 1, kEShapeHitVertex);
  EXPECT_EQ(HitAs(cr, centre, 1), kEShapeHitVertex);
}

TEST(EShapePick, ArcsAreHitNearTheirCurveOnly) {
  VltEShapeArcP3 arc;  // the upper half of the unit circle
  arc.pts[0] = {1, 0};
  arc.pts[1] = {0, 1};
  arc.pts[2] = {-1, 0};
  arc.Recalc();
  EShapePick onArc = Pick({0.01, 1.01}, 0.2, kEShapeHitSegment);
  onArc.T = 0.1;
  EXPECT_EQ(HitAs(arc, onArc, 1), kEShapeHitSegment);
  EXPECT_NEAR(onArc.hits[0].point.y, 1, 0.01);
  EShapePick inside = Pick({0, 0.5}, 0.6, kEShapeHitSegment | kEShapeHitInside);
  inside.T = 0.1;
  EXPECT_EQ(HitAs(arc, inside, 1), 0);  // no inside, and far from the circle
}

TEST(EShapePick, FanTestsItsEdgesAlsoForInsidePicks) {
  VltEShapeFan fan;  // the upper half disc
  fan.pts[0] = {1, 0};
  fan.pts[1] = {0, 1};
  fan.pts[2] = {-1, 0};
  fan.Recalc();
  EShapePick inside = Pick({0, 0.5}, 0.1, kEShapeHitInside);
  EXPECT_EQ(HitAs(fan, inside, 1), kEShapeHitInside);
  EShapePick below = Pick({0.5, -0.01}, 0.1, kEShapeHitInside);
  EXPECT_EQ(HitAs(fan, below, 1), kEShapeHitSegment);
  ASSERT_EQ(below.hits.size(), 1u);
  ExpectPoint(below.hits[0].point, 0.5, 0);
  EShapePick vertex = Pick({-0.95, 0}, 0.1, kEShapeHitVertex | kEShapeHitInside);
  EXPECT_EQ(HitAs(fan, vertex, 1), kEShapeHitVertex);
  EXPECT_EQ(vertex.hits[0].index, 2);
}
