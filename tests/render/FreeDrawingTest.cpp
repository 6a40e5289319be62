// The free-drawing layer over the recording device context: the step's switches,
// sub-layer visibility and fallback, text and point size thresholds, the plain point
// circle with its label, arrowheads that shorten their line, end decorations, missing
// styles, ellipses and the label point of a polyline.
#include <gtest/gtest.h>


#include "model/base/DispModeBlock.h"
#include "model/eshape/VltEShape.h"
#include "model/eshape/VltEShapeElmLine.h"
#include "model/eshape/VltEShapeEllipse.h"
#include "model/eshape/VltEShapePoint.h"
#include "model/eshape/VltEShapeText.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/FreeDrawing.h"
#include "tests/render/PaintTestSupport.h"

namespace {

class EShapeProject : public paint_test::FakeProject {
 public:
  VltBase* GetFreeDrawing() const override { return layer; }
  VltBase* layer = nullptr;
};

// The free-drawing styles come from the system project's "EShape" parameters.
class Hook : public VltEShapeProjectHook {
 public:
  VltLayer* GetCurrentLayer(uint32_t) override { return nullptr; }
  RenderParams* FindRenderParamsByName(uint32_t, KwStringView name) override {
    return name == u"EShape" ? params : nullptr;
  }
  uint32_t GetSystemProjectId() override { return 1; }
  int RecordMove(uint32_t, int32_t, int32_t, int32_t) override { return 0; }
  RenderParams* params = nullptr;
};

class FreeDrawingTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"a");
    hook.params = &params;
    VltEShapeSetProjectHook(&hook);
    ArcPen pen;
    pen.Range0 = pen.Range1 = 1;
    params.AddArcPens(&pen, 1, 0);
    PolBrush brush;
    brush.Range0 = brush.Range1 = 1;
    params.AddPolBrushes(&brush, 1, 0);
    layer = std::make_unique<VltEShape>();
    project.layer = layer.get();
    paint = std::make_unique<VltPaint>();
  }
  void TearDown() override {
    VltEShapeSetProjectHook(nullptr);
    PaintTest::TearDown();
  }
  void Draw() {
    dc.Clear();
    paint->Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                 _FRECT{0, 0, 1000, 1000}, 0, 96, 2500);
    paint->UpdateViewTransform();
    DrawFreeDrawing(*paint, *layer);
  }
  std::vector<gfx::RecordedCall> Drawn() const { return paint_test::DrawnShapes(dc); }
  std::string Names() const { return paint_test::DrawnShapeNames(dc); }
  template <class T>
  T& Add(std::unique_ptr<T> e) {
    T& ref = *e;
    layer->AddElm(std::move(e));
    return ref;
  }
  VltEShapeElmLine& Line(std::vector<_FPOINT> pts, bool arrows = false) {
    auto e = std::make_unique<VltEShapeElmLine>(true, arrows);
    for (const auto& p : pts) e->points.Add(p);
    e->line.type = 1;
    e->line.width = 0.5f;
    return Add(std::move(e));
  }
  VltEShapePoint& Point(_FPOINT at) {
    auto e = std::make_unique<VltEShapePoint>(true);
    e->pos = at;
    e->style.bylayer = 0;
    e->style.symbol = 7;  // no such symbol: the plain circle
    e->style.fix = 1;
    return Add(std::move(e));
  }

  EShapeProject project;
  Hook hook;
  RenderParams params;
  std::unique_ptr<VltEShape> layer;
  std::unique_ptr<VltPaint> paint;
  gfx::RecordingDC dc;
};

TEST_F(FreeDrawingTest, StepSwitchesAndSubLayers) {
  Line({{100, 100, 0}, {300, 100, 0}});
  VltDispMode mode;
  mode.Block().SetDefaults();
  project.mode = &mode;
  Draw();
  dc.Clear();
  DrawFreeDrawingStep(*paint);
  EXPECT_EQ(Names(), "Polyline ");
  mode.Block()[DispModeBlockAt::EShapes] = 0;
  dc.Clear();
  DrawFreeDrawingStep(*paint);
  EXPECT_EQ(Names(), "");
  project.mode = nullptr;

  // An element naming no sub-layer follows the default one; a hidden sub-layer hides.
  layer->GetElm(1)->Layer = 42;
  Draw();
  EXPECT_EQ(Names(), "Polyline ");
  layer->GetLayer(0)->status = 0;
  Draw();
  EXPECT_EQ(Names(), "");
  EShapeLayer* other = layer->AddLayerNamed(42, u"other");
  ASSERT_NE(other, nullptr);
  Draw();
  EXPECT_EQ(Names(), "Polyline ");
}

