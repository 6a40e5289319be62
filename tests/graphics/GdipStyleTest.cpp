#include <gtest/gtest.h>

#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/style/StyleRecords.h"

namespace {

int WhitePixels(const PackedDib& dib) {
  auto v = ViewDib(&dib);
  int n = 0;
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x) n += v->Pixel(x, r) == 0xFFFFFF;
  return n;
}

}  // namespace

TEST(ArcPenCreateGdipPen, WidthsFollowTheResolution) {
  ArcPen pen;
  pen.Width = 0.5f;
  pen.Style = gfx::PS_DASH;
  auto p = pen.CreateGdipPen(96, false);
  EXPECT_NEAR(p->width, 0.5 / 25.4 * 96 + 0.1, 1e-5);
  EXPECT_NEAR(p->width, 1.99, 0.01);
  EXPECT_EQ(p->style & gfx::PS_STYLE_MASK, gfx::PS_DASH);
  EXPECT_TRUE(p->style & gfx::PS_GEOMETRIC) << "a wide dashed pen becomes geometric";

  pen.Width = 0;
  pen.Style = gfx::PS_DOT | gfx::PS_ENDCAP_FLAT;
  p = pen.CreateGdipPen(0, false);
  EXPECT_EQ(p->width, 1);
  EXPECT_EQ(p->style, gfx::PS_DOT | gfx::PS_ENDCAP_FLAT) << "a hairline keeps its own style word";

  pen.Style = gfx::PS_NULL;
  pen.Color = RGB(255, 0, 0);
  EXPECT_EQ(pen.CreateGdipPen(96, true)->argb, 0u);
}

TEST(ArcPenCreateGdipPen, UserDashesAreInPenWidths) {
  ArcPen pen;
  pen.Width = 1;
  pen.Style = gfx::PS_USERSTYLE;
  pen.DashCount = 2;
  pen.DashStyle[0] = 3;
  pen.DashStyle[1] = 1;
  auto p = pen.CreateGdipPen(254, false);  // w = 10.1
  EXPECT_NEAR(p->width, 10.1, 1e-4);
  ASSERT_EQ(p->dashes.size(), 2u);
  EXPECT_NEAR(p->dashes[0], 2.97, 0.01);
  EXPECT_NEAR(p->dashes[1], 0.99, 0.01);

  // An odd count is cut to pairs; the device pen builder takes the same entries.
  pen.DashCount = 3;
  pen.DashStyle[2] = 2;
  EXPECT_EQ(pen.CreateGdipPen(254, false)->dashes.size(), 2u);
  EXPECT_EQ(pen.CreateGdiPen(254).Log().dashes, (std::vector<uint32_t>{30, 10}));
}

TEST(ArcPenCreateGdipPen, HatchedPensStrokeWithABrush) {
  ArcPen pen;
  pen.Width = 2;
  pen.Style = gfx::PS_GEOMETRIC;
  pen.Pattern = 6;  // horizontal
  pen.Color = RGB(0, 0, 255);
  auto p = pen.CreateGdipPen(96, false);
  ASSERT_TRUE(p->brush);
  EXPECT_EQ(p->brush->GetKind(), gfx::GpBrush::Kind::Hatch);
  EXPECT_EQ(p->brush->GetHatchStyle(), 0);
  EXPECT_EQ(p->brush->GetColor1(), 0xFF0000FFu);
  EXPECT_EQ(p->brush->GetColor2(), 0u);
}

TEST(MakeDitherPatternDib, LightsPixelsByOrderedThresholds) {
  for (auto [grey, white] : {std::pair<int, int>{0, 0}, {128, 33}, {255, 64}}) {
    const PackedDib dib = MakeDitherPatternDib(RGB(grey, grey, grey));
    EXPECT_EQ(dib.size(), 232u);
    EXPECT_EQ(WhitePixels(dib), white) << grey;
  }
}

