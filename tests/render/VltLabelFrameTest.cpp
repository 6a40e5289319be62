#include <gtest/gtest.h>

#include <memory>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/engine/VltLabelFrame.h"

namespace {

// The box (0, 0) - (100, 40) as the four label corners.
const POINT kBox[4] = {{0, 0}, {100, 0}, {100, 40}, {0, 40}};

LabelBoxStyle Style(int32_t kind, int32_t fill = -1, float gap = 1.5f) {
  LabelBoxStyle s;
  s.size = LabelBoxStyle::kSize;
  s.frameKind = kind;
  s.framePenStyle = gfx::PS_SOLID;
  s.framePenColor = RGB(255, 0, 0);
  s.framePenWidth = 0;
  s.frameFillColor = fill;
  s.outlineGap = gap;
  return s;
}

std::vector<gfx::RecordedCall> Drawn(const gfx::RecordingDC& dc) {
  std::vector<gfx::RecordedCall> out;
  for (const auto& c : dc.Calls())
    if (c.name != "SelectObject" && c.name != "MoveTo") out.push_back(c);
  return out;
}

}  // namespace

TEST(VltLabelFrame, DefaultsAndStylesOfAnotherSizeAreIgnored) {
  VltLabelFrame frame;
  EXPECT_EQ(frame.GetKind(), 0);
  EXPECT_EQ(frame.GetDpi(), 96);
  EXPECT_EQ(frame.GetGap(), 1.5);
  EXPECT_EQ(frame.GetScale(), 1.0);
  LabelBoxStyle wrong = Style(2);
  wrong.size = 100;
  frame.SetBoxStyle(nullptr, wrong);
  EXPECT_EQ(frame.GetKind(), 0);

  LabelBoxStyle noPen = Style(2);
  noPen.framePenStyle = 0x01000000;
  frame.SetBoxStyle(nullptr, noPen);
  EXPECT_EQ(frame.GetKind(), 2);
  EXPECT_EQ(frame.GetPen().Style, gfx::PS_NULL) << "a top byte in the pen style means no outline";
  for (int k = 0; k <= 10; ++k) EXPECT_TRUE(IsBuiltinFrameKind(k));
  EXPECT_FALSE(IsBuiltinFrameKind(11));
  EXPECT_FALSE(IsBuiltinFrameKind(-1));
}

TEST(VltLabelFrame, BoxWithoutFillDrawsOnlyTheOutline) {
  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(nullptr, Style(2, -1));
  frame.Draw(dc, kBox, 0);
  const auto calls = Drawn(dc);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "Polygon");
  EXPECT_EQ(gfx::BrushText(calls[0].snapshot.brush), "NULL");
  EXPECT_EQ(calls[0].snapshot.pen.Log().brush.color, RGB(255, 0, 0));
  EXPECT_EQ(gfx::BrushText(dc.GetBrush()), gfx::BrushText(gfx::Stock::WhiteBrush())) << "the old brush is back";

  // The anti-aliased route makes no brush either: an outline and no fill.
  auto gp = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gp);
  dc.Clear();
  frame.SetGdiContext(gp.get());
  frame.Draw(dc, kBox, 0);
  ASSERT_EQ(dc.Calls("FillPolygon").size(), 0u);
  ASSERT_EQ(dc.Calls("DrawLines").size(), 1u);
  EXPECT_NE(dc.Calls("DrawLines")[0].args.find("(0,0) (100,0) (100,40) (0,40) (0,0)"), std::string::npos)
      << dc.Calls("DrawLines")[0].args;

  // With a fill the context fills the box first.
  dc.Clear();
  frame.SetBoxStyle(nullptr, Style(2, RGB(0, 0, 255)));
  frame.Draw(dc, kBox, 0);
  ASSERT_EQ(dc.Calls("FillPolygon").size(), 1u);
  EXPECT_LT(&dc.Calls()[0], &dc.Calls().back());
}

