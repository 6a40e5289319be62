// Cutting and enlarging DIBs by pixel repetition, with the no-data fill and the growth of
// 8- and 24-bit data into it.
#include <gtest/gtest.h>

#include <vector>

#include "render/background/images/DibCropMagnify.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::MakeDib;

// Pixel (x, y) of a 24-bit DIB, y counting stored rows.
COLORREF At(const PackedDib& dib, int x, int row) { return ViewDib(&dib)->Pixel(x, row) & 0xFFFFFF; }

TEST(DibCropMagnify, RepeatsEachPixelInAFactorByFactorBlock) {
  const COLORREF c[4] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)};
  const PackedDib src = MakeDib(2, 2, [&](int x, int y) { return c[y * 2 + x]; });
  const PackedDib out = DibCropMagnify(0, 0, 2, 2, 3, &src);
  const auto v = ViewDib(&out);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Width(), 6);
  EXPECT_EQ(v->Height(), 6);
  EXPECT_EQ(v->header.biSizeImage, 20u * 6);  // 18 bytes a row, padded to 20
  EXPECT_EQ(out.size(), 40 + 20u * (6 + 2)) << "two spare rows";
  for (int row = 0; row < 6; ++row)
    for (int x = 0; x < 6; ++x) {
      // Stored row r of the result repeats stored row r / 3 of the source.
      const int srcRow = row / 3, srcX = x / 3;
      EXPECT_EQ(At(out, x, row), ViewDib(&src)->Pixel(srcX, srcRow) & 0xFFFFFF) << x << "," << row;
    }
  const PackedDib copy = DibCropMagnify(0, 0, 2, 2, 1, &src);
  EXPECT_EQ(DibHeader(copy), DibHeader(src));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At(copy, i % 2, i / 2), At(src, i % 2, i / 2)) << "factor 1 copies";
}

TEST(DibCropMagnify, FillsOutsideTheSourceAndGrowsTheDataIntoTheFill) {
  const PackedDib src = MakeDib(2, 2, [](int, int) { return RGB(10, 20, 30); });
  // x0 = -1: the first f columns are outside; the first data column is copied into the
  // last of them.
  PackedDib out = DibCropMagnify(-1, 0, 2, 2, 2, &src);
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(At(out, 0, row), 0xFFFFFFu);
    EXPECT_EQ(At(out, 1, row), RGB(10, 20, 30));
    EXPECT_EQ(At(out, 3, row), RGB(10, 20, 30));
  }
  // Past the right edge only W * available / w columns are processed; the rest keep the fill.
  out = DibCropMagnify(1, 0, 3, 2, 1, &src);
  EXPECT_EQ(At(out, 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(At(out, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(At(out, 2, 0), 0xFFFFFFu);
  // Rows below the source's first stored row stay filled, and the first data row grows
  // into the one before it.
  out = DibCropMagnify(0, -1, 2, 2, 2, &src);
  EXPECT_EQ(At(out, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(out, 0, 1), RGB(10, 20, 30));
  EXPECT_EQ(At(out, 0, 2), RGB(10, 20, 30));
}

TEST(DibCropMagnify, OnlyAllThreeBytesAtTwoFiftyFiveAreNoData) {
  const PackedDib src = MakeDib(2, 1, [](int x, int) { return x ? RGB(255, 255, 255) : RGB(0, 255, 255); });
  const PackedDib out = DibCropMagnify(0, 0, 3, 1, 1, &src);
  EXPECT_EQ(At(out, 1, 0), RGB(0, 255, 255)) << "the data pixel grew over the white one";
}

TEST(DibCropMagnify, PaletteImagesFillWithTheBrighterEntryOrTheHighestIndex) {
  for (bool blackFirst : {true, false}) {
    std::vector<uint8_t> table = {0, 0, 0, 0, 255, 255, 255, 0};
    if (!blackFirst) std::swap_ranges(table.begin(), table.begin() + 4, table.begin() + 4);
    PackedDib mono = NewDib(nullptr, 1, 1, 1, table.data(), 2, 0);
    const PackedDib out = DibCropMagnify(-1, 0, 2, 1, 1, &mono);
    EXPECT_EQ(At(out, 0, 0), 0xFFFFFFu) << "black first: " << blackFirst;
  }
  std::vector<uint8_t> table(4 * 256, 0);
  PackedDib eight = NewDib(nullptr, 1, 1, 8, table.data(), 256, 0);
  PackedDib out = DibCropMagnify(-1, 0, 2, 1, 1, &eight);
  EXPECT_EQ(ViewDib(&out)->StoredRow(0)[0], 255);
  PackedDib four = NewDib(nullptr, 1, 1, 4, table.data(), 16, 0);
  out = DibCropMagnify(-1, 0, 2, 1, 1, &four);
  EXPECT_EQ(ViewDib(&out)->StoredRow(0)[0] >> 4, 15);
}

TEST(DibCropMagnify, RefusesEmptyOutsideAndOversizedResults) {
  const PackedDib src = MakeDib(2, 2, [](int, int) { return 0u; });
  EXPECT_TRUE(DibCropMagnify(0, 0, 0, 2, 3, &src).empty());
  EXPECT_TRUE(DibCropMagnify(0, 0, 2, 2, 0, &src).empty());
  EXPECT_TRUE(DibCropMagnify(2, 0, 2, 2, 1, &src).empty()) << "wholly right of the source";
  EXPECT_TRUE(DibCropMagnify(0, 2, 2, 2, 1, &src).empty()) << "wholly above the source";
  EXPECT_TRUE(DibCropMagnify(0, 0, 2, 2, 1, nullptr).empty());
  // 20,000 x 20,000 at 24 bits is 1.2 GB: refused before anything is allocated.
  EXPECT_TRUE(DibCropMagnify(0, 0, 20000, 20000, 1, &src).empty());
  EXPECT_TRUE(DibCropMagnify(0, 0, 2, 2, 1 << 30, &src).empty());
  EXPECT_FALSE(DibCropMagnify(0, 0, 2, 2, 1000, &src).empty());
}

}  // namespace
