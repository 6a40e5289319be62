// The arc painter's lines through the recording context: sections by step, duplicate-draw
// passes, the anti-aliasing scale limit, width scaling, vector patterns, side lines and
// fills, blank arcs, partial lines and view culling.
#include "foundation/KwProfile.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "platform/KwBinary.h"
#include "tests/render/ArcTestSupport.h"

using namespace arc_test;

namespace {

class ArcDrawTest : public ArcTest {
 protected:
  void SetUp() override {
    ArcTest::SetUp();
    AddCodeField();
  }
  void TearDown() override {
    KwGdiLib::DeleteInstance();
    ArcTest::TearDown();
  }
  // Polylines as "context colour (x,y)..." with the pen width when asked.
  std::vector<std::string> Drawn(bool widths = false) const {
    std::vector<std::string> out;
    for (const gfx::RecordedCall& c : dc.Calls()) {
      if (c.name != "Polyline" && c.name != "PolyPolyline" && c.name != "DrawLines" && c.name != "DrawPolyPolyline")
        continue;
      const size_t at = c.state.find('#');
      std::string line = c.context + " " + (at == std::string::npos ? "?" : c.state.substr(at, 7)) + " " + c.args;
      if (widths) line += " " + c.state;
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(ArcDrawTest, NothingToDrawWithoutArcsOrFlaggedArcsInLayersOnlyMode) {
  Start();
  Draw();
  EXPECT_TRUE(dc.Calls().empty()) << dc.Dump();
  AddArc({{100, 100}, {200, 200}});
  paint.SetLayersOnly(1);
  Start();
  Draw();
  EXPECT_TRUE(Drawn().empty()) << dc.Dump();
  layer->GetArc(1)->Flags |= kArcLayersOnly;
  Draw();
  EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(ArcDrawTest, OnlyStep101DrawsLines) {
  AddArc({{100, 100}, {200, 200}});
  Start();
  Draw(111, 0, {1, 1, 1, 1});
  Draw(121, 0, {1, 1, 1, 0});
  EXPECT_TRUE(Drawn().empty()) << dc.Dump();
  Draw(101);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"dc #000100 (100,900) (200,800)"}));
}

TEST_F(ArcDrawTest, DuplicateDrawModeDrawsFirstPensOfAllArcsFirst) {
  const ArcPen pens[] = {MakePen(1, 1, 0x0000AA), MakePen(1, 1, 0x0000BB, 0, 1), MakePen(2, 2, 0x0000CC)};
  params.AddArcPens(pens, 3, 0);
  AddArc({{100, 100}, {200, 100}}, 1);
  AddArc({{100, 200}, {200, 200}}, 2);
  Start();
  Draw();
  const std::vector<std::string> oneAfterAnother = {"dc #AA0000 (100,900) (200,900)", "dc #BB0000 (100,900) (200,900)",
                                                    "dc #CC0000 (100,800) (200,800)"};
  EXPECT_EQ(Drawn(), oneAfterAnother);
  dc.Clear();
  layer->SetKeyInt(u"@ArcDupDrawMode", 1);
  Draw();
  const std::vector<std::string> byPen = {"dc #AA0000 (100,900) (200,900)", "dc #CC0000 (100,800) (200,800)",
                                          "dc #BB0000 (100,900) (200,900)"};
  EXPECT_EQ(Drawn(), byPen);
}

TEST_F(ArcDrawTest, AntiAliasedLinesStopAboveTheScaleLimit) {
  std::unique_ptr<KwGdiContext> gdip = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gdip);
  KwGdiLib::GetInstance()->SetUseForLines(1);
  AddArc({{100, 100}, {200, 100}});
  // "gp": the anti-aliased path drew; "dc": plain lines.
  auto contextAt = [&](double scale) {
    dc.Clear();
    paint.Setup(gdip.get(), &dc, &project, _ROTRECT{500, 500, 1000, 1000, 0}, _FRECT{0, 0, 1000, 1000},
                _FRECT{0, 0, 1000, 1000}, 0, 96, scale);
    paint.SetDisplayMode(&mode);
    paint.UpdateViewTransform();
    paint.SetCurrentLayer(layer);
    mode.ClearLayerDispModes();
    mode.AddLayerDispMode(entry);
    Draw();
    const auto d = Drawn();
    return d.empty() ? std::string("none") : d[0].substr(0, 2);
  };
  struct Case {
    const char16_t* layerText;  // null: no key
    double libraryLimit;        // 0: off
    double scale;
    const char* context;
    const char16_t* projectText = u"";
  } cases[] = {
      {u"25000", 0, 30000, "dc"},
      {u"25000", 0, 20000, "gp"},
      {nullptr, 25000, 30000, "dc"},
      {u"0", 25000, 30000, "gp"},  // a layer limit of 0 switches the library's off
      {u"", 25000, 30000, "dc"},   // an empty text keeps the library's
      {nullptr, 0, 30000, "gp"},
      // Without a layer text the project's text decides; one that is no number switches it off.
      {nullptr, 0, 30000, "dc", u"25000"},
      {nullptr, 25000, 30000, "gp", u"none"},
      {u"40000", 0, 30000, "gp", u"25000"},
  };
  for (const Case& c : cases) {
    KwWriteProfileInt(u"KwGdi", u"LineDraw", 1);
    KwWriteProfileInt(u"KwGdi", u"LineDrawScale", c.libraryLimit > 0);
    KwWriteProfileDouble(u"KwGdi", u"LineDrawScaleF", c.libraryLimit);
    KwGdiLib::GetInstance()->LoadSettings();
    KwGdiLib::GetInstance()->SetUseForLines(1);
    layer->SetKey(u"GDIPLineDrawScaleLimit", c.layerText);
    project.keyTexts[u"GDIPLineDrawScaleLimit"] = c.projectText;
    EXPECT_EQ(contextAt(c.scale), c.context)
        << (c.layerText ? KwUtf16ToUtf8(c.layerText) : "none") << " lib " << c.libraryLimit << " at " << c.scale;
  }
  // Blank arcs never take the anti-aliased path.
  layer->SetKey(u"GDIPLineDrawScaleLimit", nullptr);
  layer->GetArc(1)->Flags |= kArcBlank;
  EXPECT_EQ(contextAt(30000), "dc");
}

TEST_F(ArcDrawTest, WidthsShrinkWithTheScaleUnlessSizeFix) {
  const ArcPen pen = MakePen(1, 1, 0x0000AA, 0.5f);
  params.AddArcPens(&pen, 1, 0);
  AddArc({{100, 100}, {200, 100}}, 1);
  layer->SetScaleDenominator(2500);
  Start(5000, 508);  // 20 pixels a millimetre
  Draw();
  ASSERT_EQ(dc.Calls("Polyline").size(), 1u);
  EXPECT_NE(dc.Calls("Polyline")[0].state.find("/5/"), std::string::npos) << dc.Dump();
  dc.Clear();
  Disp(0).SizeFix = 1;
  Start(5000, 508);
  Draw();
  ASSERT_EQ(dc.Calls("Polyline").size(), 1u);
  EXPECT_NE(dc.Calls("Polyline")[0].state.find("/10/"), std::string::npos) << dc.Dump();
}

// A vector pattern one symbol unit square, with no drawing elements.
StyleBlob EmptySymbol() {
  KwBinaryWriter w;
  VSymbolHeader h;
  h.Rect[2] = h.Rect[3] = 1;
  h.Write(w);
  return std::make_shared<std::vector<uint8_t>>(w.TakeBuffer());
}

TEST_F(ArcDrawTest, SmallVectorPatternsFallBackToThePlainPen) {
  ArcPen pen = MakePen(1, 1, 0x0000AA, 0.3f);
  pen.VectorPattern = EmptySymbol();
  pen.VectorPatternSize = int32_t(pen.VectorPattern->size());
  pen.VpatBits = kVpatInUse;
  pen.WidthCtrl = 1;
  params.AddArcPens(&pen, 1, 0);
  AddArc({{100, 100}, {200, 100}}, 1);
  pen.VpatFactor = 0.5f;  // 1.9 pixels wide: too small for the pattern
  Start();
  Draw();
  EXPECT_EQ(Drawn().size(), 1u) << dc.Dump();
  // 0.3 mm high (1.1 px) with the width control: still the plain pen.
  dc.Clear();
  params.GetArcPen(0, 0, nullptr)->VpatFactor = 4;
  Draw();
  EXPECT_EQ(Drawn().size(), 1u) << dc.Dump();
  // Large both ways: the (empty) pattern draws, the plain pen does not.
  dc.Clear();
  params.GetArcPen(0, 0, nullptr)->Width = 2;
  Draw();
  EXPECT_TRUE(Drawn().empty()) << dc.Dump();
}

TEST_F(ArcDrawTest, SideLinesAndTheirFill) {
  ArcPen pen = MakePen(1, 1, 0x0000AA, 0.3f);
  pen.SideLineMode = 4 | 8;
  pen.SideLineDistance = 2;
  pen.Alpha2 = 128;
  pen.Color2 = 0x00CC00;
  params.AddArcPens(&pen, 1, 0);
  AddArc({{100, 500}, {300, 500}}, 1);
  Start();
  Draw();
  const auto d = Drawn(true);
  ASSERT_EQ(d.size(), 3u) << dc.Dump();
  // The two sides 4 pixels off the line at y = 500, then the fill of 6 pixels over them.
  EXPECT_NE(d[0].find("(100,496) (300,496)"), std::string::npos) << d[0];
  EXPECT_NE(d[1].find("(100,504) (300,504)"), std::string::npos) << d[1];
  EXPECT_NE(d[2].find("#00CC00 (100,500) (300,500)"), std::string::npos) << d[2];
  EXPECT_NE(d[2].find("/6/"), std::string::npos) << d[2];
  // Without Alpha2 no fill; a blank arc draws a plain line.
  dc.Clear();
  params.GetArcPen(0, 0, nullptr)->Alpha2 = 0;
  Draw();
  EXPECT_EQ(Drawn().size(), 2u) << dc.Dump();
  dc.Clear();
  layer->GetArc(1)->Flags |= kArcBlank;
  Draw();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"dc #EEEEEE (100,500) (300,500)"}));
}

