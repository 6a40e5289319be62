#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "foundation/KwProgress.h"
#include "platform/gfx/DC.h"

using namespace raster_test;

namespace {

class PixelsTest : public RasterTest {};


// A filled image of the depth: every pixel the given bytes (b0, b1, ...) or index.
std::unique_ptr<VltImage> Filled(int w, int h, int bits, std::vector<uint8_t> px,
                                 const std::vector<RGBQUAD>& table = {}) {
  return ImageOf(MakeDib(w, h, bits, table, [px](int, int, int b) { return px[size_t(b) % px.size()]; }));
}

uint32_t Pixel(const VltImage& image, int x, int y) {
  uint32_t v = 0xDEADBEEF;
  EXPECT_EQ(image.GetPixelValue(x, y, v), 1) << x << "," << y;
  return v;
}

}  // namespace

TEST_F(PixelsTest, PixelValueFormsByDepthAndFlags) {
  auto rgb = Filled(2, 2, 24, {0x10, 0x20, 0x30});
  EXPECT_EQ(Pixel(*rgb, 1, 1), 0x102030u);
  EXPECT_EQ(rgb->SetPixelValue(0, 0, 0x405060), 1);
  EXPECT_EQ(RowOf(*rgb->GetDib(), 1)[0], 0x40);
  EXPECT_EQ(RowOf(*rgb->GetDib(), 1)[2], 0x60);
  std::vector<uint32_t> v;
  ASSERT_TRUE(rgb->GetPixelValues(1, 1, 1, 1, v, 0));
  EXPECT_EQ(v, std::vector<uint32_t>{0x302010});  // red in bits 23-16
  ASSERT_TRUE(rgb->GetPixelValues(1, 1, 1, 1, v, VltImage::kValuesBigEndian));
  EXPECT_EQ(v, std::vector<uint32_t>{0x102030});  // blue there

  auto argb = Filled(1, 1, 32, {0x10, 0x20, 0x30, 0xFF});
  EXPECT_EQ(Pixel(*argb, 0, 0), 0xFF302010u);
  argb->SetPixelValue(0, 0, 0xFF302010u);  // the written form is not the read form
  const uint8_t* p = RowOf(*argb->GetDib(), 0);
  EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}), (std::vector<uint8_t>{0xFF, 0x30, 0x20, 0x10}));

  auto hi = Filled(1, 1, 16, {0x12, 0x34});
  EXPECT_EQ(Pixel(*hi, 0, 0), 0x1234u);
  ASSERT_TRUE(hi->GetPixelValues(0, 0, 0, 0, v, 0));
  EXPECT_EQ(v[0], 0x3412u);

  // Palette colours: inside the table a colour, past it the bare index.
  std::vector<RGBQUAD> four = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}};
  auto pal = ImageOf(MakeDib(2, 1, 8, four, [](int x, int, int) { return uint8_t(x == 0 ? 2 : 200); }));
  ASSERT_TRUE(pal->GetAllPixelValues(v, VltImage::kValuesAsColours));
  EXPECT_EQ(v, (std::vector<uint32_t>{0x090807, 200}));
  ASSERT_TRUE(pal->GetAllPixelValues(v, VltImage::kValuesAsColours | VltImage::kValuesBigEndian));
  EXPECT_EQ(v[0], 0x070809u);
  ASSERT_TRUE(pal->GetAllPixelValues(v, 0));
  EXPECT_EQ(v, (std::vector<uint32_t>{2, 200}));

  // Sub-byte writes keep their neighbours.
  auto mono = Filled(9, 1, 1, {0x00}, GreyTable(2));
  mono->SetPixelValue(7, 0, 5);
  mono->SetPixelValue(8, 0, 1);
  EXPECT_EQ(RowOf(*mono->GetDib(), 0)[0], 0x01);
  EXPECT_EQ(RowOf(*mono->GetDib(), 0)[1], 0x80);
  auto nib = Filled(3, 1, 4, {0xAB}, GreyTable(16));
  nib->SetPixelValue(1, 0, 0x1C);
  EXPECT_EQ(RowOf(*nib->GetDib(), 0)[0], 0xAC);
  EXPECT_EQ(Pixel(*nib, 0, 0), 0xAu);

  // Out of range and without pixels.
  uint32_t out = 7;
  EXPECT_EQ(rgb->GetPixelValue(2, 0, out), 0);
  EXPECT_EQ(rgb->GetPixelValue(0, -1, out), 0);
  EXPECT_EQ(rgb->SetPixelValue(-1, 0, 0), 0);
  v = {42};
  EXPECT_FALSE(rgb->GetPixelValues(1, 0, 0, 0, v, 0));
  EXPECT_FALSE(rgb->GetPixelValues(0, 0, 2, 0, v, 0));
  EXPECT_EQ(v, std::vector<uint32_t>{42});
  VltImage empty;
  EXPECT_EQ(empty.GetPixelValue(0, 0, out), 0);
  EXPECT_EQ(empty.SetPixelValue(0, 0, 0), -1);
  EXPECT_FALSE(empty.GetAllPixelValues(v, 0));
}

