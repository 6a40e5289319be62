#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"
#include "render/engine/PntPatDraw.h"
#include "render/engine/SymbolColorReduction.h"
#include "render/engine/VSymbolDraw.h"

using engine_test::BrushPayload;
using engine_test::PenPayload;
using engine_test::Surface;

namespace {

PntPat VectorPat(StyleBlob blob, float factor = 1) {
  PntPat p;
  p.Image = std::move(blob);
  p.ImageSize = static_cast<uint32_t>(p.Image->size());
  p.Factor = factor;
  return p;
}

// A square polygon over the whole 5 x 5 unit Rect.
StyleBlob Square(COLORREF c) {
  return engine_test::Symbol({{2, BrushPayload(c), {0, 0, 5, 0, 5, 5, 0, 5}}}, 0, 0, 5, 5);
}

// Even-odd point-in-polygon at integer pixel coordinates: the rule of skimage.draw.polygon,
// written here independently of the region code under test.
bool InsideAtIntegerPoint(const std::vector<POINT>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

PackedDib Bitmap24(int w, int h, COLORREF fill, COLORREF inner) {
  gfx::Bitmap b(w, h, gfx::BitmapFormat::Rgb24);
  b.Fill(fill);
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) b.SetPixel(x, y, inner);
  return b.ToPackedDib(24);
}

PntPat BitmapPat(PackedDib dib) {
  PntPat p;
  p.Image = std::make_shared<std::vector<uint8_t>>(std::move(dib));
  p.ImageSize = static_cast<uint32_t>(p.Image->size());
  return p;
}

}  // namespace

TEST(DrawVSymbol, SizeInMillimetresSetsThePixelsPerUnit) {
  // 10 mm on a 5-unit Rect at 254 dpi: 20 px per unit both ways; a height alone sets y only.
  struct Case {
    double width, height;
    int expectW, expectH;
  } cases[] = {{10, 0, 100, 100}, {0, 10, 50, 100}, {10, 5, 100, 50}, {0, 0, 50, 50}};
  for (const Case& c : cases) {
    Surface s(300, 300, 254);
    DrawVSymbol(nullptr, *s.dc, VectorPat(Square(0x0000FF)), {10, 200}, c.width, 0, nullptr, nullptr, 254, c.height, 0,
                1);
    EXPECT_NEAR(s.Count(0x0000FF), c.expectW * c.expectH, 2 * (c.expectW + c.expectH)) << c.width << " x " << c.height;
    EXPECT_EQ(s.At(12, 198), 0x0000FFu);  // y up: the square lies above the point
  }
}

TEST(DrawVSymbol, AZeroWidthOrHeightRectDrawsNothing) {
  const StyleBlob flat = engine_test::Symbol({{2, BrushPayload(0xFF), {0, 0, 5, 0, 5, 5}}}, 0, 0, 0, 5);
  const StyleBlob low = engine_test::Symbol({{2, BrushPayload(0xFF), {0, 0, 5, 0, 5, 5}}}, 0, 0, 5, 0);
  gfx::RecordingDC dc(nullptr, 254);
  DrawVSymbol(nullptr, dc, VectorPat(flat), {50, 50}, 10, 0, nullptr, nullptr, 254, 0, 0, 1);
  DrawVSymbol(nullptr, dc, VectorPat(low), {50, 50}, 0, 0, nullptr, nullptr, 254, 10, 0, 1);
  EXPECT_TRUE(dc.Calls("Polygon").empty());
  EXPECT_FALSE(GetVSymbolRegion(VectorPat(flat), {50, 50}, 10, 0, 254, 0, 0));
  PntPat tall = VectorPat(flat);
  tall.FactorY = 1;
  DrawPntPat(nullptr, dc, tall, {50, 50}, 1, 254, 0, 1, kNoOverrideColor, 0);
  EXPECT_TRUE(dc.Calls("Polygon").empty());
}

