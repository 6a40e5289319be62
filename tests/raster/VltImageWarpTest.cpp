#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"

using namespace raster_test;

namespace {

class WarpTest : public RasterTest {};

uint32_t Pixel(const VltImage& image, int x, int y) {
  uint32_t v = 0;
  EXPECT_EQ(image.GetPixelValue(x, y, v), 1) << x << "," << y;
  return v;
}

std::vector<uint32_t> Values(const VltImage& image) {
  std::vector<uint32_t> v;
  image.GetAllPixelValues(v, 0);
  return v;
}

std::vector<_FPOINT> Quad(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  return {{x0, y0, 0}, {x1, y1, 0}, {x2, y2, 0}, {x3, y3, 0}};
}

}  // namespace

TEST_F(WarpTest, WarpIdentityMirrorAndMargins) {
  auto image = ImageOf(Gradient24(5, 4));
  auto same = image->WarpQuad(5, 4, Quad(0, 0, 5, 0, 5, 4, 0, 4).data(), nullptr, nullptr);
  ASSERT_TRUE(same);
  EXPECT_EQ(Values(*same), Values(*image));
  auto mirror = image->WarpQuad(5, 4, Quad(5, 0, 0, 0, 0, 4, 5, 4).data(), nullptr, nullptr);
  ASSERT_TRUE(mirror);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(*mirror, x, y), Pixel(*image, 4 - x, y));

  auto big = ImageOf(MakeDib(100, 100, 24, {}, [](int, int, int) { return uint8_t(0x20); }));
  const int32_t margins[4] = {10, 10, 10, 10};
  int32_t err = 5;
  auto framed = big->WarpQuadEx(100, 100, Quad(0, 0, 100, 0, 100, 100, 0, 100).data(), margins, &err, nullptr);
  ASSERT_TRUE(framed);
  EXPECT_EQ(err, 5);  // kept on success
  EXPECT_EQ(framed->GetWidth(), 120);
  EXPECT_EQ(framed->GetHeight(), 120);
  EXPECT_EQ(Pixel(*framed, 9, 60), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*framed, 10, 60), 0x202020u);
  EXPECT_EQ(Pixel(*framed, 109, 109), 0x202020u);
  EXPECT_EQ(Pixel(*framed, 110, 109), 0xFFFFFFu);

  // The background setting; positions outside the source take it.
  KwWriteProfileColor(u"VltImageImpl", u"BackColor", 0x0000FF);
  auto outside = image->WarpQuad(5, 4, Quad(-5, 0, 5, 0, 5, 4, -5, 4).data(), nullptr, nullptr);
  ASSERT_TRUE(outside);
  EXPECT_EQ(Pixel(*outside, 0, 0), 0x0000FFu);  // stored blue 0, green 0, red 0xFF
  EXPECT_EQ(Pixel(*outside, 3, 0), Pixel(*image, 1, 0));

  EXPECT_FALSE(image->WarpQuad(0, 4, Quad(0, 0, 5, 0, 5, 4, 0, 4).data(), nullptr, nullptr));
}

TEST_F(WarpTest, WarpFrameFollowsTheQuadrilateral) {
  // Frame corners are pixel edges: an identity warp keeps the frame, the left half of the
  // picture gets the left half of the frame.
  auto image = ImageOf(Gradient24(20, 10));
  PlaneFrame(*image, 1000, 2000, 1200, 2100);
  auto same = image->WarpQuad(20, 10, Quad(0, 0, 20, 0, 20, 10, 0, 10).data(), nullptr, nullptr);
  auto half = image->WarpQuad(10, 10, Quad(0, 0, 10, 0, 10, 10, 0, 10).data(), nullptr, nullptr);
  ASSERT_TRUE(same && half);
  _FPOINT a[4], b[4], c[4];
  image->GetCorners(a);
  same->GetCorners(b);
  half->GetCorners(c);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(b[k].x, a[k].x, 1e-6) << k;
    EXPECT_NEAR(b[k].y, a[k].y, 1e-6) << k;
  }
  EXPECT_NEAR(c[0].x, 1000, 1e-6);  // bottom-left
  EXPECT_NEAR(c[0].y, 2000, 1e-6);
  EXPECT_NEAR(c[2].x, 1100, 1e-6);  // top-right
  EXPECT_NEAR(c[2].y, 2100, 1e-6);
}