TEST_F(ArcDrawTest, AuroraAndFittedDashesUseTheirDrawersExceptOnBlankArcs) {
  ArcPen aurora = MakePen(1, 1, 0x0000AA, 2.0f);
  aurora.Style = kArcPenAurora;
  aurora.Color2 = 0x00BB00;
  ArcPen fitted = MakePen(2, 2, 0x0000CC, 0.3f);
  fitted.Style = kArcPenUserStyle;
  fitted.UserStyleFlags = 2;
  fitted.DashCount = 2;
  fitted.DashStyle[0] = 6 * 25.4f / 96, fitted.DashStyle[1] = 4 * 25.4f / 96;
  const ArcPen pens[] = {aurora, fitted};
  params.AddArcPens(pens, 2, 0);
  AddArc({{100, 500}, {300, 500}}, 1);
  AddArc({{100, 300}, {303, 300}}, 2);
  Start();
  Draw();
  EXPECT_FALSE(dc.Calls("Polygon").empty()) << "aurora bands: " << dc.Dump();
  const auto lines = dc.Calls("Polyline");
  ASSERT_EQ(lines.size(), 1u) << dc.Dump();
  // The dashes were fitted to the 203 px line: more than the pen's own two.
  EXPECT_GT(lines[0].snapshot.pen.Log().dashes.size(), 2u) << lines[0].state;
  // Blank arcs: plain lines in the background colour, no bands, no dashes.
  dc.Clear();
  layer->GetArc(1)->Flags |= kArcBlank;
  layer->GetArc(2)->Flags |= kArcBlank;
  Draw();
  EXPECT_TRUE(dc.Calls("Polygon").empty()) << dc.Dump();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"dc #EEEEEE (100,500) (300,500)", "dc #EEEEEE (100,700) (303,700)"}))
      << dc.Dump();
}

