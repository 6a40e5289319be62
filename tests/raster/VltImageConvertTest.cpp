#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "foundation/KwProgress.h"

using namespace raster_test;

namespace {

class ConvertTest : public RasterTest {};


struct Bgr {
  uint8_t b, g, r;
};

// A 24-bit image whose pixel (x, y) is colours[(x + y * w) % n].
std::unique_ptr<VltImage> Colours24(int w, int h, const std::vector<Bgr>& colours) {
  return ImageOf(MakeDib(w, h, 24, {}, [&](int x, int y, int b) {
    const Bgr& c = colours[size_t(x + y * w) % colours.size()];
    return b == 0 ? c.b : b == 1 ? c.g : c.r;
  }));
}

RGBQUAD Entry(const VltImage& image, uint32_t i) {
  const uint8_t* p = image.GetPalette() + 4 * i;
  return RGBQUAD{p[0], p[1], p[2], p[3]};
}

uint32_t Pixel(const VltImage& image, int x, int y) {
  uint32_t v = 0;
  EXPECT_EQ(image.GetPixelValue(x, y, v), 1);
  return v;
}

// A grey 8-bit image of the levels, one row per vector.
std::unique_ptr<VltImage> Grey8(const std::vector<std::vector<int>>& rows) {
  return ImageOf(MakeDib(int(rows[0].size()), int(rows.size()), 8, GreyTable(256),
                         [&](int x, int y, int) { return uint8_t(rows[size_t(y)][size_t(x)]); }));
}

}  // namespace

TEST_F(ConvertTest, ReducerKeepsFewColoursAndFillsGreys) {
  // One colour: entry 0 the colour at 5-bit precision, greys behind, every pixel index 0.
  auto one = Colours24(5, 4, {{0x56, 0x34, 0x12}});
  int32_t err = -1;
  auto r = one->ReduceColors(236, &err, nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(r->GetBitCount(), 8);
  EXPECT_EQ(Entry(*r, 0), (RGBQUAD{0x50 | 0, 0x30, 0x10, 0}));
  for (uint32_t i = 1; i < 236; ++i) EXPECT_EQ(Entry(*r, i), (RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0})) << i;
  std::vector<uint32_t> v;
  r->GetAllPixelValues(v, 0);
  EXPECT_EQ(v, std::vector<uint32_t>(20, 0));

  // Few colours are kept exactly, each pixel on its own entry. Red 200 and 201 share a
  // cell; component 15 scales to 120 and 16 to 135.
  const std::vector<Bgr> few = {{0, 0, 200}, {0, 0, 201}, {15 << 3, 16 << 3, 0}, {255, 255, 255}, {0, 0, 0}};
  auto some = Colours24(5, 3, few);
  r = some->ReduceColors(236, &err, nullptr);
  ASSERT_TRUE(r);
  for (int x = 0; x < 5; ++x) {
    const RGBQUAD e = Entry(*r, Pixel(*r, x, 0));
    const Bgr expect[] = {{0, 0, 207}, {0, 0, 207}, {120, 135, 0}, {255, 255, 255}, {0, 0, 0}};
    EXPECT_EQ(e, (RGBQUAD{expect[x].b, expect[x].g, expect[x].r, 0})) << x;
  }
  EXPECT_EQ(Pixel(*r, 0, 0), Pixel(*r, 1, 0));
  EXPECT_NE(Pixel(*r, 0, 0), Pixel(*r, 2, 0));
}