TEST(DrawVSymbol, CircleOfRatioHalfIsHalfAsHighAsWide) {
  const StyleBlob circle = engine_test::Symbol({{0x12, BrushPayload(0x00FF00), {5, 5, 9, 5}}}, 0, 0, 10, 10);
  Surface s(200, 200, 254);
  // Width 20 mm (20 px per unit), height 10 mm: ratio 0.5.
  DrawVSymbol(nullptr, *s.dc, VectorPat(circle), {0, 200}, 20, 0, nullptr, nullptr, 254, 10, 0, 1);
  const gfx::Region r = *GetVSymbolRegion(VectorPat(circle), {0, 200}, 20, 0, 254, 10, 0);
  const RECT b = r.Bounds();
  EXPECT_NEAR(b.right - b.left, 161, 2);
  EXPECT_NEAR(b.bottom - b.top, 81, 2);
  EXPECT_NEAR((b.left + b.right) / 2.0, 100, 1);   // centre (5, 5) units
  EXPECT_NEAR((b.top + b.bottom) / 2.0, 150, 26);  // y follows the 10 mm height: 5 units * 10 px
  EXPECT_EQ(s.At(100, (b.top + b.bottom) / 2), 0x00FF00u);
}

TEST(DrawVSymbol, WhitePolygonsKeepTheirFillUnderABrushOverride) {
  const StyleBlob two = engine_test::Symbol(
      {{2, BrushPayload(0xFFFFFF), {0, 0, 2, 0, 2, 5, 0, 5}}, {2, BrushPayload(0x000000), {3, 0, 5, 0, 5, 5, 3, 5}}}, 0,
      0, 5, 5);
  PolBrush over;
  over.Color = 0x0000FF;
  for (bool gp : {false, true}) {
    Surface s(120, 120, 254);
    s.bitmap->Fill(0x808080);
    auto ctx = gp ? KwGdiLib::CreateContext(*s.dc) : nullptr;
    DrawVSymbol(ctx.get(), *s.dc, VectorPat(two), {10, 110}, 5, 0, nullptr, &over, 254, 0, 0, 1);
    ctx.reset();
    EXPECT_EQ(s.At(20, 60), 0xFFFFFFu) << gp;
    EXPECT_EQ(s.At(50, 60), 0x0000FFu) << gp;
  }
}

TEST(GetVSymbolRegion, BitmapSymbolsHaveNoneAndPolygonsMatchAnIntegerPointReference) {
  EXPECT_FALSE(GetVSymbolRegion(BitmapPat(Bitmap24(8, 8, 0, 0)), {0, 0}, 5, 0, 96, 0, 0));

  const std::vector<double> xy = {0, 0, 9, 1, 7, 8, 3, 6, 1, 9};
  const StyleBlob blob = engine_test::Symbol({{2, BrushPayload(0xFF), xy}}, 0, 0, 10, 10);
  const double angle = 0.3;
  const gfx::Region r = *GetVSymbolRegion(VectorPat(blob), {60, 60}, 40, angle, 254, 0, 0);
  // The same mapping, done here: 40 mm over 10 units at 254 dpi = 40 px per unit.
  std::vector<POINT> poly;
  for (size_t i = 0; i < xy.size(); i += 2) {
    const double u = xy[i] * 40, v = -xy[i + 1] * 40;
    poly.push_back(POINT{KwRound(60 + u * std::cos(-angle) - v * std::sin(-angle)),
                         KwRound(60 + u * std::sin(-angle) + v * std::cos(-angle))});
  }
  int inside = 0;
  for (int y = -400; y < 500; ++y)
    for (int x = -400; x < 500; ++x) {
      const bool ref = InsideAtIntegerPoint(poly, x, y);
      inside += ref;
      if (r.Contains(x, y) == ref) continue;
      // Differences only on edge pixels: a neighbour decides the other way.
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) edge = InsideAtIntegerPoint(poly, x + dx, y + dy) != ref;
      EXPECT_TRUE(edge) << x << "," << y;
    }
  EXPECT_GT(inside, 10000);
}

TEST(DrawPntPat, OverridesRecolourAllButWhiteAndKeepAlphaZeroOpaque) {
  PntPat p = BitmapPat(Bitmap24(20, 20, 0xFFFFFF, 0x204060));
  p.ColorOverride = 1;
  for (bool gp : {false, true}) {
    Surface s(60, 60);
    s.bitmap->Fill(0x00FF00);
    auto ctx = gp ? KwGdiLib::CreateContext(*s.dc) : nullptr;
    DrawPntPat(ctx.get(), *s.dc, p, {10, 10}, 1, 0, 0, 1, 0x0000FF, 0);
    ctx.reset();
    EXPECT_TRUE(engine_test::Near(s.At(12, 12), 0xFFFFFF)) << gp;  // white part stays white
    // The only entry besides white has red 0x60 = M: each channel becomes c * override / (M + 1).
    EXPECT_TRUE(engine_test::Near(s.At(20, 20), RGB(0x60 * 0xFF / 0x61, 0, 0), 3)) << std::hex << s.At(20, 20);
  }
  // Without the flag the symbol keeps its colours.
  p.ColorOverride = 0;
  Surface s(60, 60);
  DrawPntPat(nullptr, *s.dc, p, {10, 10}, 1, 0, 0, 1, 0x0000FF, 0);
  EXPECT_EQ(s.At(20, 20), 0x204060u);
}

