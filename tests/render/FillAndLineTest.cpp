#include <gtest/gtest.h>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"
#include "render/engine/AuroraBand.h"
#include "render/engine/FillRectWithPolBrush.h"
#include "render/engine/FittedLine.h"

using engine_test::Surface;
using gfx::RecordingDC;

TEST(FillRectWithPolBrush, AuroraDrawsOnePixelRingsFromColourToColorTP) {
  PolBrush b;
  b.Pattern = PolBrush::kAurora;
  b.Color = 0x000000;
  b.ColorTP = 0x0000FF;
  b.Alpha = 255;
  b.Alpha2 = 128;
  RecordingDC dc;
  auto ctx = KwGdiLib::CreateContext(dc);
  FillRectWithPolBrush(ctx.get(), dc, b, RECT{0, 0, 40, 20});
  const auto rings = dc.Calls("FillPolygon");
  ASSERT_EQ(rings.size(), 7u);  // m = 20, n = 6: rings 0..6
  EXPECT_NE(rings.back().state.find("solid/80FF0000"), std::string::npos) << rings.back().state;  // ARGB
  EXPECT_NE(rings.front().state.find("solid/FF000000"), std::string::npos) << rings.front().state;
  EXPECT_EQ(rings.front().args.substr(0, 13), "(0,0) (0,19) ");

  // Alpha 0 and 0: opaque rings; the device path draws the same rings.
  b.Alpha = b.Alpha2 = 0;
  Surface s(40, 20);
  FillRectWithPolBrush(nullptr, *s.dc, b, RECT{0, 0, 40, 20});
  EXPECT_EQ(s.At(0, 0), 0x000000u);
  EXPECT_EQ(s.At(38, 18), 0x000000u);
  EXPECT_EQ(s.At(39, 19), 0xFFFFFFu);  // the region rings leave the right and bottom edge
  EXPECT_EQ(s.At(6, 6), 0x0000FFu);    // seventh ring: ColorTP
  EXPECT_EQ(s.At(20, 10), 0xFFFFFFu);  // inside the last ring: untouched
}

TEST(FillRectWithPolBrush, CentredGradientTakesTheRectanglesCentre) {
  PolBrush b;
  b.Color = 0x0000FF;
  b.ColorTP = 0xFF0000;
  b.Mode = 3;
  RecordingDC dc;
  auto ctx = KwGdiLib::CreateContext(dc);
  FillRectWithPolBrush(ctx.get(), dc, b, RECT{100, 50, 300, 150});
  const auto fills = dc.Calls("FillRectangle");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].args.substr(0, 16), "(100,50,200,100)");
  // The gradient's centre colour sits on (200, 100).
  Surface s(400, 200);
  auto sctx = KwGdiLib::CreateContext(*s.dc);
  FillRectWithPolBrush(sctx.get(), *s.dc, b, RECT{100, 50, 300, 150});
  sctx.reset();
  EXPECT_TRUE(engine_test::Near(s.At(200, 100), 0x0000FF, 12)) << std::hex << s.At(200, 100);
}

TEST(FillRectWithPolBrush, SymbolPatternsAreClippedLightenedAndLeaveTheClipAsFound) {
  PolBrush b;
  b.Pattern = PolBrush::kSymbol;
  b.PatternImage =
      engine_test::Symbol({{2, engine_test::BrushPayload(0x000000), {0, 0, 1, 0, 1, 1, 0, 1}}}, 0, 0, 2, 2);
  b.PatternSize = static_cast<uint32_t>(b.PatternImage->size());
  for (bool gp : {false, true}) {
    Surface s(100, 100);
    s.bitmap->Fill(0x0000FF);
    auto ctx = gp ? KwGdiLib::CreateContext(*s.dc) : nullptr;
    b.Alpha = 0;
    FillRectWithPolBrush(ctx.get(), *s.dc, b, RECT{10, 10, 60, 60});
    EXPECT_FALSE(s.dc->GetClipRegion());
    if (ctx) {
      EXPECT_FALSE(ctx->Graphics()->GetClip());
    }
    EXPECT_EQ(s.At(70, 70), 0x0000FFu);  // outside the rectangle
    EXPECT_GT(s.Count(0), 400);          // a quarter of each 2 mm cell
    EXPECT_LT(s.Count(0), 900);
    // Translucent: the white ground at half opacity lightens the whole rectangle.
    b.Alpha = 128;
    s.bitmap->Fill(0x0000FF);
    FillRectWithPolBrush(ctx.get(), *s.dc, b, RECT{10, 10, 60, 60});
    ctx.reset();
    int untouched = 0, lightened = 0;
    for (int y = 10; y < 59; ++y)
      for (int x = 10; x < 59; ++x) {
        untouched += s.At(x, y) == 0x0000FF;
        lightened += engine_test::Near(s.At(x, y), RGB(255, 127, 127), 3);
      }
    EXPECT_EQ(untouched, 0) << gp;
    EXPECT_GT(lightened, 1000) << gp;
    EXPECT_EQ(s.At(70, 70), 0x0000FFu);
  }
}

