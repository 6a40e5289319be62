// The drawing tool over the project's drawing shapes: scripted mouse sequences on the fake
// view showing longitude and latitude, a small shape set, and fakes of the palette, the
// measure window and the property dialog.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/drawing/CTRShapeMenuDlg.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "graphics/KwDib.h"
#include "model/base/DispModeBlock.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/TRShapeUndo.h"
#include "ui/base/KwResourceImages.h"
#include "tests/app/tools/drawing/DrawingToolTestSupport.h"

using namespace tool_test;

namespace {

struct PaletteLog {
  bool alive = true;
  int32_t enabled = 1;
  int32_t syncs = 0;
};

class FakePalette : public TRShapePaletteWindow {
 public:
  explicit FakePalette(PaletteLog& log) : log(log) {}
  bool Exists() override { return log.alive; }
  void Show(bool) override {}
  void EnableButtons(int32_t state) override { log.enabled = state; }
  void SyncShape(TRShape*) override { ++log.syncs; }
  void Destroy() override { log.alive = false; }
  PaletteLog& log;
};

struct MeasureLog {
  bool alive = true;
  int32_t results = 0;
  double value = 0, kilo = 0;
  int32_t kind = -1;
};

class FakeMeasure : public TRShapeMeasureWindow {
 public:
  explicit FakeMeasure(MeasureLog& log) : log(log) {}
  bool Exists() override { return log.alive; }
  void SetResult(double v, double k, int32_t kind) override {
    ++log.results;
    log.value = v;
    log.kilo = k;
    log.kind = kind;
  }
  void Destroy() override { log.alive = false; }
  MeasureLog& log;
};

// 1e-5 degree a pixel around Tokyo: about 0.9 m east and 1.1 m north.
constexpr double kLon = 139.7, kLat = 35.6, kStep = 1e-5;

class TRShapeToolTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    if (IsSkipped()) return;
    TRShapeUndo::ClearAll();
    view1.Show(_FPOINT(kLon, kLat), kStep);
    TRShapeToolHooks& hooks = GetTRShapeToolHooks();
    hooks.makePalette = [this](VltTrackTRShape&) { return std::make_unique<FakePalette>(palette); };
    hooks.makeMeasureWindow = [this] {
      measure = MeasureLog{};
      return std::make_unique<FakeMeasure>(measure);
    };
    hooks.runMenuDialog = [this](CTRShapeMenuDlg& dialog) {
      ++dialogs;
      lastKind = dialog.kind;
      if (dialog.kind == 3) lastVertices = dialog.line.points.size();
      if (dialog.kind == 5) lastRadius = dialog.circle.radius;
      if (dialog.kind == 6) lastRadius = dialog.marker.radius;
      return answer;
    };
  }
  void TearDown() override {
    KwTrack::EndAll();
    if (!IsSkipped()) GetTRShapeToolHooks() = TRShapeToolHooks{};
    DrawingToolTest::TearDown();
  }
  VltTrackTRShape* Start() { return StartTool<VltTrackTRShape>(u"VltTrackTRShape", 0, {}); }
  TRShape* Shape() { return GetDrawingShape(project.get(), 0, false); }
  KwString UndoLabel() {
    KwString label;
    TRShapeUndo::GetUndoLabel(&label);
    return label;
  }
  size_t UndoSteps() { return TRShapeUndo::UndoStack() ? TRShapeUndo::UndoStack()->Steps().size() : 0; }
  int32_t AddPoint(double x, double y, const char16_t* html = u"") {
    TRShape::TRPoint p;
    p.position = W(x, y);
    p.html = html;
    return Shape()->AddPoint(p);
  }
  int32_t AddLine(std::initializer_list<POINT> pts) {
    TRShape::TRLine l;
    for (const POINT& q : pts) l.points.push_back(W(q.x, q.y));
    return Shape()->AddLine(l);
  }
  int32_t AddPolygon(std::initializer_list<POINT> pts, int32_t origin = 0) {
    TRShape::TRPolygon g;
    for (const POINT& q : pts) g.points.push_back(W(q.x, q.y));
    g.origin = origin;
    return Shape()->AddPolygon(g);
  }
  int32_t AddCircle(double x, double y, double metres) {
    TRShape::TRCircle c;
    c.center = W(x, y);
    c.radius = metres;
    return Shape()->AddCircle(c);
  }
  int32_t AddMarker(double x, double y, double pixels) {
    TRShape::TRCircleMarker m;
    m.center = W(x, y);
    m.radius = pixels;
    return Shape()->AddCircleMarker(m);
  }

  PaletteLog palette;
  MeasureLog measure;
  bool answer = true;
  int32_t dialogs = 0, lastKind = 0;
  size_t lastVertices = 0;
  double lastRadius = 0;
};

