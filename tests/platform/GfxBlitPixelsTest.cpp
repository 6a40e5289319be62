// Pins every pixel (all four bytes of each word) that the raster blits leave on an image:
// stretched, shrunk, mirrored, flipped, clipped and partly outside source or surface,
// for several DIB depths and raster operations. The fingerprints were taken from the
// straightforward per-pixel implementation; any faster path must leave the same pixels.
#include <gtest/gtest.h>

#include <functional>

#include "DrawTestSupport.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

using namespace gfx;
using draw_test::Canvas;

namespace {

// FNV-1a over every byte of every row of the surface.
uint64_t Fingerprint(const Bitmap& b) {
  cairo_surface_flush(b.Surface());
  const uint8_t* d = b.Data();
  const int rowBytes = b.Format() == BitmapFormat::Mono ? (b.Width() + 7) / 8 : 4 * b.Width();
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = d + static_cast<size_t>(b.Stride()) * y;
    for (int i = 0; i < rowBytes; ++i) {
      uint8_t v = row[i];
      // Mono rows: only the bits of real pixels count.
      if (b.Format() == BitmapFormat::Mono && i == rowBytes - 1 && b.Width() % 8) v &= (1u << (b.Width() % 8)) - 1;
      h = (h ^ v) * 1099511628211ull;
    }
  }
  return h;
}

// A 7 x 5 picture of distinct colours (32-bit DIBs also get a varying fourth byte).
std::vector<uint8_t> Picture(int bitCount) {
  Bitmap pic(7, 5, BitmapFormat::Rgb24);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const COLORREF c = bitCount == 1 ? ((x + y) % 3 ? 0xFFFFFF : 0) : RGB(x * 37 + 3, y * 51 + 7, (x * y) * 11 + 1);
      pic.SetRawPixel(x, y, (uint32_t(x * 30 + y) << 24) | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
  return pic.ToPackedDib(bitCount);
}

struct Blit {
  const char* name;
  int x, y, w, h, sx, sy, sw, sh;
  uint32_t rop;
};

const Blit kBlits[] = {
    {"copy", 3, 2, 7, 5, 0, 0, 7, 5, SRCCOPY},
    {"up", 1, 1, 17, 13, 0, 0, 7, 5, SRCCOPY},
    {"down", 2, 2, 4, 3, 0, 0, 7, 5, SRCCOPY},
    {"part", 0, 0, 9, 8, 2, 1, 3, 3, SRCCOPY},
    {"mirror", 2, 3, 14, 5, 6, 0, -7, 5, SRCCOPY},
    {"flip", 2, 3, 7, 10, 0, 4, 7, -5, SRCCOPY},
    {"negdst", 20, 15, -14, -10, 0, 0, 7, 5, SRCCOPY},
    {"offsurface", -4, -3, 14, 10, 0, 0, 7, 5, SRCCOPY},
    {"pastsource", 0, 0, 16, 12, -2, -1, 10, 8, SRCCOPY},
    {"and", 1, 1, 11, 9, 0, 0, 7, 5, SRCAND},
    {"paint", 1, 1, 11, 9, 0, 0, 7, 5, SRCPAINT},
    {"invert", 1, 1, 11, 9, 1, 1, 5, 3, SRCINVERT},
    {"notcopy", 1, 1, 11, 9, 0, 0, 7, 5, NOTSRCCOPY},
    {"merge", 1, 1, 11, 9, 0, 0, 7, 5, 0x00C000CA},
    {"dstinvert", 1, 1, 11, 9, 0, 0, 7, 5, DSTINVERT},
};

// Draws one blit on a 21 x 17 canvas with a complex clip, a hatched brush and a
// translating world transform when asked.
struct Scene {
  Canvas c;
  Scene(BitmapFormat format, bool clipped, bool moved) : c(21, 17, RGB(0x33, 0xCC, 0x5A), format) {
  c.dc->SetBkColor(RGB(0x2C, 0x5A, 0x7B));
  c.dc->SelectObject(Brush::Hatched(HS_DIAGCROSS, RGB(200, 10, 90)));
  if (clipped) {
    Region r = Region::FromRect(0, 0, 9, 7);
    r.Combine(Region::FromRect(5, 4, 18, 15), RGN_OR);
    c.dc->SelectClipRgn(&r);
  }
  if (moved) c.dc->SetWorldTransform(Xform{1, 0, 0, 1, 2, -1});
  }
};

uint64_t DrawDib(const Blit& b, int bitCount, BitmapFormat format, bool clipped, bool moved) {
  const auto packed = Picture(bitCount);
  auto view = DibView::Parse(packed.data(), packed.size());
  EXPECT_TRUE(view);
  if (!view) return 0;
  Scene s(format, clipped, moved);
  s.c.dc->StretchDIBits(b.x, b.y, b.w, b.h, b.sx, b.sy, b.sw, b.sh, *view, b.rop);
  return Fingerprint(*s.c.bitmap);
}

// The same blits from a memory context holding the picture as a bitmap of `source` form.
uint64_t DrawBlt(const Blit& b, BitmapFormat source, BitmapFormat format, bool clipped, bool moved) {
  const auto packed = Picture(source == BitmapFormat::Mono ? 1 : 32);
  auto pic = Bitmap::FromPackedDib(packed.data(), packed.size());
  EXPECT_TRUE(pic);
  if (!pic) return 0;
  auto bmp = std::make_shared<Bitmap>(7, 5, source);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      if (source == BitmapFormat::Rgb24) bmp->SetRawPixel(x, y, pic->RawPixel(x, y));
      else bmp->SetPixel(x, y, pic->GetPixel(x, y));
    }
  Scene s(format, clipped, moved);
  auto mem = s.c.dc->CreateCompatibleDC();
  mem->SelectBitmap(bmp);
  mem->SetBkColor(pic->GetPixel(2, 1));
  s.c.dc->SetTextColor(RGB(9, 99, 199));
  s.c.dc->StretchBlt(b.x, b.y, b.w, b.h, *mem, b.sx, b.sy, b.sw, b.sh, b.rop);
  Bitmap mask(7, 5, BitmapFormat::Mono);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) mask.SetBit(x, y, (x * 3 + y) % 4 != 0);
  s.c.dc->MaskBlt(b.x + 1, b.y + 2, 6, 4, *mem, 1, 0, mask, 0, 1, 0xAACC0020 ^ (b.rop & 0xFF0000));
  s.c.dc->PatBlt(b.x, b.y, b.w / 2, b.h / 2, PATINVERT);
  return Fingerprint(*s.c.bitmap);
}

}  // namespace