TEST(DrawPntPat, OneBitSymbolsTakeTheOverrideAsInk) {
  gfx::Bitmap mono(16, 16, gfx::BitmapFormat::Rgb24);
  mono.Fill(0xFFFFFF);
  for (int i = 0; i < 16; ++i) mono.SetPixel(i, 8, 0), mono.SetPixel(8, i, 0);
  PntPat p = BitmapPat(mono.ToPackedDib(1));
  p.ColorOverride = 1;
  for (bool gp : {false, true}) {
    Surface s(40, 40);
    auto ctx = gp ? KwGdiLib::CreateContext(*s.dc) : nullptr;
    DrawPntPat(ctx.get(), *s.dc, p, {10, 10}, 1, 0, 0, 1, 0xFF0000, 0);
    ctx.reset();
    EXPECT_TRUE(engine_test::Near(s.At(14, 18), 0xFF0000)) << gp << std::hex << s.At(14, 18);
  }
}

TEST(DrawPntPat, RotationTurnsBitmapsWithAContextOnly) {
  // A 40 x 4 bar anchored at its left end.
  gfx::Bitmap bar(40, 4, gfx::BitmapFormat::Rgb24);
  bar.Fill(0x0000FF);
  PntPat p = BitmapPat(bar.ToPackedDib(24));
  p.Spot = {0, 2};
  const POINT at{50, 50};
  const double tip = 30;  // along the bar
  const int tx = 50 + int(tip * std::cos(std::numbers::pi / 6)), ty = 50 - int(tip * std::sin(std::numbers::pi / 6));
  Surface gp(100, 100);
  auto ctx = KwGdiLib::CreateContext(*gp.dc);
  DrawPntPat(ctx.get(), *gp.dc, p, at, 1, 0, 0, 1, kNoOverrideColor, 30);
  ctx.reset();
  EXPECT_TRUE(engine_test::Near(gp.At(tx, ty), 0x0000FF, 40)) << std::hex << gp.At(tx, ty);
  EXPECT_EQ(gp.At(80, 50), 0xFFFFFFu);
  Surface gdi(100, 100);
  DrawPntPat(nullptr, *gdi.dc, p, at, 1, 0, 0, 1, kNoOverrideColor, 30);
  EXPECT_EQ(gdi.At(80, 50), 0x0000FFu);
  EXPECT_EQ(gdi.At(tx, ty), 0xFFFFFFu);
}

TEST(DrawPntPat, EqualPointPolylineDrawsOnePixelAndFootprintsAreWhite) {
  const StyleBlob dot = engine_test::Symbol({{1, PenPayload(0x0000FF), {2, 2, 2, 2, 2, 2}}}, 0, 0, 5, 5);
  Surface s(50, 50);
  DrawPntPat(nullptr, *s.dc, VectorPat(dot), {20, 20}, 1, 96, 0, 1, kNoOverrideColor, 0);
  EXPECT_EQ(s.Count(0x0000FF), 1);

  s.bitmap->Fill(0);
  DrawPntPat(nullptr, *s.dc, VectorPat(Square(0x0000FF)), {10, 40}, 1, 96, 1, 1, kNoOverrideColor, 0);
  EXPECT_EQ(s.Count(0x0000FF), 0);
  EXPECT_GT(s.Count(0xFFFFFF), 200);  // 5 mm at 96 dpi: about 19 x 19

  s.bitmap->Fill(0);
  DrawPntPat(nullptr, *s.dc, BitmapPat(Bitmap24(10, 10, 0x0000FF, 0x00FF00)), {5, 5}, 1, 0, 1, 1, kNoOverrideColor, 0);
  EXPECT_EQ(s.Count(0xFFFFFF), 81);  // a rectangle without a pen leaves its right and bottom edge
}