TEST_F(FreeDrawingTest, TextHeightAndPointSizeThresholds) {
  auto text = std::make_unique<VltEShapeText>(true);
  text->pos = {500, 500, 0};
  text->text = u"文字";
  text->style.bylayer = 0;
  text->style.fix = 1;
  text->style.size[0] = 1.0f;  // 3.78 px: lfHeight -4
  VltEShapeText& t = Add(std::move(text));
  project.sysEnv.minTextMm = 0;  // no height limits
  Draw();
  auto drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].snapshot.font.Log().lfHeight, -4);
  t.style.size[0] = 0.5f;  // 1.9 px: not drawn
  Draw();
  EXPECT_EQ(Names(), "");
  layer->DeleteElm(1);

  // 2 mm at reference scale 2500 on a 1:25000 view: 0.2 mm, under three pixels.
  VltEShapePoint& p = Point({500, 500, 0});
  PntPat symbol;
  symbol.Range0 = symbol.Range1 = 7;
  params.AddPntPats(&symbol, 1, 0);
  p.style.symbol = 7;
  p.style.fix = 0;
  p.style.size = 2;
  layer->GetLayer(0)->refScale = 250;  // the view is 1:2500
  Draw();
  EXPECT_EQ(Names(), "");
}

TEST_F(FreeDrawingTest, PlainPointCircleAndItsLabel) {
  VltEShapePoint& p = Point({500, 500, 0});
  p.SetKey(u"name", KwStringView(u"ラベル"), 2);
  p.SetKey(u"hidden", KwStringView(u"x"), 0);
  EXPECT_TRUE(FreeDrawingLabelText(p) == u"ラベル");
  Draw();
  const auto drawn = Drawn();
  ASSERT_GE(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "Ellipse");
  EXPECT_EQ(drawn[0].args, "494,494,507,507");  // 1.75 mm radius: 6 px at 96 dpi
  EXPECT_GE(drawn.size(), 2u);                  // the label beside it
}

TEST_F(FreeDrawingTest, ArrowheadsShortenOnlyArrowLines) {
  // Type 1 keeps its points whatever its arrow fields; type 13 is pulled back at the start.
  VltEShapeElmLine& plain = Line({{100, 500, 0}, {500, 500, 0}});
  plain.line.arrowS = 1, plain.line.arrowE = 0, plain.line.arrowSS = 5, plain.line.fix = 1;
  Draw();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NE(drawn[0].args.find("(100,500)"), std::string::npos) << drawn[0].args;

  plain.Type = kEShapePolylineArrow;
  Draw();
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);  // the line, then the arrowhead
  EXPECT_NE(drawn[0].args.find("(109,500)"), std::string::npos) << drawn[0].args;  // 5 mm / 2 = 9.4 px
  EXPECT_EQ(drawn[1].name, "Polygon");
  EXPECT_NE(drawn[1].args.find("(100,500)"), std::string::npos) << drawn[1].args;  // the tip
}

TEST_F(FreeDrawingTest, EndDecorations) {
  gfx::RecordingDC d;
  DrawEndCircle(nullptr, d, {0, 0}, {10, 0}, 5, 0xFF);
  ASSERT_EQ(d.Calls("Ellipse").size(), 1u);
  EXPECT_EQ(d.Calls("Ellipse")[0].args, "7,-3,13,3");  // radius 3
  d.Clear();
  for (auto* draw : {&DrawEndArrow, &DrawEndSquare, &DrawEndCircle, &DrawEndDiamond}) draw(nullptr, d, {5, 5}, {5, 5}, 8, 0);
  EXPECT_TRUE(d.Calls().empty());  // a segment without length has no direction
  DrawEndDiamond(nullptr, d, {0, 0}, {10, 0}, 8, 0);
  ASSERT_EQ(d.Calls("Polygon").size(), 1u);
  EXPECT_EQ(d.Calls("Polygon")[0].args.substr(0, 8), "(14,0) (") << d.Calls("Polygon")[0].args;
}

