// The shape tool of the edit layer: scripted mouse sequences on the fake view, the handle
// hit table, the item pick and the preview on the overlay's picture.
#include <gtest/gtest.h>

#include <cmath>

#include "model/project/VltMgr.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

using ShapeToolTest = DrawingToolTest;

TEST_F(ShapeToolTest, DoubleClickOnTheLastVertexFinishesWithoutADuplicate) {
  VltTrackDraw2* tool = StartShape(3);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  Click(tool, 200, 100);
  DoubleClick(tool, 200, 100);  // its press adds the point once more; the double click drops it
  ASSERT_EQ(tool->shapeReady, 1);
  CAttrTrackMenuDlg* dialog = tool->Dialog();
  ASSERT_EQ(dialog->line.points.size(), 2u);
  EXPECT_EQ(dialog->shapeKind, 3);
  EXPECT_EQ(dialog->buttonState, 2) << "OK is enabled once the shape is complete";

  dialog->OnOkButton();
  EXPECT_EQ(LastUndoTitle(), u"線追加");
  const VltArc* arc = layer->GetArc(dialog->target.resultItemId);
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->PointCount, 2);
  EXPECT_FALSE(Active(tool)) << "the document's tool is one shot";
  EXPECT_EQ(services->editLayerId, 0) << "ending the tool switches editing off";
}

TEST_F(ShapeToolTest, ASingleClickLineIsNotFinishedAndRightClicksStepBack) {
  VltTrackDraw2* tool = StartShape(3);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  tool->DispatchLButtonDblClk(view1, MK_LBUTTON, W(100, 100));
  EXPECT_EQ(tool->shapeReady, 0);
  EXPECT_EQ(tool->points.size(), 1u);
  RightClick(tool, 100, 100);
  EXPECT_TRUE(tool->points.empty());
  EXPECT_TRUE(Active(tool)) << "the first right click only removes the point";
  RightClick(tool, 100, 100);
  EXPECT_FALSE(Active(tool));
}

TEST_F(ShapeToolTest, AShortClickDeletesAVertexOnlyAboveTheMinimum) {
  struct Case {
    int32_t mode;
    int vertices;
    bool deleted;
  } cases[] = {{3, 2, false}, {3, 3, true}, {4, 3, false}, {4, 4, true}};
  const POINT at[] = {{100, 100}, {250, 100}, {250, 200}, {100, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.vertices << " vertices");
    services->editLayerId = int32_t(layer->GetId());
    VltTrackDraw2* tool = StartShape(c.mode);
    ASSERT_TRUE(tool);
    for (int i = 0; i < c.vertices; ++i) Click(tool, at[i].x, at[i].y);
    RightClick(tool, 300, 250);
    ASSERT_EQ(tool->shapeReady, 1);
    TRPointList& path = c.mode == 3 ? tool->Dialog()->line.points : tool->Dialog()->polygon.points;
    Click(tool, at[1].x, at[1].y);
    EXPECT_EQ(path.size(), size_t(c.vertices - (c.deleted ? 1 : 0)));
    // Held past the drag time, the press moves the vertex instead.
    Drag(tool, at[0].x, at[0].y, 120, 130);
    EXPECT_NEAR(path[0].x, W(120, 130).x, 1e-9);
    EXPECT_NEAR(path[0].y, W(120, 130).y, 1e-9);
    EXPECT_EQ(path.size(), size_t(c.vertices - (c.deleted ? 1 : 0)));
    KwTrack::EndAll();
  }
}

TEST_F(ShapeToolTest, MidpointAndBodyDragsInsertAndMove) {
  VltTrackDraw2* tool = StartShape(3);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  Click(tool, 300, 100);
  RightClick(tool, 0, 0);
  TRPointList& path = tool->Dialog()->line.points;
  Drag(tool, 200, 100, 200, 60);  // the midpoint handle
  ASSERT_EQ(path.size(), 3u);
  EXPECT_NEAR(path[1].y, W(200, 60).y, 1e-9);
  Drag(tool, 150, 115, 160, 125);  // inside the enlarged box: the whole line
  EXPECT_NEAR(path[0].x, W(110, 110).x, 1e-9);
  EXPECT_NEAR(path[0].y, W(110, 110).y, 1e-9);
}