TEST_F(ConvertTest, ReducerCountsFallbacksAndDepths) {
  std::vector<Bgr> many;
  for (int i = 0; i < 400; ++i) many.push_back(Bgr{uint8_t(i * 8), uint8_t(i / 32 * 8), uint8_t((i * 37) & 0xF8)});
  auto image = Colours24(40, 20, many);
  auto a = image->ReduceColors(300, nullptr, nullptr);
  auto b = image->ReduceColors(256, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a->GetDib(), *b->GetDib());
  // Every chosen colour is one of the image's own (5-bit cells scaled back).
  std::vector<uint32_t> idx;
  a->GetAllPixelValues(idx, 0);
  for (uint32_t i : idx) EXPECT_LT(i, 256u);

  auto fixed = image->ReduceColors(0, nullptr, nullptr);
  auto direct = image->ReduceColorsFixed(nullptr, nullptr);
  ASSERT_TRUE(fixed && direct);
  EXPECT_EQ(*fixed->GetDib(), *direct->GetDib());
  EXPECT_EQ(fixed->GetBitCount(), 8);

  auto eight = Grey8({{1, 2}, {3, 4}});
  int32_t err = -1;
  EXPECT_FALSE(eight->ReduceColors(236, &err, nullptr));
  EXPECT_EQ(err, 0);

  auto deep = ImageOf(MakeDib(3, 2, 32, {}, [](int x, int, int b) { return uint8_t(b == 3 ? 255 : x * 60); }));
  auto reduced = deep->ReduceColors(16, &err, nullptr);
  ASSERT_TRUE(reduced);
  EXPECT_EQ(deep->GetBitCount(), 24);  // normalised in place first

  // 4-bit results: at most 16 colours.
  auto four = image->ReduceColors4(16, &err, nullptr);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->GetBitCount(), 4);
  auto pal4 = a->ReducePaletteTo4(16, &err, nullptr);
  ASSERT_TRUE(pal4);
  EXPECT_EQ(pal4->GetBitCount(), 4);

  struct Cancel : KwProgress {
    uint32_t GetStepMask(uint64_t, uint32_t) override { return 1; }
    int32_t SetPos(int64_t, int64_t) override { return 1; }
  } cancel;
  EXPECT_FALSE(image->ReduceColors(236, &err, &cancel));
  EXPECT_EQ(err, 9);
}

TEST_F(ConvertTest, MonochromeThresholdBayerAndDiffusion) {
  auto grey = Grey8({{32, 33, 0, 255}});
  auto m = grey->ToMonochrome(0, 32, nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetBitCount(), 1);
  EXPECT_EQ(Entry(*m, 0), (RGBQUAD{0, 0, 0, 0}));
  EXPECT_EQ(Entry(*m, 1), (RGBQUAD{255, 255, 255, 0}));
  std::vector<uint32_t> v;
  m->GetAllPixelValues(v, 0);
  EXPECT_EQ(v, (std::vector<uint32_t>{0, 1, 0, 1}));

  // Ordered dither of a flat grey 100 at level 128: white where 100 > 4 x Bayer index.
  const int bayerRow0[8] = {0, 32, 8, 40, 2, 34, 10, 42};
  const int bayerRow1[8] = {48, 16, 56, 24, 50, 18, 58, 26};
  auto flat = Grey8(std::vector<std::vector<int>>(2, std::vector<int>(8, 100)));
  for (int level : {128, 64}) {
    auto d = flat->ToMonochrome(1, level, nullptr, nullptr);
    ASSERT_TRUE(d);
    // Stored row 0 is the bottom row (y = 1).
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Pixel(*d, x, 1), uint32_t(100 > level * bayerRow0[x] * 4 / 128)) << level << " " << x;
      EXPECT_EQ(Pixel(*d, x, 0), uint32_t(100 > level * bayerRow1[x] * 4 / 128)) << level << " " << x;
    }
  }

  // Jarvis-Judice-Ninke against a direct reading of the rule: rows in storage order, the
  // three error rows end to end behind two zero cells.
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < 5; ++y) {
    rows.emplace_back();
    for (int x = 0; x < 7; ++x) rows.back().push_back((x * 41 + y * 67) % 256);
  }
  auto src = Grey8(rows);
  auto jjn = src->ToMonochrome(2, 128, nullptr, nullptr);
  ASSERT_TRUE(jjn);
  const int W = 7, H = 5, level = 128;
  std::vector<int> cells(2 + 3 * W + 2, 0);
  auto at = [&](int row, int x) -> int& { return cells[size_t(2 + row * W + x)]; };  // row 0, 1, 2
  for (int r = 0; r < H; ++r) {
    const int y = H - 1 - r;
    for (int x = 0; x < W; ++x) {
      const int k2[5] = {1, 3, 5, 3, 1}, k1[5] = {3, 5, 7, 5, 3};
      int sum = 0;
      for (int i = 0; i < 5; ++i) sum += k2[i] * at(0, x - 2 + i) + k1[i] * at(1, x - 2 + i);
      sum += 5 * at(2, x - 2) + 7 * at(2, x - 1);
      const int c = rows[size_t(y)][size_t(x)] + sum / 48;
      const bool white = c > level;
      at(2, x) = int16_t(white ? c - 2 * level : c);
      EXPECT_EQ(Pixel(*jjn, x, y), uint32_t(white)) << x << "," << y;
    }
    for (int x = 0; x < W; ++x) at(0, x) = at(1, x), at(1, x) = at(2, x);
  }

  auto mono = ImageOf(MakeDib(8, 1, 1, GreyTable(2), [](int, int, int) { return uint8_t(0x0F); }));
  EXPECT_FALSE(mono->ToMonochrome(0, 32, nullptr, nullptr));
}

