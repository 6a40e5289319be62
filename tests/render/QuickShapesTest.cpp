// Quick shapes over the recording device context: the kind filter and the step's display
// switch, arrow lines shortened for their heads, sizes that follow the map, outlines and
// fills, symbols, point patterns and texts with their size limits, boxes, halo and shadow.
#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/decorations/QuickShapes.h"
#include "render/background/decorations/VltMapDecorations.h"
#include "render/engine/LinePatternRegions.h"
#include "render/view/VltQShape.h"
#include "tests/render/EngineTestSupport.h"
#include "tests/render/PaintTestSupport.h"
#include "graphics/style/VSymbol.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/Bitmap.h"

namespace {

class ShapeProject : public paint_test::FakeProject {
 public:
  VltBase* GetQShape() const override { return shapes; }
  VltBase* shapes = nullptr;
};

QShapeV Vector(int32_t type, std::vector<_FPOINT> points) {
  QShapeV v;
  v.Type = type;
  for (const _FPOINT& p : points) v.points.Add(p);
  return v;
}

QShapeS Symbol(int32_t type, _FPOINT pos, int32_t open = 0) {
  QShapeS s;
  s.Type = type;
  s.Pos = pos;
  s.Open = open;
  return s;
}

QShapeT Text(double heightMm, _FPOINT pos = {500, 500, 0}) {
  QShapeT t;
  t.Type = 21;
  t.Pos = pos;
  t.Height = float(heightMm);
  t.Text = u"AB";
  return t;
}

class QuickShapesTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    project.Add(u"a");
    set = std::make_unique<VltQShape>();
    paint = std::make_unique<VltPaint>();
    project.shapes = set.get();
  }
  // The world square (0,0)-(1000,1000) on 1000 x 1000 pixels at 96 dpi.
  void Begin(double scale = 2500) {
    dc.Clear();
    project.Setup(*paint, &dc, scale);
  }
  template <class T>
  void Add(const T& e) {
    set->AppendRead(e.Clone());
  }
  void Draw(int32_t filter = 0) {
    Begin(scale);
    DrawQuickShapes(*paint, set.get(), filter, nullptr);
  }
  std::string Names() const {
    std::string s;
    for (const auto& c : dc.Calls())
      if (c.name == "Polyline" || c.name == "PolyPolyline" || c.name == "Polygon" || c.name == "Ellipse" ||
          c.name == "Rectangle" || (c.name == "DrawText" && c.args.find(" 1024") == std::string::npos))
        s += c.name + " ";
    return s;
  }
  std::vector<gfx::RecordedCall> Texts() const {
    std::vector<gfx::RecordedCall> out;
    for (const auto& c : dc.Calls("DrawText"))
      if (c.args.find(" 1024") == std::string::npos) out.push_back(c);  // not the measuring call
    return out;
  }

  struct : ShapeProject {
    void Setup(VltPaint& p, gfx::DC* d, double s) {
      p.Setup(nullptr, d, this, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
              _FRECT{0, 0, 1000, 1000}, 0, 96, s);
      p.UpdateViewTransform();
    }
  } project;
  // Made once the fixture's runtime is up.
  std::unique_ptr<VltQShape> set;
  std::unique_ptr<VltPaint> paint;
  gfx::RecordingDC dc;
  double scale = 2500;
};

TEST_F(QuickShapesTest, FilterHideAndStepSwitch) {
  Add(Vector(1, {{100, 500, 0}, {300, 500, 0}}));
  Add(Vector(2, {{100, 100, 0}, {300, 300, 0}}));
  Add(Symbol(11, {600, 600, 0}));
  Add(Text(3));
  Add(Vector(1, {{100, 700, 0}, {300, 700, 0}}));
  set->GetElement(5)->Hide = 1;  // copies start shown

  struct Case {
    int32_t filter;
    const char* names;
  } cases[] = {{0x80, ""},
               {0xC0, "Polyline "},
               {0xA0, "Polygon "},
               {0x90, "Rectangle "},
               {0x88, "DrawText "},
               {0, "Polyline Polygon Rectangle DrawText "}};
  for (const Case& c : cases) {
    Draw(c.filter);
    EXPECT_EQ(Names(), c.names) << std::hex << c.filter << "\n" << dc.Dump();
  }

  // The step takes its filter from the display mode; 0 draws no quick shape.
  VltDispMode mode;
  project.mode = &mode;
  VltMapDecorations decorations;
  for (const Case& c : {Case{0, ""}, Case{0xC0, "Polyline "}}) {
    mode.Block()[DispModeBlockAt::QuickShape] = uint8_t(c.filter);
    Begin();
    paint->SetDisplayMode(&mode);
    decorations.DrawUserShapes(*paint);
    EXPECT_EQ(Names(), c.names) << dc.Dump();
  }
  paint->SetLayersOnly(1);
  dc.Clear();
  decorations.DrawUserShapes(*paint);
  EXPECT_EQ(Names(), "");
}

