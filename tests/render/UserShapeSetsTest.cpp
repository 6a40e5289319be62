// The user's drawing sets over the recording device context: which elements are drawn,
// outline and fill rules, circle vertex counts, point names and HTML texts, the older
// drawings' style tables and text limits, and the step's two display switches.
#include <gtest/gtest.h>

#include <cstdio>

#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "model/render/RenderParams.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/TRShape.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/QuickShapes.h"
#include "render/background/decorations/UserShapeSets.h"
#include "render/label/HtmlLabelDrawer.h"
#include "render/view/VltQShape.h"
#include "tests/render/EngineTestSupport.h"
#include "tests/render/PaintTestSupport.h"

namespace {

std::vector<KwString> drawnText;
std::vector<RECT> drawnAt;

class DrawingProject : public paint_test::FakeProject {
 public:
  std::vector<VltBase*> GetDrawings(int32_t kind) const override { return kind == 0 ? older : drawings; }
  VltBase* GetQShape() const override { return quick; }
  std::vector<VltBase*> older, drawings;
  VltBase* quick = nullptr;
};

class UserShapeSetsTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    // A layer in degrees, so that 1 degree is 1000 pixels: (0,0)-(1,1) fills the view.
    project.Add(u"a").Data().Type = CoordInfoData::kTypeDegrees;
    paint = std::make_unique<VltPaint>();
    // The recorded calls are the plain device context's: no anti-aliased drawing unless a
    // test asks for it.
    KwGdiLib* lib = KwGdiLib::GetInstance();
    keptLines = lib->UseForLines(), keptPolygons = lib->UseForPolygons();
    lib->SetUseForLines(0);
    lib->SetUseForPolygons(0);
  }
  void TearDown() override {
    KwGdiLib::GetInstance()->SetUseForLines(keptLines);
    KwGdiLib::GetInstance()->SetUseForPolygons(keptPolygons);
    PaintTest::TearDown();
  }
  void Begin() {
    dc.Clear();
    paint->Setup(nullptr, &dc, &project, _ROTRECT{0.5, 0.5, 1, 1, 0}, _FRECT{0, 0, 1000, 1000}, _FRECT{0, 0, 1000, 1000},
                 0, 96, 25000);
    paint->UpdateViewTransform();
  }
  void DrawTR(int32_t flags = 1) {
    Begin();
    DrawTRShape(*paint, &tr, flags);
  }
  void DrawCJ() {
    Begin();
    DrawCJShape(*paint, &cj);
  }
  // The drawn primitives, measuring calls left out.
  std::vector<gfx::RecordedCall> Drawn() const { return paint_test::DrawnShapes(dc); }
  std::string Names() const { return paint_test::DrawnShapeNames(dc); }

  int keptLines = 0, keptPolygons = 0;
  DrawingProject project;
  std::unique_ptr<VltPaint> paint;
  gfx::RecordingDC dc;
  TRShape tr;
  CJShape cj;
};

TRShape::TRLine Line(uint32_t color, double width) {
  TRShape::TRLine e;
  e.points = {{0.1, 0.5, 0}, {0.3, 0.5, 0}, {0.5, 0.6, 0}};
  e.color = color;
  e.width = width;
  return e;
}

TRShape::TRPolygon Area(uint32_t line, uint32_t fill, double width = 2) {
  TRShape::TRPolygon e;
  e.points = {{0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.4, 0.4, 0}};
  e.lineColor = line;
  e.fillColor = fill;
  e.width = width;
  return e;
}

TEST_F(UserShapeSetsTest, WhichElementsAreDrawn) {
  tr.AddLine(Line(0xFF0000FF, 3));
  tr.AddLine(Line(0x000000FF, 3));  // alpha 0: not drawn
  TRShape::TRLine far = Line(0xFF0000FF, 3);
  for (auto& p : far.points) p.x += 5;  // wholly outside the view
  tr.AddLine(far);
  tr.AddLine(Line(0xFF00FF00, 3));
  tr.GetElement(4)->selected = 1;
  tr.AddLine(Line(0xFF00FF00, 3));
  tr.GetElement(5)->flags = 1;
  tr.AddLine(Line(0xFF00FF00, 3));
  tr.GetElement(6)->visible = 0;
  DrawTR();
  EXPECT_EQ(Names(), "Polyline ");

  // A pending break draws nothing; a set with no visible element neither.
  dc.Clear();
  paint->Cancel();
  DrawTRShape(*paint, &tr, 1);
  EXPECT_EQ(Names(), "");
  paint = std::make_unique<VltPaint>();
  TRShape hidden;
  hidden.AddLine(Line(0xFF0000FF, 3));
  hidden.GetElement(1)->visible = 0;
  Begin();
  DrawTRShape(*paint, &hidden, 1);
  EXPECT_EQ(Names(), "");
}

