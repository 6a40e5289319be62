#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/KwDib.h"
#include "graphics/colour/KwEqualizeDib.h"

namespace {

// A packed DIB with `colours` table entries and every pixel byte from `value(x, y, channel)`.
template <class Fn>
PackedDib MakeDib(int width, int height, int bits, uint32_t colours, Fn value) {
  BITMAPINFOHEADER like{};
  like.biClrUsed = colours;
  PackedDib dib = NewDib(&like, width, height, bits, nullptr, colours, 0);
  const int rows = height < 0 ? -height : height;
  const uint32_t stride = DibRowBytes(static_cast<uint32_t>(width * bits));
  uint8_t* pixels = dib.data() + 40 + colours * 4;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < bits / 8; ++c) pixels[y * stride + x * (bits / 8) + c] = value(x, y, c);
  return dib;
}

// A 32-bit header field, little-endian.
void SetField(PackedDib& dib, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) dib.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(EqualizeDib, AConstantImageBecomesMidGrey) {
  PackedDib dib = MakeDib(16, 16, 8, 256, [](int, int, int) { return uint8_t{37}; });
  const std::vector<uint8_t> table(dib.begin() + 40, dib.begin() + 40 + 1024);
  ASSERT_EQ(EqualizeDib(&dib), 1);
  for (size_t i = 40 + 1024; i < dib.size(); ++i) ASSERT_EQ(dib[i], 128) << i;
  EXPECT_TRUE(std::equal(table.begin(), table.end(), dib.begin() + 40));  // the table stays
}

TEST(EqualizeDib, EightBitsWithoutATableStartRightAfterTheHeader) {
  PackedDib dib = MakeDib(16, 16, 8, 0, [](int x, int y, int) { return uint8_t(x + 16 * y); });
  ASSERT_EQ(EqualizeDib(&dib), 1);
  // Every value once: n = 2, so value v takes level (v + 1) / 2.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(dib[40 + v], (v + 1) / 2) << v;
}

TEST(EqualizeDib, ChannelsOfTwentyFourBitsHaveTheirOwnHistograms) {
  // 7 x 5 pixels (rows padded), blue a ramp, green constant, red two values.
  PackedDib dib = MakeDib(7, 5, 24, 0, [](int x, int y, int c) {
    return uint8_t(c == 0 ? x * 30 + y : c == 1 ? 200 : (x < 3 ? 10 : 250));
  });
  ASSERT_EQ(EqualizeDib(&dib), 1);
  const uint32_t stride = DibRowBytes(7 * 24);
  std::vector<int> blue, green, red;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint8_t* p = dib.data() + 40 + y * stride + x * 3;
      blue.push_back(p[0]), green.push_back(p[1]), red.push_back(p[2]);
    }
  // n = 35 / 256 + 1 = 1: each value's level is the count of pixels at or below it.
  EXPECT_TRUE(std::all_of(green.begin(), green.end(), [](int v) { return v == 35; }));
  EXPECT_EQ(red.front(), 15);  // 15 pixels of 10
  EXPECT_EQ(red.back(), 35);
  std::vector<int> sorted = blue;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 35; ++i) EXPECT_EQ(sorted[size_t(i)], i + 1);
  // The row padding is left alone.
  EXPECT_EQ(dib[40 + 21], 0);
}

TEST(EqualizeDib, TopDownGivesTheBottomUpResult) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 90);
  const PackedDib source = MakeDib(33, 21, 24, 0, [&](int, int, int) { return uint8_t(byte(rng)); });
  PackedDib up = source, down = source;
  SetField(down, 8, static_cast<uint32_t>(-21));
  ASSERT_EQ(EqualizeDib(&up), 1);
  ASSERT_EQ(EqualizeDib(&down), 1);
  EXPECT_TRUE(std::equal(up.begin() + 40, up.end(), down.begin() + 40));
  EXPECT_NE(up, source);
}

TEST(EqualizeDib, RefusesWhatItCannotReadAndChangesNothing) {
  const PackedDib good = MakeDib(8, 8, 8, 4, [](int x, int, int) { return uint8_t(x); });
  struct Case {
    const char* what;
    size_t at;  // byte to change (SIZE_MAX: cut the block instead)
    uint32_t value;
    size_t cut;
  } cases[] = {
      {"header size 12", 0, 12, 0},
      {"1 bit", 14, 1, 0},
      {"32 bits", 14, 32, 0},
      {"negative width", 4, 0xFFFFFFF8u, 0},
      {"table past the end", 32, 0x40000000u, 0},
      {"rows past the end", 8, 1000000, 0},
      {"huge negative height", 8, 0x80000000u, 0},
      {"last row cut short", SIZE_MAX, 0, 1},
      {"header cut short", SIZE_MAX, 0, good.size() - 39},
  };
  for (const Case& c : cases) {
    PackedDib dib = good;
    if (c.at == SIZE_MAX) {
      dib.resize(dib.size() - c.cut);
    } else if (c.at == 14) {
      dib[14] = static_cast<uint8_t>(c.value), dib[15] = static_cast<uint8_t>(c.value >> 8);
    } else {
      SetField(dib, c.at, c.value);
    }
    const PackedDib before = dib;
    EXPECT_EQ(EqualizeDib(&dib), 0) << c.what;
    EXPECT_EQ(dib, before) << c.what;
  }
  EXPECT_EQ(EqualizeDib(static_cast<PackedDib*>(nullptr)), 0);
  // No pixels at all: done at once, even with a height that names 64 million empty rows.
  PackedDib empty = good;
  empty.resize(40 + 16);
  SetField(empty, 4, 0);
  SetField(empty, 8, 0x03D10300u);
  EXPECT_EQ(EqualizeDib(&empty), 1);
  EXPECT_EQ(EqualizeDib(nullptr, 100), 0);
}
