#include "foundation/KwAngleText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/KwFormat.h"

TEST(KwAngleText, DmsTextCarriesRoundedSeconds) {
  struct Case { double degrees; int decimals; const char16_t* text; } cases[] = {
      {35.658, 1, u"35:39:28.8"},   {-0.5, 0, u"-0:30:00"},      {1.9999999, 1, u"2:00:00.0"},
      {35.6833, 1, u"35:40:59.9"},  {59.99999999, 0, u"60:00:00"}, {0, 2, u"0:00:00.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(KwFormatDms(c.degrees, c.decimals), c.text) << c.degrees;

  std::vector<KwString> parts;
  KwFormatDmsParts(-35.0875, 1, parts);  // 35:05:15.0
  EXPECT_EQ(parts, (std::vector<KwString>{u"35", u"05", u"15.0", u"35", u" 5", u"15.0", u"35", u"5", u"15.0"}));
  KwFormatDmsParts(1.5, 0, parts);
  EXPECT_EQ(parts[2], u"00");
  EXPECT_EQ(parts[5], u" 0");
  EXPECT_EQ(parts[8], u"0");
}

// Angles and place counts straight from files: counts up to INT_MAX print as the
// formatter's cap, huge angles keep their whole degrees, and NaN or infinity gives no text.
TEST(KwAngleText, HostileAnglesAndPlaceCounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double degrees;
    int decimals;
  } cases[] = {
      {35.5, INT_MAX}, {-35.5, INT_MIN}, {1e300, 3}, {-1e300, INT_MAX}, {3e9, 0},
      {nan, 3},        {inf, INT_MAX},   {-inf, 1},  {nan, INT_MIN},
  };
  std::vector<KwString> parts;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " " << c.decimals);
    const KwString dms = KwFormatDms(c.degrees, c.decimals);
    const KwString degMin = KwFormatDegMin(c.degrees, c.decimals);
    KwFormatDmsParts(c.degrees, c.decimals, parts);
    ASSERT_EQ(parts.size(), 9u);
    KwFormatLonDms(c.degrees, c.decimals);
    KwFormatLatDms(c.degrees, c.decimals);
    if (!std::isfinite(c.degrees)) {
      EXPECT_TRUE(dms.empty());
      EXPECT_TRUE(degMin.empty());
      EXPECT_TRUE(parts[0].empty());
    } else {
      EXPECT_EQ(dms.rfind(c.degrees < 0 ? u"-" : u"", 0), 0u);
      EXPECT_FALSE(parts[0].empty());
    }
  }
  EXPECT_EQ(KwFormatDms(3e9, 0), u"3000000000:00:00");
  EXPECT_EQ(KwFormatDegMin(-3e9, 1), u"-3000000000:00.0");
  EXPECT_EQ(KwFormatDms(1e300, 0).size(), 301u + 6);
  // Beyond the cap the text is the same as at the cap.
  EXPECT_EQ(KwFormatDms(35.5, INT_MAX), KwFormatDms(35.5, kKwFormatMaxWidth));
}

TEST(KwAngleText, DegMinAndHemispheres) {
  EXPECT_EQ(KwFormatDegMin(35.5, 2), u"35:30.00");
  EXPECT_EQ(KwFormatDegMin(35.999999, 2), u"36:00.00");
  EXPECT_EQ(KwFormatDegMin(35.25, 0), u"35:15");
  EXPECT_EQ(KwFormatDegMin(-1.5, 1), u"-1:30.0");
  EXPECT_EQ(KwFormatLonDms(-135.5, 0), u"W135:30:00");
  EXPECT_EQ(KwFormatLonDms(190, 0), u"W170:00:00");
  EXPECT_EQ(KwFormatLatDms(100, 0), u"N80:00:00");
  EXPECT_EQ(KwFormatLatDms(-10.5, 0), u"S10:30:00");
  EXPECT_EQ(KwFormatLatLonDms(_FPOINT(139.75, 35.6833), 1), u"E139:45:00.0 N35:40:59.9");
  EXPECT_EQ(KwFormatLatLonDms(_FPOINT(190, 100), 0x100), u"E190:00:00 N100:00:00");
  EXPECT_EQ(KwFormatLatLonDms(_FPOINT(190, 100), 0), u"W170:00:00 N80:00:00");
}

TEST(KwAngleText, ParsesDegreeTexts) {
  struct Case { const char16_t* text; double degrees; } cases[] = {
      {u"35:39:29.5", 35 + 39 / 60.0 + 29.5 / 3600}, {u"W135.30.00", -135.5}, {u"35.6581", 35 + 65 / 60.0},
      {u"", 0},                                    {u"N35\uFF1A30", 35.5},   {u"-1:30:00", -1.5},
      {u"35.39.29.5", 35 + 39 / 60.0 + 29.5 / 3600},
  };
  for (const auto& c : cases) EXPECT_NEAR(KwParseDegrees(c.text), c.degrees, 1e-12) << KwUtf16ToUtf8(c.text);

  _FPOINT p;
  KwParseLatLon(p, u"E139.45.00 N35.40.00");
  EXPECT_NEAR(p.x, 139.75, 1e-12);
  EXPECT_NEAR(p.y, 35 + 40 / 60.0, 1e-12);
  KwParseLatLon(p, u"-139.45.00 S35.40.00");
  EXPECT_NEAR(p.x, -139.75, 1e-12);
  EXPECT_NEAR(p.y, -(35 + 40 / 60.0), 1e-12);
  KwParseLatLon(p, u"139");
  EXPECT_EQ(p.x, 139);
  EXPECT_EQ(p.y, 0);
}

TEST(KwAngleText, HtmlColours) {
  EXPECT_EQ(KwParseHtmlColor(u"#FF0000"), 0x000000FFu);
  EXPECT_EQ(KwParseHtmlColor(u"FF0000"), 0x00FF0000u);
  EXPECT_EQ(KwParseHtmlColor(nullptr), 0u);
  EXPECT_EQ(KwParseHtmlColorA(u"#FF0000"), 0xFF0000FFu);
  EXPECT_EQ(KwParseHtmlColorA(u"#80FF0000"), 0x800000FFu);
  EXPECT_EQ(KwParseHtmlColorA(u"00FF00"), 0xFF00FF00u);
  KwString s;
  KwColorToHtml(s, 0x000000FF);
  EXPECT_EQ(s, u"#ff0000");
  KwColorToHtml(s, 0xFF0000FF);
  EXPECT_EQ(s, u"#ffff0000");
  EXPECT_EQ(KwParseHtmlColorA(u"#ffff0000"), 0xFF0000FFu);  // round trip with alpha
}