TEST_F(TRShapeToolTest, StartMakesTheDrawingShape) {
  ASSERT_TRUE(project->FindShape(0, true) == nullptr);
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  ASSERT_TRUE(Shape());
  EXPECT_EQ(Shape()->GetName(), u"作図情報");
  EXPECT_EQ(tool->mode, 0);
  EXPECT_EQ(tool->selected, -1);
  EXPECT_EQ(tool->GetTrackKind(), 13000);
  EXPECT_FALSE(tool->AllowViewHover());
  KwTrack::EndAll();
  EXPECT_FALSE(palette.alive) << "ending the tool closes its palette";
  EXPECT_TRUE(GetDrawingShape(project.get(), 0, true) == Shape()) << "a second start keeps the one shape";
}

TEST_F(TRShapeToolTest, HitRules) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  // The aperture is 3 mm: about 11 pixels at 96 dpi.
  const int32_t polygon = AddPolygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  const int32_t farPoint = AddPoint(305, 100);
  const int32_t nearPoint = AddPoint(301, 100);
  const int32_t line = AddLine({{50, 250}, {150, 250}});
  const int32_t pointOnLine = AddPoint(100, 256);
  const int32_t circleA = AddCircle(300, 250, 30);
  const int32_t circleB = AddCircle(305, 250, 30);
  const int32_t marker = AddMarker(30, 30, 15);
  struct Case {
    POINT at;
    int32_t expected;
    const char* why;
  } cases[] = {
      {{150, 150}, polygon, "inside a polygon with nothing else near: the fallback"},
      {{150, 105}, polygon, "near a polygon edge"},
      {{302, 100}, nearPoint, "two points: the smaller squared distance"},
      {{100, 244}, line, "an edge with no point in reach"},
      // A point is compared by its squared distance, the edges by their distance: in degrees
      // a point reached after an edge wins even when it is farther.
      {{100, 252}, pointOnLine, "the point at 4 px after the edge at 2 px"},
      {{302, 250}, circleB, "overlapping circles: the last reached"},
      {{30 + 14, 30}, marker, "inside the marker's pixel radius"},
      {{30 + 16, 30}, 0, "just outside it"},
      {{380, 20}, 0, "nothing"},
  };
  (void)farPoint;
  (void)circleA;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(tool->HitTest(W(c.at.x, c.at.y), view1), c.expected);
  }
  // The marker keeps its pixel size at another zoom.
  view1.Show(W(30, 30), kStep / 10);
  EXPECT_EQ(tool->HitTest(W(200 + 14, 150), view1), marker);
}

