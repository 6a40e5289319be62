// One label through the paint: font sizes and limits, alignment 15, size records, device
// anchors, symbol texts and the font cache, through the recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/FontResolver.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/text/VltLabelText.h"
#include "tests/render/LabelTestSupport.h"
#include "tests/render/PaintTestSupport.h"

using namespace paint_test;

namespace {

class LabelPaintTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    SetUpView(paint, &dc, 0, 96);
    paint.TextPainter().measurer = &fake;
  }
  VltPaint::LabelDrawArgs Label(const char16_t* text, int32_t height) {
    VltPaint::LabelDrawArgs a;
    a.text = text;
    a.font.lfHeight = height;
    a.font.SetFaceName(u"Gothic");
    a.sizeFix = 1;
    a.deviceAnchor = 1;
    a.anchor[0] = 100.4;
    a.anchor[1] = 50.6;
    return a;
  }
  std::vector<gfx::RecordedCall> Texts() { return TextCalls(dc); }
  gfx::FakeTextMeasurer fake;
  gfx::RecordingDC dc{nullptr, 96, &fake};
  VltPaint paint;
};

TEST_F(LabelPaintTest, SmallTextsAreNotDrawnUnlessGrown) {
  EXPECT_EQ(paint.DrawLabelText(Label(u"ab", 2)), 0);
  EXPECT_TRUE(Texts().empty());
  paint.SetTextSizeLimits(3, 0, 1, 0);  // 3 mm: 11.3 px at 96 dpi
  EXPECT_EQ(paint.DrawLabelText(Label(u"ab", 1)), 1);
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty()) << dc.Dump();
  EXPECT_EQ(std::abs(texts.front().snapshot.font.Log().lfHeight), 11);
  paint.SetTextSizeLimits(3, 0, 0, 0);  // without growth the small text is left out
  dc.Clear();
  EXPECT_EQ(paint.DrawLabelText(Label(u"ab", 8)), 0);
}

TEST_F(LabelPaintTest, ExtremeStoredFontHeightsAreLeftOutByTheLimits) {
  // Heights at the ends of the stored range are scaled without overflowing.
  paint.SetTextSizeLimits(0, 10, 0, 0);
  AttrFieldSlots noFields;
  std::fill(std::begin(noFields.v), std::end(noFields.v), -1);
  noFields.v[AttrFieldSlots::kNoteCount] = noFields.v[AttrFieldSlots::kNoteBCount] = 0;
  for (const int32_t height : {INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
    EXPECT_EQ(paint.DrawLabelText(Label(u"ab", height)), 0) << height;
    EXPECT_FALSE(paint.IsLabelSizeDrawable(noFields, 1, Label(u"ab", height).font)) << height;
  }
  EXPECT_TRUE(Texts().empty()) << dc.Dump();
}

TEST_F(LabelPaintTest, AlignmentFifteenAndTheSizeRecord) {
  auto a = Label(u"ab", 12);
  a.align = 15;
  EXPECT_EQ(paint.DrawLabelText(a), 0);
  a.align = 0;
  std::array<uint8_t, 40> record{};
  const int32_t kind = 40;
  const double mm = 5;
  std::memcpy(record.data(), &kind, 4);
  std::memcpy(record.data() + 16, &mm, 8);
  a.sizeRecord = &record;
  EXPECT_EQ(paint.DrawLabelText(a), 1);
  const auto texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().snapshot.font.Log().lfHeight, -18);          // the record wins over the font
  EXPECT_EQ(dc.GetFont().Log().lfHeight, gfx::Font().Log().lfHeight);  // the previous font is back
}

TEST_F(LabelPaintTest, SymbolTextsAreNeverDrawnAsText) {
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@set@@12", 12)), 1);  // does not parse: nothing, counts 1
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@nosuchset@@12@R", 12)), 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(LabelPaintTest, IdenticalFontsAreMadeOnce) {
  paint.DrawLabelText(Label(u"ab", 12));
  paint.DrawLabelText(Label(u"cd", 12));
  EXPECT_EQ(paint.GetLabelFontsMade(), 1);
  auto other = Label(u"ef", 12);
  other.font.SetFaceName(u"Mincho");
  paint.DrawLabelText(other);
  EXPECT_EQ(paint.GetLabelFontsMade(), 2);
}

}  // namespace

