// The second drawing tool: scripted mouse sequences on the fake view showing longitude and
// latitude, with the window-less element dialog.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/DrawingHooks.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "app/tools/drawing/VltTrackTRShape2.h"
#include "graphics/tip/KwTrackTip.h"
#include "model/base/CoordConvert.h"
#include "model/shapes/TRShapeUndo.h"
#include "platform/gfx/DC.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

// 1e-5 degree a pixel around Tokyo.
constexpr double kLon = 139.7, kLat = 35.6, kStep = 1e-5;

class TRShape2ToolTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    if (IsSkipped()) return;
    TRShapeUndo::ClearAll();
    layer->SetCoordParam(DegreeSystem(_FPOINT(kLon, kLat)));
    view1.Show(_FPOINT(kLon, kLat), kStep);
  }
  VltTrackTRShape2* Start(int32_t mode, std::vector<KwString> args = {}) {
    return StartTool<VltTrackTRShape2>(u"VltTrackTRShape2", mode, std::move(args));
  }
  TRShape* Shape(int32_t i = 0) { return GetDrawingShape(project.get(), i, false); }
  KwString UndoLabel() {
    KwString label;
    TRShapeUndo::GetUndoLabel(&label);
    return label;
  }
  void RightUp(VltTrack* t, double x, double y) { t->DispatchRButtonUp(view1, 0, W(x, y)); }
  void Escape(VltTrack* t) { t->OnEscape(); }
  // Device point of a world point on view 1.
  POINT D(const _FPOINT& w) {
    POINT d{};
    view1.WorldToDevicePt(w, d);
    return d;
  }
  std::vector<POINT> DevPoints(const TRPointList& list) {
    std::vector<POINT> out;
    for (const _FPOINT& q : list) out.push_back(D(q));
    return out;
  }
  // A line (mode 3) or polygon (mode 4) clicked and ended with the right button.
  VltTrackTRShape2* Figure(int32_t mode, std::initializer_list<POINT> pts) {
    VltTrackTRShape2* tool = Start(mode);
    if (!tool) return nullptr;
    for (const POINT& q : pts) Click(tool, q.x, q.y);
    RightClick(tool, 0, 0);
    return tool;
  }
};

bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// A tip window drawn into a bitmap.
class BitmapTipWindow : public KwTipWindow {
 public:
  bool Exists() const override { return made; }
  bool Create() override { return made = true; }
  void SetAlpha(uint8_t) override {}
  void MoveShow(int, int, int, int) override {}
  RECT MonitorAt(int, int) const override { return RECT{0, 0, 1920, 1080}; }
  gfx::DC* MeasureDC() override { return &dc; }
  gfx::DC* BeginPaint() override { return &dc; }
  void EndPaint() override {}
  bool made = false;
  gfx::CairoDC dc{std::make_shared<gfx::Bitmap>(400, 100, gfx::BitmapFormat::Rgb24)};
};

TEST_F(TRShape2ToolTest, ADoubleClickMergesCloseEndPointsAndLinesAndPolygonsNeedEnoughPoints) {
  struct Case {
    int32_t mode;
    std::vector<POINT> clicks;
    POINT dbl;
    size_t expected;  // 0: no figure
  } cases[] = {
      {3, {{100, 100}, {200, 100}}, {202, 102}, 2},  // the repeated end point is dropped
      {3, {{100, 100}, {200, 100}}, {210, 100}, 3},  // 10 px away: a third point
      {3, {{100, 100}}, {102, 100}, 0},              // one point left: no line
      {4, {{100, 100}, {200, 100}, {200, 200}}, {201, 200}, 3},
      {4, {{100, 100}, {200, 100}}, {200, 101}, 0},  // a polygon needs three
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 100 + int(c.expected));
    VltTrackTRShape2* tool = Start(c.mode);
    ASSERT_TRUE(tool);
    for (const POINT& q : c.clicks) Click(tool, q.x, q.y);
    DoubleClick(tool, c.dbl.x, c.dbl.y);
    EXPECT_EQ(tool->figure, c.expected ? 1 : 0);
    if (c.expected) {
      const TRPointList& pts = c.mode == 3 ? tool->Dialog()->line.points : tool->Dialog()->polygon.points;
      EXPECT_EQ(pts.size(), c.expected);
      EXPECT_EQ(tool->Dialog()->kind, c.mode);
    }
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
  }
}

