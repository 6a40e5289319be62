// The rectangle form conversion of views and frames, and the zeroed 3D draw record.
#include <gtest/gtest.h>

#include <cstring>

#include "render/background/surfaces/VltGL4DrawItem.h"
#include "render/background/surfaces/VltViewRect.h"

namespace {

TEST(VltViewRect, FromExtentKeepsAnInvertedExtentAsItIs) {
  struct Case {
    _FRECT extent;
    _ROTRECT expected;
  } cases[] = {{{0, 0, 10, 4}, {5, 2, 10, 4, 0}}, {{10, 4, 0, 0}, {5, 2, -10, -4, 0}}};
  for (const Case& c : cases) {
    _ROTRECT r{1, 1, 1, 1, 0.5};
    VltViewRect::FromExtent(r, c.extent);
    EXPECT_EQ(r.cx, c.expected.cx);
    EXPECT_EQ(r.cy, c.expected.cy);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
    EXPECT_EQ(r.angle, 0);
  }
}

TEST(VltGL4DrawItem, ANewRecordIsAllZeros) {
  alignas(VltGL4DrawItem) unsigned char storage[sizeof(VltGL4DrawItem)];
  std::memset(storage, 0xAB, sizeof storage);
  auto* item = new (storage) VltGL4DrawItem();
  EXPECT_EQ(item->kind, 0);
  EXPECT_EQ(item->first, 0);
  EXPECT_EQ(item->count, 0);
  EXPECT_EQ(item->colour, 0u);
  EXPECT_EQ(item->alpha, 0);
  EXPECT_EQ(item->size, 0.0f);
}

}  // namespace