TEST_F(TRShapeToolTest, DraggingMovesPointsLinesAndPolygonsButNotCircles) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  const int32_t point = AddPoint(50, 50);
  const int32_t line = AddLine({{100, 100}, {150, 100}});
  const int32_t polygon = AddPolygon({{250, 200}, {300, 200}, {300, 250}});
  const int32_t circle = AddCircle(350, 50, 10);
  Drag(tool, 50, 50, 70, 60);
  auto* p = static_cast<TRShape::TRPoint*>(Shape()->GetElement(point));
  EXPECT_NEAR(p->position.x, W(70, 60).x, 1e-9);
  EXPECT_NEAR(p->position.y, W(70, 60).y, 1e-9);
  EXPECT_EQ(UndoLabel(), u"移動");
  EXPECT_EQ(tool->state, 3) << "the element stays selected";
  Drag(tool, 125, 100, 125, 90);
  EXPECT_NEAR(static_cast<TRShape::TRLine*>(Shape()->GetElement(line))->points[1].y, W(150, 90).y, 1e-9);
  Drag(tool, 300, 225, 310, 225);
  EXPECT_NEAR(static_cast<TRShape::TRPolygon*>(Shape()->GetElement(polygon))->points[0].x, W(260, 200).x, 1e-9);
  const size_t before = UndoSteps();
  Drag(tool, 350, 50, 380, 80);
  EXPECT_EQ(UndoSteps(), before + 1) << "a circle's move is recorded";
  EXPECT_NEAR(static_cast<TRShape::TRCircle*>(Shape()->GetElement(circle))->center.x, W(350, 50).x, 1e-12);
  // Below three pixels nothing moves and nothing is recorded.
  Drag(tool, 70, 60, 71, 61);
  EXPECT_EQ(UndoSteps(), before + 1);
}

TEST_F(TRShapeToolTest, AQuickClickSelectsAndEscapeOnlyHidesTheSelection) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  const int32_t point = AddPoint(50, 50);
  Click(tool, 52, 50);
  EXPECT_EQ(tool->selected, point);
  EXPECT_EQ(tool->state, 3);
  EXPECT_EQ(UndoSteps(), 0u);
  tool->OnEscape();
  EXPECT_TRUE(Active(tool));
  EXPECT_EQ(tool->state, 0);
  tool->OnEscape();
  EXPECT_FALSE(Active(tool)) << "Escape with nothing shown ends the tool";
}

TEST_F(TRShapeToolTest, LinesAndPolygonsFinishOnTheDoubleClick) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  tool->SetMode(3, 0);
  Click(tool, 10, 10);
  tool->DispatchLButtonDblClk(view1, MK_LBUTTON, W(10, 10));
  EXPECT_EQ(dialogs, 0) << "one vertex is no line";
  Click(tool, 50, 10);
  tool->DispatchLButtonDblClk(view1, MK_LBUTTON, W(50, 10));
  EXPECT_EQ(lastKind, 3);
  EXPECT_EQ(lastVertices, 2u);
  EXPECT_EQ(Shape()->GetElementCount(), 1);
  EXPECT_EQ(UndoLabel(), u"ライン追加");
  EXPECT_EQ(tool->mode, 0) << "every addition returns to select mode";

  tool->SetMode(4, 0);
  for (POINT q : {POINT{100, 100}, POINT{150, 100}, POINT{150, 150}}) Click(tool, q.x, q.y);
  tool->DispatchLButtonDblClk(view1, MK_LBUTTON, W(150, 150));
  EXPECT_EQ(UndoLabel(), u"ポリゴン追加");
  ASSERT_EQ(Shape()->GetElementCount(), 2);
  EXPECT_EQ(static_cast<TRShape::TRPolygon*>(Shape()->GetElement(2))->origin, 0);
}

TEST_F(TRShapeToolTest, CirclesByDragAndMarkerCircles) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  tool->SetMode(5, 0);
  Click(tool, 200, 150);
  EXPECT_EQ(tool->state, 1);
  Click(tool, 200, 150);
  EXPECT_EQ(dialogs, 0) << "a radius of no length keeps waiting for the rim";
  EXPECT_EQ(tool->state, 1);
  Click(tool, 200, 100);
  ASSERT_EQ(dialogs, 1);
  EXPECT_NEAR(lastRadius, 50 * 1.109, 0.5);  // 50 pixels of 1e-5 degree north
  EXPECT_EQ(UndoLabel(), u"円追加");

  tool->SetMode(51, 0);
  Down(tool, 200, 150);
  services->tick += 400;
  Up(tool, 210.3, 150);
  ASSERT_EQ(dialogs, 2);
  EXPECT_EQ(lastKind, 6);
  EXPECT_EQ(lastRadius, 10) << "diameter 21, halved as an integer";
  EXPECT_EQ(UndoLabel(), u"マーカー円追加");

  tool->SetMode(5, 0.05);
  Click(tool, 100, 100);
  EXPECT_EQ(dialogs, 2) << "a fixed radius of 0.1 m or less is ignored";
  tool->SetMode(5, 250);
  Click(tool, 100, 100);
  EXPECT_EQ(lastRadius, 250);
}