TEST_F(ConvertTest, GreyImagesThroughTablesAndLevels) {
  // 8-bit through the table's grey levels, 255 beyond the table; 24-bit per pixel.
  const std::vector<RGBQUAD> two = {{0, 0, 255, 0}, {255, 255, 255, 0}};
  auto pal = ImageOf(MakeDib(3, 1, 8, two, [](int x, int, int) { return uint8_t(x == 2 ? 9 : x); }));
  auto g8 = pal->ToGray8(nullptr, nullptr);
  ASSERT_TRUE(g8);
  std::vector<uint32_t> v;
  g8->GetAllPixelValues(v, 0);
  EXPECT_EQ(v, (std::vector<uint32_t>{30 * 255 / 100, 255, 255}));
  auto rgb = Colours24(2, 1, {{100, 0, 0}, {0, 200, 50}});
  auto g4 = rgb->ToGray4(nullptr, nullptr);
  ASSERT_TRUE(g4);
  EXPECT_EQ(g4->GetBitCount(), 4);
  g4->GetAllPixelValues(v, 0);
  EXPECT_EQ(v, (std::vector<uint32_t>{uint32_t(11 * 100 / 100 >> 4), uint32_t((59 * 200 + 30 * 50) / 100 >> 4)}));
  EXPECT_EQ(Entry(*g4, 15), (RGBQUAD{255, 255, 255, 0}));
  auto mono = ImageOf(MakeDib(8, 1, 1, GreyTable(2), [](int, int, int) { return uint8_t(0); }));
  int32_t err = -1;
  EXPECT_FALSE(mono->ToGray8(&err, nullptr));
  EXPECT_EQ(err, 0);
}