TEST_F(TRShape2ToolTest, ARightReleaseWithTooFewPointsActsAsEscape) {
  VltTrackTRShape2* tool = Start(4);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  Click(tool, 200, 100);
  RightClick(tool, 200, 100);
  EXPECT_EQ(tool->figure, 0);
  EXPECT_EQ(tool->clicked.size(), 1u) << "the last point dropped";
  RightClick(tool, 200, 100);
  EXPECT_TRUE(tool->clicked.empty());
  EXPECT_TRUE(Active(tool));
  TRShapeMenuWindow* window = tool->DialogWindow();
  ASSERT_TRUE(window && window->Exists());
  RightClick(tool, 200, 100);
  EXPECT_FALSE(Active(tool));
  EXPECT_FALSE(window->Exists()) << "ending the tool closes its dialog";
}

TEST_F(TRShape2ToolTest, RectanglesAndCirclesAreMadeByPressAndRelease) {
  VltTrackTRShape2* tool = Start(41);
  ASSERT_TRUE(tool);
  Down(tool, 120, 80);
  Up(tool, 120, 80);
  ASSERT_EQ(tool->figure, 1);
  const TRPointList& ring = tool->Dialog()->polygon.points;
  ASSERT_EQ(ring.size(), 5u) << "a zero-size rectangle is still a closed five-point ring";
  for (const _FPOINT& q : ring) EXPECT_TRUE(Same(D(q), POINT{120, 80}));
  EXPECT_EQ(tool->GetEffectiveKind(), 4);
  KwTrack::EndAll();

  tool = Start(41);
  Down(tool, 100, 100);
  services->tick += 400;
  Up(tool, 160, 40);
  const std::vector<POINT> corners = DevPoints(tool->Dialog()->polygon.points);
  const std::vector<POINT> expected{{100, 100}, {100, 40}, {160, 40}, {160, 100}, {100, 100}};
  ASSERT_EQ(corners.size(), expected.size());
  for (size_t k = 0; k < corners.size(); ++k) EXPECT_TRUE(Same(corners[k], expected[k])) << k;
  KwTrack::EndAll();

  // A given radius: the press makes the circle, the release changes nothing.
  const KwString id = KwString(KwFormat(u"%d", int32_t(GetDrawingShape(project.get(), 0, true)->GetId())));
  tool = Start(5, {id, u"0", u"250.00"});
  Down(tool, 200, 150);
  ASSERT_EQ(tool->figure, 1);
  EXPECT_DOUBLE_EQ(tool->Dialog()->circle.radius, 250);
  Up(tool, 260, 150);
  EXPECT_DOUBLE_EQ(tool->Dialog()->circle.radius, 250);
  EXPECT_TRUE(Same(D(tool->Dialog()->circle.center), POINT{200, 150}));
  KwTrack::EndAll();

  // A dragged marker circle: pixels at 96 dpi from the press to the release.
  services->dpi = 144;
  tool = Start(6);
  Down(tool, 200, 150);
  Up(tool, 230, 110);
  ASSERT_EQ(tool->figure, 1);
  EXPECT_DOUBLE_EQ(tool->Dialog()->marker.radius, 33) << "50 device pixels at 144 dpi";
}

TEST_F(TRShape2ToolTest, VertexClicksRemoveOnlyAboveTheMinimumLongPressesMoveMidpointsInsert) {
  struct Case {
    int32_t mode;
    std::vector<POINT> pts;
    size_t after;
  } cases[] = {
      {3, {{100, 100}, {200, 100}}, 2},
      {3, {{100, 100}, {200, 100}, {200, 200}}, 2},
      {4, {{100, 100}, {200, 100}, {200, 200}}, 3},
      {4, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pts.size() * 10 + size_t(c.mode));
    VltTrackTRShape2* tool = Start(c.mode);
    ASSERT_TRUE(tool);
    for (const POINT& q : c.pts) Click(tool, q.x, q.y);
    RightClick(tool, 0, 0);
    ASSERT_EQ(tool->figure, 1);
    TRPointList& pts = c.mode == 3 ? tool->Dialog()->line.points : tool->Dialog()->polygon.points;
    Click(tool, 200, 100);  // a short click on the second vertex
    EXPECT_EQ(pts.size(), c.after);
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
  }

  VltTrackTRShape2* tool = Figure(3, {{100, 100}, {200, 100}});
  ASSERT_TRUE(tool);
  TRPointList& pts = tool->Dialog()->line.points;
  Drag(tool, 200, 100, 220, 130);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_TRUE(Same(D(pts[1]), POINT{220, 130})) << "a long press moves the vertex";
  Click(tool, 160, 115);  // the midpoint handle of the moved segment
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(Same(D(pts[1]), POINT{160, 115}));
  Drag(tool, 140, 108, 150, 118);  // the body, away from the handles
  EXPECT_TRUE(Same(D(pts[0]), POINT{110, 110}));
  EXPECT_EQ(tool->dragKind, 0);
}