TEST_F(TRShapeToolTest, ACancelledDialogAddsNothing) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  answer = false;
  tool->SetMode(1, 0);
  Click(tool, 100, 100);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Shape()->GetElementCount(), 0);
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_EQ(tool->mode, 0);
  answer = true;
  tool->SetMode(11, 0);
  Click(tool, 100, 100);
  EXPECT_EQ(lastKind, 11);
  EXPECT_EQ(UndoLabel(), u"テキスト追加");
}

TEST_F(TRShapeToolTest, EditingATextOpensItAsTextAndDeletingUndoesInPlace) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  for (int i = 0; i < 5; ++i) AddPoint(40 + 60 * i, 40, i == 2 ? u"" : u"");
  static_cast<TRShape::TRPoint*>(Shape()->GetElement(4))->html = u"ラベル";
  tool->SetMode(10, 0);
  Click(tool, 220, 40);
  EXPECT_EQ(lastKind, 11);
  EXPECT_EQ(UndoLabel(), u"編集");
  EXPECT_EQ(tool->mode, 10);
  EXPECT_EQ(palette.enabled, 2) << "only the edit button stays usable";

  const _FPOINT second = static_cast<TRShape::TRPoint*>(Shape()->GetElement(2))->position;
  tool->DeleteElement(2);
  EXPECT_EQ(Shape()->GetElementCount(), 4);
  EXPECT_EQ(UndoLabel(), u"削除");
  TRShapeUndo::Undo();
  ASSERT_EQ(Shape()->GetElementCount(), 5);
  EXPECT_EQ(static_cast<TRShape::TRPoint*>(Shape()->GetElement(2))->position.x, second.x);
  tool->DeleteElement(0);
  EXPECT_EQ(Shape()->GetElementCount(), 5);
}

TEST_F(TRShapeToolTest, MeasuringLinesAndDrawnPolygons) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  // A meridian line of about 1 km (0.009 degree) through the view.
  TRShape::TRLine l;
  l.points = {W(200, 150), _FPOINT(kLon, kLat + 0.009)};
  Shape()->AddLine(l);
  AddPolygon({{20, 20}, {60, 20}, {60, 60}}, 1);
  tool->SetMode(9, 0);
  EXPECT_EQ(palette.enabled, 0);
  Click(tool, 200, 145);
  ASSERT_EQ(measure.results, 1);
  EXPECT_NEAR(measure.value, 998.9, 2);
  EXPECT_NEAR(measure.kilo, 1.0, 0.01);
  Click(tool, 50, 30);
  EXPECT_EQ(measure.results, 1) << "a polygon made from a circle measures nothing";
  AddPolygon({{300, 200}, {350, 200}, {350, 250}, {300, 250}});
  Click(tool, 325, 225);
  EXPECT_EQ(measure.kind, 1);
  EXPECT_NEAR(measure.value, 50 * 0.905 * 50 * 1.11, 150);
  measure.alive = false;
  Move(tool, 10, 10);
  EXPECT_EQ(tool->mode, 0) << "closing the measure window returns to select mode";
  EXPECT_EQ(palette.enabled, 1);
}

TEST_F(TRShapeToolTest, ClosingThePaletteEndsTheToolAtTheNextMove) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  Move(tool, 100, 100);
  EXPECT_TRUE(Active(tool));
  palette.alive = false;
  Move(tool, 110, 100);
  EXPECT_FALSE(Active(tool));
}