namespace {

TEST_F(LabelPaintTest, SymbolTextDrawsTheFirstPatternInScale) {
  RenderParams set;
  PntPat p = SquareSymbol(12);
  set.AddPntPats(&p, 1, 0);
  PntPat hidden = p;
  hidden.Scale.Ctrl = 1;
  hidden.Scale.MaxDenomi = 1;
  hidden.Scale.MinDenomi = 10;    // only at 1:1 to 1:10
  set.AddPntPats(&hidden, 1, 0);  // stands last: met first, but out of range
  project.renderParams.push_back({u"set", &set});
  paint.SetScaleRangeControl(1);
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@set@@12@R", 12)), 1);
  EXPECT_FALSE(dc.Calls("Polygon").empty() && dc.Calls("PolyPolygon").empty()) << dc.Dump();
  EXPECT_TRUE(Texts().empty());
  dc.Clear();
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@set@@12", 12)), 1);  // without the letter: nothing, counts 1
  EXPECT_TRUE(dc.Calls("Polygon").empty() && dc.Calls("PolyPolygon").empty());
  dc.Clear();
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@set@@13@R", 12)), 1);
  EXPECT_TRUE(dc.Calls("Polygon").empty() && dc.Calls("PolyPolygon").empty());
  // "R" turns the symbol by the label's angle plus the view's rotation, "N" by the angle alone.
  SetUpView(paint, &dc, 3.14159265358979323846 / 6, 96);  // the view turned by 30 degrees
  paint.SetScaleRangeControl(1);
  auto turned = [&](const char16_t* text, double angle) {
    dc.Clear();
    auto label = Label(text, 12);
    label.angle = angle;
    EXPECT_EQ(paint.DrawLabelText(label), 1);
    const auto polygons = dc.Calls("Polygon");
    return polygons.size() == 1 ? polygons.front().args : std::string("none: ") + dc.Dump();
  };
  const std::string byView = turned(u"@@set@@12@R", 15);
  EXPECT_EQ(byView, turned(u"@@set@@12@N", 45));
  EXPECT_NE(byView, turned(u"@@set@@12@N", 15));
  dc.Clear();
  RenderParams off;
  off.AddPntPats(&hidden, 1, 0);
  project.renderParams.push_back({u"off", &off});
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@off@@12@R", 12)), 1);  // only out of range: nothing
  EXPECT_TRUE(dc.Calls("Polygon").empty() && dc.Calls("PolyPolygon").empty());
}

}  // namespace

namespace {

TEST_F(LabelPaintTest, DefaultLabelSizeTest) {
  AttrFieldSlots t;
  std::fill(std::begin(t.v), std::end(t.v), -1);
  t.v[AttrFieldSlots::kNoteCount] = 0;
  t.v[AttrFieldSlots::kNoteBCount] = 0;
  LOGFONTW lf;
  lf.lfHeight = 2;
  EXPECT_FALSE(paint.IsLabelSizeDrawable(t, 1, lf));
  paint.SetTextSizeLimits(1, 0, 1, 0);
  EXPECT_TRUE(paint.IsLabelSizeDrawable(t, 1, lf));  // grown to the minimum
  paint.SetTextSizeLimits(0, 2, 0, 0);               // 7.6 px at most
  lf.lfHeight = 12;
  EXPECT_FALSE(paint.IsLabelSizeDrawable(t, 1, lf));
  t.v[AttrFieldSlots::kTextSize] = 3;  // a size field decides per item
  EXPECT_TRUE(paint.IsLabelSizeDrawable(t, 1, lf));
  UnionLabelPos m[2];
  m[1].pilot = 1;
  EXPECT_EQ(VltPaint::PickLabelAnchor(m, 2, 1), 1);
}

}  // namespace

