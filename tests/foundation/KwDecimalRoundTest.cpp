#include "foundation/KwDecimalRound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DecimalRound, FiveModesFollowTheTable) {
  struct Case { double x; int n; double round, up, down, trunc, even; } cases[] = {
      {1.15, 1, 1.2, 1.2, 1.1, 1.1, 1.2},          {-1.15, 1, -1.2, -1.1, -1.2, -1.1, -1.2},
      {1.005, 2, 1.01, 1.01, 1, 1, 1},             {2.5, 0, 3, 3, 2, 2, 2},
      {-2.5, 0, -3, -2, -3, -2, -2},               {0.125, 2, 0.13, 0.13, 0.12, 0.12, 0.12},
      {1234.5, -2, 1200, 1300, 1200, 1200, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " @ " << c.n);
    EXPECT_EQ(RoundDecimal(c.x, c.n), c.round);
    EXPECT_EQ(RoundUpDecimal(c.x, c.n), c.up);
    EXPECT_EQ(RoundDownDecimal(c.x, c.n), c.down);
    EXPECT_EQ(TruncateDecimal(c.x, c.n), c.trunc);
    EXPECT_EQ(RoundHalfEvenDecimal(c.x, c.n), c.even);
    EXPECT_EQ(RoundDecimalMode(c.x, c.n, kKwRoundHalfAway), c.round);
    EXPECT_EQ(RoundDecimalMode(c.x, c.n, 9), c.round);
    EXPECT_EQ(RoundDecimalMode(c.x, c.n, kKwRoundDown), c.down);
    EXPECT_EQ(RoundDecimalMode(c.x, c.n, kKwRoundUp), c.up);
    EXPECT_EQ(RoundDecimalMode(c.x, c.n, kKwRoundTruncate), c.trunc);
    EXPECT_EQ(RoundDecimalMode(c.x, c.n, kKwRoundHalfEven), c.even);
  }
}

TEST(DecimalRound, CleanDoubleRemovesBinaryNoise) {
  EXPECT_EQ(CleanDouble(0.1 + 0.2), 0.3);
  EXPECT_EQ(CleanDouble(7.0), 7.0);
  EXPECT_EQ(CleanDouble(0.0), 0.0);
  EXPECT_FALSE(std::signbit(CleanDouble(-0.0)));
  EXPECT_EQ(CleanDouble(1234567.891 * 3), 3703703.673);
  EXPECT_EQ(CleanDouble(-0.7 - 0.1), -0.8);
  EXPECT_EQ(FloorClean(0.29 * 100), 29);  // 28.999999999999996 without cleaning
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(CleanDouble(nan)));
  EXPECT_EQ(CleanDouble(INFINITY), INFINITY);
}

TEST(DecimalRound, WithoutDecimalConversionsTheBitStepsApply) {
  KwWinApi::Unload();
  EXPECT_EQ(CleanDouble(0.3), std::nextafter(0.3, 1.0));
  EXPECT_EQ(CleanDouble(-0.3), std::nextafter(-0.3, -1.0));
  EXPECT_EQ(CleanOrNudgeInward(0.3), std::nextafter(0.3, 0.0));
  EXPECT_EQ(RoundDecimal(1.005, 2), std::nextafter(1.01, 2.0));
  KwWinApi::Load();
  EXPECT_EQ(CleanDouble(0.3), 0.3);
}

TEST(DecimalRound, NudgesStopAtTheEndOfTheLow48Bits) {
  EXPECT_EQ(NudgeOutward(0.0), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(NudgeOutward(1.0), std::nextafter(1.0, 2.0));
  EXPECT_EQ(NudgeInward(1.0), 1.0);  // low bits all zero: unchanged
  const double allOnes = std::nextafter(2.0, 0.0);  // low 52 bits all ones
  EXPECT_EQ(NudgeOutward(allOnes), allOnes);
}
