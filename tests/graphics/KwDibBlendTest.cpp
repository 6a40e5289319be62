#include "graphics/KwDibBlend.h"

#include <gtest/gtest.h>

#include "DibTestSupport.h"

TEST(KwDibBlend, ByteFormulas) {
  EXPECT_EQ(LinearBlendByte(200, 100, 255), 100);
  EXPECT_EQ(LinearBlendByte(200, 100, 0), 200);
  EXPECT_EQ(LinearBlendByte(200, 100, 128), 149);
  EXPECT_EQ(MultiplyBlendByte(200, 100, 255), 78);
  EXPECT_EQ(MultiplyBlendByte(200, 100, 0), 200);
  EXPECT_EQ(DivideBy255Clamp(70000), 255);
  EXPECT_EQ(DivideBy255Clamp(510), 2);
}

TEST(KwDibBlend, ColourKeysWithAndWithoutTolerance) {
  EXPECT_EQ(KeyTolerance(0xC5FFFFFF), 50);
  EXPECT_EQ(KeyTolerance(0x85FFFFFF), 0);  // bit 30 clear: no tolerance
  EXPECT_TRUE(KeyMatches(0xC5FFFFFF, 250, 250, 250));   // distance 50
  EXPECT_FALSE(KeyMatches(0xC5FFFFFF, 240, 250, 250));  // distance 80
  EXPECT_TRUE(KeyMatches(0x80FFFFFF, 255, 255, 255));
  EXPECT_FALSE(KeyMatches(0x80FFFFFF, 254, 255, 255));
  EXPECT_FALSE(KeyMatches(0x00FFFFFF, 255, 255, 255));
  EXPECT_TRUE(KeyMatches(0x80FF0000, 255, 0, 0));  // the key's blue is in bits 16-23
}

TEST(KwDibBlend, CmykToRgbExamples) {
  struct {
    int c, m, y, k;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0, 255, 255, 255}, {255, 0, 0, 0, 0, 255, 255}, {0, 0, 0, 128, 127, 127, 127},
               {10, 20, 30, 255, 0, 0, 0}};
  for (auto c : cases) {
    uint8_t r, g, b;
    CmykToRgb(c.c, c.m, c.y, c.k, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
}

TEST(KwDibBlend, TwentyFourBitCopies) {
  const PackedDib d32 = dib_test::Make(1, 1, 32, {}, [](int, int) { return 0x00FF0000u; });  // red, alpha 0
  EXPECT_EQ(ViewDib(&(const PackedDib&)DibTo24Bit(&d32, 0x80FFFFFF))->Pixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(ViewDib(&(const PackedDib&)DibTo24Bit(&d32, 0x00FFFFFF))->Pixel(0, 0), RGB(255, 0, 0));
  const PackedDib d4 = dib_test::Make(3, 2, 4, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{10, 20, 30, 0}},
                                      [](int x, int) { return uint32_t(x == 1); });
  bool same = true;
  const PackedDib c = ConvertDibTo24(&d4, {}, &same);
  EXPECT_FALSE(same);
  auto v = ViewDib(&c);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->BitCount(), 24);
  EXPECT_EQ(v->colorCount, 0u);
  EXPECT_EQ(v->Pixel(1, 1), RGB(30, 20, 10));
  EXPECT_TRUE(ConvertDibTo24(&d32, {}, &same).empty());
  EXPECT_TRUE(same);
}