TEST_F(UserShapeSetsTest, OutlineAndFillFollowAlphaAndWidth) {
  struct Case {
    uint32_t line, fill;
    double width;
    bool outline, filled;
  } cases[] = {
      {0xFF0000FF, 0x8000FF00, 2, true, true},
      {0xFF0000FF, 0x0000FF00, 2, true, false},  // fill alpha 0: outlined only
      {0x000000FF, 0x8000FF00, 2, false, true},  // line alpha 0: filled only
      {0xFF0000FF, 0x8000FF00, 0, false, true},  // width 0: filled only
  };
  for (const Case& c : cases) {
    tr.RemoveAll();
    tr.AddPolygon(Area(c.line, c.fill, c.width));
    DrawTR();
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u) << c.line;
    EXPECT_EQ(drawn[0].name, "Polygon");
    EXPECT_EQ(!drawn[0].snapshot.pen.IsNull(), c.outline) << c.line << " " << c.width;
    EXPECT_EQ(!drawn[0].snapshot.brush.IsNull(), c.filled) << c.fill;
  }
}

TEST_F(UserShapeSetsTest, DoubleLineBackFollowsTheFront) {
  TRShape::TRMLine* e = new TRShape::TRMLine();
  e->parts = {{{0.1, 0.1, 0}, {0.3, 0.1, 0}}, {{0.1, 0.3, 0}, {0.3, 0.3, 0}}};
  e->colorF = 0xFF0000FF;
  e->widthF = 2;
  e->colorB = 0xFFFFFFFF;
  e->widthB = 6;
  tr.AddElement(std::unique_ptr<TRShape::TRElm>(e));
  DrawTR();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 4u);  // both parts of the back pass, then both of the front
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_GT(drawn[i].snapshot.pen.Log().width, drawn[i + 2].snapshot.pen.Log().width);
    EXPECT_EQ(drawn[i].snapshot.pen.Log().brush.color, 0xFFFFFFu);
    EXPECT_EQ(drawn[i + 2].snapshot.pen.Log().brush.color, 0x0000FFu);  // red
  }
  // An invisible front hides the back as well.
  e->colorF = 0x000000FF;
  DrawTR();
  for (const auto& c : Drawn()) EXPECT_TRUE(c.snapshot.pen.IsNull()) << c.Line();
}

TEST_F(UserShapeSetsTest, CircleVertexCountsAndMarkers) {
  // A circle a few pixels across still has 64 vertices, one thousands of pixels across 360.
  const std::pair<double, int32_t> counts[] = {{3, 64}, {640, 64}, {1000, 100}, {3604, 360}, {50000, 360}};
  for (const auto& [pixels, n] : counts) EXPECT_EQ(TRCircleVertexCount(pixels), n) << pixels;

  TRShape::TRCircle c;
  c.center = {0.5, 0.5, 0};
  c.radius = 5000;  // about 45 pixels
  tr.AddCircle(c);
  DrawTR();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "Polygon");

  tr.RemoveAll();
  TRShape::TRCircleMarker m;
  m.center = {0.5, 0.5, 0};
  m.radius = 10;  // pixels at 96 dpi
  tr.AddCircleMarker(m);
  DrawTR();
  drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].name, "Ellipse");
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(drawn[0].args.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << drawn[0].args;
  EXPECT_NEAR(r - l, 20, 1);
}