TEST_F(TRShapeToolTest, FeedbackSections) {
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  ASSERT_TRUE(tool->Overlay() && tool->Overlay()->IsOpen());
  auto pixel = [&](int x, int y) { return tool->Overlay()->WorkBuffer()->GetPixel(x, y); };
  const COLORREF grey = RGB(128, 128, 128);
  tool->SetMode(1, 0);
  Move(tool, 100, 100);
  EXPECT_NE(pixel(100, 100), grey) << "the point mode's disc";
  EXPECT_EQ(pixel(120, 100), grey);
  tool->SetMode(5, 0);
  Down(tool, 200, 150);
  Move(tool, 240, 150);
  EXPECT_NE(pixel(220, 150), grey) << "the circle being sized";
  EXPECT_EQ(tool->GetCursor(), IDC_SIZEALL);
  tool->SetMode(3, 0);
  Click(tool, 50, 250);
  Move(tool, 150, 250);
  EXPECT_NE(pixel(100, 250), grey) << "the rubber band from the last vertex";

  // A selected diagonal line shows its bounds in blue, away from the line itself.
  tool->SetMode(0, 0);
  AddLine({{300, 50}, {360, 110}});
  Click(tool, 330, 80);
  ASSERT_EQ(tool->state, 3);
  Move(tool, 330, 80);
  const COLORREF frame = pixel(330, 50);
  EXPECT_GT(GetBValue(frame), GetRValue(frame) + 40) << "blue frame on the bounds";
  EXPECT_EQ(pixel(345, 65), grey) << "inside the frame, off the line";
}

TEST_F(TRShapeToolTest, ASelectedPointShowsItsIconAndName) {
  // A 16 x 16 dark icon of code 12 and a red name written beside it.
  RenderParams symbols;
  PntPat pat;
  pat.Range0 = pat.Range1 = 12;
  PntPat::SetImage(&pat, std::make_shared<std::vector<uint8_t>>(NewDib(nullptr, 16, 16, 24, nullptr, 0, 0x20)));
  symbols.AddPntPats(&pat, 1, 0);
  VltTrackTRShape* tool = Start();
  ASSERT_TRUE(tool);
  Shape()->SetSymbolSourceId(symbols.GetId());
  TRShape::TRPoint p;
  p.position = W(100, 150);
  p.iconUrl = u"12";
  p.name = u"図書館前";
  p.textColor = 0xFF0000FF;
  const int32_t index = Shape()->AddPoint(p);
  uint8_t& names = project->GetDispMode()->Block()[DispModeBlockAt::ShapeFlags];
  auto deviceWidth = [&] {
    _FRECT b;
    EXPECT_TRUE(tool->GetElementBounds(view1, index, b));
    _FPOINT a, z;
    view1.WorldToDevice(_FPOINT(b.minx, b.miny), a);
    view1.WorldToDevice(_FPOINT(b.maxx, b.maxy), z);
    return z.x - a.x;
  };
  Move(tool, 10, 10);
  names = 0x01;
  EXPECT_NEAR(deviceWidth(), 16, 0.5) << "names hidden: the icon alone";
  Click(tool, 130, 150);
  EXPECT_LE(tool->selected, 0) << "nothing to pick right of the icon";
  names = 0x07;
  EXPECT_GT(deviceWidth(), 16 + 8 + 20) << "the name beside the icon belongs to the point";
  Click(tool, 130, 150);
  EXPECT_EQ(tool->selected, index) << "a click on the name picks the point";

  auto pixel = [&](int x, int y) { return tool->Overlay()->WorkBuffer()->GetPixel(x, y); };
  auto redInName = [&](int dx) {
    int red = 0;
    for (int y = 140; y <= 160; ++y)
      for (int x = 118 + dx; x < 170 + dx; ++x)
        if (const COLORREF c = pixel(x, y); GetRValue(c) > 180 && GetGValue(c) < 100) ++red;
    return red;
  };
  Move(tool, 130, 150);
  EXPECT_EQ(pixel(100, 150), RGB(0x20, 0x20, 0x20)) << "the selected point's icon";
  EXPECT_GT(redInName(0), 0) << "and its name in the label colour";
  // Held and dragged: icon and name follow the pointer.
  Down(tool, 100, 150);
  services->tick += 400;
  Move(tool, 150, 150);
  EXPECT_EQ(pixel(150, 150), RGB(0x20, 0x20, 0x20));
  EXPECT_GT(redInName(50), 0);
}

}  // namespace