TEST_F(FreeDrawingTest, AreasWithoutStylesAndEllipses) {
  auto area = std::make_unique<VltEShapeElmArea>(true);
  for (const _FPOINT& p : {_FPOINT(100, 100, 0), _FPOINT(300, 100, 0), _FPOINT(300, 300, 0)}) area->points.Add(p);
  area->line.type = 9, area->fill.type = 9;  // neither names a style
  area->SetKey(u"l", KwStringView(u"label"), 2);
  VltEShapeElmArea& a = Add(std::move(area));
  Draw();
  EXPECT_EQ(Names(), "");  // not even the label
  a.fill.type = 1;
  Draw();
  EXPECT_NE(Names().find("Polygon"), std::string::npos);
  layer->DeleteElm(1);

  auto ellipse = std::make_unique<VltEShapeEllipse>(true);
  ellipse->pts[0] = {500, 500, 0};
  ellipse->pts[1] = {600, 500, 0};
  ellipse->pts[2] = {500, 550, 0};
  ellipse->pts[3] = {600, 500, 0};
  ellipse->line.type = 9;  // no pen
  ellipse->fill.type = 1;
  Add(std::move(ellipse));
  Draw();
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "Ellipse");
  EXPECT_EQ(drawn[0].args, "400,450,600,550");
  EXPECT_TRUE(drawn[0].snapshot.pen.IsNull());
}

TEST(FreeDrawingBatches, LongLinesGoInJoinedPieces) {
  using Pieces = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(JoinedBatches(8192, 8192), (Pieces{{0, 8192}}));
  EXPECT_EQ(JoinedBatches(8193, 8192), (Pieces{{0, 8192}, {8191, 2}}));  // the joint is shared
  EXPECT_EQ(JoinedBatches(20000, 8192), (Pieces{{0, 8192}, {8191, 8192}, {16382, 3618}}));
  EXPECT_TRUE(JoinedBatches(0, 8192).empty());
}

TEST_F(FreeDrawingTest, OtherElementKindsAreNotDrawnHere) {
  auto line = std::make_unique<VltEShapeElmLine>(true, false);
  line->points.Add(_FPOINT(100, 100, 0));
  line->points.Add(_FPOINT(300, 100, 0));
  line->line.type = 1;
  VltEShapeElmLine& e = Add(std::move(line));
  for (int32_t type : {2, 3, 4, 6, 8, 11, 1001}) {
    e.Type = type;
    Draw();
    EXPECT_EQ(Names(), "") << type;
  }
}

TEST_F(FreeDrawingTest, PolylineLabelPoint) {
  const _FRECT clip{0, 0, 100, 100};
  _FPOINT at;
  // Two visible pieces, 110 and 140 long; the middle of the longer is 70 along it.
  const _FPOINT pts[] = {{-50, 10, 0}, {20, 10, 0}, {20, 200, 0}, {0, 200, 0}, {0, 50, 0}, {90, 50, 0}};
  ASSERT_EQ(FindPolylineLabelPoint(pts, 6, clip, 1, 1, at), 1);
  EXPECT_DOUBLE_EQ(at.y, 50);
  EXPECT_DOUBLE_EQ(at.x, 20);
  // A tie keeps the earlier piece: 110 and 110.
  const _FPOINT tie[] = {{-50, 10, 0}, {20, 10, 0}, {20, 200, 0}, {0, 200, 0}, {0, 50, 0}, {60, 50, 0}};
  ASSERT_EQ(FindPolylineLabelPoint(tie, 6, clip, 1, 1, at), 1);
  EXPECT_DOUBLE_EQ(at.x, 20);
  EXPECT_DOUBLE_EQ(at.y, 45);
  const _FPOINT outside[] = {{200, 200, 0}, {300, 300, 0}};
  EXPECT_EQ(FindPolylineLabelPoint(outside, 2, clip, 1, 1, at), 0);
}

}  // namespace
