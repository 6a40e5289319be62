#include <gtest/gtest.h>
#include <cairo.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "platform/gfx/DC.h"
#include "support/TestSupport.h"
#include "ui/html/CPPDrawManager.h"

namespace {

class DrawManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bitmap = std::make_shared<gfx::Bitmap>(200, 100, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(RGB(255, 255, 255));
    dc = std::make_unique<gfx::CairoDC>(bitmap);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
  // A bitmap of w x h in one colour with its left half in another.
  static std::shared_ptr<gfx::Bitmap> Halves(int w, int h, COLORREF left, COLORREF right) {
    auto b = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b->SetPixel(x, y, x < w / 2 ? left : right);
    return b;
  }

  std::shared_ptr<gfx::Bitmap> bitmap;
  std::unique_ptr<gfx::CairoDC> dc;
  CPPDrawManager dm;
};

}  // namespace

TEST(DrawManagerPixelsTest, PixelArithmetic) {
  using M = CPPDrawManager;
  const uint32_t p = 0x336699;  // red 0x33, green 0x66, blue 0x99
  EXPECT_EQ(M::DimPixel(p, 1.0), p);  // a white mask leaves the pixel
  EXPECT_EQ(M::BrightenPixel(p, 0.0), p);
  EXPECT_EQ(M::DimPixel(p, 0.5), 0x19334Cu);
  EXPECT_EQ(M::BrightenPixel(0xC08040, 0.5), 0xFFC060u);
  EXPECT_EQ(M::NegatePixel(p), 0xCC9966u);
  EXPECT_EQ(M::GreyPixel(0xFF0000), 0x4C4C4Cu);  // 0.299 x 255 = 76
  EXPECT_EQ(M::MixPixels(0xFF0000, 0.25, 0x0000FF, 0.75), 0x3F00BFu);
  EXPECT_EQ(M::ColorToArgb(0x80112233), 0x80332211u);
}

TEST_F(DrawManagerTest, PlainFillsForUnknownEffectsAndTranslucentColours) {
  for (int32_t effect : {-1, 0, 16}) {
    bitmap->Fill(RGB(255, 255, 255));
    dm.FillBackground(*dc, effect, RECT{10, 10, 50, 50}, RGB(10, 20, 30), RGB(0, 255, 0), RGB(0, 0, 255), 5, 0);
    EXPECT_EQ(At(10, 10), RGB(10, 20, 30)) << effect;
    EXPECT_EQ(At(49, 49), RGB(10, 20, 30)) << effect;
    EXPECT_EQ(At(50, 50), RGB(255, 255, 255)) << effect;
  }
  bitmap->Fill(RGB(255, 255, 255));
  dm.FillPlain(*dc, RECT{0, 0, 20, 20}, 0x80000000 | RGB(0, 0, 0));
  const COLORREF half = At(10, 10);
  EXPECT_NEAR(GetRValue(half), 127, 2);
  EXPECT_NEAR(GetBValue(half), 127, 2);
  dm.FillPlain(*dc, RECT{0, 0, 20, 20}, 0xFF000000 | RGB(0, 0, 255));
  EXPECT_EQ(At(10, 10), RGB(0, 0, 255));
}

TEST_F(DrawManagerTest, RampsAreSixtyFourBands) {
  dm.FillRamp(*dc, RECT{0, 0, 32, 10}, RGB(0, 0, 0), RGB(255, 255, 255), true);
  std::set<COLORREF> colours;
  for (int x = 0; x < 32; ++x) colours.insert(At(x, 5));
  EXPECT_EQ(colours.size(), 32u);
  EXPECT_EQ(At(31, 5), RGB(251, 251, 251));  // band 63
  dm.FillRamp(*dc, RECT{0, 0, 200, 100}, RGB(0, 0, 0), RGB(255, 255, 255), false);
  EXPECT_EQ(At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(At(0, 99), RGB(251, 251, 251));
  // Centred gradient: begin at both ends, end in the middle.
  dm.FillBackground(*dc, kEffectHCGradient, RECT{0, 0, 200, 100}, RGB(0, 0, 0), 0, RGB(255, 0, 0), 5, 0);
  EXPECT_EQ(At(0, 50), RGB(0, 0, 0));
  EXPECT_EQ(At(100, 50), RGB(255, 0, 0));
  EXPECT_EQ(At(199, 50), RGB(3, 0, 0));
}

TEST_F(DrawManagerTest, TexturesUseThePaletteAndTheNoiseAmplitude) {
  ASSERT_TRUE(dm.RenderTexture(50, 40, kEffectNoise, 0, 0, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)));
  const auto& c = dm.Canvas();
  std::set<int> seen;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) seen.insert(c.bits[size_t(y) * c.stride + size_t(x)]);
  // Noise amplitude 1: the middle index, and the one above it only for the largest random value.
  EXPECT_EQ(seen.count(128), 1u);
  for (int v : seen) EXPECT_TRUE(v == 128 || v == 129) << v;
  EXPECT_EQ(c.stride, 52u);
  // Palette: end colour first, begin colour last (blue in the first byte of an entry).
  EXPECT_EQ(c.palette[0].rgbBlue, 255);
  EXPECT_EQ(c.palette[255].rgbRed, 255);
  EXPECT_EQ(c.palette[128].rgbRed, 1);  // (127 x middle + begin) / 128
  EXPECT_EQ(c.palette[128].rgbGreen, 253);
  ASSERT_TRUE(dm.RenderTexture(10, 10, kEffectNoise, 0, 100, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)));
  EXPECT_EQ(dm.Canvas().palette[0].rgbRed, 255);  // full blend: all begin
  // The same seed, the same texture.
  dm.Seed(7);
  dm.RenderTexture(30, 20, kEffectMetal, 5, 0, 0xFFFFFF, 0x808080, 0);
  const auto first = dm.Canvas().bits;
  dm.Seed(7);
  dm.RenderTexture(30, 20, kEffectMetal, 5, 0, 0xFFFFFF, 0x808080, 0);
  EXPECT_EQ(dm.Canvas().bits, first);
}