TEST_F(QuickShapesTest, ArrowLinesEndBeforeTheirHeadsUnlessArrowFixIsOff) {
  QShapeV arrow = Vector(5, {{100, 500, 0}, {200, 500, 0}});
  arrow.Arrow = 3;
  Add(arrow);
  Draw();
  auto lines = dc.Calls("Polyline");
  ASSERT_EQ(lines.size(), 1u) << dc.Dump();
  // A = 11.34 px, pulled back by 0.6 A = 6.8: the 100-px line ends at 93 px from its start.
  EXPECT_NE(lines[0].args.find("(193,"), std::string::npos) << lines[0].args;
  EXPECT_GT(dc.Calls().size(), 1u) << "the head is drawn";

  KwWriteProfileInt(u"SystemEnvMgr", u"ArrowFix", 0);
  Draw();
  lines = dc.Calls("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].args.find("(200,"), std::string::npos) << lines[0].args;
}

TEST_F(QuickShapesTest, FixZeroFollowsTheMapFromTheLayerScale) {
  QShapeV line = Vector(1, {{100, 500, 0}, {300, 500, 0}});
  line.Width = 2;
  line.Fix = 0;
  Add(line);
  QShapeV arrow = Vector(5, {{100, 500, 0}, {200, 500, 0}});
  arrow.Arrow = 3;
  arrow.Fix = 0;
  Add(arrow);
  Draw();
  auto lines = dc.Calls("Polyline");
  ASSERT_EQ(lines.size(), 2u) << dc.Dump();
  EXPECT_NE(lines[0].state.find("/8/"), std::string::npos) << lines[0].state;  // 2 mm at 96 dpi
  EXPECT_NE(lines[1].args.find("(193,"), std::string::npos) << lines[1].args;  // pulled back by 6.8 px
  scale = 5000;
  Draw();
  lines = dc.Calls("Polyline");
  ASSERT_EQ(lines.size(), 2u) << dc.Dump();
  EXPECT_NE(lines[0].state.find("/4/"), std::string::npos) << lines[0].state;
  // Half the arrow (5.67 px) pulls the end back by 3.4 px only.
  EXPECT_NE(lines[1].args.find("(196,"), std::string::npos) << lines[1].args;
}

TEST_F(QuickShapesTest, FillAndOutlineFollowFillTypeAndWidth) {
  QShapeV open = Vector(3, {{500, 500, 0}, {530, 540, 0}});  // radius 50
  QShapeV filled = Vector(4, {{100, 100, 0}, {200, 100, 0}, {150, 200, 0}});
  filled.FillType = 0;
  filled.Width = 0;
  Add(open);
  Add(filled);
  Draw();
  const auto ellipses = dc.Calls("Ellipse");
  ASSERT_EQ(ellipses.size(), 1u) << dc.Dump();
  EXPECT_EQ(ellipses[0].args, "450,450,551,551");
  EXPECT_NE(ellipses[0].state.find("brush=NULL"), std::string::npos) << ellipses[0].state;
  const auto polygons = dc.Calls("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_NE(polygons[0].state.find("pen=NULL"), std::string::npos) << polygons[0].state;
  EXPECT_EQ(polygons[0].state.find("brush=NULL"), std::string::npos) << polygons[0].state;
}

TEST(PullPointBackTest, MovesTowardTheOtherPoint) {
  struct Case {
    POINT p, q;
    double length;
    POINT out;
  } cases[] = {{{100, 0}, {0, 0}, 10, {90, 0}},
               {{100, 0}, {0, 0}, 150, {-50, 0}},  // past q
               {{100, 0}, {0, 0}, 0, {100, 0}},
               {{5, 5}, {5, 5}, 3, {5, 5}},
               {{30, 40}, {0, 0}, 5, {27, 36}}};
  for (const Case& c : cases) {
    POINT p = c.p;
    PullPointBack(p, c.q, c.length);
    EXPECT_EQ(p.x, c.out.x) << c.length;
    EXPECT_EQ(p.y, c.out.y) << c.length;
  }
}

TEST_F(QuickShapesTest, SymbolsAreSizedInPaperMillimetres) {
  Add(Symbol(11, {500, 500, 0}));
  Add(Symbol(12, {500, 500, 0}, 1));
  Add(Symbol(11, {5000, 500, 0}));  // outside the view
  Draw();
  const auto squares = dc.Calls("Rectangle");
  ASSERT_EQ(squares.size(), 1u) << dc.Dump();
  EXPECT_EQ(squares[0].args, "491,491,510,510");  // 19 px: P - 9 to P + 9
  const auto circles = dc.Calls("Ellipse");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NE(circles[0].state.find("/1/"), std::string::npos) << circles[0].state;
  EXPECT_NE(circles[0].state.find("brush=NULL"), std::string::npos) << circles[0].state;
}

TEST_F(QuickShapesTest, PatternWithoutItsSymbolDrawsNothing) {
  QShapePat pat;
  pat.Type = 31;
  pat.Pos = {500, 500, 0};
  pat.RenderID = 7;
  Add(pat);
  RenderParams params;
  Begin();
  DrawQuickShapes(*paint, set.get(), 0, &params);
  DrawQuickShapes(*paint, set.get(), 0, nullptr);
  EXPECT_TRUE(dc.Calls().empty()) << dc.Dump();
}

TEST_F(QuickShapesTest, PatternSizeSetsTheSymbolFactorAndLeavesTheStoredSymbolAlone) {
  // A filled 2 x 4 unit rectangle: 10 mm over a mean extent of 3 units gives 10 / 3 mm a unit.
  PntPat stored;
  stored.Range0 = stored.Range1 = 7;
  stored.Image = engine_test::Symbol({{2, engine_test::BrushPayload(0x0000FF), {0, 0, 2, 0, 2, 4, 0, 4}}}, 0, 0, 2, 4);
  stored.ImageSize = uint32_t(stored.Image->size());
  stored.Factor = 1;
  stored.Spot = {1, 2};
  RenderParams params;
  params.AddPntPats(&stored, 1, 0);
  const std::vector<uint8_t> before = *params.GetPntPat(7, 1, nullptr)->Image;

  QShapePat pat;
  pat.Type = 31;
  pat.Pos = {500, 500, 0};
  pat.RenderID = 7;
  pat.Size = 10;
  Add(pat);
  Begin();
  DrawQuickShapes(*paint, set.get(), 0, &params);
  const auto polygons = dc.Calls("Polygon");
  ASSERT_FALSE(polygons.empty()) << dc.Dump();
  int minX = 1 << 20, maxX = -minX, minY = minX, maxY = -minX;
  const std::string& a = polygons[0].args;
  for (size_t i = a.find('('); i != std::string::npos; i = a.find('(', i + 1)) {
    int x = 0, y = 0;
    std::sscanf(a.c_str() + i, "(%d,%d)", &x, &y);
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  EXPECT_NEAR(maxX - minX, 2 * 10.0 / 3 * 96 / 25.4, 1.5) << a;  // 25 px
  EXPECT_NEAR(maxY - minY, 4 * 10.0 / 3 * 96 / 25.4, 1.5) << a;  // 50 px

  // A turned view with turning symbols draws turned, the stored symbol stays as it was.
  project.sysEnv.rotSymbol = 1;
  dc.Clear();
  paint->Setup(nullptr, &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
               _FRECT{0, 0, 1000, 1000}, 0.5, 96, 2500);
  paint->UpdateViewTransform();
  DrawQuickShapes(*paint, set.get(), 0, &params);
  EXPECT_FALSE(dc.Calls("Polygon").empty());
  const PntPat* after = params.GetPntPat(7, 1, nullptr);
  EXPECT_EQ(*after->Image, before);
  EXPECT_EQ(after->Factor, 1.0f);
}

TEST_F(QuickShapesTest, TextSizeLimitsAlignmentBoxHaloAndShadow) {
  Add(Text(2));
  Add(Text(0.5));
  Draw();
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u) << dc.Dump();
  EXPECT_NE(texts[0].state.find("/-8"), std::string::npos) << texts[0].state;  // 2 mm: -7.56
  EXPECT_NE(texts[0].state.find("bk=transparent"), std::string::npos) << texts[0].state;

  project.sysEnv.minTextFix = 1;
  project.sysEnv.minTextMm = 2.0;
  Draw();
  texts = Texts();
  ASSERT_EQ(texts.size(), 2u) << "the short text is raised to the minimum";
  EXPECT_NE(texts[1].state.find("/-8"), std::string::npos) << texts[1].state;
  project.sysEnv = {};

  set->RemoveAll();
  QShapeT centred = Text(3);
  centred.Align = 0x5;
  centred.ColorBk = 0xFFFFFF;
  Add(centred);
  Draw();
  const auto measured = dc.Calls("DrawText");
  ASSERT_EQ(measured.size(), 2u);
  texts = Texts();
  EXPECT_NE(texts[0].state.find("bk=#FFFFFF"), std::string::npos) << texts[0].state;
  // The drawn rectangle has the position at its centre.
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(texts[0].args.c_str(), "[%d,%d,%d,%d", &l, &t, &r, &b), 4) << texts[0].args;
  EXPECT_LE(std::abs((l + r) / 2 - 500), 1) << texts[0].args;
  EXPECT_LE(std::abs((t + b) / 2 - 500), 1) << texts[0].args;

  set->RemoveAll();
  QShapeT halo = Text(12 * 25.4 / 96);  // 12 px
  halo.BkMode = 1;
  Add(halo);
  QShapeT shadow = halo;
  shadow.BkMode = 2;
  Add(shadow);
  Draw();
  // Halo: one plain drawing, 9 copies, the text again; shadow: one, 2 copies, the text.
  EXPECT_EQ(Texts().size(), size_t(1 + 9 + 1 + 1 + 2 + 1)) << dc.Dump();
}

TEST_F(QuickShapesTest, DevicePathAndAntiAliasedPathPaintTheSameShapes) {
  QShapeV circle = Vector(3, {{50, 100, 0}, {70, 100, 0}});
  circle.FillType = 0;
  circle.FillColor = RGB(255, 0, 0);
  circle.Width = 0;
  Add(circle);
  QShapeS square = Symbol(11, {150, 100, 0});
  square.Color = RGB(0, 0, 255);
  Add(square);
  for (const bool gdip : {false, true}) {
    SCOPED_TRACE(gdip);
    auto bitmap = std::make_shared<gfx::Bitmap>(200, 200, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(0xFFFFFF);
    gfx::CairoDC cairo(bitmap);
    std::unique_ptr<KwGdiContext> gp = gdip ? KwGdiLib::CreateContext(cairo) : nullptr;
    paint = std::make_unique<VltPaint>();
    paint->Setup(gp.get(), &cairo, &project, _ROTRECT{100, 100, 200, 200, 0}, _FRECT{0, 0, 200, 200},
                 _FRECT{0, 0, 200, 200}, 0, 96, 2500);
    paint->UpdateViewTransform();
    DrawQuickShapes(*paint, set.get(), 0, nullptr);
    if (gp) gp->Flush();
    EXPECT_EQ(bitmap->GetPixel(50, 100), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetPixel(150, 100), RGB(0, 0, 255));
    EXPECT_EQ(bitmap->GetPixel(150, 115), 0xFFFFFFu) << "the 19-px square ends 9 px below its centre";
    EXPECT_EQ(bitmap->GetPixel(100, 100), 0xFFFFFFu);
  }
}

}  // namespace
