#include <gtest/gtest.h>

#include <random>

#include "foundation/KwProgress.h"
#include "model/topology/RasterThin.h"
#include "tests/model/TwoColourBitmap.h"

using namespace model_test;

namespace {

Grid Thinned(const Grid& g, int ring = 64, bool darkIsOne = true) {
  PackedDib dib = DibFrom(g, darkIsOne);
  EXPECT_EQ(ThinTwoColourDib(dib, ring, nullptr), 1);
  return GridOf(dib, darkIsOne);
}

bool HasSquareBlock(const Grid& g) {
  for (int y = 0; y + 1 < g.h; ++y)
    for (int x = 0; x + 1 < g.w; ++x)
      if (g.get(x, y) && g.get(x + 1, y) && g.get(x, y + 1) && g.get(x + 1, y + 1)) return true;
  return false;
}

bool IsSubset(const Grid& a, const Grid& b) {
  for (size_t i = 0; i < a.px.size(); ++i)
    if (a.px[i] && !b.px[i]) return false;
  return true;
}

// A thick horizontal bar becomes one connected line one pixel wide that runs along it.
void ExpectBarThinsToLine(int thickness, int length, int ring) {
  Grid g(length + 20, thickness + 20);
  g.Fill(10, 10, 10 + length, 10 + thickness);
  const Grid t = Thinned(g, ring);
  EXPECT_TRUE(IsSubset(t, g));
  EXPECT_EQ(Components(t, 1, true), 1);
  EXPECT_FALSE(HasSquareBlock(t));
  // It spans most of the bar's length.
  int minX = g.w, maxX = -1;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      if (t.get(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x);
  EXPECT_GE(maxX - minX, length - thickness - 2);
}

}  // namespace

TEST(RasterThin, ThickBarsBecomeOneConnectedLine) {
  ExpectBarThinsToLine(5, 100, 64);
  // Far more passes than a signed byte can number: each must still read its own marks.
  ExpectBarThinsToLine(300, 700, 300 + 20 + 16);
}

TEST(RasterThin, ThinFiguresAreKept) {
  const std::vector<std::vector<std::string>> cases = {
      {".....", "..#..", "....."},
      {"............", ".##########.", "............"},
      {"......", ".#....", "..#...", "...#..", "....#.", "......"},
  };
  for (const auto& rows : cases) {
    const Grid g = GridFrom(rows);
    EXPECT_EQ(Thinned(g), g) << rows[1];
  }
}

TEST(RasterThin, TwoPixelLineKeepsOnePixel) {
  Grid g(30, 6);
  g.Fill(2, 2, 28, 4);
  const Grid t = Thinned(g);
  EXPECT_EQ(Components(t, 1, true), 1);
  EXPECT_FALSE(HasSquareBlock(t));
  EXPECT_GE(t.Count(), 20);
}

TEST(RasterThin, PaletteOrderAndBorderDoNotMatter) {
  Grid inner(40, 12);
  inner.Fill(0, 0, 40, 5);  // touches the top, left and right border
  inner.Fill(15, 0, 20, 12);
  const Grid a = Thinned(inner, 64, true);
  EXPECT_EQ(Thinned(inner, 64, false), a);
  // The same figure with a background margin thins the same way.
  Grid framed(44, 16);
  for (int y = 0; y < inner.h; ++y)
    for (int x = 0; x < inner.w; ++x) framed.at(x + 2, y + 2) = inner.get(x, y);
  const Grid b = Thinned(framed);
  for (int y = 0; y < inner.h; ++y)
    for (int x = 0; x < inner.w; ++x) EXPECT_EQ(a.get(x, y), b.get(x + 2, y + 2)) << x << "," << y;
  EXPECT_EQ(Components(a, 1, true), 1);
  EXPECT_FALSE(HasSquareBlock(a));
}

TEST(RasterThin, AllRowsOfAShortPieceAreWrittenBack) {
  Grid g(50, 10);
  g.Fill(5, 2, 45, 7);
  g.at(1, 9) = 1;  // the last row is written back too
  const Grid t = Thinned(g, 64);
  EXPECT_FALSE(HasSquareBlock(t));
  EXPECT_EQ(t.get(1, 9), 1);
  EXPECT_EQ(Components(t, 1, true), 2);
}

TEST(RasterThin, RefusesOtherImages) {
  const uint8_t colors[12] = {0, 0, 0, 0, 255, 255, 255, 0, 9, 9, 9, 0};
  PackedDib three = NewDib(nullptr, 8, 8, 1, colors, 3, 0xFF);
  const PackedDib before = three;
  EXPECT_EQ(ThinTwoColourDib(three, 64, nullptr), 0);
  EXPECT_EQ(three, before);
  PackedDib eight = NewDib(nullptr, 8, 8, 8, colors, 2, 0xFF);
  EXPECT_EQ(ThinTwoColourDib(eight, 64, nullptr), 0);
  PackedDib empty;
  EXPECT_EQ(ThinTwoColourDib(empty, 64, nullptr), 0);
}

TEST(RasterThin, CancelKeepsUnwrittenRows) {
  struct Cancel : KwProgress {
    int32_t SetPos(int64_t, int64_t) override { return 1; }
  } cancel;
  Grid g(20, 200);
  g.Fill(2, 0, 18, 200);
  PackedDib dib = DibFrom(g);
  EXPECT_EQ(ThinTwoColourDib(dib, 64, &cancel), 0);
  const Grid t = GridOf(dib);
  EXPECT_EQ(t.get(2, 199), 1);  // not reached: untouched
  EXPECT_LT(t.Count(), g.Count());
}

TEST(RasterThin, RandomBlobsKeepTheirTopology) {
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    const Grid g = RandomBlobs(rng, 48, 40);
    const Grid t = Thinned(g);
    ASSERT_TRUE(IsSubset(t, g)) << i;
    EXPECT_EQ(Components(t, 1, true), Components(g, 1, true)) << i;
    EXPECT_EQ(Components(t, 0, false, true), Components(g, 0, false, true)) << i;
    EXPECT_EQ(Thinned(t), t) << i;
  }
}