TEST_F(UserShapeSetsTest, PointNamesAndHtml) {
  TRShape::TRPoint p;
  p.position = {0.5, 0.5, 0};
  p.name = u"名前";
  tr.AddPoint(p);
  DrawTR(1);
  EXPECT_EQ(Names(), "");  // names only when asked
  DrawTR(1 | kTRShapeDrawNames);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "TextOut");
  EXPECT_NE(drawn[0].args.find("502,"), std::string::npos) << drawn[0].args;  // 2 px right of the point

  static_cast<TRShape::TRPoint*>(tr.GetElement(1))->alpha = 0;
  DrawTR(1 | kTRShapeDrawNames);
  EXPECT_EQ(Names(), "");  // alpha 0: neither icon nor text

  // An HTML text goes to the HTML drawer, middle-left on the point, whatever the flags.
  struct Html : HtmlLabelDrawer {
    void SetDpi(int) override {}
    void SetDefaultFont(const LOGFONTW&) override {}
    void SetCssStyles(KwStringView) override {}
    void SetLineHeightFactor(double) override {}
    HtmlDrawerStyle* GetDefaultStyle() override { return &style; }
    SIZE DrawHtml(gfx::DC&, KwStringView text, const RECT& rect, int mode) override {
      if (!(mode & kMeasureOnly)) drawnText.emplace_back(text), drawnAt.push_back(rect);
      return SIZE{40, 20};
    }
    HtmlDrawerStyle style;
  };
  drawnText.clear();
  HtmlLabelDrawer::SetFactory([] { return std::make_unique<Html>(); });
  static_cast<TRShape::TRPoint*>(tr.GetElement(1))->alpha = 255;
  static_cast<TRShape::TRPoint*>(tr.GetElement(1))->html = u"<b>太字</b>";
  DrawTR(1);
  HtmlLabelDrawer::SetFactory(nullptr);
  ASSERT_EQ(drawnText.size(), 1u);
  EXPECT_TRUE(drawnText[0] == u"<b>太字</b>");
  EXPECT_NEAR(drawnAt[0].left, 500, 1);
  EXPECT_NEAR(drawnAt[0].top, 490, 1);
  EXPECT_EQ(Names(), "");  // and the name is not written
}

// The standard icons are mostly vector symbols of the palette: they are drawn as such, and
// the name stands beside them.
TEST_F(UserShapeSetsTest, PointsWithVectorSymbols) {
  RenderParams params;
  PntPat square;
  square.Range0 = square.Range1 = 1;
  square.Image = engine_test::Symbol({{2, engine_test::BrushPayload(0x0000FF), {0, 0, 5, 0, 5, 5, 0, 5}}}, 0, 0, 5, 5);
  square.ImageSize = uint32_t(square.Image->size());
  square.Factor = 1;  // 5 mm wide
  square.Spot = {2.5, 2.5};
  params.AddPntPats(&square, 1, 0);
  tr.SetSymbolSourceId(params.GetId());
  TRShape::TRPoint p;
  p.position = {0.5, 0.5, 0};
  p.iconUrl = u"1";
  p.name = u"名前";
  tr.AddPoint(p);
  DrawTR(1 | kTRShapeDrawNames);
  const auto drawn = Drawn();
  ASSERT_EQ(Names(), "Polygon TextOut ");
  // 19 pixels wide at 96 dpi: the name starts 2 + 9 + 4 pixels right of the point.
  EXPECT_NE(drawn[1].args.find("515,"), std::string::npos) << drawn[1].args;
  static_cast<TRShape::TRPoint*>(tr.GetElement(1))->iconUrl = u"2";
  DrawTR(1 | kTRShapeDrawNames);
  EXPECT_EQ(Names(), "TextOut ") << "a code the palette lacks draws no symbol";
}

