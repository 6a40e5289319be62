#include "foundation/KwAngleWrap.h"

#include <gtest/gtest.h>

TEST(AngleWrap, WrapToRangeFoldsIntoOpenRangeKeepingSign) {
  struct Case { double v, b, expected; } cases[] = {
      {-370, 360, -10}, {720, 360, 0}, {5, 0, 5},  {359, 360, 359},
      {-360, 360, -0.0}, {100, 90, 10}, {90, 90, 0}, {-725, 360, -5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(WrapToRange(c.v, c.b), c.expected) << c.v << " " << c.b;
}

TEST(AngleWrap, NormalizersGiveTheDocumentedResults) {
  struct Case { double in, lon, lat; } cases[] = {
      {190, -170, -10}, {-540, -180, 0}, {100, 100, 80}, {200, -160, -20},
      {-100, -100, -80}, {300, -60, -60}, {180, 180, 0}, {0, 0, 0}, {-190, 170, 10},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(NormalizeAngle180(c.in), c.lon) << c.in;
    EXPECT_DOUBLE_EQ(NormalizeLatitude90(c.in), c.lat) << c.in;
  }
}