TEST_F(DrawManagerTest, EveryTextureDrawsEvenAtExtremeSizes) {
  // A side past 32767 pixels and a one-row hard bump once divided by zero.
  for (int32_t effect = kEffectNoise; effect <= kEffectMetal; ++effect)
    for (const SIZE size : {SIZE{40000, 2}, SIZE{2, 40000}, SIZE{50, 1}, SIZE{1, 50}, SIZE{1, 1}, SIZE{64, 48}})
      for (uint8_t g : {0, 5, 127, 255})
        EXPECT_TRUE(dm.RenderTexture(size.cx, size.cy, effect, g, 0, 0xFFFFFF, 0x808080, 0))
            << effect << " " << size.cx << "x" << size.cy;
  // A texture far larger than the target is cut to it.
  dm.FillBackground(*dc, kEffectMetal, RECT{-50000, -50000, 50000, 50000}, 0xFFFFFF, 0x808080, 0, 5, 0);
  EXPECT_EQ(dm.Canvas().width, 200);
  EXPECT_EQ(dm.Canvas().height, 100);
  bitmap->Fill(RGB(255, 255, 255));
  dm.FillBackground(*dc, kEffectHardBump, RECT{10, 10, 110, 60}, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 5, 0);
  EXPECT_NE(At(60, 35), RGB(255, 255, 255));
  EXPECT_EQ(At(5, 5), RGB(255, 255, 255));
}

TEST_F(DrawManagerTest, LinesAndFrames) {
  dm.StrokeLine(*dc, 0, 10, 50, 10, RGB(0, 0, 0), 6, 1);
  EXPECT_EQ(At(25, 10), RGB(0, 0, 0));
  EXPECT_EQ(At(25, 11), RGB(255, 255, 255));
  EXPECT_EQ(At(25, 12), RGB(0, 0, 0));
  dm.StrokeLine(*dc, 0, 30, 50, 30, RGB(0, 0, 0), 0, 1);  // style none
  dm.StrokeLine(*dc, 0, 32, 50, 32, RGB(0, 0, 0), 1, 0);  // width 0
  EXPECT_EQ(At(25, 30), RGB(255, 255, 255));
  EXPECT_EQ(At(25, 32), RGB(255, 255, 255));
  dm.StrokeFrameRect(*dc, RECT{100, 20, 150, 80}, RGB(255, 0, 0), RGB(0, 0, 255), 1, 1);
  EXPECT_EQ(At(100, 50), RGB(255, 0, 0));  // left
  EXPECT_EQ(At(125, 20), RGB(255, 0, 0));  // top
  EXPECT_EQ(At(150, 50), RGB(0, 0, 255));  // right
  EXPECT_EQ(At(125, 80), RGB(0, 0, 255));  // bottom
}

TEST_F(DrawManagerTest, BlendBlitMixesByPercent) {
  auto src = Halves(20, 20, RGB(0, 0, 0), RGB(0, 0, 0));
  gfx::CairoDC srcDc(src);
  bitmap->Fill(RGB(200, 100, 50));
  dm.BlendBlit(*dc, 0, 0, 20, 20, srcDc, 0, 0, 0);
  EXPECT_EQ(At(5, 5), RGB(200, 100, 50));
  dm.BlendBlit(*dc, 0, 0, 20, 20, srcDc, 0, 0, 50);
  EXPECT_EQ(At(5, 5), RGB(100, 50, 25));
  dm.BlendBlit(*dc, 0, 0, 20, 20, srcDc, 0, 0, 130);
  EXPECT_EQ(At(5, 5), RGB(0, 0, 0));
}

