// The index map's layout: the factor raised so the outline stays visible, cut at small
// scales, the outline's size and place; and where the frame goes in each corner.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/view/IndexMap.h"
#include "foundation/KwProfile.h"

namespace {

TEST(IndexMapLayoutTest, FactorAndOutline) {
  // A 1000 x 800 view at 1:10,000 over a 1 km x 0.8 km area; an S map of 150 x 150.
  const _ROTRECT view{5000, 3000, 1000, 800, 0};
  const _FRECT device{0, 0, 999, 799};
  IndexMapLayout out;
  ASSERT_TRUE(ComputeIndexMapLayout(10000, view, device, RECT{0, 0, 150, 150}, 16, out));
  EXPECT_NEAR(out.scale / 10000, 4 * 799 / 150.0, 1e-9);  // f = 4 / r, r = 150 / 799
  EXPECT_NEAR(out.outline.right - out.outline.left, 47, 1);
  EXPECT_NEAR(out.outline.bottom - out.outline.top, 38, 1);
  EXPECT_NEAR((out.outline.left + out.outline.right) / 2.0, 75, 1);  // centred
  // At 1:5,000,000 the factor is cut to 6.
  ASSERT_TRUE(ComputeIndexMapLayout(5000000, view, device, RECT{0, 0, 150, 150}, 16, out));
  EXPECT_NEAR(out.scale, 30000000, 1e-3);
  EXPECT_FALSE(ComputeIndexMapLayout(0, view, device, RECT{0, 0, 150, 150}, 16, out));
}

class IndexMapPlaceTest : public AppRuntimeTest {};

TEST_F(IndexMapPlaceTest, CornersAndSizes) {
  CIndexMap map;
  KwWriteProfileInt(u"IndexMap", u"POS", 1);
  map.LoadSettings();
  const int32_t b = map.ButtonSize();
  map.SetExpanded(false);
  const RECT button = map.FrameRect(800, 600);
  EXPECT_EQ(button.left, 800 - b - 1);
  EXPECT_EQ(button.top, 600 - b - 1);  // the lower right corner
  map.SetExpanded(true);
  KwWriteProfileInt(u"IndexMap", u"Size", 1);
  const RECT large = map.FrameRect(800, 600);
  EXPECT_EQ(large.right - large.left, 350);
  EXPECT_EQ(large.bottom, 600);
  KwWriteProfileInt(u"IndexMap", u"POS", 0);
  map.LoadSettings();
  EXPECT_EQ(map.FrameRect(800, 600).top, 0);
}

}  // namespace
