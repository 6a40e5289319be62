#include <gtest/gtest.h>

#include "PolyMaskTestSupport.h"
#include "graphics/mask/PolyMaskBuf.h"
#include "graphics/mask/PolyToTrapzoids.h"

using namespace polymask_test;

namespace {

// A PolyMaskBuf bound to a cleared mask of w x h (through a polygon that sets nothing), so
// that single trapezoids can be handed to it.
struct Bound {
  PolyMaskBuf buf;
  int w, h;
  std::vector<uint8_t> mask;
  Bound(int width, int height) : w(width), h(height), mask(size_t(RowBytes(width) * height), 0) {
    const POINT away[3] = {{-50, -50}, {-40, -50}, {-40, -40}};
    buf.Rasterize(away, nullptr, 3, w, h, int32_t(RowBytes(w)), mask.data(), nullptr, nullptr);
  }
  std::vector<int> Row(int y) const {
    std::vector<int> xs;
    for (int x = 0; x < w; ++x)
      if (Bit(mask, w, x, y)) xs.push_back(x);
    return xs;
  }
};

std::vector<int> Range(int a, int b) {
  std::vector<int> v;
  for (int x = a; x <= b; ++x) v.push_back(x);
  return v;
}

}  // namespace

TEST(PolyMaskBuf, TrapezoidsAreWidenedToWholePixels) {
  Bound b(24, 8);
  EXPECT_EQ(b.buf.OnTrapezoid(0, 1, 2.3, 7.6, 2.3, 7.6), 0);
  EXPECT_EQ(b.Row(0), Range(2, 8));
  EXPECT_TRUE(b.buf.Drawn());
  // An apex row whose ends meet sets nothing; below it the interpolated ends widen.
  EXPECT_EQ(b.buf.OnTrapezoid(2, 6, 5, 5, 1, 9), 0);
  EXPECT_TRUE(b.Row(2).empty());
  EXPECT_EQ(b.Row(3), Range(4, 6));
}

TEST(PolyMaskBuf, RowsAndColumnsOutsideTheMaskAreCut) {
  Bound b(20, 5);
  b.buf.OnTrapezoid(-3, 100, -5.5, 100, -5.5, 100);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(b.Row(y), Range(0, 19)) << y;
}

TEST(PolyMaskBuf, LabelWithoutClipStaysInTheMask) {
  PolyMaskBuf buf;
  std::vector<uint8_t> mask(size_t(RowBytes(20) * 20), 0);
  const POINT big[4] = {{-100, -100}, {10, -100}, {10, 10}, {-100, 10}};
  _FPOINT label;
  ASSERT_EQ(buf.Rasterize(big, nullptr, 4, 20, 20, int32_t(RowBytes(20)), mask.data(), &label, nullptr), 1);
  EXPECT_GE(label.x, 0);
  EXPECT_LE(label.x, 10);
  EXPECT_GE(label.y, 0);
  EXPECT_LE(label.y, 10);
  EXPECT_EQ(CountBits(mask), 11 * 10);
  // Outside the mask nothing is set.
  std::vector<uint8_t> none(mask.size(), 0);
  const POINT away[3] = {{30, 30}, {40, 30}, {40, 40}};
  EXPECT_EQ(buf.Rasterize(away, nullptr, 3, 20, 20, int32_t(RowBytes(20)), none.data(), nullptr, nullptr), 0);
  EXPECT_EQ(CountBits(none), 0);
  // A row stride too short for the width is refused rather than written past.
  EXPECT_EQ(buf.Rasterize(big, nullptr, 4, 20, 20, 2, none.data(), nullptr, nullptr), 0);
  EXPECT_EQ(CountBits(none), 0);
}

TEST(PolyMaskBuf, AgreesWithTheReferenceRasteriserButOnEdgePixels) {
  PolyMaskBuf buf;
  for (const ReferenceCase& rc : LoadReference()) {
    std::vector<uint8_t> mask(rc.mask.size(), 0);
    const auto pts = rc.polygon.DevicePoints();
    const auto flags = rc.polygon.Flags();
    buf.Rasterize(pts.data(), rc.polygon.FlagsOrNull(flags), int32_t(pts.size()), rc.width, rc.height,
                  int32_t(RowBytes(rc.width)), mask.data(), nullptr, nullptr);
    for (int y = 0; y < rc.height; ++y)
      for (int x = 0; x < rc.width; ++x)
        if (Bit(mask, rc.width, x, y) != Bit(rc.mask, rc.width, x, y)) {
          // Ends widened to whole pixels and interpolated in integers: up to two pixels.
          EXPECT_LT(rc.polygon.DistanceToBoundary(x, y), 2.0 + 1e-9) << x << "," << y;
        }
  }
}

TEST(PolyToTrapzoids, KeepsTheFourCornersOfEveryBandWithTheirHeights) {
  PolyToTrapzoids t;
  EXPECT_EQ(t.OnTrapezoid(5, 5, 0, 1, 2, 3, 0, 0, 0, 0), 0);
  EXPECT_TRUE(t.Corners().empty());
  EXPECT_EQ(t.OnTrapezoid(0, 10, 1, 2, 3, 4, 5, 6, 7, 8), 1);
  ASSERT_EQ(t.Corners().size(), 4u);
  EXPECT_EQ(t.Corners()[0].x, 1);
  EXPECT_EQ(t.Corners()[0].y, 0);
  EXPECT_EQ(t.Corners()[0].z, 5);
  EXPECT_EQ(t.Corners()[3].x, 4);
  EXPECT_EQ(t.Corners()[3].y, 10);
  EXPECT_EQ(t.Corners()[3].z, 8);
}