TEST(VltLabelFrame, DoubledBoxLiesTheGapOutside) {
  // 1.5 mm at 96 dpi is 5.67 pixels, cut to 5.
  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(nullptr, Style(7));
  const POINT box[4] = {{10, 10}, {110, 10}, {110, 50}, {10, 50}};
  frame.Draw(dc, box, 0);
  const auto polys = dc.Calls("Polygon");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0].args, "(5,5) (115,5) (115,55) (5,55) (5,5)");
  EXPECT_EQ(polys[1].args, "(10,10) (110,10) (110,50) (10,50)");
}

TEST(VltLabelFrame, CircleRunsThroughTheCornersPlusOne) {
  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(nullptr, Style(3));
  frame.Draw(dc, kBox, 0);
  const auto e = dc.Calls("Ellipse");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].args, "-4,-34,104,74") << "radius trunc(53.85 + 1) = 54 about (50, 20)";
}

TEST(VltLabelFrame, CollectedRegionsByKind) {
  struct Case {
    int kind;
    bool region;
    RECT bounds;  // checked when there is a region
  } cases[] = {
      {1, false, {}},
      {6, false, {}},
      {2, true, {0, 0, 100, 40}},
      {8, true, {-10, -40, 110, 80}},  // outer circle: trunc(54 + 5.67 + 0.5) = 60
      {3, true, {-4, -34, 104, 74}},
  };
  for (const Case& c : cases) {
    gfx::RecordingDC dc;
    VltLabelFrame frame;
    frame.SetBoxStyle(nullptr, Style(c.kind));
    frame.SetCollectRegion(1);
    frame.Draw(dc, kBox, 0);
    EXPECT_TRUE(Drawn(dc).empty()) << "collecting never draws, kind " << c.kind;
    std::optional<gfx::Region> r = frame.TakeRegion();
    ASSERT_EQ(r.has_value(), c.region) << "kind " << c.kind;
    EXPECT_FALSE(frame.HasRegion()) << "taken means forgotten";
    if (!r) continue;
    const RECT b = r->Bounds();
    EXPECT_NEAR(b.left, c.bounds.left, 1) << c.kind;
    EXPECT_NEAR(b.top, c.bounds.top, 1) << c.kind;
    EXPECT_NEAR(b.right, c.bounds.right, 1) << c.kind;
    EXPECT_NEAR(b.bottom, c.bounds.bottom, 1) << c.kind;
  }
}

TEST(VltLabelFrame, DoubledRoundedFrameCollectsItsOuterOutline) {
  // The ends of the outer shape are semicircles of radius (40 + 2 x 5) / 2 about the
  // moved edges, so it reaches 25 pixels beyond the box sideways and 5 above and below.
  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(nullptr, Style(9));
  frame.SetCollectRegion(1);
  frame.Draw(dc, kBox, 0);
  auto r = frame.TakeRegion();
  ASSERT_TRUE(r);
  const RECT b = r->Bounds();
  EXPECT_NEAR(b.left, -25, 1);
  EXPECT_NEAR(b.right, 125, 1);
  EXPECT_NEAR(b.top, -5, 1);
  EXPECT_NEAR(b.bottom, 45, 1);

  // The single rounded frame: semicircles of radius 20 about the box's short edges.
  frame.SetBoxStyle(nullptr, Style(4));
  frame.Draw(dc, kBox, 0);
  r = frame.TakeRegion();
  ASSERT_TRUE(r);
  const RECT inner = r->Bounds();
  EXPECT_NEAR(inner.left, -20, 1);
  EXPECT_NEAR(inner.right, 120, 1);
  EXPECT_NEAR(inner.top, 0, 1);
  EXPECT_NEAR(inner.bottom, 40, 1);
}

TEST(VltLabelFrame, PointedFrameIsAHexagon) {
  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(nullptr, Style(5));
  frame.Draw(dc, kBox, 0);
  const auto polys = dc.Calls("Polygon");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_NE(polys[0].args.find("(-20,20) (0,0) (100,0) (120,20) (100,40) (0,40)"), std::string::npos) << polys[0].args;
}