TEST(GfxBlitPixels, StretchDibitsPixelsArePinned) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const Blit& b : kBlits)
    for (int bits : {1, 8, 24, 32})
      for (BitmapFormat f : {BitmapFormat::Rgb24, BitmapFormat::Argb32, BitmapFormat::Mono})
        for (bool clipped : {false, true})
          for (bool moved : {false, true}) {
            const uint64_t v = DrawDib(b, bits, f, clipped, moved);
            mix(v);
          }
  EXPECT_EQ(h, 3024843531718122699ull);
}

TEST(GfxBlitPixels, BlockTransferPixelsArePinned) {
  uint64_t h = 1469598103934665603ull;
  for (const Blit& b : kBlits)
    for (BitmapFormat src : {BitmapFormat::Rgb24, BitmapFormat::Argb32, BitmapFormat::Mono})
      for (BitmapFormat f : {BitmapFormat::Rgb24, BitmapFormat::Argb32, BitmapFormat::Mono})
        for (bool clipped : {false, true})
          for (bool moved : {false, true}) h = (h ^ DrawBlt(b, src, f, clipped, moved)) * 1099511628211ull;
  EXPECT_EQ(h, 8696432556727098813ull);
}

// Alpha blends from colour and mono sources, constant and per-pixel, stretched and clipped.
TEST(GfxBlitPixels, AlphaBlendPixelsArePinned) {
  uint64_t h = 1469598103934665603ull;
  for (const Blit& b : kBlits) {
    if (b.sw < 0 || b.sh < 0 || b.w < 0 || b.h < 0 || b.sx < 0 || b.sy < 0) continue;  // refused
    for (BitmapFormat src : {BitmapFormat::Rgb24, BitmapFormat::Argb32, BitmapFormat::Mono})
      for (bool clipped : {false, true})
        for (bool perPixel : {false, true}) {
          const auto packed = Picture(src == BitmapFormat::Mono ? 1 : 32);
          auto pic = Bitmap::FromPackedDib(packed.data(), packed.size());
          ASSERT_TRUE(pic);
          auto bmp = std::make_shared<Bitmap>(7, 5, src);
          for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
              if (src == BitmapFormat::Mono) bmp->SetPixel(x, y, pic->GetPixel(x, y));
              else bmp->SetRawPixel(x, y, pic->RawPixel(x, y));  // the fourth byte as premultiplied alpha
            }
          Scene s(BitmapFormat::Rgb24, clipped, false);
          auto mem = s.c.dc->CreateCompatibleDC();
          mem->SelectBitmap(bmp);
          s.c.dc->AlphaBlend(b.x, b.y, b.w, b.h, *mem, b.sx, b.sy, b.sw, b.sh, 170, perPixel);
          h = (h ^ Fingerprint(*s.c.bitmap)) * 1099511628211ull;
        }
  }
  EXPECT_EQ(h, 15472526811501240015ull);
}