namespace {

TEST_F(LabelPaintTest, VectorSymbolTextIsAsWideAsTheTextIsHighAndClipped) {
  RenderParams set;
  PntPat p = SquareSymbol(12);
  set.AddPntPats(&p, 1, 0);
  project.renderParams.push_back({u"set", &set});
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@set@@12@N", 12)), 1);
  const auto polygons = dc.Calls("Polygon");
  ASSERT_EQ(polygons.size(), 1u) << dc.Dump();
  EXPECT_NE(polygons.front().args.find("(112,39)"), std::string::npos) << polygons.front().Line();  // 12 px square
  EXPECT_EQ(set.PntPats[0].Style.Factor, 1);  // the style itself is left as it was
  dc.Clear();
  auto outside = Label(u"@@set@@12@N", 12);
  outside.anchor[0] = -20;  // the box ends at -8: outside the clip rectangle
  EXPECT_EQ(paint.DrawLabelText(outside), 1);
  EXPECT_TRUE(dc.Calls("Polygon").empty()) << dc.Dump();
}

}  // namespace

namespace {

TEST_F(LabelPaintTest, BitmapSymbolTextIsSizedFromTheTextHeight) {
  // A 4 x 2 24-bit DIB, all red.
  std::vector<uint8_t> dib(40 + 24, 0);
  const int32_t header[] = {40, 4, 2};
  std::memcpy(dib.data(), header, sizeof header);
  const uint16_t planes = 1, bits = 24;
  std::memcpy(dib.data() + 12, &planes, 2);
  std::memcpy(dib.data() + 14, &bits, 2);
  for (size_t i = 40; i < dib.size(); i += 3) dib[i + 2] = 0xFF;
  PntPat p;
  p.Range0 = p.Range1 = 7;
  p.Image = std::make_shared<std::vector<uint8_t>>(dib);
  p.ImageSize = uint32_t(dib.size());
  p.Factor = 1;
  RenderParams set;
  set.AddPntPats(&p, 1, 0);
  project.renderParams.push_back({u"bits", &set});
  EXPECT_EQ(paint.DrawLabelText(Label(u"@@bits@@7@N", 12)), 1);
  std::string blits;
  for (const auto& c : dc.Calls())
    if (c.name.find("Blt") != std::string::npos || c.name.find("DIB") != std::string::npos) blits += c.Line() + "\n";
  ASSERT_FALSE(blits.empty()) << dc.Dump();
  // 12 "millimetres at 96 dpi" wide: 45 pixels, half as high.
  EXPECT_NE(blits.find(",45,22 "), std::string::npos) << blits;
  dc.Clear();
  auto outside = Label(u"@@bits@@7@N", 12);
  outside.anchor[1] = -30;  // 23 pixels above the clip rectangle at most
  EXPECT_EQ(paint.DrawLabelText(outside), 1);
  for (const auto& c : dc.Calls()) EXPECT_EQ(c.name.find("Blt"), std::string::npos) << c.Line();
  EXPECT_TRUE(dc.Calls("StretchDIBits").empty());
}

}  // namespace

namespace {

TEST_F(LabelPaintTest, ASymbolKeptOffTheAntiAliasedPathTakesTheLabelColour) {
  struct Case {
    uint8_t gdiplusFlag;
    const char* brush;  // the fill the square is drawn with
  } cases[] = {{0, "brush=SOLID/#FF0000"}, {1, "brush=SOLID/#00FF00"}};
  for (const Case& c : cases) {
    RenderParams set;
    PntPat p = SquareSymbol(12);  // red, its colour override off
    p.GdiplusFlag = c.gdiplusFlag;
    set.AddPntPats(&p, 1, 0);
    project.renderParams.clear();
    project.renderParams.push_back({u"set", &set});
    dc.Clear();
    auto label = Label(u"@@set@@12@N", 12);
    label.color = 0x00FF00;
    EXPECT_EQ(paint.DrawLabelText(label), 1);
    const auto polygons = dc.Calls("Polygon");
    ASSERT_EQ(polygons.size(), 1u) << dc.Dump();
    EXPECT_NE(polygons.front().Line().find(c.brush), std::string::npos) << int(c.gdiplusFlag) << " " << dc.Dump();
    EXPECT_EQ(set.PntPats[0].Style.ColorOverride, 0) << "the style itself is left as it was";
  }
}

}  // namespace