TEST_F(ShapeToolTest, ACircleOfGivenRadiusIsFinishedByTheFirstPress) {
  VltTrackDraw2* tool = StartShape(5, {u"150.00"});
  ASSERT_TRUE(tool);
  Down(tool, 200, 150);
  ASSERT_EQ(tool->shapeReady, 1);
  EXPECT_DOUBLE_EQ(tool->Dialog()->circle.radius, 150);
  services->tick += 50;
  Up(tool, 260, 150);
  EXPECT_DOUBLE_EQ(tool->Dialog()->circle.radius, 150) << "the release changes nothing";

  tool->Dialog()->OnOkButton();
  EXPECT_EQ(LastUndoTitle(), u"サークル追加");
  const VltPol* pol = layer->GetPol(tool->Dialog()->target.resultItemId);
  ASSERT_TRUE(pol);
  EXPECT_EQ(layer->GetArc(std::abs(pol->PBA[0]))->PointCount, 181);
}

TEST_F(ShapeToolTest, ResizingCountsMetresForCirclesAndPixelsForCircleMarkers) {
  // Two units per pixel: ground metres and screen pixels differ by half.
  view1.Show(_FPOINT(200, 150), 2);
  VltTrackDraw2* tool = StartShape(5);
  ASSERT_TRUE(tool);
  Down(tool, 200, 150);
  Up(tool, 250, 150);  // press at the centre, release at the radius
  ASSERT_EQ(tool->shapeReady, 1);
  EXPECT_NEAR(tool->Dialog()->circle.radius, 100, 1e-9);
  TRPointList ring;
  MakeCirclePoints(tool->Dialog()->circle.center, 100, ring, 90, 1);
  _FPOINT handle;
  view1.WorldToDevice(ring[11], handle);
  Drag(tool, handle.x, handle.y, 200, 90);
  EXPECT_NEAR(tool->Dialog()->circle.radius, 120, 1e-6);
  KwTrack::EndAll();

  services->editLayerId = int32_t(layer->GetId());
  const int32_t id = AddCirclePoint(W(200, 150), 20, true);
  VltTrackDraw2* edit =
      StartTool<VltTrackDraw2>(u"VltTrackDraw2", 9, {u"4", KwString(KwFormat(u"%d", id)), u"2", LayerIdText(), u"one"});
  ASSERT_TRUE(edit);
  ASSERT_EQ(edit->GetShapeKind(), 6);
  EXPECT_DOUBLE_EQ(edit->Dialog()->marker.radius, 20);
  Drag(edit, 200 + 0.7071 * 20, 150 - 0.7071 * 20, 230, 150);
  EXPECT_NEAR(edit->Dialog()->marker.radius, 30, 1e-6);
}

TEST_F(ShapeToolTest, ModesWithoutACommandAndAMissingLayerAreRefused) {
  EXPECT_FALSE(Active(StartShape(2)));
  EXPECT_FALSE(Active(StartShape(6)));
  services->editLayerId = 0;
  EXPECT_FALSE(Active(StartTool<VltTrackDraw2>(u"VltTrackDraw2", 3, {})));
}

// ---- the hit table ----