TEST_F(ArcDrawTest, OffsetLinesLieWhollyOnOneSide) {
  ArcPen pen = MakePen(1, 1, 0x0000AA, 2.0f);  // 8 px wide: offset 4
  pen.SideLineMode = 1;
  params.AddArcPens(&pen, 1, 0);
  AddArc({{100, 500}, {300, 500}}, 1);
  Start();
  Draw();
  params.GetArcPen(0, 0, nullptr)->SideLineMode = 2;
  Draw();
  const auto d = Drawn();
  ASSERT_EQ(d.size(), 2u) << dc.Dump();
  EXPECT_EQ(d[0], "dc #AA0000 (100,504) (300,504)");  // +4, down the screen
  EXPECT_EQ(d[1], "dc #AA0000 (100,496) (300,496)");
}

TEST_F(ArcDrawTest, PartialLinesOnBackgroundLayersLeaveOutTheFirstTwoSegments) {
  layer->SetKeyInt(u"@AAOPTkLine", 1);
  AddArc({{100, 100}, {200, 100}, {300, 100}, {400, 100}});
  AddArc({{100, 200}, {200, 200}, {300, 200}});
  Start();
  Draw(101, 1);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"dc #130100 (400,900) (300,900)"}));
  // The current layer ignores the key.
  dc.Clear();
  Draw(101, 0);
  EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(ArcDrawTest, ArcsOutsideTheViewAreSkippedAndPartlyVisibleOnesClipped) {
  AddArc({{1100, 100}, {1200, 200}});
  AddArc({{900, 500}, {1100, 500}});
  Start();
  Draw();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"dc #000100 (900,500) (1000,500)"}));
}