TEST_F(TRShape2ToolTest, APickedPolygonsFirstPointWinsAndItsClosingPointStays) {
  VltTrackTRShape2* tool = Start(9);
  ASSERT_TRUE(tool);
  TRShape::TRPolygon g;
  for (POINT q : {POINT{100, 100}, POINT{200, 100}, POINT{200, 200}, POINT{100, 200}}) g.points.push_back(W(q.x, q.y));
  Shape()->AddPolygon(g);
  ASSERT_EQ(static_cast<TRShape::TRPolygon*>(Shape()->GetElement(1))->points.size(), 5u) << "stored closed";
  Click(tool, 150, 101);
  ASSERT_EQ(tool->editing, 1);
  EXPECT_EQ(tool->editedElement, 1);
  EXPECT_EQ(Shape()->GetElement(1)->selected, 1);
  EXPECT_EQ(tool->GetEffectiveKind(), 4);
  EXPECT_EQ(tool->Dialog()->existingElement, 1);
  EXPECT_EQ(tool->Dialog()->modelessState, 2) << "確定 enabled";
  EXPECT_EQ(tool->HitTestFigure(W(100, 100)), 0x1000) << "the first point, not the repeated last";
  TRPointList& pts = tool->Dialog()->polygon.points;
  Drag(tool, 100, 100, 90, 90);
  EXPECT_TRUE(Same(D(pts.front()), POINT{90, 90}));
  EXPECT_TRUE(Same(D(pts.back()), POINT{100, 100})) << "the repeated point stays";
  Click(tool, 90, 90);
  EXPECT_EQ(pts.size(), 4u);
  EXPECT_TRUE(Same(D(pts.front()), POINT{200, 100}));
  EXPECT_TRUE(Same(D(pts.back()), POINT{100, 100}));

  // 確定 stores it as one step and closes the edit dialog; the tool then picks again.
  TRShapeMenuWindow* window = tool->DialogWindow();
  tool->Dialog()->OnConfirm();
  EXPECT_EQ(UndoLabel(), u"ポリゴン修正");
  EXPECT_EQ(static_cast<TRShape::TRPolygon*>(Shape()->GetElement(1))->points.size(), 4u);
  EXPECT_FALSE(window->Exists()) << "the edit dialog closes itself";
  EXPECT_EQ(tool->editing, 0);
  EXPECT_EQ(Shape()->GetElement(1)->selected, 0);
  Click(tool, 380, 20);
  EXPECT_EQ(services->status.back(), u"付近に図形データが見つかりません");
  EXPECT_EQ(services->beeps, 1);
  EXPECT_TRUE(Active(tool));
}

TEST_F(TRShape2ToolTest, PickPrefersPointsAndTakesContainingCircles) {
  VltTrackTRShape2* tool = Start(9);
  ASSERT_TRUE(tool);
  TRShape& shape = *Shape();
  TRShape::TRLine line;
  line.points = {W(50, 100), W(150, 100)};
  const int32_t lineId = shape.AddLine(line);
  TRShape::TRPoint point;
  point.position = W(100, 105);
  const int32_t pointId = shape.AddPoint(point);
  EXPECT_EQ(tool->PickElement(W(100, 101), view1), pointId) << "a point within the aperture beats the nearer line";
  EXPECT_EQ(tool->PickElement(W(60, 101), view1), lineId);
  TRShape::TRCircle circle;
  circle.center = W(300, 100);
  circle.radius = 50;  // metres: about 55 pixels across
  const int32_t circleId = shape.AddCircle(circle);
  TRShape::TRPoint near;
  near.position = W(300, 101);
  shape.InsertElement(circleId, std::make_unique<TRShape::TRPoint>(near));
  EXPECT_EQ(tool->PickElement(W(300, 100), view1), circleId + 1) << "a containing circle reached later wins";

  // A second shown shape becomes the target when its element is picked; a hidden one never.
  auto second = std::make_unique<TRShape>();
  TRShape::TRPoint far;
  far.position = W(350, 250);
  second->AddPoint(far);
  TRShape* secondRaw = second.get();
  project->AddShape(second.release());
  EXPECT_EQ(tool->PickElement(W(350, 250), view1), 1);
  EXPECT_EQ(tool->shapeIndex, 1);
  secondRaw->SetStatus(0);
  EXPECT_EQ(tool->PickElement(W(350, 250), view1), 0);
}

