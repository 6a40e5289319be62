#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "foundation/KwProgress.h"
#include "raster/image/DibNormalize16Bit.h"
#include "raster/kit/KitImage.h"

using namespace raster_test;

namespace {

// A 16-bit grey DIB whose samples (little-endian) are given per pixel, top row first.
PackedDib Grey16(int width, int height, const std::vector<uint16_t>& samples) {
  return MakeDib(width, height, 16, {}, [&](int x, int y, int b) {
    const uint16_t v = samples[size_t(y * width + x) % samples.size()];
    return uint8_t(b == 0 ? v & 0xFF : v >> 8);
  });
}

// 48- or 64-bit pixels, every pixel the same samples (0, 1, 2[, 3]).
PackedDib Wide(int bits, std::vector<uint16_t> samples) {
  return MakeDib(2, 2, bits, {}, [&](int, int, int b) {
    const uint16_t v = samples[size_t(b / 2)];
    return uint8_t(b % 2 == 0 ? v & 0xFF : v >> 8);
  });
}

uint8_t GreyAt(const PackedDib& dib, int x, int storedRow) { return RowOf(dib, storedRow)[x]; }

// Counts the reports and stops at the given one.
struct CountingProgress : KwProgress {
  uint32_t GetStepMask(uint64_t, uint32_t) override { return 1; }  // every odd row reports
  int32_t SetPos(int64_t done, int64_t total) override {
    positions.emplace_back(done, total);
    return int32_t(positions.size()) == stopAt;
  }
  std::vector<std::pair<int64_t, int64_t>> positions;
  int stopAt = -1;
};

}  // namespace

TEST(SampleReduction, GreySamplesByRule) {
  struct Case {
    const char* what;
    int32_t sourceBits, flags;
    uint8_t at1000, at2000, at3000;
  };
  const Case cases[] = {
      {"stretch between the smallest and largest", 8, 9, 0, 127, 255},
      {"scale by the largest", 8, 1, 85, 170, 255},
      {"shift by source bits - 8", 12, 0, 62, 125, 187},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackedDib dib = Grey16(3, 1, {1000, 2000, 3000});
    ASSERT_TRUE(DibNormalize16Bit(dib, c.sourceBits, c.flags, nullptr));
    const BITMAPINFOHEADER h = DibHeader(dib);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(dib.size(), 40u + 1024 + 4);
    EXPECT_EQ(dib[40 + 4 * 200], 200);  // the grey table
    EXPECT_EQ(GreyAt(dib, 0, 0), c.at1000);
    EXPECT_EQ(GreyAt(dib, 1, 0), c.at2000);
    EXPECT_EQ(GreyAt(dib, 2, 0), c.at3000);
  }
  // All samples 0 with flags 9: everything 0 (the largest stays 1).
  PackedDib zeros = Grey16(4, 2, {0});
  ASSERT_TRUE(DibNormalize16Bit(zeros, 8, 9, nullptr));
  EXPECT_EQ(GreyAt(zeros, 3, 1), 0);
}

TEST(SampleReduction, SmallGreyDibGrowsBehindItsTable) {
  std::vector<uint16_t> samples;
  for (int i = 0; i < 64; ++i) samples.push_back(uint16_t(i * 1000));
  PackedDib dib = Grey16(8, 8, samples);
  const size_t before = dib.size();
  ASSERT_TRUE(DibNormalize16Bit(dib, 16, 0, nullptr));
  EXPECT_GT(dib.size(), before);
  EXPECT_EQ(dib.size(), 40u + 1024 + 64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GreyAt(dib, x, 7 - y), uint8_t((y * 8 + x) * 1000 >> 8));
}

TEST(SampleReduction, ColourSamplesAndTheirOrder) {
  // A red pixel with its samples in red, green, blue order.
  PackedDib red = Wide(48, {0xFFFF, 0, 0});
  PackedDib ordered = red;
  ASSERT_TRUE(DibNormalize16Bit(red, 8, 0, nullptr));
  ASSERT_TRUE(DibNormalize16Bit(ordered, 8, 0x4, nullptr));
  EXPECT_EQ(DibHeader(red).biBitCount, 24);
  EXPECT_EQ(std::vector<uint8_t>(RowOf(red, 0), RowOf(red, 0) + 3), (std::vector<uint8_t>{0x00, 0x00, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(RowOf(ordered, 0), RowOf(ordered, 0) + 3), (std::vector<uint8_t>{0xFF, 0x00, 0x00}));
  PackedDib alpha = Wide(64, {0x1000, 0x2000, 0x3000, 0x7777});
  ASSERT_TRUE(DibNormalize16Bit(alpha, 8, 0, nullptr));
  EXPECT_EQ(DibHeader(alpha).biBitCount, 24);
  EXPECT_EQ(alpha.size(), 40u + 2 * 8);
  EXPECT_EQ(std::vector<uint8_t>(RowOf(alpha, 1), RowOf(alpha, 1) + 6),
            (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x30, 0x20, 0x10}));
  // Other depths are left alone.
  PackedDib rgb = Gradient24(3, 3);
  const PackedDib copy = rgb;
  EXPECT_FALSE(DibNormalize16Bit(rgb, 8, 9, nullptr));
  EXPECT_EQ(rgb, copy);
}

TEST(SampleReduction, ProgressCountsBothPasses) {
  PackedDib dib = Grey16(2, 4, {5});
  CountingProgress progress;
  ASSERT_TRUE(DibNormalize16Bit(dib, 8, 9, &progress));
  // Rows 1 and 3 of 4, counted after the scan pass.
  ASSERT_EQ(progress.positions.size(), 2u);
  EXPECT_EQ(progress.positions[0], (std::pair<int64_t, int64_t>{5, 8}));
  EXPECT_EQ(progress.positions[1], (std::pair<int64_t, int64_t>{7, 8}));
}

TEST(SampleReduction, KitReductionAndItsCancel) {
  KitImage image{Grey16(2, 4, {0x1234})};
  PackedDib out = KitImageReduceSamples(image, 4 << 16, nullptr);
  EXPECT_EQ(DibHeader(out).biBitCount, 8);
  EXPECT_EQ(GreyAt(out, 0, 0), 0x23);  // shifted by 4, cut to 8 bits
  KitImage scaled{Grey16(2, 1, {100, 400})};
  out = KitImageReduceSamples(scaled, kKitReduceScale, nullptr);
  EXPECT_EQ(GreyAt(out, 0, 0), 63);
  EXPECT_EQ(GreyAt(out, 1, 0), 255);
  KitImage colour{Wide(48, {0xFF00, 0x8000, 0x0100})};
  out = KitImageReduceSamples(colour, 8 << 16, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(RowOf(out, 0), RowOf(out, 0) + 3), (std::vector<uint8_t>{0x01, 0x80, 0xFF}));
  KitImage kept{Grey16(2, 2, {7})};
  EXPECT_EQ(DibHeader(KitImageReduceSamples(kept, kKitReduceKeep, nullptr)).biBitCount, 16);

  // A cancel hands the picture back as it came.
  const PackedDib original = Grey16(3, 6, {1000, 2000});
  KitImage cancelled{original};
  CountingProgress progress;
  progress.stopAt = 2;
  out = KitImageReduceSamples(cancelled, 8 << 16, &progress);
  EXPECT_EQ(out, original);
}