TEST_F(ArcDrawTest, LineSymbolsGoThroughTheHooksAndSelectedArcsKeepTheirOwnSymbol) {
  // Codes 7 and 9 are line symbols; only 7 draws.
  class Symbols : public VltPaintLineSymbols {
   public:
    std::vector<std::string> drawn;
    bool IsCode(int32_t code) override { return code == 7 || code == 9; }
    bool DrawArc(VltPaint&, int32_t code, int32_t arc, uint32_t colour) override {
      char text[64];
      std::snprintf(text, sizeof text, "arc %d symbol %d colour %06X", arc, code, colour);
      drawn.push_back(text);
      return code == 7;
    }
  };
  const std::vector<std::string>& symbols = Install(std::make_shared<Symbols>()).drawn;
  ArcPen own = MakePen(1, 1, 0x0000AA);
  own.Line2D = 7;
  ArcPen failing = MakePen(2, 2, 0x0000BB);
  failing.Line2D = 9;  // the renderer draws nothing: a plain line in the symbol colour
  const ArcPen pens[] = {own, failing};
  params.AddArcPens(pens, 2, 0);
  systemParams.GetArcPen(101, 1, nullptr)->Line2D = 3;
  Disp(0).LDAttrib[3] = 1;
  AddArc({{100, 100}, {200, 100}}, 1);
  AddArc({{100, 200}, {200, 200}}, 2);
  AddArc({{100, 300}, {200, 300}}, 1, kArcSelected);
  Start();
  Draw();
  const std::vector<std::string> expected = {"arc 1 symbol 7 colour 0000AA", "arc 2 symbol 9 colour 0000BB",
                                             "arc 3 symbol 7 colour 000101"};
  EXPECT_EQ(symbols, expected);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"dc #BB0000 (100,800) (200,800)"})) << dc.Dump();
  // Without a renderer the arcs are plain lines.
  ResetNeighbours();
  dc.Clear();
  Draw();
  EXPECT_EQ(Drawn().size(), 3u) << dc.Dump();
}

TEST_F(ArcDrawTest, RenderCountsOnlyForCountedParameters) {
  // Made after start-up, so that the set has its id.
  auto counted = std::make_unique<RenderParams>();
  const ArcPen pen = MakePen(1, 1, 0x0000AA);
  counted->AddArcPens(&pen, 1, 0);
  project.renderParams[0].second = counted.get();
  AddArc({{100, 100}, {200, 100}}, 1);
  AddArc({{100, 200}, {200, 200}}, 1);
  AddArc({{100, 300}, {200, 300}}, 5);  // no pen of its own: the default pen is not counted
  Start();
  Draw();
  EXPECT_EQ(counted->ArcPens[0].UsageCount, 0);
  paint.CountRendersOf(counted->GetId());
  Draw();
  EXPECT_EQ(counted->ArcPens[0].UsageCount, 2);
}

}  // namespace
