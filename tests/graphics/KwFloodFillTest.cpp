#include <gtest/gtest.h>

#include <functional>

#include "graphics/DibTestSupport.h"
#include "graphics/fill/KwFloodFill.h"

namespace {

// A grid whose boundaries a function gives.
class GridFill : public KwFloodFill {
 public:
  explicit GridFill(std::function<bool(int, int)> wall) : m_wall(std::move(wall)) {}
  int IsBoundary(int x, int y, int) override { return m_wall(x, y); }

 private:
  std::function<bool(int, int)> m_wall;
};

}  // namespace

TEST(KwFloodFill, OpenGridFillsTheClipBoxFromAnySeed) {
  GridFill f([](int, int) { return false; });
  for (POINT seed : {POINT{5, 5}, POINT{5, 1}, POINT{0, 9}}) {
    _LRECT box;
    EXPECT_EQ(f.Fill(seed.x, seed.y, _LRECT{0, 0, 9, 9}, &box, 0), 100) << seed.x << "," << seed.y;
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 9);
  }
}

TEST(KwFloodFill, StoppingAtTheClipEdgeWritesTheFirstSpanButCountsNothing) {
  PackedDib target = dib_test::Make(10, 10, 8, {{0, 0, 0, 0}, {0, 0, 255, 0}}, [](int, int) { return 0; });
  GridFill f([](int, int) { return false; });
  f.Attach(&target, RGB(255, 0, 0), 0, 0);
  _LRECT box;
  EXPECT_EQ(f.Fill(5, 5, _LRECT{0, 0, 9, 9}, &box, KwFloodFill::kWriteTarget | KwFloodFill::kStopAtClip), 0);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 9);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.bottom, 5);
  auto v = ViewDib(&target);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(v->Pixel(x, 9 - y), y == 5 ? RGB(255, 0, 0) : 0u) << x << "," << y;
}

TEST(KwFloodFill, RingKeepsTheFillInsideAndIsNotWritten) {
  // Source: a one-cell ring of value 1 around a 3 x 3 interior.
  const PackedDib source =
      dib_test::Make(5, 5, 8, {}, [](int x, int r) { return (x == 0 || x == 4 || r == 0 || r == 4) ? 1u : 0u; });
  PackedDib target = dib_test::Make(5, 5, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [](int, int) { return 0; });
  KwFloodFill f;
  f.SetSource(&source);
  f.SetBoundaryValue(1);
  f.Attach(&target, RGB(255, 255, 255), 0, 0);
  EXPECT_EQ(f.GetFillValue(), 1u);
  _LRECT box;
  EXPECT_EQ(f.Fill(2, 2, _LRECT{0, 0, 4, 4}, &box, KwFloodFill::kWriteTarget), 9);
  auto v = ViewDib(&target);
  int white = 0;
  for (int r = 0; r < 5; ++r)
    for (int x = 0; x < 5; ++x) white += v->Pixel(x, r) == 0xFFFFFF;
  EXPECT_EQ(white, 9);
  EXPECT_EQ(v->Pixel(0, 0), 0u);
}

TEST(KwFloodFill, RegionsNeedingMoreThanTheInitialStackAreFilledCompletely) {
  // A bar along the top with 1,501 one-cell channels hanging from it: filling the bar
  // leaves one pending seed per channel at once.
  constexpr int kChannels = 1501, kWidth = 2 * kChannels - 1, kHeight = 6;
  GridFill f([](int x, int y) { return y > 0 && (x & 1); });
  _LRECT box;
  EXPECT_EQ(f.Fill(0, 0, _LRECT{0, 0, kWidth - 1, kHeight - 1}, &box, 0), kWidth + kChannels * (kHeight - 1));
  EXPECT_EQ(box.right, kWidth - 1);
  EXPECT_EQ(box.bottom, kHeight - 1);
}

TEST(KwFloodFill, AttachFindsTheColourInTheTableOrTakesTheColour) {
  PackedDib target = dib_test::Make(2, 2, 8, {{0, 0, 0, 0}, {0, 255, 0, 0}}, [](int, int) { return 0; });
  KwFloodFill f;
  f.Attach(&target, RGB(0, 255, 0), 0, 0);
  EXPECT_EQ(f.GetFillValue(), 1u);
  f.Attach(&target, RGB(0x12, 0x34, 0x56), 0, 0);
  EXPECT_EQ(f.GetFillValue() & 0xFF, 0x12u) << "absent colours write their low byte";
}