TEST(SymbolColorReduction, StandInKeepsPalettesAndUsesOwnOrMostFrequentColours) {
  const PackedDib few = Bitmap24(8, 8, 0x112233, 0x445566);
  const PackedDib r = ReduceSymbolColorsStandIn(few, 8);
  auto v = ViewDib(&r);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->BitCount(), 8);
  EXPECT_EQ(v->colorCount, 2u);
  EXPECT_EQ(v->PaletteColor(0), 0x112233u);  // the more frequent colour first

  gfx::Bitmap many(32, 32, gfx::BitmapFormat::Rgb24);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) many.SetPixel(x, y, RGB(x * 8, y * 8, 0));
  const PackedDib m = ReduceSymbolColorsStandIn(many.ToPackedDib(24), 4);
  auto mv = ViewDib(&m);
  ASSERT_TRUE(mv);
  EXPECT_EQ(mv->BitCount(), 4);
  EXPECT_EQ(mv->colorCount, 16u);
  const PackedDib pal = many.ToPackedDib(24).empty() ? PackedDib{} : ReduceSymbolColorsStandIn(r, 8);
  EXPECT_EQ(pal, r);  // palette DIBs are kept
}

// Pins every drawn pixel of a 1-bit and a 24-bit bitmap symbol, with and without an
// override, scaled, blended and keyed, on both paths, and checks the symbol's own image is
// left as it was. The expected sums were taken from the drawing as it stands.
TEST(DrawPntPat, BitmapSymbolPixelsArePinned) {
  gfx::Bitmap mono(13, 11, gfx::BitmapFormat::Rgb24);
  mono.Fill(0xFFFFFF);
  for (int i = 0; i < 11; ++i) mono.SetPixel(i, i, 0), mono.SetPixel(12 - i, i, 0), mono.SetPixel(6, i, 0);
  gfx::Bitmap colour(13, 11, gfx::BitmapFormat::Rgb24);
  colour.Fill(0xFFFFFF);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x)
      if ((x + y) % 3) colour.SetPixel(x, y, RGB(20 * x, 23 * y, 200 - 10 * x));
  struct Case {
    int bits;
    bool override;
    bool gp;
    uint8_t alpha;
    uint8_t tpMode;
    uint64_t want;
  };
  const Case cases[] = {
      {1, false, false, 0, 0, 12690332736843048418u},    {1, true, false, 0, 0, 6939517052719134162u},
      {1, false, true, 0, 0, 15418338415832154905u},     {1, true, true, 0, 0, 1426659501853586703u},
      {1, true, false, 128, 1, 4618342321333750326u},    {1, true, true, 128, 1, 17343516914009635877u},
      {24, false, false, 0, 0, 6570698800091082419u},    {24, true, false, 0, 0, 9619581347966102942u},
      {24, false, true, 0, 0, 14022952468024038733u},    {24, true, true, 0, 0, 8291796469048311173u},
      {24, false, false, 128, 1, 10225546224091982947u}, {24, true, false, 128, 1, 3633232766759121526u},
      {24, false, true, 128, 1, 531769056033118767u},    {24, true, true, 128, 1, 7273037814168545849u},
  };
  for (const Case& c : cases) {
    PntPat p = BitmapPat((c.bits == 1 ? mono : colour).ToPackedDib(c.bits));
    const PackedDib before = *p.Image;
    p.ColorOverride = 1;
    p.Alpha = c.alpha;
    p.tpMode = c.tpMode;
    p.ColorTP = 0xFFFFFF;
    p.Spot = {6, 5};
    Surface s(48, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) s.bitmap->SetPixel(x, y, RGB(5 * x, 6 * y, 128));
    auto ctx = c.gp ? KwGdiLib::CreateContext(*s.dc) : nullptr;
    DrawPntPat(ctx.get(), *s.dc, p, {24, 20}, 2.5, 0, 0, 1, c.override ? 0x3070D0 : kNoOverrideColor, 0);
    ctx.reset();
    uint64_t sum = 1469598103934665603ull;  // FNV-1a over the surface
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) sum = (sum ^ s.At(x, y)) * 1099511628211ull;
    EXPECT_EQ(sum, c.want) << c.bits << " override " << c.override << " gp " << c.gp << " alpha " << int(c.alpha);
    EXPECT_EQ(*p.Image, before) << c.bits << " gp " << c.gp;
  }
}