TEST(VltLabelFrame, UnderlineAndItsDouble) {
  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(nullptr, Style(6));
  frame.Draw(dc, kBox, 0);
  ASSERT_EQ(dc.Calls("LineTo").size(), 1u);
  EXPECT_EQ(dc.Calls("LineTo")[0].args, "(0,40) (100,40)");
  ASSERT_EQ(dc.Calls("Polyline").size(), 1u);
  EXPECT_EQ(dc.Calls("Polyline")[0].args, "(0,45) (100,45)") << "the second line lies 5 pixels off the first";
}

TEST(VltLabelFrame, ZeroDpiTakesTheContextsResolution) {
  gfx::RecordingDC dc(nullptr, 600);
  VltLabelFrame frame;
  LabelBoxStyle s = Style(7);
  s.framePenWidth = 0.5f;
  frame.SetBoxStyle(nullptr, s);
  const POINT box[4] = {{100, 100}, {500, 100}, {500, 300}, {100, 300}};
  frame.Draw(dc, box, 0);
  EXPECT_EQ(frame.GetDpi(), 600);
  const auto polys = dc.Calls("Polygon");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0].snapshot.pen.Log().width, 12) << "0.5 mm at 600 dpi + 0.1, rounded";
  EXPECT_NE(polys[0].args.find("(65,65) (535,65) (535,335) (65,335)"), std::string::npos)
      << "trunc(35.43) pixels out: " << polys[0].args;
}

TEST(VltLabelFrame, TextBoxFramesDrawOnlyVectorSymbols) {
  static TextBox bitmapBox, symbolBox;
  bitmapBox.Image = std::make_shared<std::vector<uint8_t>>(40, 0);
  (*bitmapBox.Image)[0] = 40;
  bitmapBox.ImageSize = 40;
  symbolBox.Image = std::make_shared<std::vector<uint8_t>>(56, 0);
  (*symbolBox.Image)[0] = 56;
  symbolBox.ImageSize = 56;

  int draws = 0;
  POINT centre{};
  double width = 0, height = 0, angle = 1;
  const ArcPen* penSeen = nullptr;
  VltTextBoxFrameHooks hooks;
  hooks.findTextBox = [](const RenderParams*, int32_t code) -> const TextBox* {
    return code == 1001 ? &bitmapBox : code == 1002 ? &symbolBox : nullptr;
  };
  hooks.drawVSymbolAt = [&](KwGdiContext*, gfx::DC&, const TextBox&, POINT c, double w, double a, const ArcPen* pen,
                            const PolBrush*, int, double h, double, double) {
    ++draws;
    centre = c;
    width = w;
    height = h;
    angle = a;
    penSeen = pen;
  };
  VltLabelFrame::SetTextBoxHooks(hooks);
  const auto* params = reinterpret_cast<const RenderParams*>(&hooks);  // any non-null set

  gfx::RecordingDC dc;
  VltLabelFrame frame;
  frame.SetBoxStyle(params, Style(1001));
  frame.Draw(dc, kBox, 0);
  EXPECT_EQ(draws, 0) << "a bitmap TextBox draws nothing";
  EXPECT_TRUE(dc.Calls().empty());

  frame.SetBoxStyle(params, Style(1003));
  frame.Draw(dc, kBox, 0);
  EXPECT_EQ(draws, 0) << "a code the set lacks draws nothing";

  frame.SetBoxStyle(nullptr, Style(1002));
  frame.Draw(dc, kBox, 0);
  EXPECT_EQ(draws, 0) << "no rendering parameters, no TextBox frame";

  frame.SetBoxStyle(params, Style(1002));
  frame.Draw(dc, kBox, 96);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(centre, (POINT{50, 20}));
  EXPECT_NEAR(width, 100 * 25.4 / 96, 1e-9);
  EXPECT_NEAR(height, 40 * 25.4 / 96, 1e-9);
  EXPECT_NEAR(angle, 0, 1e-12);
  EXPECT_NE(penSeen, nullptr) << "a plain pen style overrides the symbol's pen";
  VltLabelFrame::SetTextBoxHooks({});
}
