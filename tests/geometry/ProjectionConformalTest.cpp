#include <gtest/gtest.h>

#include <cmath>

#include "ProjectionOracle.h"
#include "geometry/projection/ConformalProjection.h"
#include "geometry/projection/TmProjection.h"

namespace {
constexpr double kDeg = 3.141592653589793 / 180;
constexpr double kMetresPerDegree = 111000;
}  // namespace

TEST(WebMercator, AgreesWithProjAndHasItsFixedPoints) {
  ProjOracle proj("+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0");
  ASSERT_TRUE(proj.ok());
  _FPOINT rec;
  WebMercatorOrigin(rec, _FPOINT(0, 0));
  for (double lon : {-179.0, -45.5, 0.0, 139.7}) {
    for (double lat : {-84.0, -10.0, 0.0, 35.7, 84.0}) {
      double px = 0, py = 0;
      proj.Forward(lon, lat, px, py);
      EXPECT_NEAR(WebMercatorX(rec, lon), px, 1e-3);
      EXPECT_NEAR(WebMercatorY(rec, lat), py, 1e-3);
      // The inverse helpers use the half circumference rounded to 20037508.34 m, which
      // is 2.8 mm short at 180 degrees.
      EXPECT_NEAR(WebMercatorXToLon(px), lon, 3e-3 / kMetresPerDegree);
      EXPECT_NEAR(WebMercatorYToLat(py), lat, 3e-3 / kMetresPerDegree);
    }
  }
  EXPECT_DOUBLE_EQ(WebMercatorXToLon(20037508.34), 180);
  EXPECT_EQ(WebMercatorYToLat(0), 0);
  EXPECT_NEAR(WebMercatorY(rec, 0), 0, 1e-9);
  _FPOINT tokyo;
  WebMercatorOrigin(tokyo, _FPOINT(139.7, 35.7));
  EXPECT_NEAR(WebMercatorX(tokyo, 139.7), 0, 1e-6);
  EXPECT_NEAR(WebMercatorY(tokyo, 35.7), 0, 1e-6);
}

TEST(MercatorProjection, EllipsoidalAndSphericalAgreeWithProj) {
  MercatorProjection merc;
  double k0 = 0;
  ASSERT_EQ(merc.Setup(6378137, 6356752.314245179, 20 * kDeg, 135 * kDeg, 1000, 2000, &k0), 0u);
  EXPECT_NEAR(k0, std::cos(20 * kDeg) / std::sqrt(1 - merc.es * std::pow(std::sin(20 * kDeg), 2)), 1e-15);
  ProjOracle proj("+proj=merc +ellps=WGS84 +lat_ts=20 +lon_0=135 +x_0=1000 +y_0=2000");
  ASSERT_TRUE(proj.ok());
  for (double lon : {100.0, 135.0, 170.5}) {
    for (double lat : {-60.0, 0.0, 35.0, 70.0}) {
      _FPOINT xy, ll;
      ASSERT_EQ(merc.Forward(_FPOINT(lon, lat), xy), 0u);
      double px = 0, py = 0;
      proj.Forward(lon, lat, px, py);
      EXPECT_NEAR(xy.x, px, 1e-3);
      EXPECT_NEAR(xy.y, py, 1e-3);
      merc.Inverse(xy, ll);
      EXPECT_NEAR(ll.x, lon, 1e-3 / kMetresPerDegree);
      EXPECT_NEAR(ll.y, lat, 1e-3 / kMetresPerDegree);
    }
  }
  _FPOINT untouched(5, 5);
  EXPECT_EQ(merc.Forward(_FPOINT(0, 89.995), untouched), 1u);
  EXPECT_EQ(untouched.x, 5);
  EXPECT_EQ(merc.Setup(0, 0, 1.58, 7, 0, 0), 0x70u);

  MercatorProjection sphere;
  ASSERT_EQ(sphere.Setup(6378137, 6378137, 0, 0, 0, 0), 0u);
  EXPECT_EQ(sphere.e, 0);
  EXPECT_EQ(sphere.ab, 0);
  _FPOINT ll;
  sphere.Inverse(_FPOINT(0, 3000000), ll);
  EXPECT_NEAR(ll.y, (2 * std::atan(std::exp(3000000 / 6378137.0)) - 3.141592653589793 / 2) / kDeg, 1e-12);
}

TEST(LambertConicProjection, AgreesWithProjAndKeepsItsEquivalentForm) {
  LambertConicProjection lcc;
  lcc.Setup(33, 45, _FPOINT(-96, 23), 1, 6378137, 6356752.314140356, /*falseNorthing*/ 2000, /*falseEasting*/ 1000);
  EXPECT_NEAR(lcc.f, kGrs80F, 1e-12);  // the second axis was taken as b
  ProjOracle proj("+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +x_0=1000 +y_0=2000 +ellps=GRS80");
  ASSERT_TRUE(proj.ok());
  for (double lon : {-120.0, -96.0, -75.0}) {
    for (double lat : {20.0, 33.0, 40.0, 50.0}) {
      SCOPED_TRACE(testing::Message() << lon << "," << lat);
      double px = 0, py = 0;
      proj.Forward(lon, lat, px, py);
      _FPOINT m;
      lcc.ForwardMetres(_FPOINT(lon, lat), m);
      EXPECT_NEAR(m.x + lcc.falseEasting, px, 1e-3);
      EXPECT_NEAR(m.y + lcc.falseNorthingC, py, 1e-3);
      _FPOINT ll;
      EXPECT_EQ(lcc.Inverse(_FPOINT(px, py), ll), 1);
      EXPECT_NEAR(ll.x, lon, 1e-3 / kMetresPerDegree);
      EXPECT_NEAR(ll.y, lat, 1e-3 / kMetresPerDegree);
      _FPOINT mm;
      lcc.Forward(_FPOINT(lon, lat), mm);
      EXPECT_NEAR(mm.x, m.x * 1000, 1e-6);
    }
  }
  _FPOINT centre;
  lcc.ForwardMetres(_FPOINT(-96, lcc.phiC / kDeg), centre);
  EXPECT_NEAR(centre.x, 0, 1e-6);
  EXPECT_NEAR(centre.y, 0, 1e-6);
  _FPOINT pole;
  lcc.Inverse(_FPOINT(lcc.falseEasting, lcc.falseNorthingC + lcc.rhoC), pole);
  EXPECT_EQ(pole.y, 90);
  EXPECT_EQ(pole.x, -96);

  LambertConicProjection one;
  one.Setup(35, 35, _FPOINT(135, 35), 25000, 6378137, kGrs80F, 0, 0);
  EXPECT_EQ(one.k0, 1);
  EXPECT_NEAR(one.n, std::sin(35 * kDeg), 1e-15);
  EXPECT_EQ(one.falseNorthingC, 0);
}