TEST_F(TRShape2ToolTest, MarkerCirclesScaleWithTheScreenResolution) {
  services->dpi = 144;
  VltTrackTRShape2* tool = Start(9);
  ASSERT_TRUE(tool);
  TRShape::TRCircleMarker marker;
  marker.center = W(200, 150);
  marker.radius = 100;
  marker.fillColor = 0xFF0000FF;  // opaque red
  marker.lineColor = 0;
  Shape()->AddCircleMarker(marker);
  EXPECT_EQ(tool->PickElement(W(200 + 149, 150), view1), 1);
  EXPECT_EQ(tool->PickElement(W(200 + 151, 150), view1), 0);
  Click(tool, 200, 150);
  ASSERT_EQ(tool->editing, 1);
  EXPECT_EQ(tool->HitTestFigure(W(200, 150 + 150)), 0x3000);
  EXPECT_EQ(tool->HitTestFigure(W(200, 150 + 152)), 0);
  // The radius handle at 0.7071 x 150 up and right.
  EXPECT_EQ(tool->HitTestFigure(W(200 + 106, 150 - 106)), 0x1000);
  // Drawn with 150 pixels.
  tool->DrawMarkOnViews(W(10, 10), 0);
  const gfx::Bitmap* frame = tool->Overlay() ? tool->Overlay()->WorkBuffer().get() : nullptr;
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetPixel(200 + 140, 150), RGB(255, 0, 0));
  EXPECT_EQ(frame->GetPixel(200 + 155, 150), RGB(128, 128, 128));
}

TEST_F(TRShape2ToolTest, ATextFigureShowsItsHtmlBesideTheHandle) {
  VltTrackTRShape2* tool = Start(2);
  ASSERT_TRUE(tool);
  tool->Dialog()->point.html = u"<font color=\"#0000ff\"><b>WWWW</b></font>";
  Click(tool, 100, 100);
  ASSERT_EQ(tool->figure, 1);
  tool->DrawMarkOnViews(W(300, 250), 0);
  const gfx::Bitmap* frame = tool->Overlay()->WorkBuffer().get();
  ASSERT_TRUE(frame);
  int blue = 0;
  for (int y = 100; y < 130; ++y)
    for (int x = 100; x < 180; ++x)
      if (const COLORREF c = frame->GetPixel(x, y); GetBValue(c) > GetRValue(c) + 60) ++blue;
  EXPECT_GT(blue, 10) << "the text drawn with its top-left at the position";
  EXPECT_NE(frame->GetPixel(100, 100), RGB(128, 128, 128)) << "the handle at the position";
  // A drag of the handle moves the position by the drag.
  Drag(tool, 100, 100, 140, 120);
  EXPECT_TRUE(Same(D(tool->Dialog()->point.position), POINT{140, 120}));
}

TEST_F(TRShape2ToolTest, TheDistanceTipShowsMetresOrPixelsWhileSizing) {
  GetDrawingToolHooks().makeTipWindow = [] { return std::make_unique<BitmapTipWindow>(); };
  VltTrackTRShape2* tool = Start(5);
  ASSERT_TRUE(tool && tool->DistanceTip());
  Move(tool, 200, 150);  // the pointer comes over the map first
  Down(tool, 200, 150);
  Move(tool, 260, 150);
  const _FPOINT c = W(200, 150), m = W(260, 150);
  const double metres = EllipsoidDistance(c.y, c.x, m.y, m.x, kEllipsoidCodeGrs80);
  EXPECT_EQ(tool->DistanceTip()->LastText(), KwString(KwFormat(u"%d", int(std::lround(metres)))) + u" m");
  Up(tool, 260, 150);
  EXPECT_NEAR(tool->Dialog()->circle.radius, metres, 1e-6);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();

  tool = Start(6);
  ASSERT_TRUE(tool);
  Move(tool, 200, 150);
  Down(tool, 200, 150);
  Move(tool, 230, 110);
  EXPECT_EQ(tool->DistanceTip()->LastText(), u"50 pixel");
  GetDrawingToolHooks().makeTipWindow = nullptr;
}