// The anti-aliased context's DIB drawing: whole, stretched, partial and fractional source
// rectangles with each interpolation, colour remapping and a colour matrix.
TEST(GfxBlitPixels, AntiAliasedDibPixelsArePinned) {
  struct Draw {
    RectF dst, src;
  } draws[] = {{{3, 2, 7, 5}, {0, 0, 7, 5}},
               {{1.5, 0.5, 17, 13}, {0, 0, 7, 5}},
               {{2, 2, 4, 3}, {0, 0, 7, 5}},
               {{-3, 4, 12, 9}, {1.5, 0.5, 3.2, 3}}};
  ImageAttributes remap;
  remap.remap = std::make_pair(0xFF000000u | (3u << 16) | (7u << 8) | 1u, 0x80FF0000u);
  ImageAttributes matrix;
  matrix.matrix = ImageAttributes::Identity();
  (*matrix.matrix)[18] = 0.5;  // alpha halved
  (*matrix.matrix)[20] = 0.1;  // red raised
  uint64_t h = 1469598103934665603ull;
  for (int bits : {8, 24, 32})
    for (int interpolation : {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                              InterpolationModeHighQualityBicubic})
      for (const ImageAttributes* a : std::initializer_list<const ImageAttributes*>{nullptr, &remap, &matrix})
        for (const Draw& d : draws) {
          const auto packed = Picture(bits);
          auto view = DibView::Parse(packed.data(), packed.size());
          ASSERT_TRUE(view);
          Canvas c(21, 17, RGB(0x33, 0xCC, 0x5A));
          GdiPlusContext g(c.bitmap);
          g.SetInterpolationMode(interpolation);
          g.DrawDib(*view, d.dst, d.src, a ? *a : ImageAttributes{});
          g.Flush();
          h = (h ^ Fingerprint(*c.bitmap)) * 1099511628211ull;
        }
  EXPECT_EQ(h, 4377109245357956819ull);
}

// A DIB drawn again from the same buffer after its bytes, or the attributes, changed
// shows the new pixels: each draw matches one made on a fresh context.
TEST(GfxBlitPixels, AntiAliasedDibRedrawsFollowTheBytesAndAttributes) {
  auto packed = Picture(24);
  auto view = DibView::Parse(packed.data(), packed.size());
  ASSERT_TRUE(view);
  uint8_t& green = const_cast<uint8_t*>(view->bits)[3 * 2 + 1];  // pixel 2 of the bottom row
  ImageAttributes halved;
  halved.matrix = ImageAttributes::Identity();
  (*halved.matrix)[18] = 0.5;
  Canvas reused(40, 10), fresh(40, 10);
  GdiPlusContext kept(reused.bitmap);
  auto draw = [&](double x, const ImageAttributes& a) {
    kept.DrawDib(*view, RectF{x, 1, 7, 5}, RectF{0, 0, 7, 5}, a);
    kept.Flush();
    GdiPlusContext once(fresh.bitmap);
    once.DrawDib(*view, RectF{x, 1, 7, 5}, RectF{0, 0, 7, 5}, a);
    once.Flush();
  };
  draw(0, {});
  green ^= 0xFF;
  draw(10, {});
  draw(20, halved);
  green ^= 0xFF;
  draw(30, {});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(reused.At(x, y), fresh.At(x, y)) << x << "," << y;
  EXPECT_NE(reused.At(2, 5), reused.At(12, 5));
  EXPECT_NE(reused.At(12, 5), reused.At(22, 5));
  EXPECT_EQ(reused.At(2, 5), reused.At(32, 5));
}