TEST_F(PixelsTest, CropSizesWhiteOutsideAndCutFrame) {
  auto image = ImageOf(Gradient24(20, 10));
  PlaneFrame(*image, 1000, 2000, 1200, 2100);  // 10 units a pixel
  auto ten = image->Crop(0, 0, 9, 9);
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->GetWidth(), 10);
  EXPECT_EQ(ten->GetHeight(), 10);
  EXPECT_EQ(Pixel(*ten, 3, 4), Pixel(*image, 3, 4));
  EXPECT_FALSE(image->Crop(5, 5, 5, 9));
  EXPECT_FALSE(image->Crop(5, 9, 9, 9));

  auto part = image->Crop(15, 2, 24, 5);  // reaches 5 columns past the right edge
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetWidth(), 10);
  EXPECT_EQ(Pixel(*part, 4, 1), Pixel(*image, 19, 3));
  EXPECT_EQ(Pixel(*part, 5, 1), 0xFFFFFFu);
  _FPOINT c[4];
  part->GetCorners(c);  // bottom-left, top-left, top-right, bottom-right
  EXPECT_NEAR(c[0].x, 1150, 1e-6);
  EXPECT_NEAR(c[0].y, 2040, 1e-6);
  EXPECT_NEAR(c[2].x, 1250, 1e-6);
  EXPECT_NEAR(c[2].y, 2080, 1e-6);
}

TEST_F(PixelsTest, RotateTypesFollowTheTurnTable) {
  struct Case {
    int bits;
    int w, h;
  } cases[] = {{8, 3, 2}, {24, 5, 3}, {4, 5, 3}, {32, 2, 4}};
  for (const Case& k : cases) {
    auto src = ImageOf(MakeDib(k.w, k.h, k.bits, k.bits <= 8 ? GreyTable(1 << k.bits) : std::vector<RGBQUAD>{},
                               [](int x, int y, int b) { return uint8_t(x * 31 + y * 7 + b * 3 + 1); }));
    for (int type = 0; type <= 4; ++type) {
      int32_t err = -1;
      auto r = src->Rotate(type, &err, nullptr);
      ASSERT_TRUE(r) << k.bits << " type " << type;
      EXPECT_EQ(err, 0);
      const bool quarter = type <= 1;
      ASSERT_EQ(r->GetWidth(), quarter ? k.h : k.w);
      ASSERT_EQ(r->GetHeight(), quarter ? k.w : k.h);
      for (int y = 0; y < k.h; ++y)
        for (int x = 0; x < k.w; ++x) {
          const int xd[] = {k.h - 1 - y, y, k.w - 1 - x, x, k.w - 1 - x};
          const int yd[] = {x, k.w - 1 - x, k.h - 1 - y, k.h - 1 - y, y};
          EXPECT_EQ(Pixel(*r, xd[type], yd[type]), Pixel(*src, x, y)) << k.bits << " type " << type;
        }
    }
  }
  auto src = ImageOf(Gradient24(3, 2));
  EXPECT_FALSE(src->Rotate(5, nullptr, nullptr));
  auto twice = src->Rotate(3, nullptr, nullptr)->Rotate(3, nullptr, nullptr);
  std::vector<uint32_t> a, b;
  twice->GetAllPixelValues(a, 0);
  src->GetAllPixelValues(b, 0);
  EXPECT_EQ(a, b);
}