TEST_F(WarpTest, FourBitPixelsBesideTheBackgroundKeepBothNibbles) {
  // A 3-pixel 4-bit row of indexes 1, 2, 3 placed with a one-pixel white margin each side:
  // the odd columns share their byte with background nibbles.
  auto image = ImageOf(MakeDib(3, 1, 4, GreyTable(16), [](int i, int, int) { return uint8_t(i == 0 ? 0x12 : 0x30); }));
  const int32_t margins[4] = {1, 1, 1, 1};
  auto framed = image->WarpQuadEx(3, 1, Quad(0, 0, 3, 0, 3, 1, 0, 1).data(), margins, nullptr, nullptr);
  ASSERT_TRUE(framed);
  std::vector<uint32_t> row;
  framed->GetPixelValues(0, 1, 4, 1, row, 0);
  EXPECT_EQ(row, (std::vector<uint32_t>{15, 1, 2, 3, 15}));
}

TEST_F(WarpTest, ResizeNearestAreaAndFrame) {
  auto image = ImageOf(MakeDib(4, 4, 8, GreyTable(256), [](int x, int y, int) { return uint8_t(x + 10 * y); }));
  PlaneFrame(*image, 0, 0, 400, 400);
  auto half = VltImage::Resize(image.get(), 2, 2, 0, nullptr);
  ASSERT_TRUE(half);
  EXPECT_EQ(Values(*half), (std::vector<uint32_t>{11, 13, 31, 33}));
  _FPOINT a[4], b[4];
  image->GetCorners(a);
  half->GetCorners(b);
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(a[k].x, b[k].x);
    EXPECT_DOUBLE_EQ(a[k].y, b[k].y);
  }
  // The kit's area resampling averages 24-bit pixels.
  auto rgb = ImageOf(MakeDib(2, 2, 24, {}, [](int x, int y, int) { return uint8_t(x * 100 + y * 40); }));
  auto one = VltImage::Resize(rgb.get(), 1, 1, 1, nullptr);
  ASSERT_TRUE(one);
  EXPECT_EQ(Pixel(*one, 0, 0), 0x464646u);  // (0 + 100 + 40 + 140) / 4 = 70
  // ResampleInto refuses another depth and leaves the destination alone.
  const PackedDib before = *image->GetDib();
  EXPECT_EQ(rgb->ResampleInto(*image, 1, nullptr), 0);
  EXPECT_EQ(*image->GetDib(), before);
}

TEST_F(WarpTest, JoinAndAnaglyph) {
  auto first = ImageOf(MakeDib(100, 50, 24, {}, [](int, int, int) { return uint8_t(0x10); }));
  auto second = ImageOf(MakeDib(60, 80, 24, {}, [](int, int, int) { return uint8_t(0x80); }));
  auto joined = JoinImages(first.get(), second.get(), 2, 0);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->GetWidth(), 160);
  EXPECT_EQ(joined->GetHeight(), 80);
  EXPECT_EQ(Pixel(*joined, 99, 49), 0x101010u);
  EXPECT_EQ(Pixel(*joined, 99, 50), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*joined, 100, 79), 0x808080u);
  auto below = JoinImages(first.get(), second.get(), 3, 10);  // overlap: darker kept
  ASSERT_TRUE(below);
  EXPECT_EQ(below->GetHeight(), 120);
  EXPECT_EQ(Pixel(*below, 5, 45), 0x101010u);
  EXPECT_EQ(Pixel(*below, 5, 60), 0x808080u);

  auto eight = ImageOf(MakeDib(4, 4, 8, GreyTable(256), [](int, int, int) { return uint8_t(7); }));
  auto mixed = JoinImages(eight.get(), first.get(), 0, 0);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->GetBitCount(), 24);
  EXPECT_EQ(Pixel(*mixed, 0, 50), 0x070707u);  // the first image below the second

  for (int g : {0, 1, 77, 128, 200, 255}) {
    auto grey = ImageOf(MakeDib(8, 2, 24, {}, [g](int, int, int) { return uint8_t(g); }));
    auto ana = MakeAnaglyph(grey.get(), grey.get(), 0);
    ASSERT_TRUE(ana);
    const uint32_t v = Pixel(*ana, 3, 1);  // blue << 16 | green << 8 | red
    EXPECT_EQ(v >> 16, uint32_t(g)) << g;
    EXPECT_EQ(v & 0xFF, uint32_t(g)) << g;
    const int green = int((v >> 8) & 0xFF);
    EXPECT_TRUE(green == g || green == g - 1) << g << " " << green;
  }
  auto grey = ImageOf(MakeDib(12, 2, 24, {}, [](int, int, int) { return uint8_t(90); }));
  auto shifted = MakeAnaglyph(grey.get(), grey.get(), 5);
  ASSERT_TRUE(shifted);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(Pixel(*shifted, x, 0) == 0xFFFFFFu, x >= 7) << x;
  auto other = ImageOf(Gradient24(11, 2));
  EXPECT_FALSE(MakeAnaglyph(grey.get(), other.get(), 0));
}
