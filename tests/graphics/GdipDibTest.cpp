#include <gtest/gtest.h>

#include "graphics/DibTestSupport.h"
#include "graphics/gdiplus/GdipDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "support/TestSupport.h"

TEST(ResampleDibRegion, OnlyTheInsidePartOfTheRectangleIsFilled) {
  const PackedDib dib = dib_test::Solid24(10, 10, 1, 2, 3);
  const PackedDib r = ResampleDibRegion(20, 20, 5, 5, 10, 10, &dib);
  auto v = ViewDib(&r);
  ASSERT_TRUE(v);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(v->Pixel(x, 19 - y), (x < 10 && y < 10) ? RGB(3, 2, 1) : RGB(255, 255, 255)) << x << "," << y;
  EXPECT_TRUE(ResampleDibRegion(20, 20, 10, 0, 5, 5, &dib).empty()) << "nothing inside";
  EXPECT_TRUE(ResampleDibRegion(0x7FFF, 0x7FFF, 0, 0, 10, 10, &dib).empty()) << "above 1 GiB";
}

TEST(ResampleDibRegion, OneBitColumnsLeftOfTheSourceTakeIndexOne) {
  const PackedDib dib = dib_test::Make(4, 1, 1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, [](int, int) { return 0; });
  const PackedDib r = ResampleDibRegion(8, 1, -2, 0, 8, 1, &dib);
  const uint8_t first = DibBits(&r)[0];
  EXPECT_EQ(first >> 6, 3) << "two columns outside: index 1";
  EXPECT_EQ((first >> 2) & 15, 0) << "inside: the source's index 0";
  const PackedDib one = ResampleDibRegion(100, 100, 2, 0, 1, 1, &dib);
  EXPECT_EQ(one.size(), 40u + 8 + 100 * 16);
}

TEST(DibCopyRect, FourBitPixelsMoveBetweenNibbles) {
  const PackedDib dib = dib_test::Make(4, 2, 4, {}, [](int x, int r) { return uint32_t(x + 4 * r); });
  const PackedDib c = DibCopyRect(&dib, 1, 0, 2, 2);
  auto v = ViewDib(&c);
  ASSERT_TRUE(v);
  // Top picture row is stored row 1 (values 4..7); columns 1 and 2.
  EXPECT_EQ(v->StoredRow(1)[0], 0x56);
  EXPECT_EQ(v->StoredRow(0)[0], 0x12);
}

TEST(DibFromHBitmap, KeepsTheBitmapPixels) {
  gfx::Bitmap b(3, 2, gfx::BitmapFormat::Rgb24);
  b.SetPixel(2, 0, RGB(10, 20, 30));
  const PackedDib d = DibFromHBitmap(&b);
  auto v = ViewDib(&d);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->BitCount(), 24);
  EXPECT_EQ(v->Pixel(2, 1), RGB(10, 20, 30));
  EXPECT_TRUE(DibFromHBitmap(nullptr).empty());
}

TEST(LoadImageAsDib, AlphaImagesGive32BitsAndBrokenFilesNothing) {
  trh_test::TempDir dir;
  gfx::Bitmap b(4, 3, gfx::BitmapFormat::Argb32);
  b.SetArgb(0, 0, 0x80FF0000);
  const std::string path = (dir / "a.png").string();
  ASSERT_TRUE(b.WritePng(path));
  PackedDib dib;
  EXPECT_EQ(KwGdiLib::LoadImageAsDib(KwUtf8ToUtf16(path), dib), 32);
  auto v = ViewDib(&dib);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Width(), 4);
  EXPECT_EQ(v->Pixel(0, 2), 0x800000FFu) << "top-left pixel, straight alpha";

  trh_test::WriteFileBytes(dir / "bad.png", "\x89PNG\r\n\x1a\nnot really");
  EXPECT_EQ(KwGdiLib::LoadImageAsDib(KwUtf8ToUtf16((dir / "bad.png").string()), dib), 0);
  EXPECT_TRUE(dib.empty());
  KwGdiLib::DeleteInstance();
}

// Half-transparent red over white comes out pink whichever path draws it; nothing is drawn
// without a target.
TEST(BlendImage, BlendsTheSourceWithOrWithoutTheAntiAliasedContext) {
  auto red = std::make_shared<gfx::Bitmap>(10, 10, gfx::BitmapFormat::Rgb24);
  red->Fill(RGB(255, 0, 0));
  gfx::CairoDC source(red);
  for (bool anti : {false, true}) {
    auto page = std::make_shared<gfx::Bitmap>(20, 20, gfx::BitmapFormat::Rgb24);
    page->Fill(0xFFFFFF);
    gfx::CairoDC target(page);
    std::unique_ptr<KwGdiContext> context = anti ? KwGdiLib::CreateContext(target) : nullptr;
    BlendImage(context.get(), &target, 5, 5, 10, 10, source, 0, 0, 128);
    context.reset();
    const COLORREF c = page->GetPixel(10, 10) & 0xFFFFFF;
    EXPECT_EQ(GetRValue(c), 255) << anti;
    EXPECT_NEAR(GetGValue(c), 127, 2) << anti;
    EXPECT_EQ(page->GetPixel(2, 2) & 0xFFFFFF, 0xFFFFFFu) << anti;
  }
  BlendImage(nullptr, nullptr, 0, 0, 10, 10, source, 0, 0, 128);
}