TEST_F(PixelsTest, MonoQuarterTurnsMatchTheRuleForEveryWidth) {
  for (int w = 1; w <= 17; ++w) {
    auto src = ImageOf(MakeDib(w, 11, 1, GreyTable(2), [](int i, int y, int) { return uint8_t(i * 77 + y * 29 + 5); }));
    for (int type = 0; type <= 1; ++type) {
      auto r = src->Rotate(type, nullptr, nullptr);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->GetWidth(), 11);
      ASSERT_EQ(r->GetHeight(), w);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < w; ++x)
          EXPECT_EQ(type == 0 ? Pixel(*r, 10 - y, x) : Pixel(*r, y, w - 1 - x), Pixel(*src, x, y))
              << "width " << w << " type " << type;
    }
  }
}

TEST_F(PixelsTest, RotateCancelledGivesNothing) {
  struct Cancel : KwProgress {
    uint32_t GetStepMask(uint64_t, uint32_t) override { return 1; }
    int32_t SetPos(int64_t, int64_t) override { return 1; }
  } cancel;
  auto src = ImageOf(Gradient24(4, 4));
  int32_t err = 0;
  EXPECT_FALSE(src->Rotate(0, &err, &cancel));
  EXPECT_EQ(err, 9);
}

TEST_F(PixelsTest, BlockCopyKeysAlphaAndClipping) {
  // Source: white, red, alpha-0 blue, opaque green.
  auto src32 = ImageOf(MakeDib(4, 1, 32, {}, [](int x, int, int b) {
    static const uint8_t px[4][4] = {{255, 255, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 0}, {0, 255, 0, 255}};
    return px[x][b];
  }));
  auto src24 = ImageOf(MakeDib(2, 1, 24, {}, [](int x, int, int) { return uint8_t(x == 0 ? 255 : 0x40); }));
  struct Case {
    const char* what;
    int destBits;
    VltImage* src;
    int kind;  // 0 BltFromImage, 1 BltFromImageKeyed
    uint32_t key, flags;
    std::vector<uint32_t> expect;  // destination values after the copy (start 0x111111 / 0x11111111)
  } cases[] = {
      {"24 key active skips white", 24, src24.get(), 0, 0x80FFFFFF, 0, {0x111111, 0x404040}},
      {"24 key inactive copies white", 24, src24.get(), 0, 0x00FFFFFF, 0, {0xFFFFFF, 0x404040}},
      {"keyed white", 24, src24.get(), 1, 0xFFFFFF, 0, {0x111111, 0x404040}},
      {"32 alpha 0 skipped", 32, src32.get(), 0, 0, 0, {0xFFFFFFFF, 0xFFFF0000, 0x11111111, 0xFF00FF00}},
      {"32 alpha 0 copied", 32, src32.get(), 0, 0, 1, {0xFFFFFFFF, 0xFFFF0000, 0x000000FF, 0xFF00FF00}},
      {"keyed no key copies alpha 0", 32, src32.get(), 1, 0x1000000, 0, {0xFFFFFFFF, 0xFFFF0000, 0x000000FF, 0xFF00FF00}},
      {"keyed skips alpha 0 always", 32, src32.get(), 1, 0x00FF00, 0, {0xFFFFFFFF, 0xFFFF0000, 0x11111111, 0x11111111}},
      {"32 into 24 keyed white", 24, src32.get(), 0, VltImage::kBltUseKey | 0xFFFFFF, 0, {0x111111, 0x0000FF, 0x111111, 0x00FF00}},
  };
  for (const Case& k : cases) {
    const int n = k.src->GetWidth();
    auto dest = Filled(n, 1, k.destBits, {0x11});
    dest->SetModified(0);
    const int r = k.kind == 0 ? dest->BltFromImage(0, 0, n, 1, k.src, 0, 0, k.key, k.flags)
                              : dest->BltFromImageKeyed(0, 0, n, 1, k.src, 0, 0, k.key);
    EXPECT_EQ(r, 1) << k.what;
    EXPECT_TRUE(dest->IsModified()) << k.what;
    std::vector<uint32_t> got;
    for (int x = 0; x < n; ++x) got.push_back(Pixel(*dest, x, 0));
    EXPECT_EQ(got, k.expect) << k.what;
  }

  // dx = -5: destination column 0 gets source column sx + 5; rows past the edges clipped.
  auto wide = ImageOf(MakeDib(10, 3, 8, GreyTable(256), [](int x, int y, int) { return uint8_t(x + 10 * y); }));
  auto dest = Filled(4, 2, 8, {0xEE}, GreyTable(256));
  EXPECT_EQ(dest->BltFromImage(-5, 1, 20, 20, wide.get(), 1, 0, 0, 0), 1);
  EXPECT_EQ(Pixel(*dest, 0, 0), 0xEEu);
  EXPECT_EQ(Pixel(*dest, 0, 1), 6u);
  EXPECT_EQ(Pixel(*dest, 3, 1), 9u);

  // Incompatible depths: nothing changes, not modified.
  auto mono = Filled(2, 1, 1, {0}, GreyTable(2));
  mono->SetModified(0);
  const PackedDib before = *mono->GetDib();
  EXPECT_EQ(mono->BltFromImage(0, 0, 2, 1, src24.get(), 0, 0, 0, 0), 0);
  EXPECT_EQ(*mono->GetDib(), before);
  EXPECT_FALSE(mono->IsModified());
  EXPECT_EQ(mono->BltFromImage(0, 0, 2, 1, nullptr, 0, 0, 0, 0), 0);
}

