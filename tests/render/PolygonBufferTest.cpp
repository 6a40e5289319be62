// The painter's polygon vertex buffer: near-duplicate dropping, folding of runs beyond
// one side of the view, bridge tags and growth.
#include <gtest/gtest.h>

#include "platform/gfx/RecordingDC.h"
#include "render/PaintTestSupport.h"

namespace {

using paint_test::PaintTest;

class BufferPaint : public VltPaint {
 public:
  VltPaintSettings& MutableSettings() { return m_settings; }
  void SetPrintingFlag(int32_t on) { m_printing = on; }
};

class PolygonBufferTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    VltLayer& layer = project.Add(u"a");
    SetUpView(paint, &dc);
    paint.SetCurrentLayer(&layer);
    ASSERT_NEAR(paint.GetPixelWorldSize(), 1.0, 1e-9);  // one world unit per pixel
    paint.ResetPolygonBuffer();
  }
  void Add(double x, double y, int32_t forced = 0) { paint.AddPolygonPoint(_FPOINT{x, y, 0}, forced); }
  int32_t Count() const { return paint.PolygonBuffer().count; }
  POINT At(int32_t i) const { return paint.PolygonBuffer().vertices[size_t(i)]; }
  int Tag(int32_t i) const { return paint.PolygonBuffer().tags[size_t(i)]; }
  POINT Device(double x, double y) {
    POINT d;
    paint.WorldToDevicePt(_FPOINT{x, y, 0}, d);
    return d;
  }

  gfx::RecordingDC dc;
  BufferPaint paint;
};

TEST_F(PolygonBufferTest, PointsAreThinnedByTheDevicePixelWhateverFastPolFillSays) {
  // 0.3 pixel apart on distinct device pixels (100.4 -> 100, 100.7 -> 101): both stay, so
  // that a border walked the other way keeps the same vertices. A point on the pixel of
  // the last vertex goes.
  for (int32_t fast : {1, 0}) {
    paint.MutableSettings().fastPolFill = fast;
    for (const bool backwards : {false, true}) {
      paint.ResetPolygonBuffer();
      const double xs[] = {100.4, 100.7, 100.8, 102.2};
      for (int i = 0; i < 4; ++i) Add(xs[backwards ? 3 - i : i], 500);
      ASSERT_EQ(Count(), 3) << "FastPolFill " << fast;
      const int first = backwards ? 2 : 0, last = backwards ? 0 : 2;
      EXPECT_EQ(At(first).x, Device(100.4, 500).x);
      EXPECT_EQ(At(1).x, Device(100.7, 500).x);
      EXPECT_EQ(At(last).x, Device(102.2, 500).x);
    }
  }
}

TEST_F(PolygonBufferTest, FirstVertexCarriesTagTwoAndIsNeverDropped) {
  Add(300, 300);
  paint.ResetPolygonBuffer();
  Add(300.1, 300);  // a near duplicate of the builder's last point
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Tag(0), 2);
  Add(310, 300);
  EXPECT_EQ(Tag(1), 0);
}

TEST_F(PolygonBufferTest, RunsLeftOfTheViewFoldButBridgesStay) {
  Add(500, 500);
  Add(-10, 100);
  Add(-20, 200);
  Add(-30, 300);  // replaces (-20, 200): the count does not grow
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(At(2).x, Device(-30, 300).x);
  EXPECT_EQ(At(2).y, Device(-30, 300).y);

  // A bridge vertex (tag 1) followed by points beyond the same side stays.
  paint.ResetPolygonBuffer();
  Add(500, 500);
  Add(-10, 100);
  paint.PolygonBuilder().pendingTag = 1;
  Add(-20, 200);
  Add(-30, 300);
  Add(-40, 400);
  Add(-50, 450);
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(Tag(2), 1);
  EXPECT_EQ(At(2).x, Device(-20, 200).x);
  EXPECT_EQ(At(4).x, Device(-50, 450).x);  // the plain run after it folded

  // Forced points are never folded.
  paint.ResetPolygonBuffer();
  for (double y : {100.0, 200.0, 300.0, 400.0}) Add(-10 - y / 10, y, 1);
  EXPECT_EQ(Count(), 4);
}

