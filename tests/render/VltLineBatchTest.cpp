// The line-symbol batch: joined, clipped and thinned strokes, filled paths and their label
// points, recorded through a vector drawing context.
#include <gtest/gtest.h>

#include "graphics/vector/VltRecordingDraw.h"
#include "render/background/surfaces/VltLineBatch.h"

namespace {

using Kind = VltRecordingDraw::Kind;

class ExportDraw : public VltRecordingDraw {
 public:
  bool exact = false;
  int kind = 0;
  bool IsExactOutput() const override { return exact; }
  int GetOutputKind() const override { return kind; }
};

struct BatchTest : ::testing::Test {
  BatchTest() {
    batch = std::make_unique<VltLineBatch>();
    batch->output = &draw;
    batch->segmentClip = _FRECT{0, 0, 100000, 100000};
    batch->pathClip = _FRECT{0, 0, 100000, 100000};
    batch->ResetLastEnd();
  }
  std::vector<VltRecordingDraw::Primitive> Lines() const { return draw.Primitives(Kind::Polyline); }
  ExportDraw draw;
  std::unique_ptr<VltLineBatch> batch;
};

TEST_F(BatchTest, ConnectedStrokesJoinAndAFullBufferGoesOnFromItsLastPoint) {
  for (const int n : {8192, 8193}) {
    draw.Clear();
    batch->Reset();
    batch->ResetLastEnd();
    batch->SetStartPoint(_FPOINT(0, 0, 0));
    for (int i = 1; i < n; ++i) batch->LineToLast(_FPOINT(i, i % 2, 0));
    batch->Flush();
    const auto lines = Lines();
    if (n == 8192) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].points.size(), 8192u);
    } else {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0].points.size(), 8192u);
      ASSERT_EQ(lines[1].points.size(), 2u);
      EXPECT_EQ(lines[1].points[0].x, 8191);
      EXPECT_EQ(lines[1].points[1].x, 8192);
    }
  }
  // (a, b) then (b, c): one polyline a-b-c.
  draw.Clear();
  batch->ResetLastEnd();
  EXPECT_EQ(batch->AddClippedSegment(1, 1, 5, 1, 0, 0), 1);
  EXPECT_EQ(batch->AddClippedSegment(5, 1, 5, 9, 0, 0), 1);
  batch->Flush();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].points.size(), 3u);
}

TEST_F(BatchTest, SegmentsAreClippedInTheirOwnDirection) {
  batch->segmentClip = _FRECT{0, 0, 10, 10};
  const struct {
    double x1, y1, x2, y2;
    int added;
    double ax, ay, bx, by;  // the drawn ends
  } cases[] = {
      {5, 5, 15, 5, 1, 5, 5, 10, 5},        // inside to outside: cut at the right edge
      {15, 5, 5, 5, 1, 10, 5, 5, 5},        // outside to inside keeps its direction
      {-5, 5, 5, 15, 0, 0, 0, 0, 0},        // round the corner, outside: dropped
      {-2, 4, 4, -2, 1, 0, 2, 2, 0},        // across the corner: its inner part
      {-5, -5, -1, -1, 0, 0, 0, 0, 0},      // wholly outside on one side
      {3, 3, 3, 3, 0, 0, 0, 0, 0},          // no length
  };
  for (const auto& c : cases) {
    draw.Clear();
    batch->Reset();
    batch->ResetLastEnd();
    EXPECT_EQ(batch->AddClippedSegment(c.x1, c.y1, c.x2, c.y2, 0, 0), c.added) << c.x1 << "," << c.y1;
    batch->Flush();
    if (!c.added) {
      EXPECT_TRUE(Lines().empty());
      continue;
    }
    ASSERT_EQ(Lines().size(), 1u);
    const auto lines = Lines();
    const auto& p = lines[0].points;
    EXPECT_NEAR(p[0].x, c.ax, 1e-12);
    EXPECT_NEAR(p[0].y, c.ay, 1e-12);
    EXPECT_NEAR(p[1].x, c.bx, 1e-12);
    EXPECT_NEAR(p[1].y, c.by, 1e-12);
  }
}