TEST_F(PixelsTest, MaskedCopyKeepsShadeAndDarkenKeepsTheDarker) {
  const std::vector<RGBQUAD> blackFirst = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const std::vector<RGBQUAD> whiteFirst = {{255, 255, 255, 0}, {0, 0, 0, 0}};
  auto src = ImageOf(MakeDib(8, 1, 1, blackFirst, [](int, int, int) { return uint8_t(0xF0); }));
  src->SetMask({0xCC, 0x00});  // pixels 0, 1, 4, 5
  auto dest = ImageOf(MakeDib(8, 1, 1, whiteFirst, [](int, int, int) { return uint8_t(0x00); }));
  EXPECT_EQ(dest->BltFromImageMasked(0, 0, 8, 1, src.get(), 0, 0), 1);
  // Source bits 1 (white) at 0, 1 become 0 (white here); 0 (black) at 4, 5 become 1.
  EXPECT_EQ(RowOf(*dest->GetDib(), 0)[0], 0x0C);

  auto white = Filled(3, 2, 24, {0xFF});
  auto grad = ImageOf(Gradient24(3, 2));
  const PackedDib before = *grad->GetDib();
  EXPECT_EQ(grad->BltFromImageDarken(0, 0, 3, 2, white.get(), 0, 0), 1);
  EXPECT_EQ(*grad->GetDib(), before);
  auto dark = Filled(1, 1, 32, {0x80, 0x10, 0xF0, 0x20});
  auto over = Filled(1, 1, 32, {0x40, 0x40, 0x40, 0xFF});
  over->BltFromImageDarken(0, 0, 1, 1, dark.get(), 0, 0);
  EXPECT_EQ(Pixel(*over, 0, 0), 0x20401040u);
}

TEST_F(PixelsTest, DrawToDCOpaqueKeyedAndMasked) {
  auto image = ImageOf(MakeDib(2, 1, 24, {}, [](int x, int, int) { return uint8_t(x == 0 ? 255 : 0); }));
  struct Case {
    int32_t key;
    bool mask;
    COLORREF left, right;
  } cases[] = {{-1, false, RGB(255, 255, 255), RGB(0, 0, 0)},
               {0xFFFFFF, false, RGB(9, 9, 9), RGB(0, 0, 0)},
               {-2, false, RGB(255, 255, 255), RGB(0, 0, 0)},
               {-2, true, RGB(9, 9, 9), RGB(0, 0, 0)}};
  for (const Case& k : cases) {
    image->SetMask(k.mask ? std::vector<uint8_t>{0x40, 0x00} : std::vector<uint8_t>{});
    auto bitmap = std::make_shared<gfx::Bitmap>(4, 2, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(RGB(9, 9, 9));
    gfx::CairoDC dc(bitmap);
    EXPECT_EQ(image->DrawToDC(&dc, 0, 0, 3, 1, 0, 0, 1, 0, k.key), 1);
    EXPECT_EQ(bitmap->GetPixel(1, 1), k.left) << k.key << " " << k.mask;
    EXPECT_EQ(bitmap->GetPixel(2, 0), k.right) << k.key << " " << k.mask;
  }
  VltImage empty;
  auto bitmap = std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  EXPECT_EQ(empty.DrawToDC(&dc, 0, 0, 0, 0, 0, 0, 0, 0, -1), 0);
  EXPECT_EQ(image->DrawToDC(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, -1), 0);
}
