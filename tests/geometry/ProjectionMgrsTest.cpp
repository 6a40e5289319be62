#include <gtest/gtest.h>

#include <cmath>

#include "geometry/projection/Mgrs.h"
#include "geometry/projection/TmProjection.h"

TEST(Mgrs, BandsAndSquareLetters) {
  EXPECT_EQ(UtmLatitudeBand(35.7), 'S');
  EXPECT_EQ(UtmLatitudeBand(-80), 'C');
  EXPECT_EQ(UtmLatitudeBand(-0.1), 'M');
  EXPECT_EQ(UtmLatitudeBand(0), 'N');
  EXPECT_EQ(UtmLatitudeBand(-80.01), ' ');
  EXPECT_EQ(UtmLatitudeBand(84), ' ');
  EXPECT_EQ(UtmLatitudeBand(83.9), 'X');
  EXPECT_EQ(MgrsSquareLetters(54, 377000, 3952000), u"UE");
}

TEST(Mgrs, FormattersAtEveryPrecision) {
  struct Case {
    int precision;
    const char16_t* dashed;
    const char16_t* plain;
    const char16_t* tens;
  };
  const Case cases[] = {
      {1, u"54S-UE-77012-52345", u"54SUE7701252345", u"54S-UE-77012-52345"},
      {10, u"54S-UE-7701-5234", u"54SUE77015234", u"54S-UE-7701-5234"},
      {100, u"54S-UE-770-523", u"54SUE770523", u"54S-UE-770-523"},
      {1000, u"54S-UE-77-52", u"54SUE7752", u"54S-UE-770-520"},
      {10000, u"54S-UE-7-5", u"54SUE75", u"54S-UE-70-50"},
      {100000, u"54S-UE", u"54SUE", u"54S-UE"},
      {5, u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMgrsDashed(54, 'S', 377012, 3952345, c.precision), c.dashed) << c.precision;
    EXPECT_EQ(FormatMgrs(54, 'S', 377012, 3952345, c.precision), c.plain) << c.precision;
    EXPECT_EQ(FormatMgrsTens(54, 'S', 377012, 3952345, c.precision), c.tens) << c.precision;
  }
  EXPECT_EQ(FormatMgrsShort(54, 'S', 377012, 3952345, 100000), u"54SUE");
  EXPECT_EQ(FormatMgrsShort(54, 'S', 377012, 3952345, 1), u"54SUE7701252345");
  EXPECT_EQ(FormatMgrsShort(54, 'S', 377012, 3952345, 100), u"54SUE77015234");
  EXPECT_EQ(FormatMgrs(4, 'Q', 500000, 2300000, 100000).substr(0, 3), u" 4Q");
}

namespace {
// Easting/northing of a position in the given zone, with the false northing for 'S'.
void ToUtm(double lon, double lat, int zone, double& e, double& n) {
  TmProjection tm;
  tm.SetUtmDatum(zone, 1);
  tm.utmHemisphere = lat < 0 ? 'S' : 'N';
  tm.LonLatToUtm(lon, lat, e, n);
}
}  // namespace

TEST(Mgrs, ParseRoundTripsAtEveryPrecisionNorthAndSouth) {
  struct Place {
    double lon, lat;
    int zone;
  };
  const Place places[] = {{139.67, 35.7, 54}, {-157.8, 21.3, 4}, {151.2, -33.87, 56}, {-58.4, -34.6, 21}, {18.4, -70.2, 34}};
  for (const Place& pl : places) {
    double e = 0, n = 0;
    ToUtm(pl.lon, pl.lat, pl.zone, e, n);
    const long ei = long(e), ni = long(n);
    const char band = UtmLatitudeBand(pl.lat);
    for (int precision : {1, 10, 100, 1000, 10000, 100000}) {
      SCOPED_TRACE(testing::Message() << pl.lon << "," << pl.lat << " precision " << precision);
      for (const KwString& text : {FormatMgrsDashed(unsigned(pl.zone), band, ei, ni, precision),
                                   FormatMgrs(unsigned(pl.zone), band, ei, ni, precision)}) {
        _FPOINT p;
        ASSERT_EQ(ParseMgrs(text.c_str(), p), 1);
        double e2 = 0, n2 = 0;
        ToUtm(p.x, p.y, pl.zone, e2, n2);
        // The reference names the south-west corner of its square of the precision.
        EXPECT_NEAR(e2, double(ei / precision * precision), 1e-3);
        EXPECT_NEAR(n2, double(ni / precision * precision), 1e-3);
      }
    }
  }
}

TEST(Mgrs, ParseExamplesAndRejections) {
  _FPOINT a, b, c;
  ASSERT_EQ(ParseMgrs(u"54SUE7700052000", a), 1);
  ASSERT_EQ(ParseMgrs(u"54S-UE-77000-52000", b), 1);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  double e = 0, n = 0;
  ToUtm(a.x, a.y, 54, e, n);
  EXPECT_NEAR(e, 377000, 1e-3);
  EXPECT_NEAR(n, 3952000, 1e-3);
  ASSERT_EQ(ParseMgrs(u"54SUE7752", c), 1);
  EXPECT_NEAR(c.x, a.x, 1e-9);
  EXPECT_NEAR(c.y, a.y, 1e-9);
  _FPOINT h;
  ASSERT_EQ(ParseMgrs(u"54SHE", h), 1);  // column H: the 100 km digit 8
  ToUtm(h.x, h.y, 54, e, n);
  EXPECT_NEAR(e, 800000, 1e-3);
  ASSERT_EQ(ParseMgrs(u" 4QFJ", h), 1);
  EXPECT_NEAR(h.x, -157, 1.5);

  _FPOINT untouched(7, 7);
  for (const char16_t* bad : {u"54SIE", u"54SUO", u"54IUE", u"54S-U", u"", u"99SUE", u"54ZUE"})
    EXPECT_EQ(ParseMgrs(bad, untouched), 0) << KwUtf16ToUtf8(bad);
  EXPECT_EQ(ParseMgrs(nullptr, untouched), 0);
  EXPECT_EQ(untouched.x, 7);
  EXPECT_EQ(ParseMgrs(KwString(300, u'5').c_str(), untouched), 0);
}