TEST_F(TRShape2ToolTest, ARightReleaseEndsADragAndKeepsTheFigure) {
  VltTrackTRShape2* tool = Start(41);
  ASSERT_TRUE(tool);
  Down(tool, 100, 100);
  services->tick += 400;
  Up(tool, 200, 200);
  ASSERT_EQ(tool->figure, 1);
  Down(tool, 150, 150);
  EXPECT_EQ(tool->dragKind, 3);
  RightUp(tool, 170, 170);
  EXPECT_EQ(tool->dragKind, 0);
  EXPECT_EQ(tool->figure, 1);
  EXPECT_TRUE(Active(tool));
  EXPECT_TRUE(Same(D(tool->Dialog()->polygon.points[0]), POINT{100, 100})) << "nothing moved";
}

TEST_F(TRShape2ToolTest, EscapeDropsPointsOneByOneThenEnds) {
  VltTrackTRShape2* tool = Figure(3, {{100, 100}, {200, 100}});
  ASSERT_TRUE(tool);
  ASSERT_EQ(tool->figure, 1);
  Escape(tool);
  Escape(tool);
  EXPECT_TRUE(Active(tool));
  EXPECT_EQ(tool->Dialog()->line.points.size(), 2u) << "the figure is untouched";
  Escape(tool);
  EXPECT_FALSE(Active(tool));
  EXPECT_EQ(Shape()->GetElementCount(), 0) << "the uncommitted figure is gone";
}

TEST_F(TRShape2ToolTest, CommitCancelAndDeleteAreUndoStepsOfTheTarget) {
  // The target comes from argument 0, the shape's id.
  GetDrawingShape(project.get(), 0, true);
  auto second = std::make_unique<TRShape>();
  TRShape* target = second.get();
  project->AddShape(second.release());
  VltTrackTRShape2* tool = Start(2, {KwString(KwFormat(u"%d", int32_t(target->GetId())))});
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->shapeIndex, 1);
  EXPECT_EQ(tool->Dialog()->kind, 11);
  Click(tool, 120, 130);
  ASSERT_EQ(tool->figure, 1);
  EXPECT_EQ(tool->Dialog()->modelessState, 2);
  tool->Dialog()->point.html = u"<b>a</b>";
  tool->CommitFigure();
  EXPECT_EQ(UndoLabel(), u"テキスト追加");
  ASSERT_EQ(target->GetElementCount(), 1);
  EXPECT_EQ(static_cast<TRShape::TRPoint*>(target->GetElement(1))->html, u"<b>a</b>");
  EXPECT_EQ(tool->figure, 0);
  EXPECT_TRUE(tool->DialogWindow()->Exists()) << "an adding tool keeps its dialog";
  Click(tool, 150, 130);
  tool->CancelFigure();
  EXPECT_EQ(target->GetElementCount(), 1);
  EXPECT_EQ(services->status.back(), u"テキスト作図　テキストを置く位置を指定してください");
  KwTrack::EndAll();
  KwTrack::DeleteRetired();

  // Deleting in edit mode: the element named by argument 1 is opened at once.
  tool = Start(9, {KwString(KwFormat(u"%d", int32_t(target->GetId()))), u"1"});
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->editing, 1);
  EXPECT_EQ(tool->Dialog()->kind, 2) << "a point with HTML text is a text";
  EXPECT_EQ(VltTrackTRShape2::GetActiveTool(), tool);
  tool->DeleteFigure();
  EXPECT_EQ(target->GetElementCount(), 0);
  EXPECT_EQ(UndoLabel(), u"テキスト削除");
  TRShapeUndo::Undo();
  EXPECT_EQ(target->GetElementCount(), 1);
  KwTrack::EndAll();
  KwTrack::DeleteRetired();

  // The dialog's buttons act only on this tool.
  ASSERT_TRUE(StartTool<VltTrackTRShape>(u"VltTrackTRShape", 0, {}));
  EXPECT_EQ(VltTrackTRShape2::GetActiveTool(), nullptr);
}