TEST_F(PolygonBufferTest, NoFoldingWhilePrintingALabelPoint) {
  paint.SetPrintingFlag(1);
  paint.PolygonBuilder().labelFlag = 1;
  for (double y : {100.0, 200.0, 300.0, 400.0}) Add(-10 - y / 10, y);
  EXPECT_EQ(Count(), 4);
  paint.PolygonBuilder().labelFlag = 0;
  paint.ResetPolygonBuffer();
  for (double y : {100.0, 200.0, 300.0, 400.0}) Add(-10 - y / 10, y);
  EXPECT_EQ(Count(), 3);  // printing alone still folds
}

TEST_F(PolygonBufferTest, ForcedPointOnTheLastPixelKeepsItsBridgeTag) {
  // The tag lands on the last vertex when that vertex has none.
  Add(100, 100);
  Add(200, 100);
  paint.PolygonBuilder().pendingTag = 1;
  Add(200.2, 100, 1);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Tag(1), 1);
  EXPECT_EQ(paint.PolygonBuilder().pendingTag, 0);

  // When the last vertex already carries a tag, the next vertex takes it.
  paint.ResetPolygonBuffer();
  Add(100, 100);
  paint.PolygonBuilder().pendingTag = 1;
  Add(100.2, 100, 1);
  ASSERT_EQ(Count(), 1);
  Add(300, 300);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Tag(0), 2);
  EXPECT_EQ(Tag(1), 1);
}

TEST_F(PolygonBufferTest, CapacityGrowsInStepsOfTwoThousand) {
  EXPECT_EQ(paint.PolygonBuffer().capacity, 0);
  for (int i = 0; i < 2001; ++i) {
    if (i == 2000) EXPECT_EQ(paint.PolygonBuffer().capacity, 2000);
    Add(10 + i % 900, 10 + (i / 900) * 10);
  }
  EXPECT_EQ(Count(), 2001);
  EXPECT_EQ(paint.PolygonBuffer().capacity, 4000);
  paint.ResetPolygonBuffer();
  EXPECT_EQ(paint.PolygonBuffer().capacity, 4000);  // never shrinks
}

}  // namespace

namespace {

TEST_F(PolygonBufferTest, LabelPointsWhenNoInsideIsFound) {
  struct Case {
    std::vector<POINT> pts;
    int32_t children, centerMode;
    double status;  // 1: the vertex average
  } cases[] = {
      {{{10, 10}, {100, 100}, {40, 40}}, 0, 0, 1},          // no inside, no children
      {{{10, 10}, {100, 100}, {40, 40}}, 0, 1, 0},          // the setting bars the average
      {{{10, 10}, {100, 100}, {40, 40}}, 2, 0, 0},          // children: not recomputed
      {{{50, 10}, {50, 100}, {50, 40}}, 2, 1, 1},           // thin box: the average always
      {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, 2, 1, 1},  // found inside
  };
  for (const Case& c : cases) {
    paint.MutableSettings().polCenterPointMode = c.centerMode;
    paint.ResetPolygonBuffer();
    for (const POINT& p : c.pts) Add(p.x, 1000.0 - p.y, 1);
    VltPolygonBuilder& b = paint.PolygonBuilder();
    b.labelFlag = 1;
    b.itemChildCount = c.children;
    b.labelPoint = {-1, -1, 0};
    paint.FlushPolygon();
    EXPECT_EQ(b.labelStatus, c.status) << c.pts.size() << " " << c.children << " " << c.centerMode;
    double ax = 0, ay = 0;
    for (const POINT& p : c.pts) ax += p.x, ay += p.y;
    if (c.pts.size() == 3 && c.status == 1) {
      EXPECT_DOUBLE_EQ(b.labelPoint.x, ax / 3);
      EXPECT_DOUBLE_EQ(b.labelPoint.y, ay / 3);
    }
  }
  // A polygon far larger than the view: the label point is in device coordinates, in view.
  paint.ResetPolygonBuffer();
  for (POINT p : {POINT{-400000, -300000}, POINT{500000, -300000}, POINT{500000, 600000}, POINT{-400000, 600000}})
    Add(p.x, p.y, 1);
  paint.FlushPolygon();
  EXPECT_EQ(paint.PolygonBuilder().labelStatus, 1);
  EXPECT_GE(paint.PolygonBuilder().labelPoint.x, 0);
  EXPECT_LE(paint.PolygonBuilder().labelPoint.x, 1000);
  EXPECT_GE(paint.PolygonBuilder().labelPoint.y, 0);
  EXPECT_LE(paint.PolygonBuilder().labelPoint.y, 1000);
}

}  // namespace