// Half-transparent lines and areas show the map beneath them on the screen's painter, which
// has no anti-aliased context of its own.
TEST_F(UserShapeSetsTest, HalfTransparentLinesAndAreasOnThePlainPainter) {
  engine_test::Surface surface(1000, 1000);
  KwGdiLib::GetInstance()->SetUseForPolygons(1);
  tr.AddPolygon(Area(0x000000FF, 0x800000FF));
  tr.AddLine(Line(0x80FF0000, 10));
  paint->Setup(nullptr, surface.dc.get(), &project, _ROTRECT{0.5, 0.5, 1, 1, 0}, _FRECT{0, 0, 1000, 1000},
               _FRECT{0, 0, 1000, 1000}, 0, 96, 25000);
  paint->UpdateViewTransform();
  ASSERT_EQ(paint->GetGdiContext(), nullptr);
  DrawTRShape(*paint, &tr, 1);
  EXPECT_EQ(paint->GetGdiContext(), nullptr) << "the lent context is given back";
  POINT inside{}, onLine{};
  paint->WorldToDevicePt(_FPOINT(0.35, 0.25, 0), inside);
  paint->WorldToDevicePt(_FPOINT(0.2, 0.5, 0), onLine);
  EXPECT_TRUE(engine_test::Near(surface.At(inside.x, inside.y), RGB(255, 128, 128), 3))
      << std::hex << surface.At(inside.x, inside.y);
  EXPECT_TRUE(engine_test::Near(surface.At(onLine.x, onLine.y), RGB(128, 128, 255), 3))
      << std::hex << surface.At(onLine.x, onLine.y);
}

TEST_F(UserShapeSetsTest, OlderDrawingStyleTables) {
  ArcPen pen;
  const std::pair<int32_t, uint32_t> pens[] = {{0, 0x10100}, {1, 0x10102}, {2, 0x10101}, {3, 0x10103},
                                               {4, 0x10104}, {5, 0x10105}, {9, 0x10100}, {-1, 0x10100}};
  for (const auto& [code, style] : pens) {
    CJSetPenStyle(code, pen);
    EXPECT_EQ(pen.Style, style) << code;
  }
  PolBrush brush;
  const std::pair<int32_t, uint8_t> fills[] = {{0, 8}, {1, 0}, {2, 2}, {3, 5}, {4, 3},
                                               {5, 4}, {6, 6}, {7, 7}, {8, 0}, {-3, 0}};
  for (const auto& [code, pattern] : fills) {
    CJSetBrushStyle(code, brush);
    EXPECT_EQ(brush.Pattern, pattern) << code;
  }
}

TEST_F(UserShapeSetsTest, OlderPolygonsAndTexts) {
  auto* pol = new CJShape::CJPolygon();
  pol->ring = {{0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.4, 0.4, 0}};
  pol->fillStyle = 0;  // hollow: outlined only
  pol->width = 2;
  cj.AddElement(std::unique_ptr<CJShape::CJElm>(pol));
  DrawCJ();
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FALSE(drawn[0].snapshot.pen.IsNull());
  EXPECT_TRUE(drawn[0].snapshot.brush.IsNull());
  pol->fillStyle = 1;
  pol->width = 0;  // filled only
  DrawCJ();
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(drawn[0].snapshot.pen.IsNull());
  EXPECT_FALSE(drawn[0].snapshot.brush.IsNull());

  CJShape texts;
  auto* text = new CJShape::CJText();
  text->position = {0.5, 0.5, 0};
  text->name = u"文字";
  texts.AddElement(std::unique_ptr<CJShape::CJElm>(text));
  text->size = 0.1;  // about 2.3 pixels: drawn
  Begin();
  DrawCJShape(*paint, &texts);
  EXPECT_EQ(Names(), "DrawText ");
  text->size = 0.08;  // about 1.8 pixels: not drawn
  Begin();
  DrawCJShape(*paint, &texts);
  EXPECT_EQ(Names(), "");
}

TEST_F(UserShapeSetsTest, StepSwitches) {
  VltDispMode mode;
  mode.Block().SetDefaults();
  project.mode = &mode;
  tr.AddLine(Line(0xFF0000FF, 3));
  auto* line = new CJShape::CJLine();
  line->points = {{0.1, 0.8, 0}, {0.9, 0.8, 0}};
  cj.AddElement(std::unique_ptr<CJShape::CJElm>(line));
  project.drawings = {&tr};
  project.older = {&cj};
  struct Case {
    uint8_t quick, shapes;
    size_t lines;
  } cases[] = {{1, 1, 2}, {0, 1, 1}, {1, 0, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    mode.Block()[DispModeBlockAt::QuickShape] = c.quick;
    mode.Block()[DispModeBlockAt::ShapeFlags] = c.shapes;
    Begin();
    DrawUserShapesStep(*paint);
    EXPECT_EQ(Drawn().size(), c.lines) << int(c.quick) << int(c.shapes);
  }
  project.mode = nullptr;
}

}  // namespace
