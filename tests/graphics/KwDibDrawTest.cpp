#include "graphics/KwDibDraw.h"

#include <gtest/gtest.h>

#include "DibTestSupport.h"
#include "platform/gfx/RecordingDC.h"
#include "support/TestSupport.h"

using namespace gfx;

namespace {

std::vector<std::string> Args(const RecordingDC& rec, const std::string& name, const std::string& context = "dc") {
  std::vector<std::string> out;
  for (const auto& c : rec.Calls(name))
    if (c.context == context) out.push_back(c.args);
  return out;
}

struct Canvas {
  std::shared_ptr<Bitmap> bitmap;
  std::unique_ptr<CairoDC> dc;
  Canvas(int w, int h, COLORREF fill) : bitmap(std::make_shared<Bitmap>(w, h, BitmapFormat::Rgb24)) {
    bitmap->Fill(fill);
    dc = std::make_unique<CairoDC>(bitmap);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
};

}  // namespace

TEST(KwDibDraw, LargeBitmapsAreDrawnInTilesOfAtMost2048) {
  struct Case {
    int w, h;
    std::vector<std::string> blits;
  } cases[] = {
      {5000, 3000,
       {"10,20,1666,1500 mem3 0,0 SRCCOPY", "10,1520,1666,1500 mem5 0,0 SRCCOPY", "1676,20,1666,1500 mem7 0,0 SRCCOPY",
        "1676,1520,1666,1500 mem9 0,0 SRCCOPY", "3342,20,1668,1500 mem11 0,0 SRCCOPY",
        "3342,1520,1668,1500 mem13 0,0 SRCCOPY"}},
      {2048, 2048, {"10,20,2048,2048 mem1 0,0 SRCCOPY"}},
      {2049, 2048, {"10,20,1024,2048 mem3 0,0 SRCCOPY", "1034,20,1025,2048 mem5 0,0 SRCCOPY"}},
  };
  for (const Case& c : cases) {
    RecordingDC rec;
    auto bmp = std::make_shared<Bitmap>(c.w, c.h, BitmapFormat::Mono);  // one bit keeps the test light
    EXPECT_EQ(DrawBitmapTransparent(rec, bmp, 10, 20, c.w, c.h, 0x00FFFFFF), 1);
    EXPECT_EQ(Args(rec, "BitBlt"), c.blits) << c.w;
  }
}

TEST(KwDibDraw, TransparentColourNeedsBit31) {
  auto bmp = std::make_shared<Bitmap>(2, 1, BitmapFormat::Rgb24);
  bmp->SetPixel(0, 0, RGB(255, 255, 255));
  bmp->SetPixel(1, 0, RGB(255, 0, 0));
  Canvas keyed(2, 1, RGB(0, 0, 255)), opaque(2, 1, RGB(0, 0, 255));
  EXPECT_EQ(DrawBitmapTransparent(*keyed.dc, bmp, 0, 0, 2, 1, 0x80FFFFFF), 1);
  EXPECT_EQ(DrawBitmapTransparent(*opaque.dc, bmp, 0, 0, 2, 1, 0x00FFFFFF), 1);
  EXPECT_EQ(keyed.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(keyed.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(opaque.At(0, 0), RGB(255, 255, 255));
  // Width and height 0 with a key: the bitmap's own size.
  RecordingDC rec;
  DrawBitmapTransparentTile(rec, bmp, 3, 4, 0, 0, 0x80FFFFFF);
  ASSERT_EQ(Args(rec, "MaskBlt").size(), 1u);
  EXPECT_EQ(Args(rec, "MaskBlt")[0], "3,4,2,1 mem1 0,0 mask2x1 0,0 0xAACC0020");
  EXPECT_EQ(DrawBitmapTransparent(rec, nullptr, 0, 0, 5, 5, 0), 0);
}

TEST(KwDibDraw, FailedMaskedCopiesAreReportedNotTakenAsDrawn) {
  auto bmp = std::make_shared<Bitmap>(4, 4, BitmapFormat::Rgb24);
  Bitmap mask(4, 4, BitmapFormat::Mono);
  RecordingDC rec;
  rec.FailCalls("MaskBlt");
  EXPECT_EQ(DrawBitmapTransparentTile(rec, bmp, 0, 0, 4, 4, 0x80FFFFFF), 0);
  EXPECT_EQ(DrawBitmapMaskedTile(rec, bmp, 0, 0, 4, 4, &mask, 0, 0), 0);
  RecordingDC ok;
  EXPECT_EQ(DrawBitmapMaskedTile(ok, bmp, 0, 0, 4, 4, &mask, 0, 0), 1);
  EXPECT_EQ(DrawBitmapMaskedTile(ok, bmp, 0, 0, 4, 4, nullptr, 0, 0), 1);
}

TEST(KwDibDraw, MaskedTilesReadTheMaskUnderThem) {
  auto bmp = std::make_shared<Bitmap>(3000, 2, BitmapFormat::Mono);
  Bitmap mask(3000, 2, BitmapFormat::Mono);
  RecordingDC rec;
  EXPECT_EQ(DrawBitmapMasked(rec, bmp, 0, 0, 3000, 2, &mask), 1);
  EXPECT_EQ(Args(rec, "MaskBlt"), (std::vector<std::string>{"0,0,1500,2 mem3 0,0 mask3000x2 0,0 0xAACC0020",
                                                          "1500,0,1500,2 mem5 0,0 mask3000x2 1500,0 0xAACC0020"}));
  // The mask picks the pixels on a real surface.
  auto red = std::make_shared<Bitmap>(2, 1, BitmapFormat::Rgb24);
  red->Fill(RGB(255, 0, 0));
  Bitmap half(2, 1, BitmapFormat::Mono);
  half.SetBit(1, 0, true);
  Canvas c(2, 1, 0);
  DrawBitmapMasked(*c.dc, red, 0, 0, 2, 1, &half);
  EXPECT_EQ(c.At(0, 0), 0u);
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
}

TEST(KwDibDraw, StretchingInTilesSplitsSourceAndDestination) {
  RecordingDC rec;
  auto src = rec.CreateCompatibleDC();
  src->SelectBitmap(std::make_shared<Bitmap>(100, 100, BitmapFormat::Mono));
  rec.Clear();
  StretchBltTiled(rec, 0, 0, 5000, 1000, *src, 7, 7, 100, 100, 0);
  std::vector<std::string> stretches;
  for (const auto& c : rec.Calls("StretchBlt")) stretches.push_back(c.args);
  EXPECT_EQ(stretches, (std::vector<std::string>{"0,0,1666,1000 mem1 0,0,33,100 SRCCOPY",
                                                 "0,0,1666,1000 mem1 33,0,33,100 SRCCOPY",
                                                 "0,0,1668,1000 mem1 66,0,34,100 SRCCOPY"}));
  EXPECT_EQ(Args(rec, "BitBlt").size(), 3u);
}

TEST(KwDibDraw, DibsThroughABitmapAndTheFallback) {
  const PackedDib d = dib_test::Make(10, 10, 24, {}, [](int x, int) { return x < 5 ? 0x0000FFu : 0xFFFFFFu; });
  Canvas c(60, 40, RGB(0, 255, 0));
  EXPECT_EQ(DrawDibToRect(c.dc.get(), 20, 20, 39, 29, &d, 0x80FFFFFF), 1);
  EXPECT_EQ(c.At(20, 20), RGB(0, 0, 255));
  EXPECT_EQ(c.At(29, 29), RGB(0, 0, 255));
  EXPECT_EQ(c.At(31, 25), RGB(0, 255, 0));  // white is transparent
  EXPECT_EQ(c.At(40, 25), RGB(0, 255, 0));
  EXPECT_EQ(DrawDibToRect(nullptr, 0, 0, 1, 1, &d, 0), 0);
  // Bit 31 skips the direct drawing.
  RecordingDC keyed, plain;
  EXPECT_EQ(DrawDibOrFallback(&keyed, 0, 0, 20, 20, &d, 0, 0, 10, 10, 0x80000000), 1);
  EXPECT_TRUE(Args(keyed, "StretchDIBits").empty());
  EXPECT_EQ(Args(keyed, "MaskBlt").size(), 1u);
  EXPECT_EQ(DrawDibOrFallback(&plain, 0, 0, 20, 20, &d, 0, 0, 10, 10, 0), 1);
  EXPECT_EQ(Args(plain, "StretchDIBits").size(), 1u);
}

TEST(KwDibDraw, AlphaBlendRetriesLargeAreasInTiles) {
  RecordingDC rec;
  auto src = rec.CreateCompatibleDC();
  src->SelectBitmap(std::make_shared<Bitmap>(1, 1, BitmapFormat::Rgb24));
  rec.Clear();
  rec.FailCalls("AlphaBlend", 1);
  EXPECT_EQ(AlphaBlendDC(rec, 0, 0, 1500, 1200, *src, 0, 0, 128, false), 1);
  EXPECT_EQ(Args(rec, "AlphaBlend"),
            (std::vector<std::string>{"0,0,1500,1200 mem1 0,0,1500,1200 alpha=128", "0,0,751,601 mem1 0,0,750,600 alpha=128",
                                      "749,0,751,601 mem1 750,0,750,600 alpha=128",
                                      "0,599,751,601 mem1 0,600,750,600 alpha=128",
                                      "749,599,751,601 mem1 750,600,750,600 alpha=128"}));
  RecordingDC small;
  auto s2 = small.CreateCompatibleDC();
  small.FailCalls("AlphaBlend");
  EXPECT_EQ(AlphaBlendDC(small, 0, 0, 900, 1200, *s2, 0, 0, 128, false), 0);
  EXPECT_EQ(small.Calls("AlphaBlend").size(), 1u);
}

namespace {
// A 24-bit picture of one colour over a background, drawn 1:1 with DrawDibBlend.
COLORREF BlendOne(uint32_t pixel, int bits, int alpha, uint32_t key, COLORREF background, int flags = 0) {
  PackedDib d = dib_test::Make(2, 2, bits, {}, [&](int, int) { return pixel; });
  Canvas c(2, 2, background);
  DrawDibBlend(c.dc.get(), 0, 0, 1, 1, &d, 0, 0, 1, 1, alpha, key, 0, flags);
  return c.At(0, 0);
}
}  // namespace

TEST(KwDibDraw, DrawDibBlendValues) {
  const COLORREF bg = RGB(40, 80, 120);
  // 24 bits, alpha 128, no key: LinearBlendByte(background, source, 128).
  EXPECT_EQ(BlendOne(0x00C86432, 24, 128, 0, bg),
            RGB(LinearBlendByte(40, 200, 128), LinearBlendByte(80, 100, 128), LinearBlendByte(120, 50, 128)));
  // Key white, alpha 255: white stays transparent, others copied; alpha 0 leaves everything.
  EXPECT_EQ(BlendOne(0x00FFFFFF, 24, 255, 0x80FFFFFF, bg), bg);
  EXPECT_EQ(BlendOne(0x00C86432, 24, 255, 0x80FFFFFF, bg), RGB(200, 100, 50));
  EXPECT_EQ(BlendOne(0x00C86432, 24, 0, 0x80FFFFFF, bg), bg);
  // 32 bits with alpha argument 0: per-pixel alpha 0 skipped, 255 copied, 128 blended.
  EXPECT_EQ(BlendOne(0x00C86432, 32, 0, 0, bg), bg);
  EXPECT_EQ(BlendOne(0xFFC86432, 32, 0, 0, bg), RGB(200, 100, 50));
  EXPECT_EQ(BlendOne(0x80C86432, 32, 0, 0, bg),
            RGB(LinearBlendByte(40, 200, 128), LinearBlendByte(80, 100, 128), LinearBlendByte(120, 50, 128)));
  // Alpha argument 128 on a pixel of alpha 255: weight (255 * 128) >> 8 = 127.
  EXPECT_EQ(BlendOne(0xFFC86432, 32, 128, 0, bg),
            RGB(LinearBlendByte(40, 200, 127), LinearBlendByte(80, 100, 127), LinearBlendByte(120, 50, 127)));
  // Multiply goes through the destination copy of path A: d * s / 255.
  EXPECT_EQ(BlendOne(0x00808080, 24, 255, 0, RGB(200, 100, 50), kDibMultiply),
            RGB(MultiplyBlendByte(200, 128, 255), MultiplyBlendByte(100, 128, 255), MultiplyBlendByte(50, 128, 255)));
}

TEST(KwDibDraw, ToleranceKeysGoThroughTheDestinationCopy) {
  // Key 0xC5FFFFFF (tolerance 50 around white): (240, 250, 250) is drawn, (250, 250, 250) skipped.
  PackedDib d = dib_test::Make(2, 1, 24, {}, [](int x, int) { return x == 0 ? 0xFAFAF0u : 0xFAFAFAu; });
  Canvas c(2, 1, RGB(0, 0, 0));
  EXPECT_EQ(DrawDibAlpha(c.dc.get(), 0, 0, 1, 0, &d, 0, 0, 1, 0, 255, 0xC5FFFFFF, 0, 0), 1);
  EXPECT_EQ(c.At(0, 0), RGB(250, 250, 240));
  EXPECT_EQ(c.At(1, 0), 0u);
  // The path reads the destination back: a recording context without pixels shows the copies.
  RecordingDC rec;
  DrawDibAlpha(&rec, 0, 0, 1, 0, &d, 0, 0, 1, 0, 255, 0xC5FFFFFF, 0, 0);
  EXPECT_EQ(Args(rec, "BitBlt", "mem1"), std::vector<std::string>{"0,0,2,1 dc 0,0 SRCCOPY"});
  EXPECT_EQ(Args(rec, "BitBlt"), std::vector<std::string>{"0,0,2,1 mem1 0,0 SRCCOPY"});
}

TEST(KwDibDraw, DrawDibAlphaPaths) {
  // Plain 24 bits, alpha 255, no key: direct scaled drawing (path B).
  PackedDib d24 = dib_test::Solid24(4, 4, 1, 2, 3);
  RecordingDC plain;
  EXPECT_EQ(DrawDibAlpha(&plain, 0, 0, 7, 7, &d24, 0, 0, 3, 3, 255, 0, 0, 0), 1);
  EXPECT_EQ(Args(plain, "StretchDIBits").size(), 1u);
  EXPECT_TRUE(plain.Calls("MaskBlt").empty());
  // A one-bit DIB with white and black entries and ink red draws its black pixels red,
  // and its table holds black again afterwards.
  PackedDib mono = dib_test::Make(2, 1, 1, {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}},
                                  [](int x, int) { return uint32_t(x); });
  const PackedDib before = mono;
  Canvas c(2, 1, RGB(0, 255, 0));
  EXPECT_EQ(DrawDibAlpha(c.dc.get(), 0, 0, 1, 0, &mono, 0, 0, 1, 0, 255, 0, RGB(255, 0, 0), 0), 1);
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(mono, before);
  // Constant alpha on 24 bits without a key: path C ends in a constant-alpha blend.
  Canvas a(4, 4, RGB(0, 0, 0));
  EXPECT_EQ(DrawDibAlpha(a.dc.get(), 0, 0, 3, 3, &d24, 0, 0, 3, 3, 128, 0, 0, 0), 1);
  EXPECT_NEAR(GetBValue(a.At(2, 2)), 0, 1);
  EXPECT_NEAR(GetRValue(a.At(2, 2)), 3 * 128 / 255, 1);
  EXPECT_EQ(DrawDibAlpha(nullptr, 0, 0, 3, 3, &d24, 0, 0, 3, 3, 128, 0, 0, 0), 0);
}

TEST(KwDibDraw, CmykPixelsBecomeRgb) {
  // Bytes (yellow, magenta, cyan, black) = (0, 0, 255, 0): cyan.
  PackedDib d = dib_test::Make(2, 2, 32, {}, [](int, int) { return 0x00FF0000u; });
  Canvas c(2, 2, 0);
  EXPECT_EQ(DrawDibCmyk(c.dc.get(), 0, 0, 1, 1, &d, 0, 0, 2, 2, 0), 1);
  EXPECT_EQ(c.At(0, 0), RGB(0, 255, 255));
  EXPECT_EQ(c.At(1, 1), RGB(0, 255, 255));
  PackedDib d24 = dib_test::Solid24(2, 2, 9, 9, 9);
  RecordingDC rec;
  EXPECT_EQ(DrawDibCmyk(&rec, 0, 0, 1, 1, &d24, 0, 0, 1, 1, 0), 1);  // handed to DrawDibAlpha, path B
  EXPECT_EQ(Args(rec, "StretchDIBits").size(), 1u);
}

TEST(KwDibDraw, ReadBackPathsComposeOnPaperWhiteOnPrintSurfaces) {
  trh_test::TempDir dir;
  const std::string path = (dir / "print.pdf").string();
  PdfDocument doc(path, 50, 50, 300);
  ASSERT_TRUE(doc.Ok());
  PackedDib d24 = dib_test::Solid24(4, 4, 0, 0, 255);
  PackedDib d32 = dib_test::Make(4, 4, 32, {}, [](int, int) { return 0x80FF0000u; });
  EXPECT_EQ(DrawDibBlend(&doc.Page(), 10, 10, 109, 109, &d24, 0, 0, 4, 4, 128, 0, 0, 0), 1);
  EXPECT_EQ(DrawDibAlpha(&doc.Page(), 10, 10, 109, 109, &d24, 0, 0, 3, 3, 255, 0, 0, kDibMultiply), 1);
  EXPECT_EQ(DrawDibAlpha(&doc.Page(), 10, 10, 109, 109, &d32, 0, 0, 3, 3, 0, 0x80FFFFFF, 0, 0), 1);
  EXPECT_TRUE(doc.Finish());
  EXPECT_EQ(trh_test::ReadFileBytes(path).substr(0, 5), "%PDF-");
}