TEST_F(ShapeToolTest, HandleTolerancesScaleWithTheScreenResolution) {
  struct Case {
    int32_t dpi;
    int kind;  // 3 line, 1 marker
    double iconScale;
    POINT click;
    int32_t type;
  } cases[] = {
      {96, 3, 1, {100, 108}, HandleHit::kVertex},   {96, 3, 1, {100, 109}, HandleHit::kBody},
      {96, 3, 1, {100, 123}, HandleHit::kBody},     {96, 3, 1, {100, 124}, HandleHit::kNone},
      {192, 3, 1, {100, 116}, HandleHit::kVertex},  {192, 3, 1, {100, 117}, HandleHit::kBody},
      {192, 3, 1, {100, 147}, HandleHit::kBody},    {192, 3, 1, {100, 148}, HandleHit::kNone},
      {96, 3, 1, {200, 107}, HandleHit::kMidpoint}, {96, 1, 1, {100, 112}, HandleHit::kVertex},
      {96, 1, 1, {100, 113}, HandleHit::kNone},     {96, 1, 1.5, {100, 118}, HandleHit::kVertex},
      {192, 1, 1, {100, 124}, HandleHit::kVertex},  {192, 1, 1, {100, 125}, HandleHit::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, kind " << c.kind << ", click " << c.click.x << "," << c.click.y);
    services->dpi = c.dpi;
    services->editLayerId = int32_t(layer->GetId());
    VltTrackDraw2* tool = StartShape(c.kind == 3 ? 3 : 1);
    ASSERT_TRUE(tool);
    tool->Dialog()->line.points = {W(100, 100), W(300, 100)};
    tool->Dialog()->point.position = W(100, 100);
    tool->Dialog()->point.iconScale = c.iconScale;
    tool->shapeReady = 1;
    EXPECT_EQ(tool->HitTestHandles(W(c.click.x, c.click.y)).type, c.type);
    KwTrack::EndAll();
  }
}

TEST_F(ShapeToolTest, HitsNameTheClosingSegmentAndTheCircleHandle) {
  VltTrackDraw2* tool = StartShape(4);
  ASSERT_TRUE(tool);
  tool->Dialog()->polygon.points = {W(100, 100), W(200, 100), W(200, 200), W(100, 200)};
  tool->shapeReady = 1;
  const HandleHit closing = tool->HitTestHandles(W(100, 150));
  EXPECT_EQ(closing.type, HandleHit::kMidpoint);
  EXPECT_EQ(closing.index, 3);
  // Two vertices on top of each other: the first wins.
  tool->Dialog()->polygon.points = {W(100, 100), W(100, 100), W(200, 200)};
  EXPECT_EQ(tool->HitTestHandles(W(101, 101)).index, 0);
  // Indices are not cut to 12 bits: vertex 5000 of a long polygon is vertex 5000.
  TRPointList many;
  for (int i = 0; i < 5001; ++i) many.push_back(W(390 - i * 0.01, 20));
  many.push_back(W(10, 290));
  tool->Dialog()->polygon.points = many;
  const HandleHit far = tool->HitTestHandles(W(10, 290));
  EXPECT_EQ(far.type, HandleHit::kVertex);
  EXPECT_EQ(far.index, 5001);
  KwTrack::EndAll();

  services->editLayerId = int32_t(layer->GetId());
  VltTrackDraw2* circle = StartShape(5);
  circle->Dialog()->circle.center = W(200, 150);
  circle->Dialog()->circle.radius = 80;
  circle->shapeReady = 1;
  TRPointList ring;
  MakeCirclePoints(W(200, 150), 80, ring, 90, 1);
  _FPOINT handle;
  view1.WorldToDevice(ring[11], handle);
  EXPECT_EQ(circle->HitTestHandles(W(handle.x + 3, handle.y)).type, HandleHit::kVertex);
  EXPECT_EQ(circle->HitTestHandles(W(200, 150)).type, HandleHit::kBody);
}

TEST_F(ShapeToolTest, PickPrefersPointsThenLinesOrTheirPolygonThenTheNearestCircle) {
  // A square polygon whose boundary has the polygon on its left, and an open line.
  const TRPointList square = {W(50, 50), W(50, 100), W(100, 100), W(100, 50), W(50, 50)};
  const int32_t ringArc = layer->AddArc(square.data(), int32_t(square.size()), 0);
  const int32_t pol = layer->AddPol(&ringArc, 1, 0, 0);
  ASSERT_GT(pol, 0);
  layer->GetArc(ringArc)->LA = pol;  // as the layer's topology records it
  const TRPointList open = {W(200, 50), W(300, 50)};
  const int32_t line = layer->AddArc(open.data(), 2, 0);
  const int32_t far = AddCirclePoint(W(300, 200), 60, false);
  const int32_t near = AddCirclePoint(W(330, 200), 60, false);

  VltTrackDraw2* tool = StartTool<VltTrackDraw2>(u"VltTrackDraw2", 9, {u"0", u"0", u"0", LayerIdText(), u"one"});
  ASSERT_TRUE(tool);
  struct Case {
    POINT click;
    int32_t kind, item, subKind;
  } cases[] = {{{75, 50}, 3, pol, 0},    {{250, 51}, 1, line, 0},  {{300, 201}, 4, far, 0},
               {{315, 200}, 4, near, 1}, {{305, 220}, 4, far, 1}, {{390, 20}, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click " << c.click.x << "," << c.click.y);
    TrackTarget t;
    EXPECT_EQ(tool->PickItem(W(c.click.x, c.click.y), view1, t), c.kind);
    if (c.kind) {
      EXPECT_EQ(t.itemId, c.item);
      EXPECT_EQ(t.subKind, c.subKind);
    }
  }
  // Nothing under the click: the message, and the tool stays.
  Click(tool, 390, 20);
  EXPECT_EQ(services->beeps, 1);
  EXPECT_TRUE(Active(tool));
  // A click on the line opens it for editing.
  Click(tool, 250, 51);
  EXPECT_EQ(tool->hasSelection, 1);
  EXPECT_EQ(tool->GetShapeKind(), 3);
  EXPECT_EQ(tool->Dialog()->line.points.size(), 2u);
}

// ---- the preview ----

class ShapePreviewTest : public DrawingToolTest {
 protected:
  uint32_t Shown(int x, int y) { return view1.Shown().GetPixel(x, y) & 0xFFFFFF; }
  static bool Grey(uint32_t c) { return c == RGB(128, 128, 128); }
  static bool Light(uint32_t c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }
  static bool Dark(uint32_t c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }
};

TEST_F(ShapePreviewTest, HandlesScaleWithTheResolution) {
  for (int32_t dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    services->dpi = dpi;
    services->editLayerId = int32_t(layer->GetId());
    VltTrackDraw2* tool = StartShape(3);
    ASSERT_TRUE(tool);
    Click(tool, 100, 100);
    Click(tool, 300, 100);
    RightClick(tool, 0, 0);
    const int h = 7 * dpi / 96;  // 7 and 14 pixels
    EXPECT_TRUE(Light(Shown(100, 100 + h - 3))) << "inside the vertex handle";
    EXPECT_TRUE(Dark(Shown(100, 100 + h))) << "its outline";
    EXPECT_TRUE(Grey(Shown(100, 100 + h + 3 * dpi / 96))) << "outside";
    KwTrack::EndAll();
    EXPECT_FALSE(view1.overlay) << "ending the tool takes the preview away";
  }
}

TEST_F(ShapePreviewTest, ACircleMarkerWithoutFillAlphaIsOnlyOutlined) {
  const int32_t id = AddCirclePoint(W(200, 150), 40, true);
  VltTrackDraw2* tool =
      StartTool<VltTrackDraw2>(u"VltTrackDraw2", 9, {u"4", KwString(KwFormat(u"%d", id)), u"2", LayerIdText(), u"one"});
  ASSERT_TRUE(tool);
  tool->Dialog()->marker.fillColor = 0x0000FF00;  // fully transparent fill
  tool->Dialog()->marker.lineColor = 0xFF0000FF;
  tool->DrawMarkOnViews(W(10, 10), 1);
  tool->DrawMarkOnViews(W(10, 10), 0);
  EXPECT_TRUE(Grey(Shown(200, 150))) << "no fill";
  EXPECT_EQ(Shown(160, 150), RGB(255, 0, 0)) << "the outline in its colour";
}

TEST_F(ShapePreviewTest, TheSizeTipShowsGroundMetres) {
  VltTrackDraw2* tool = StartShape(5);
  ASSERT_TRUE(tool);
  Down(tool, 200, 150);
  tool->DispatchMouseMove(view1, MK_LBUTTON, _FPOINT(W(200, 150).x + 1250.4, W(200, 150).y));
  EXPECT_EQ(tool->TipText(), u"1,250 m");
  Up(tool, 210, 150);
  EXPECT_EQ(tool->TipText(), u"");
}

}  // namespace

namespace {

// The dialog's buttons while the tool runs: delete asks first, cancel keeps or ends the tool,
// and a stacked tool hides the dialog and drops the points collected so far.
TEST_F(ShapeToolTest, DialogButtonsAndStackedToolsFollowTheToolsState) {
  const TRPointList open = {W(100, 100), W(300, 100)};
  const int32_t line = layer->AddArc(open.data(), 2, 0);
  VltTrackDraw2* tool = StartTool<VltTrackDraw2>(u"VltTrackDraw2", 9, {u"0", u"0", u"0", LayerIdText(), u"keep"});
  ASSERT_TRUE(tool);
  Click(tool, 200, 101);
  ASSERT_EQ(tool->hasSelection, 1);
  CAttrTrackMenuDlg* dialog = tool->Dialog();
  dialog->OnDeleteButton();  // the fake answers No
  EXPECT_EQ(services->boxes.back(), u"この図形を削除します\r\n　よろしいですか？");
  EXPECT_TRUE(layer->GetArc(line)) << "No changes nothing";
  dialog->OnCancelButton();
  EXPECT_EQ(tool->hasSelection, 0);
  EXPECT_TRUE(Active(tool)) << "not one shot: the tool waits for the next pick";
  EXPECT_FALSE(dialog->WindowExists());
  KwTrack::EndAll();

  services->editLayerId = int32_t(layer->GetId());
  VltTrackDraw2* drawing = StartShape(3);
  Click(drawing, 100, 100);
  drawing->Suspend();
  drawing->Resume();
  EXPECT_TRUE(drawing->points.empty());
  EXPECT_TRUE(drawing->Dialog()->WindowExists());
  drawing->Dialog()->OnClose();
  EXPECT_FALSE(Active(drawing)) << "closing the dialog ends the tool";
}

}  // namespace
