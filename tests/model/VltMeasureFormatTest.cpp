// Measured values as text: rounding modes, grouping and the unit text.
#include <gtest/gtest.h>

#include "model/project/VltMeasureFormat.h"

TEST(VltMeasureFormat, GroupingAndUnitFollowTheFlags) {
  struct Case {
    double value;
    int32_t decimals, flags;
    const char16_t* expected;
  };
  const Case cases[] = {
      {1234.5, 2, 3, u"1,234.50m"}, {1234.5, 2, 1, u"1234.50m"}, {1234.5, 2, 2, u"1,234.50"},
      {1234.5, 2, 0, u"1234.50"},   {-123.45, 1, 2, u"-123.5"},  {999999.995, 2, 2, u"1,000,000.00"},
  };
  for (const Case& c : cases) {
    KwString out;
    EXPECT_EQ(FormatLengthValue(out, c.value, c.decimals, 0, c.flags, u"m"), c.expected) << c.value;
  }
  KwString out;
  EXPECT_EQ(FormatLengthValue(out, 2.0, 1, 0, 1, nullptr), u"2.0");  // no unit text: nothing appended
}

TEST(VltMeasureFormat, RoundingModes) {
  const char16_t* expected[] = {u"0.13", u"0.12", u"0.13", u"0.12", u"0.12"};
  for (int32_t mode = 0; mode <= 4; ++mode) {
    KwString out;
    EXPECT_EQ(FormatLengthValue(out, 0.125, 2, mode, 0, nullptr), expected[mode]) << "mode " << mode;
    EXPECT_EQ(FormatLengthValue(out, 1234.5, 2, mode, 2, nullptr), u"1,234.50") << "mode " << mode;
  }
}
