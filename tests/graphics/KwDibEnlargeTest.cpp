#include "graphics/KwDibEnlarge.h"

#include <gtest/gtest.h>

#include "DibTestSupport.h"

TEST(KwDibEnlarge, BinomialKernels) {
  KwArray<int64_t> k;
  EXPECT_EQ(MakeBinomialKernel(3, k), 3);
  EXPECT_EQ(k.Vector(), (std::vector<int64_t>{1, 2, 1, 2, 4, 2, 1, 2, 1}));
  EXPECT_EQ(MakeBinomialKernel(4, k), 5);
  EXPECT_EQ((std::vector<int64_t>(k.Vector().begin(), k.Vector().begin() + 5)), (std::vector<int64_t>{1, 4, 6, 4, 1}));
  EXPECT_EQ(MakeBinomialKernel(1, k), 3);
  EXPECT_EQ(MakeBinomialKernel(21, k), 21);
  EXPECT_EQ(k.GetSize(), 441);
  EXPECT_EQ(k[220], int64_t{184756} * 184756);  // the centre weight needs more than 32 bits
  EXPECT_EQ(MakeBinomialKernel(1001, k), kMaxBinomialKernel);
}

TEST(KwDibEnlarge, ReplicationMakesBlocksAndSmoothingBlendsTheirEdges) {
  const PackedDib d = dib_test::Make(2, 2, 24, {}, [](int x, int r) { return (x + r) % 2 ? 0xFFFFFFu : 0u; });
  const PackedDib plain = EnlargeDib(&d, 3, 0);
  auto v = ViewDib(&plain);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->Width(), 6);
  for (int r = 0; r < 6; ++r)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(v->Pixel(x, r), ((x / 3 + r / 3) % 2) ? 0xFFFFFFu : 0u);
  const PackedDib smooth = EnlargeDib(&d, 3, kEnlargeSmooth);
  auto s = ViewDib(&smooth);
  ASSERT_TRUE(s);
  const COLORREF edge = s->Pixel(2, 0);
  EXPECT_GT(GetRValue(edge), 0);
  EXPECT_LT(GetRValue(edge), 255);
  EXPECT_EQ(s->Pixel(0, 0), 0u);  // the corner's window is mostly black, weighted to its centre
  // Factor 2 never smooths; a uniform picture stays uniform under smoothing.
  EXPECT_EQ(EnlargeDib(&d, 2, kEnlargeSmooth), EnlargeDib(&d, 2, 0));
  const PackedDib u = dib_test::Solid24(2, 2, 7, 8, 9);
  const PackedDib big = EnlargeDib(&u, 20, kEnlargeSmooth);
  auto b = ViewDib(&big);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 40);
  for (int r = 0; r < 40; r += 13)
    for (int x = 0; x < 40; x += 7) EXPECT_EQ(b->Pixel(x, r), RGB(9, 8, 7));
}

TEST(KwDibEnlarge, PaletteDibsKeepTheirTableAndLowDepthsAreRefused) {
  const PackedDib d8 = dib_test::Make(2, 1, 8, {RGBQUAD{1, 2, 3, 0}, RGBQUAD{4, 5, 6, 0}}, [](int x, int) { return uint32_t(x); });
  const PackedDib e = EnlargeDib(&d8, 2, 0);
  auto v = ViewDib(&e);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->colorCount, 2u);
  EXPECT_EQ(v->Pixel(3, 1), RGB(6, 5, 4));
  const PackedDib d4 = dib_test::Make(2, 1, 4, std::vector<RGBQUAD>(2), [](int, int) { return 0u; });
  const PackedDib d1 = dib_test::Make(2, 1, 1, std::vector<RGBQUAD>(2), [](int, int) { return 0u; });
  EXPECT_TRUE(EnlargeDib(&d4, 2, 0).empty());
  EXPECT_TRUE(EnlargeDib(&d1, 2, 0).empty());
  EXPECT_TRUE(EnlargeDib(nullptr, 2, 0).empty());
  EXPECT_TRUE(SmoothDibKernel(&d8, std::vector<int64_t>(9, 1).data(), 3).empty());
}