TEST_F(TRShape2ToolTest, ClosingTheDialogEndsTheToolAtTheNextMouseEvent) {
  VltTrackTRShape2* tool = Start(3);
  ASSERT_TRUE(tool);
  EXPECT_EQ(services->status.back(), u"ライン作図　開始位置指定してください");
  Click(tool, 100, 100);
  EXPECT_EQ(services->status.back(), u"ライン作図　次の位置を指定してください　ダブルクリックで確定");
  tool->DialogWindow()->Destroy();
  Move(tool, 120, 120);
  EXPECT_FALSE(Active(tool));
}

// On a project shown in plane coordinates (metres) the figures and the stored elements are in
// degrees; handles, drags and picks go through the layer's conversion.
TEST_F(TRShape2ToolTest, APlaneViewStoresDegrees) {
  layer->SetCoordParam(PlaneSystem());
  view1.Show(_FPOINT(200, 150), 1);  // one metre a pixel near the zone's origin
  auto expectAt = [&](const _FPOINT& stored, double x, double y) {
    _FPOINT ll;
    ASSERT_TRUE(layer->NativeToLonLat(W(x, y), ll));
    EXPECT_NEAR(stored.x, ll.x, 1e-8);
    EXPECT_NEAR(stored.y, ll.y, 1e-8);
  };
  auto next = [&](int32_t mode) {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
    return Start(mode);
  };
  VltTrackTRShape2* tool = Start(1);
  ASSERT_TRUE(tool);
  Click(tool, 100, 100);
  ASSERT_EQ(tool->figure, 1);
  expectAt(tool->Dialog()->point.position, 100, 100);
  EXPECT_NEAR(tool->Dialog()->point.position.x, 139.83, 0.01) << "longitude, not metres";
  EXPECT_EQ(tool->HitTestFigure(W(103, 102)), 0x1000) << "the handle is under the mouse";
  Drag(tool, 100, 100, 120, 90);
  expectAt(tool->Dialog()->point.position, 120, 90);
  tool->CommitFigure();

  KwTrack::EndAll();
  KwTrack::DeleteRetired();
  tool = Figure(3, {{200, 250}, {300, 250}});
  ASSERT_TRUE(tool);
  ASSERT_EQ(tool->figure, 1);
  expectAt(tool->Dialog()->line.points[0], 200, 250);
  Drag(tool, 300, 250, 320, 270);
  expectAt(tool->Dialog()->line.points[1], 320, 270);
  tool->CommitFigure();
  Click(tool, 200, 200);
  Click(tool, 260, 200);
  RightClick(tool, 0, 0);
  EXPECT_EQ(tool->Dialog()->line.points.size(), 2u) << "the next line starts afresh";
  tool->CancelFigure();

  tool = next(5);
  Down(tool, 200, 150);
  Up(tool, 200, 100);
  ASSERT_EQ(tool->figure, 1);
  EXPECT_NEAR(tool->Dialog()->circle.radius, 50, 0.1) << "ground metres, not degrees";
  expectAt(tool->Dialog()->circle.center, 200, 150);
  tool->CommitFigure();

  tool = next(6);
  Down(tool, 400, 150);
  Up(tool, 430, 150);
  ASSERT_EQ(tool->figure, 1);
  EXPECT_DOUBLE_EQ(tool->Dialog()->marker.radius, 30);
  expectAt(tool->Dialog()->marker.center, 400, 150);
  tool->CommitFigure();

  tool = next(9);
  ASSERT_EQ(Shape()->GetElementCount(), 4);
  EXPECT_EQ(tool->PickElement(W(122, 91), view1), 1);
  EXPECT_EQ(tool->PickElement(W(200, 130), view1), 3) << "inside the ground circle";
  EXPECT_EQ(tool->PickElement(W(425, 150), view1), 4);
  EXPECT_EQ(tool->PickElement(W(380, 20), view1), 0);
  Click(tool, 260, 261);
  ASSERT_EQ(tool->editing, 1);
  EXPECT_EQ(tool->editedElement, 2) << "the stored line is found under the mouse";
  EXPECT_EQ(tool->HitTestFigure(W(320, 270)), 0x1001);
}

}  // namespace