TEST(KwDibBlend, BlendDibIntoHonoursKeysAlphaAndMultiply) {
  // Destination grey; source: white, red, and (32 bits) alpha per pixel.
  auto dst = [] { return dib_test::Solid24(3, 1, 100, 100, 100); };
  const PackedDib src = dib_test::Make(3, 1, 24, {}, [](int x, int) { return x == 0 ? 0xFFFFFFu : 0xFF0000u; });
  PackedDib d = dst();
  EXPECT_EQ(BlendDibInto(&d, 0, 0, 3, 1, &src, {}, 0, 0, 0x80FFFFFF, 128, 0), 1);
  auto v = ViewDib(&d);
  EXPECT_EQ(v->Pixel(0, 0), RGB(100, 100, 100));  // white is the key
  EXPECT_EQ(v->Pixel(1, 0), RGB(LinearBlendByte(100, 255, 128), LinearBlendByte(100, 0, 128), LinearBlendByte(100, 0, 128)));
  d = dst();
  BlendDibInto(&d, 0, 0, 3, 1, &src, {}, 0, 0, 0, 255, kDibMultiply);
  EXPECT_EQ(ViewDib(&d)->Pixel(1, 0), RGB(100, 0, 0));
  const PackedDib s32 = dib_test::Make(2, 1, 32, {}, [](int x, int) { return x == 0 ? 0x00FF0000u : 0xFF00FF00u; });
  d = dst();
  BlendDibInto(&d, 0, 0, 2, 1, &s32, {}, 0, 0, 0, 255, 0);
  EXPECT_EQ(ViewDib(&d)->Pixel(0, 0), RGB(100, 100, 100));  // source alpha 0
  EXPECT_EQ(ViewDib(&d)->Pixel(1, 0), RGB(0, 255, 0));
  // Both 32 bits, destination alpha 0: the source colour and alpha 255.
  PackedDib d32 = dib_test::Make(1, 1, 32, {}, [](int, int) { return 0x00102030u; });
  BlendDibInto(&d32, 0, 0, 1, 1, &s32, {}, 1, 0, 0, 255, 0);
  EXPECT_EQ(ViewDib(&d32)->Pixel(0, 0), 0xFF00FF00u);
  // Offsets: rows are top down, out-of-range origins are skipped.
  const PackedDib tall = dib_test::Make(1, 2, 24, {}, [](int, int row) { return row == 1 ? 0x0000FFu : 0u; });
  PackedDib two = dib_test::Solid24(1, 2, 9, 9, 9);
  BlendDibInto(&two, 0, 1, 1, 5, &tall, {}, 0, 0, 0, 255, 0);
  EXPECT_EQ(ViewDib(&two)->Pixel(0, 0), RGB(0, 0, 255));  // bottom row takes the source's top row
  EXPECT_EQ(ViewDib(&two)->Pixel(0, 1), RGB(9, 9, 9));
  const PackedDib d8 = dib_test::Make(1, 1, 8, {RGBQUAD{}}, [](int, int) { return 0u; });
  PackedDib notRgb = d8;
  EXPECT_EQ(BlendDibInto(&notRgb, 0, 0, 1, 1, &src, {}, 0, 0, 0, 255, 0), 0);
  EXPECT_EQ(BlendDibInto(&d, 0, 0, 0, 1, &src, {}, 0, 0, 0, 255, 0), 0);
}

TEST(KwDibBlend, BlendBitmapBitsClipsAtNegativeOrigins) {
  gfx::Bitmap dst(60, 1, gfx::BitmapFormat::Rgb24), src(80, 1, gfx::BitmapFormat::Argb32);
  for (int x = 0; x < 80; ++x) src.SetRawPixel(x, 0, 0xFF000000 | (x < 10 ? 0 : 0xFF));  // blue from column 10
  EXPECT_EQ(BlendBitmapBits(KwBitmapBits::Of(dst), -10, 0, 50, 1, KwBitmapBits::Of(src), 0, 0, 255), 1);
  int blended = 0;
  for (int x = 0; x < 60; ++x) blended += (dst.RawPixel(x, 0) & 0xFF) != 0;
  EXPECT_EQ(blended, 40);
  EXPECT_EQ(dst.RawPixel(0, 0) & 0xFF, 0xFEu);  // d + ((255 - 0) * 255 >> 8)
  EXPECT_EQ(BlendBitmapBits(KwBitmapBits::Of(dst), 60, 0, 5, 1, KwBitmapBits::Of(src), 0, 0, 255), 0);
}