TEST_F(BatchTest, CloseInnerPointsAreThinnedButNeverTheLastOrOnExactOutput) {
  for (const bool exact : {false, true}) {
    draw.Clear();
    draw.exact = exact;
    batch->tx = batch->ty = 0.5;
    batch->Reset();
    batch->ResetLastEnd();
    batch->SetStartPoint(_FPOINT(0, 0, 0));
    for (int i = 1; i < 10; ++i) batch->LineToFiltered(_FPOINT(0.3 * i, 0, 0));
    batch->LineToLast(_FPOINT(3.1, 0, 0));
    batch->Flush();
    ASSERT_EQ(Lines().size(), 1u);
    const auto lines = Lines();
    const auto& p = lines[0].points;
    EXPECT_EQ(p.size(), exact ? 11u : 6u);  // 0, 0.6, 1.2, 1.8, 2.4 and the last
    EXPECT_DOUBLE_EQ(p.back().x, 3.1);
  }
}

TEST_F(BatchTest, PathsFillByTheBrushAndFindTheirLabelOnAGridScaledToTheirSize) {
  PolBrush hollow;
  hollow.Pattern = 8;
  PolBrush solid;
  batch->path.fill = 1;
  batch->path.label = 1;
  const struct {
    const PolBrush* brush;
    double side, side2;
    double factor;
    size_t fills;
  } cases[] = {
      {&solid, 40, 40, 10, 1},
      {&hollow, 40, 40, 10, 0},  // nothing filled, the label still searched
      {&solid, 0.5, 0.5, 10 / 0.51, 1},
      {&solid, 2000, 3000, 1000 / 2000.01, 1},
  };
  for (const auto& c : cases) {
    draw.Clear();
    batch->path.brush = c.brush;
    batch->BeginPath();
    for (const _FPOINT& p : {_FPOINT(10, 10, 0), _FPOINT(10 + c.side, 10, 0), _FPOINT(10 + c.side, 10 + c.side2, 0),
                             _FPOINT(10, 10 + c.side2, 0), _FPOINT(10, 10, 0)})
      batch->AddPathPoint(p, 1);
    batch->EndPath();
    EXPECT_EQ(draw.Primitives(Kind::FillPolygon).size(), c.fills) << c.side;
    EXPECT_NEAR(batch->LastGridFactor(), c.factor, 1e-9) << c.side;
    ASSERT_EQ(batch->path.labelValid, 1.0) << c.side;
    EXPECT_GT(batch->path.labelPoint.x, 10);
    EXPECT_LT(batch->path.labelPoint.x, 10 + c.side);
    EXPECT_GT(batch->path.labelPoint.y, 10);
    EXPECT_LT(batch->path.labelPoint.y, 10 + c.side2);
  }
  // A path wholly outside the clip rectangle: no label, nothing filled.
  draw.Clear();
  batch->path.brush = &solid;
  batch->BeginPath();
  for (const _FPOINT& p : {_FPOINT(-50, -50, 0), _FPOINT(-40, -50, 0), _FPOINT(-40, -40, 0), _FPOINT(-50, -50, 0)})
    batch->AddPathPoint(p, 1);
  batch->EndPath();
  EXPECT_EQ(batch->path.labelValid, -1.0);
  EXPECT_TRUE(draw.Primitives(Kind::FillPolygon).empty());
}

TEST(VltLineBatch, ScaleRangeFollowsThePaintersRule) {
  VltLineBatch batch;
  batch.scaleTest = 1;
  batch.scale = 1;
  batch.maxDenomiScale = batch.minDenomiScale = 25000;
  const struct {
    int ctrl;
    float minD, maxD;
    int in;
  } cases[] = {{0, 1000, 1000, 1},    {1, 0, 0, 1},         {1, 50000, 0, 1},  {1, 10000, 0, 0},
               {1, 0, 20000, 1},      {1, 0, 30000, 0},     {1, 50000, 10000, 1}, {1, 50000, 30000, 0}};
  for (const auto& c : cases) {
    ScaleDispControl control;
    control.Ctrl = c.ctrl;
    control.MinDenomi = c.minD;
    control.MaxDenomi = c.maxD;
    EXPECT_EQ(batch.IsInScaleRange(control), c.in) << c.ctrl << " " << c.minD << " " << c.maxD;
  }
  batch.scaleTest = 0;
  ScaleDispControl off{1, 10000, 30000};
  EXPECT_EQ(batch.IsInScaleRange(off), 1);
}

}  // namespace
