// The status bar's cursor information: the coordinate forms against PROJ and GeographicLib,
// the scale text and the pacing of the elevation query.
#include <gtest/gtest.h>

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <proj.h>

#include <cstdio>

#include "app/view/CursorInfo.h"
#include "model/base/CoordInfo.h"

namespace {

TEST(CursorInfo, LongitudeLatitudeFormsFoldIntoRange) {
  const struct {
    double lon, lat;
    int decimals;
    bool dms;
    const char16_t* text;
  } cases[] = {
      {139.69175, 35.6895, 1, true, u"N35:41:22.2 E139:41:30.3"},
      {139.69175, 35.6895, 7, false, u"N35.6895000 E139.6917500"},
      {190, 10, 0, false, u"N10 W170"},
      {10, 100, 0, false, u"N80 E10"},
      {-0.5, -33.25, 2, false, u"S33.25 W0.50"},
  };
  for (const auto& c : cases) {
    const _FPOINT p(c.lon, c.lat, 0);
    EXPECT_EQ(c.dms ? FormatLonLatDms(p, c.decimals) : FormatLonLatDecimal(p, c.decimals), KwString(c.text))
        << c.lon << "," << c.lat;
  }
}

TEST(CursorInfo, ScaleKeepsTwoSignificantDigitsFromAHundredUp) {
  const struct {
    double d;
    const char16_t* text;
  } cases[] = {{12345.6, u"1 / 12,000"}, {25000, u"1 / 25,000"}, {99.6, u"1 / 100"}, {45.27, u"1 / 45.3"},
               {5, u"1 / 5.00"},         {0.5, u" 2.00 / 1"},   {0, u"******"}};
  for (const auto& c : cases) EXPECT_EQ(FormatScaleText(c.d), KwString(c.text)) << c.d;
}

TEST(CursorInfo, CoordinatePanesAgreeWithProjAndGeographicLib) {
  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  degrees.Data().JGD = 2;  // JGD2011
  const _FPOINT tokyo(139.69175, 35.6895, 0);
  CursorPaneContext context;
  // Plane rectangular, zone chosen automatically: zone IX, against EPSG:6668 -> 6677.
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:6668", "EPSG:6677", nullptr);
  PJ* pj = proj_normalize_for_visualization(ctx, raw);
  const PJ_COORD xy = proj_trans(pj, PJ_FWD, proj_coord(tokyo.x, tokyo.y, 0, 0));
  proj_destroy(pj);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  const CursorPane plane = FormatCursorPane(2, 3, 0, tokyo, degrees, context);
  double x = 0, y = 0;
  char prefix[8] = {};
  // "[09] X=<northing> Y=<easting> (m)" with thousands separators.
  KwString digits = plane.text;
  std::erase(digits, u',');
  ASSERT_EQ(std::sscanf(KwUtf16ToUtf8(digits).c_str(), "%7s X=%lf Y=%lf", prefix, &x, &y), 3) << KwUtf16ToUtf8(plane.text);
  EXPECT_STREQ(prefix, "[09]");
  EXPECT_NEAR(x, xy.xy.y, 1e-3);  // the northing first
  EXPECT_NEAR(y, xy.xy.x, 1e-3);
  // UTM and the grid reference against GeographicLib.
  int zone = 0;
  bool north = true;
  double e = 0, n = 0;
  GeographicLib::UTMUPS::Forward(tokyo.y, tokyo.x, zone, north, e, n);
  const CursorPane utm = FormatCursorPane(3, 3, 0, tokyo, degrees, context);
  char band = 0;
  double ue = 0, un = 0;
  digits = utm.text;
  std::erase(digits, u',');
  ASSERT_EQ(std::sscanf(KwUtf16ToUtf8(digits).c_str(), "%d%c %lf %lf", &zone, &band, &ue, &un), 4);
  EXPECT_EQ(zone, 54);
  EXPECT_EQ(band, 'S');
  EXPECT_NEAR(ue, e, 1e-3);
  EXPECT_NEAR(un, n, 1e-3);
  std::string mgrs;
  GeographicLib::MGRS::Forward(zone, north, e, n, tokyo.y, 4, mgrs);  // 10 m
  EXPECT_EQ(KwUtf16ToUtf8(FormatCursorPane(24, 0, 0, tokyo, degrees, context).text), mgrs);
  // The layer's own coordinates: degrees in the DMS form, a plane layer northing first.
  EXPECT_EQ(FormatCursorPane(0, 1, 0, tokyo, degrees, context).text, u"N35:41:22.2 E139:41:30.3");
  CoordInfo planeLayer;
  planeLayer.SetCoordType(CoordInfoData::kTypePlane);
  EXPECT_EQ(FormatCursorPane(0, 1, 0, _FPOINT(-5000, 12345.25, 0), planeLayer, context).text,
            u"X=12,345.3 Y=-5,000.0 (m)");
  EXPECT_EQ(FormatCursorPane(99, 1, 0, tokyo, degrees, context).text, u"");
}

TEST(CursorInfo, ElevationPaneTakesALocalHeightElseBlanksOfflineElseWaitsForTheQuery) {
  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  CursorPaneContext context;
  context.offline = true;
  CursorPane pane = FormatCursorPane(7, 1, 0, _FPOINT(139, 35, 0), degrees, context);
  EXPECT_EQ(pane.text, u"        ");
  EXPECT_FALSE(pane.keep);
  context.offline = false;
  EXPECT_TRUE(FormatCursorPane(7, 1, 0, _FPOINT(139, 35, 0), degrees, context).keep);
  context.localHeight = [](const _FPOINT&, double& h) {
    h = 1234.56;
    return true;
  };
  pane = FormatCursorPane(7, 1, 0, _FPOINT(139, 35, 0), degrees, context);
  EXPECT_EQ(pane.text, u"H: 1,234.6 (m)");
  EXPECT_EQ(pane.colour, 0x000080u);
}

TEST(CursorInfo, TheElevationQueryIsPacedButAHoverAsksAtOnce) {
  uint32_t now = 1000;
  ElevationPacer pacer([&] { return now; });
  EXPECT_FALSE(pacer.ShouldQuery(false));  // the first request only starts the clock
  EXPECT_TRUE(pacer.ShouldQuery(true));
  now += 499;
  EXPECT_FALSE(pacer.ShouldQuery(false));
  now += 1;
  EXPECT_TRUE(pacer.ShouldQuery(false));
  now += 100;
  EXPECT_FALSE(pacer.ShouldQuery(false));
  EXPECT_TRUE(pacer.ShouldQuery(true));
}

}  // namespace