TEST_F(ConvertTest, MonoPaletteAlphaAndFlattening) {
  const std::vector<RGBQUAD> blackFirst = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  auto mono = ImageOf(MakeDib(8, 2, 1, blackFirst, [](int i, int, int) { return uint8_t(i == 0 ? 0x0F : 0); }));
  mono->NormalizeMonoPalette();
  EXPECT_EQ(Entry(*mono, 0), (RGBQUAD{255, 255, 255, 0}));
  EXPECT_EQ(RowOf(*mono->GetDib(), 0)[0], 0xF0);
  EXPECT_EQ(RowOf(*mono->GetDib(), 0)[1], 0xFF);
  const PackedDib once = *mono->GetDib();
  mono->NormalizeMonoPalette();  // entry 0 already the lighter: nothing happens
  EXPECT_EQ(*mono->GetDib(), once);

  // Pure red only becomes transparent under the key 0x0000FF.
  auto rgb = Colours24(4, 1, {{0, 0, 255}, {0, 0, 254}, {1, 0, 255}, {255, 0, 0}});
  const PackedDib alpha = DibToAlpha32(*rgb->GetDib(), 0x0000FF, 200);
  ASSERT_FALSE(alpha.empty());
  EXPECT_EQ(DibHeader(alpha).biBitCount, 32);
  const uint8_t* row = RowOf(alpha, 0);
  EXPECT_EQ((std::vector<uint8_t>{row[3], row[7], row[11], row[15]}), (std::vector<uint8_t>{0, 200, 200, 200}));
  EXPECT_EQ(row[2], 255);  // colours kept, not premultiplied

  auto opaque = rgb->ToAlphaImage(-1, 77, nullptr);
  ASSERT_TRUE(opaque);
  std::vector<uint32_t> v;
  opaque->GetAllPixelValues(v, 0);
  for (uint32_t p : v) EXPECT_EQ(p >> 24, 77u);

  auto argb = ImageOf(MakeDib(2, 1, 32, {}, [](int x, int, int b) {
    static const uint8_t px[2][4] = {{10, 20, 30, 0}, {10, 20, 30, 255}};
    return px[x][b];
  }));
  auto flat = argb->FlattenAlpha(nullptr);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->GetBitCount(), 24);
  EXPECT_EQ(Pixel(*flat, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*flat, 1, 0), 0x0A141Eu);
  EXPECT_FALSE(rgb->FlattenAlpha(nullptr));

  // CMYK pixels (Y, M, C, K) converted directly.
  auto cmyk = ImageOf(MakeDib(2, 1, 32, {}, [](int x, int, int b) { return uint8_t(x == 0 ? 0 : (b == 2 ? 255 : 0)); }));
  cmyk->SetCmyk(1);
  auto fromCmyk = cmyk->ToRgbFromCmyk(nullptr);
  ASSERT_TRUE(fromCmyk);
  EXPECT_FALSE(fromCmyk->IsCmyk());
  EXPECT_EQ(Pixel(*fromCmyk, 0, 0), 0xFFFFFFu);  // no ink: white
  EXPECT_EQ(Pixel(*fromCmyk, 1, 0) & 0xFF, 0u);  // full cyan: no red
  EXPECT_FALSE(rgb->ToRgbFromCmyk(nullptr));
}

TEST_F(ConvertTest, ConvertToDepthOfMatrix) {
  auto make = [](int bits) -> std::unique_ptr<VltImage> {
    switch (bits) {
      case 1: return ImageOf(MakeDib(9, 3, 1, GreyTable(2), [](int i, int, int) { return uint8_t(0xA5 + i); }));
      case 4: return ImageOf(MakeDib(9, 3, 4, GreyTable(16), [](int i, int y, int) { return uint8_t(i * 17 + y); }));
      case 8: return ImageOf(MakeDib(9, 3, 8, GreyTable(256), [](int x, int y, int) { return uint8_t(x * 20 + y); }));
      case 24: return ImageOf(Gradient24(9, 3));
      default:
        return ImageOf(MakeDib(9, 3, 32, {}, [](int x, int, int b) { return uint8_t(b == 3 ? (x % 2) * 255 : x * 9); }));
    }
  };
  for (int from : {1, 4, 8, 24, 32})
    for (int to : {1, 4, 8, 24, 32}) {
      auto image = make(from);
      auto target = make(to);
      VltImageAtDepth r = ConvertToDepthOf(image.get(), target.get());
      ASSERT_TRUE(r) << from << " -> " << to;
      EXPECT_EQ(r.image->GetBitCount(), to) << from << " -> " << to;
      EXPECT_EQ(r.IsSource(), from == to);
      if (from == to) {
        EXPECT_EQ(r.image, image.get());
      }
    }
  // 32 to 24 comes back flattened onto white.
  auto deep = make(32);
  auto target = make(24);
  VltImageAtDepth r = ConvertToDepthOf(deep.get(), target.get());
  EXPECT_EQ(Pixel(*r.image, 0, 0), 0xFFFFFFu);
  // Expansion of 2-bit pixels through the table.
  auto two = ImageOf(MakeDib(4, 1, 2, GreyTable(4), [](int, int, int) { return uint8_t(0x1B); }));
  auto rgb = two->Convert2To24(nullptr, nullptr);
  ASSERT_TRUE(rgb);
  std::vector<uint32_t> v;
  rgb->GetAllPixelValues(v, 0);
  EXPECT_EQ(v, (std::vector<uint32_t>{0, 0x555555, 0xAAAAAA, 0xFFFFFF}));
  auto other = make(8);
  EXPECT_FALSE(ConvertToDepthOf(two.get(), other.get()));
}