TEST(PolBrushCreateGdipBrush, HatchesAreEnlargedIntoOpaqueOrTransparentCells) {
  PolBrush b;
  b.Pattern = 6;
  b.Color = RGB(255, 0, 0);
  auto plain = b.CreateGdipBrush(nullptr, 0, nullptr, 1);
  ASSERT_EQ(plain->GetKind(), gfx::GpBrush::Kind::Hatch);
  EXPECT_EQ(plain->GetColor2(), 0xFFFFFFFFu) << "basic hatches gap in opaque white";

  auto big = b.CreateGdipBrush(nullptr, 0, nullptr, 3);
  ASSERT_EQ(big->GetKind(), gfx::GpBrush::Kind::Texture);
  const auto& t = big->GetTexture();
  ASSERT_EQ(t->Width(), 96);
  ASSERT_EQ(t->Height(), 96);
  int ink = 0, white = 0;
  for (int y = 0; y < 96; ++y) {
    const uint32_t c = t->GetArgb(5, y);
    ink += c == 0xFFFF0000;
    white += c == 0xFFFFFFFF;
  }
  EXPECT_EQ(ink, 4 * 3) << "one line in every 8 rows of the cell, three pixels thick";
  EXPECT_EQ(ink + white, 96);

  b.Mode = PolBrush::kModeTransparent;
  auto clear = b.CreateGdipBrush(nullptr, 0, nullptr, 3);
  ASSERT_EQ(clear->GetKind(), gfx::GpBrush::Kind::Texture);
  int transparent = 0;
  for (int y = 0; y < 96; ++y) transparent += (clear->GetTexture()->GetArgb(5, y) >> 24) == 0;
  EXPECT_EQ(transparent, 96 - 12);
}

TEST(PolBrushCreateGdipBrush, GradientsAreLaidOverThePoints) {
  PolBrush b;
  b.Mode = 12;  // linear, 90 degrees
  b.Color = RGB(255, 0, 0);
  b.ColorTP = RGB(0, 0, 255);
  const POINT pts[] = {{0, 0}, {100, 50}};
  auto g = b.CreateGdipBrush(pts, 2, nullptr, 1);
  ASSERT_EQ(g->GetKind(), gfx::GpBrush::Kind::Linear);
  EXPECT_EQ(g->GetBox().x, -1);
  EXPECT_EQ(g->GetBox().y, -1);
  EXPECT_EQ(g->GetBox().w, 103);
  EXPECT_EQ(g->GetBox().h, 53);
  EXPECT_EQ(g->GetAngle(), 90);

  b.Mode = 2;  // path gradient on the circle through the box corners
  const POINT box[] = {{0, 0}, {6, 8}};
  g = b.CreateGdipBrush(box, 2, nullptr, 1);
  ASSERT_EQ(g->GetKind(), gfx::GpBrush::Kind::PathEllipse);
  EXPECT_EQ(g->GetBox().x, -3);  // centre (3, 4), radius 5
  EXPECT_EQ(g->GetBox().w, 12);

  b.Mode = 0;
  EXPECT_EQ(b.CreateGdipBrush(pts, 2, nullptr, 1)->GetKind(), gfx::GpBrush::Kind::Solid);
  b.Mode = PolBrush::kModeTransparent;
  EXPECT_EQ(b.CreateGdipBrush(nullptr, 0, nullptr, 1)->GetKind(), gfx::GpBrush::Kind::Texture) << "dithered";
}

TEST(PolBrushCanUseGdip, SymbolsAuroraAndMissingBitmapsAreRefused) {
  PolBrush b;
  EXPECT_TRUE(b.CanUseGdip());
  b.Pattern = PolBrush::kSymbol;
  EXPECT_FALSE(b.CanUseGdip());
  b.Pattern = PolBrush::kAurora;
  EXPECT_FALSE(b.CanUseGdip());
  b.Pattern = PolBrush::kBitmap;
  EXPECT_FALSE(b.CanUseGdip());
  PackedDib dib = MakeDitherPatternDib(0);
  b.PatternImage = std::make_shared<std::vector<uint8_t>>(dib);
  EXPECT_TRUE(b.CanUseGdip());
}

TEST(CreateGdipPatternBrush, RecolouringKeysOutAColourAndSetsAlpha) {
  const PackedDib dib = MakeDitherPatternDib(RGB(128, 128, 128));
  EXPECT_EQ(CreateGdipPatternBrush(nullptr, 0, 0, 1), nullptr);
  auto b = CreateGdipPatternBrush(&dib, 0xFFFFFFFF, 100, 1);
  const auto& t = b->GetTexture();
  int clear = 0, half = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t a = t->GetArgb(x, y) >> 24;
      clear += a == 0;
      half += a == 100;
    }
  EXPECT_EQ(clear, 33);
  EXPECT_EQ(half, 31);
  EXPECT_EQ(CreateGdipPatternBrush(&dib, 0, 0, 2)->GetTexture()->Width(), 16);
}