TEST(FillRectWithPolBrush, TransparentHatchLeavesTheColorTPGroundOut) {
  PolBrush b;
  b.Pattern = 6;  // horizontal hatch
  b.Mode = PolBrush::kModeTransparent;
  b.Color = 0x000000;
  b.ColorTP = 0x00FF00;
  Surface s(32, 32);
  s.bitmap->Fill(0x0000FF);
  FillRectWithPolBrush(nullptr, *s.dc, b, RECT{0, 0, 32, 32});
  EXPECT_GT(s.Count(0x000000), 0);
  EXPECT_EQ(s.Count(0x00FF00), 0);
  EXPECT_EQ(s.Count(0x000000) + s.Count(0x0000FF), 32 * 32);
}

TEST(FitDashPattern, FitsWholeRepetitionsToTheLine) {
  const double d[2] = {6, 4};
  int fitted[16], count = 0;
  EXPECT_EQ(FitDashPattern(100, d, 2, 0, fitted, count), 0);
  EXPECT_EQ(std::vector<int>(fitted, fitted + count), (std::vector<int>{6, 4}));
  const int leftovers[8] = {3, -2, 1, 1, 1, -1, 0, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(FitDashPattern(103, d, 2, k, fitted, count), leftovers[k]) << k;

  ArcPen pen;
  pen.Style = kArcPenUserStyle;
  pen.DashCount = 2;
  pen.DashStyle[0] = 6 * 25.4f / 96, pen.DashStyle[1] = 4 * 25.4f / 96;
  EXPECT_EQ(FittedDashes(pen, 103, 96), (std::vector<int>{9, 6, 9, 5, 9, 6, 9, 6, 9, 6, 8, 6, 9, 6}));
  // Between half a pattern and one pattern: no fit, the plain pen draws (not an empty pattern).
  EXPECT_TRUE(FittedDashes(pen, 7, 96).empty());
  EXPECT_TRUE(FittedDashes(pen, 4, 96).empty());
  // A dash of 0.01 mm is at least one pixel.
  pen.DashStyle[0] = 0.01f, pen.DashStyle[1] = 2;
  const std::vector<int> tiny = FittedDashes(pen, 200, 96);
  ASSERT_FALSE(tiny.empty());
  EXPECT_EQ(tiny[0], 1);
  // A list that starts with 0, 0 is no pattern.
  pen.DashStyle[0] = pen.DashStyle[1] = 0;
  EXPECT_TRUE(FittedDashes(pen, 200, 96).empty());
}

TEST(DrawPolylineFitted, BothPathsDrawTheFittedPatternOrThePlainPen) {
  ArcPen pen;
  pen.Style = kArcPenUserStyle;
  pen.DashCount = 2;
  pen.DashStyle[0] = 6 * 25.4f / 96, pen.DashStyle[1] = 4 * 25.4f / 96;
  const POINT line[2] = {{0, 10}, {103, 10}};
  RecordingDC dc;
  DrawPolylineFitted(nullptr, dc, pen, line, 2, 96);
  ASSERT_EQ(dc.Calls("Polyline").size(), 1u);
  EXPECT_EQ(dc.Calls("Polyline")[0].snapshot.pen.Log().dashes.size(), 14u);
  const POINT shortLine[2] = {{0, 10}, {7, 10}};
  dc.Clear();
  DrawPolylineFitted(nullptr, dc, pen, shortLine, 2, 96);
  ASSERT_EQ(dc.Calls("Polyline").size(), 1u);  // drawn once, with the style's own pen

  Surface s(120, 20);
  auto ctx = KwGdiLib::CreateContext(*s.dc);
  ctx->SetSmoothingMode(gfx::SmoothingModeNone);
  DrawPolylineFitted(ctx.get(), *s.dc, pen, line, 2, 96);
  ctx.reset();
  auto ink = [&](int x) { return s.At(x, 9) != 0xFFFFFF || s.At(x, 10) != 0xFFFFFF; };
  EXPECT_TRUE(ink(2));     // starts with a dash
  EXPECT_TRUE(ink(101));   // and ends with one
  EXPECT_FALSE(ink(8));    // first gap
  EXPECT_FALSE(ink(105));  // nothing past the end
}

TEST(DrawAuroraPolyline, BandsStepByWidthAndStopWhereARingCollapses) {
  EXPECT_EQ(AuroraLineStep(100), 3);
  const POINT line[2] = {{0, 200}, {400, 200}};
  RecordingDC dc(nullptr, 96);
  DrawAuroraPolyline(nullptr, dc, line, 2, 100, 0x0000FF, 0xFF0000, 0, 0, 0);
  EXPECT_EQ(dc.Calls("Polygon").size(), 34u);  // depths 0, 3, ..., 99

  // Flag 2: a band on each side, each starting at the start colour by the line.
  ArcPen pen;
  pen.Color = 0x0000FF;
  pen.Color2 = 0xFF0000;
  pen.AuroraFlag = 2;
  Surface s(200, 100);
  DrawArcPenAurora(nullptr, *s.dc, pen, std::vector<POINT>{{10, 50}, {190, 50}}.data(), 2, 20);
  EXPECT_TRUE(engine_test::Near(s.At(100, 48), 0x0000FF, 30)) << std::hex << s.At(100, 48);
  EXPECT_TRUE(engine_test::Near(s.At(100, 52), 0x0000FF, 30)) << std::hex << s.At(100, 52);
  EXPECT_EQ(s.At(100, 10), 0xFFFFFFu);

  // A ring of 20 x 20 with a band of 40 inwards stops before crossing its middle.
  const std::vector<POINT> ring = {{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}};
  std::vector<size_t> strips;
  for (int width : {40, -40}) {
    Surface rs(100, 100);
    RecordingDC rdc(rs.dc.get());
    DrawAuroraPolyline(nullptr, rdc, ring.data(), 5, width, 0x0000FF, 0xFF0000, 0, 0, 0);
    strips.push_back(rdc.Calls("Polygon").size());
    if (strips.back() < 21) {
      EXPECT_EQ(rs.At(50, 50), 0xFFFFFFu);  // inwards: the middle stays clear
    }
  }
  // One side grows outwards (all 21 strips), the other collapses after a few.
  EXPECT_EQ(std::max(strips[0], strips[1]), 21u);
  EXPECT_GT(std::min(strips[0], strips[1]), 0u);
  EXPECT_LT(std::min(strips[0], strips[1]), 8u);

  // Start and end alpha 0: opaque strips on the anti-aliased path.
  RecordingDC gdc;
  auto ctx = KwGdiLib::CreateContext(gdc);
  DrawAuroraPolyline(ctx.get(), gdc, line, 2, 10, 0x0000FF, 0xFF0000, 0, 0, 0);
  ASSERT_FALSE(gdc.Calls("FillPolygon").empty());
  EXPECT_NE(gdc.Calls("FillPolygon")[0].state.find("solid/FFFF0000"), std::string::npos)
      << gdc.Calls("FillPolygon")[0].state;
}

TEST(DrawAuroraEllipse, NarrowEllipsesAreJustTheirOutline) {
  RecordingDC dc;
  DrawAuroraEllipse(nullptr, dc, 10, 10, 3, 30, 10, 0x0000FF, 0xFF0000, 0, 0, 0);
  EXPECT_EQ(dc.Calls("Ellipse").size(), 1u);
  EXPECT_TRUE(dc.Calls("Polygon").empty());
  dc.Clear();
  DrawAuroraEllipse(nullptr, dc, 10, 10, 100, 60, 12, 0x0000FF, 0xFF0000, 0, 0, 0);
  EXPECT_EQ(dc.Calls("Polygon").size(), 5u);  // step 3: depths 0, 3, 6, 9, 12
}