TEST_F(DrawManagerTest, KeyedBitmapsShowTheDestinationAndCastShadows) {
  bitmap->Fill(RGB(200, 200, 200));
  auto pic = Halves(20, 20, RGB(0, 255, 0), RGB(0, 0, 255));
  dm.PaintBitmap(*dc, 10, 10, 20, 20, pic.get(), true, 0x00FF00, 0, false, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(12, 15), RGB(200, 200, 200));  // keyed: the destination
  EXPECT_EQ(At(25, 15), RGB(0, 0, 255));
  // Effects: negate and grey.
  dm.PaintBitmap(*dc, 40, 10, 20, 20, pic.get(), false, 0, kImageNegate, false, 0, 0, 0, 0, 0);
  EXPECT_EQ(At(45, 15), RGB(255, 0, 255));
  // A hard shadow darkens under the unkeyed part only, offset by (4, 4).
  bitmap->Fill(RGB(200, 200, 200));
  dm.PaintBitmap(*dc, 100, 10, 20, 20, pic.get(), true, 0x00FF00, kImageHardShadow, true, 4, 4, 0, 0, RGB(128, 128, 128));
  EXPECT_EQ(At(121, 32), RGB(100, 100, 100));  // under the shadow, outside the bitmap
  EXPECT_EQ(At(105, 32), RGB(200, 200, 200));  // under the keyed half's shadow
  EXPECT_EQ(At(99, 5), RGB(200, 200, 200));
}

TEST_F(DrawManagerTest, SoftShadowBlurSizesAreOddAndStayInside) {
  auto shadow = Halves(30, 30, RGB(0, 0, 0), RGB(0, 0, 0));
  auto shot = [&](int blur) {
    bitmap->Fill(RGB(200, 200, 200));
    dm.CastShadow(*dc, 10, 10, 30, 30, *shadow, true, blur, blur);
    return bitmap->ToPackedDib(24);
  };
  EXPECT_EQ(shot(6), shot(7));
  EXPECT_NE(shot(5), shot(7));
  EXPECT_EQ(At(9, 25), RGB(200, 200, 200));  // nothing outside the rectangle
  EXPECT_NE(At(25, 25), RGB(200, 200, 200));
  shot(1000);  // a blur larger than the rectangle is bounded by it
  const auto blurred = CPPDrawManager::BlurMask(std::vector<uint8_t>(9, 0), 3, 3, 3, 3);
  ASSERT_EQ(blurred.size(), 9u);
  EXPECT_NEAR(blurred[4], 0.0, 1e-12);        // the centre sees only the mask
  EXPECT_NEAR(blurred[0], 5.0 / 9.0, 1e-12);  // a corner sees five border values of 255
}

TEST_F(DrawManagerTest, IconsDrawThroughTheirMask) {
  KwIcon icon;
  icon.color = Halves(16, 16, RGB(0, 0, 0), RGB(255, 0, 0));
  icon.mask = Halves(16, 16, RGB(255, 255, 255), RGB(0, 0, 0));
  icon.hotspot = {8, 8};
  EXPECT_EQ(dm.MeasureIcon(&icon).cx, 16);
  EXPECT_EQ(dm.MeasureIcon(nullptr).cx, 0);
  bitmap->Fill(RGB(10, 200, 10));
  dm.PaintIcon(*dc, 0, 0, 32, 32, &icon, 0, false, 0, 0, 0, 0, 0);  // resized
  EXPECT_EQ(At(5, 5), RGB(10, 200, 10));
  EXPECT_EQ(At(25, 5), RGB(255, 0, 0));
  dm.PaintIcon(*dc, 0, 0, 16, 16, nullptr, 0, false, 0, 0, 0, 0, 0);
}

TEST_F(DrawManagerTest, KeyedBitmapOnAPdfPage) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  trh_test::TempDir dir;
  const std::string pdf = (dir / "key.pdf").string();
  {
    gfx::PdfDocument doc(pdf, 50, 50, 96);
    ASSERT_TRUE(doc.Ok());
    dm.FillPlain(doc.Page(), RECT{0, 0, 100, 100}, RGB(255, 0, 0));
    auto pic = Halves(40, 40, RGB(0, 255, 0), RGB(0, 0, 255));
    dm.PaintBitmap(doc.Page(), 20, 20, 40, 40, pic.get(), true, 0x00FF00, 0, false, 0, 0, 0, 0, 0);
    ASSERT_TRUE(doc.Finish());
  }
  ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile " + pdf + " " + (dir / "key").string()).c_str()), 0);
  cairo_surface_t* page = cairo_image_surface_create_from_png((dir / "key.png").string().c_str());
  ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
  auto pixel = [&](int x, int y) {
    const uint32_t argb = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(page) +
                                                             y * cairo_image_surface_get_stride(page) + x * 4);
    return argb & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(30, 40), 0xFF0000u);  // keyed: the red page shows through
  EXPECT_EQ(pixel(50, 40), 0x0000FFu);
  cairo_surface_destroy(page);
}
