#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ProjectionOracle.h"
#include "geometry/projection/BLXYConv2.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "geometry/projection/UtmSeries.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;
// Metres of one degree of latitude, to express angular tolerances as lengths.
constexpr double kMetresPerDegree = 111000;
// A small grid of offsets (degrees) from a system's origin.
const double kOffsets[] = {-1.5, -0.7, 0, 0.4, 1.2};
}  // namespace

TEST(TmProjection, UtmAgreesWithProj) {
  struct Case {
    double lon, lat;
  };
  const Case cases[] = {{139.7, 35.7}, {141.2, 43.1}, {127.6, 26.2}, {3, 0}, {-73.9, 40.7}, {151.2, -33.9}, {8.5, 47.4}};
  TmProjection tm;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
    tm.SetUtmDatum(0, 1);
    tm.utmHemisphere = c.lat < 0 ? 'S' : 'N';
    double e = 0, n = 0;
    int zone = 0;
    ASSERT_EQ(tm.LonLatToUtm(c.lon, c.lat, e, n, &zone), 1);
    ProjOracle proj("+proj=utm +zone=" + std::to_string(zone) + (c.lat < 0 ? " +south" : "") + " +ellps=GRS80");
    ASSERT_TRUE(proj.ok());
    double px = 0, py = 0;
    proj.Forward(c.lon, c.lat, px, py);
    EXPECT_NEAR(e, px, 1e-3);
    EXPECT_NEAR(n, py, 1e-3);
    double lon = 0, lat = 0;
    ASSERT_EQ(tm.UtmToLonLat(e, n, lon, lat, zone, tm.utmHemisphere), 1);
    EXPECT_NEAR(lon, c.lon, 1e-3 / kMetresPerDegree);
    EXPECT_NEAR(lat, c.lat, 1e-3 / kMetresPerDegree);
  }
}

TEST(TmProjection, ZonesHemispheresAndRanges) {
  TmProjection tm;
  double e = 0, n = 0;
  int zone = 0;
  ASSERT_EQ(tm.LonLatToUtm(3, 0, e, n, &zone), 1);
  EXPECT_EQ(zone, 31);
  EXPECT_NEAR(e, 500000, 1e-6);
  EXPECT_NEAR(n, 0, 1e-6);
  struct ZoneCase {
    double lon, lat;
    int zone;
  };
  for (const ZoneCase& c : {ZoneCase{3.5, 56, 32}, ZoneCase{10, 75, 33}, ZoneCase{40, 72, 37}, ZoneCase{-177, 10, 1}}) {
    tm.LonLatToUtm(c.lon, c.lat, e, n, &zone);
    EXPECT_EQ(zone, c.zone) << c.lon << "," << c.lat;
  }
  tm.SetUtmEllipsoid(kWgs84A, kGrs80F, 54);
  tm.LonLatToUtm(3, 10, e, n, &zone);
  EXPECT_EQ(zone, 54);
  tm.SetUtmEllipsoid(kWgs84A, kGrs80F, 0);

  // A tiny negative latitude counts as the equator, northern hemisphere.
  char hemisphere = 0;
  tm.LonLatToUtmRad(-0.5e-9, 3 * kDeg, zone, hemisphere, e, n);
  EXPECT_EQ(hemisphere, 'N');
  // Unset hemisphere: a southern point gets 'S' but no false northing, and comes back.
  hemisphere = 0;
  tm.LonLatToUtmRad(-10 * kDeg, 140 * kDeg, zone, hemisphere, e, n);
  EXPECT_EQ(hemisphere, 'S');
  EXPECT_LT(n, 0);
  double lat = 0, lon = 0;
  EXPECT_EQ(tm.UtmToLonLatRad(zone, 'S', e, n, lat, lon), 0u);
  EXPECT_NEAR(lat / kDeg, -10, 1e-9);
  EXPECT_NEAR(lon / kDeg, 140, 1e-9);
  // The datum wrapper with no hemisphere reports failure but still writes the position.
  TmProjection fresh;
  fresh.utmZone = 54;
  double dlon = 0, dlat = 0;
  EXPECT_EQ(fresh.UtmToLonLatDatum(500000, 3900000, dlon, dlat, 1), 0);
  EXPECT_NEAR(dlon, 141, 1e-9);
  EXPECT_GT(dlat, 35);

  EXPECT_EQ(tm.Setup(kWgs84A, 0, 0, 0, 0, 0, 1), unsigned(kTmFlattening));
  EXPECT_EQ(tm.Setup(-1, kGrs80F, 2, 0, 0, 0, 5), unsigned(kTmAxis | kTmOriginLat | kTmScale));
  ASSERT_EQ(tm.Setup(kWgs84A, kGrs80F, 0, 141 * kDeg, 500000, 0, 0.9996), 0u);
  tm.Inverse(500000.00005, 4000000, lat, lon);
  EXPECT_EQ(lon, 141 * kDeg);
  EXPECT_EQ(tm.Forward(89.995 * kDeg, 141 * kDeg, e, n), unsigned(kTmLatRange));
}

TEST(TmProjection, ZoneHelpersAndNormalisation) {
  EXPECT_EQ(UtmCentralMeridianOfLon(139.7), 141);
  EXPECT_EQ(UtmCentralMeridianOfLon(0), 3);
  EXPECT_EQ(UtmCentralMeridianOfLon(-1), 357);
  EXPECT_EQ(UtmZoneOfLon(139.7), 54);
  EXPECT_EQ(UtmZoneOfLonAlias(-177), 1);
  EXPECT_EQ(UtmZoneOfLon(std::nan("")), 0);  // no zone, no endless wrapping
  EXPECT_EQ(UtmZoneOfLon(-HUGE_VAL), 0);
  EXPECT_EQ(UtmZoneCentralMeridian(54), 141);
  struct Case {
    double lon, lat, wantLon, wantLat;
  };
  const Case cases[] = {
      {200, 100, 20, 80},     // over the north pole: the far meridian
      {10, -95, 190, -85},    // over the south pole (longitudes up to 360 stay)
      {10, 185, 190, -5},     // past the pole and the equator beyond it
      {-400, 30, -40, 30},    {725, 45, 5, 45},
      {-190, 90, 170, 90},    {300, 0, 300, 0},  // values up to 360 stay
  };
  for (const Case& c : cases) {
    double lon = c.lon, lat = c.lat;
    NormalizeLonLat(lon, lat);
    EXPECT_NEAR(lon, c.wantLon, 1e-12) << c.lon << "," << c.lat;
    EXPECT_NEAR(lat, c.wantLat, 1e-12) << c.lon << "," << c.lat;
  }
  TmProjection tm;
  double de = 0, dn = 0;
  EXPECT_EQ(UtmSpanOfOffset(tm, 139.7, 35.7, 0.001, &de, &dn, nullptr), 1);
  // A thousandth of a degree is roughly 90 m of easting and 111 m of northing here.
  EXPECT_GT(de, 85);
  EXPECT_LT(de, 100);
  EXPECT_GT(dn, 105);
  EXPECT_LT(dn, 115);
}

TEST(UtmSeries, AgreesWithTheEngineAndProj) {
  UtmSeries series;
  series.SetCentralMeridianFromLon(139.7);
  double e = 0, n = 0, conv = 1;
  series.LonLatToUtm(141, 36, e, n, 0, 1, &conv);
  EXPECT_NEAR(e, 500000, 1e-6);
  EXPECT_EQ(conv, 0);
  double lon = 0, lat = 0;
  series.UtmToLonLat(500000, 0, lon, lat, 1);
  EXPECT_NEAR(lon, 141, 1e-12);
  EXPECT_NEAR(lat, 0, 1e-12);

  TmProjection tm;
  GeographicLib::TransverseMercator geo(kWgs84A, kGrs80F, 0.9996);
  for (double dl : {-2.9, -1.0, 0.5, 2.9}) {
    for (double la : {24.0, 35.0, 45.5}) {
      SCOPED_TRACE(testing::Message() << dl << "," << la);
      const double lo = 141 + dl;
      series.LonLatToUtm(lo, la, e, n, 1, 1, &conv);
      tm.SetUtmDatum(54, 1);
      double te = 0, tn = 0;
      tm.LonLatToUtm(lo, la, te, tn);
      // The series keeps the GRS80 semi-minor axis rounded to 6356.75231 km, which
      // shortens the meridian arc by 3 to 5 mm at these latitudes.
      EXPECT_NEAR(e, te, 1e-3);
      EXPECT_NEAR(n, tn, 6e-3);
      double gx = 0, gy = 0, gamma = 0, k = 0;
      geo.Forward(141, la, lo, gx, gy, gamma, k);
      EXPECT_NEAR(conv / kDeg, gamma, 1e-6);
      series.UtmToLonLat(e, n, lon, lat, 1);
      EXPECT_NEAR(lon, lo, 1e-8);
      EXPECT_NEAR(lat, la, 1e-8);
    }
  }
  // -177 becomes 183 on the 0..360 scale: zone 1's meridian.
  series.LonLatToUtm(-177, 10, e, n, 1, 0, nullptr);
  EXPECT_NEAR(e, 500000, 1e-6);
}

TEST(PlaneRect, EveryOriginMapsToZeroAndBack) {
  for (int ellipsoid = 0; ellipsoid < 2; ++ellipsoid) {
    for (int zone = 1; zone <= 19; ++zone) {
      _FPOINT o;
      ASSERT_EQ(PlaneZoneOrigin(zone, &o), zone);
      const _FPOINT deg(o.x / kDeg, o.y / kDeg, 7);
      _FPOINT xy, back;
      ASSERT_EQ(PlaneRectZoneTable::Instance().LonLatToXY(zone, ellipsoid, deg, xy), 1);
      EXPECT_NEAR(xy.x, 0, 1e-6);
      EXPECT_NEAR(xy.y, 0, 1e-6);
      EXPECT_EQ(xy.z, 7);
      PlaneRectZoneTable::Instance().XYToLonLat(zone, ellipsoid, xy, back);
      EXPECT_NEAR(back.x, deg.x, 1e-12);
      EXPECT_NEAR(back.y, deg.y, 1e-12);
      double x = 1, y = 1, conv = 1, scale = 0;
      BLXYConv2().BLToXY(deg.y, deg.x, zone, &x, &y, &conv, &scale);
      EXPECT_NEAR(x, 0, 1e-6);
      EXPECT_NEAR(y, 0, 1e-6);
      EXPECT_NEAR(conv, 0, 1e-12);
      EXPECT_NEAR(scale, 0.9999, 1e-12);
    }
  }
  _FPOINT out;
  EXPECT_EQ(PlaneRectZoneTable::Instance().LonLatToXY(0, 0, {140, 36}, out), 0);
  EXPECT_EQ(PlaneRectZoneTable::Instance().LonLatToXY(20, 1, {140, 36}, out), 0);
  EXPECT_EQ(PlaneRectZoneTable::Instance().XYToLonLat(9, 2, {0, 0}, out), 0);
}

TEST(PlaneRect, BothFormsAgreeWithProjOnBothEllipsoids) {
  const BLXYConv2 kruger;
  for (int ellipsoid = 0; ellipsoid < 2; ++ellipsoid) {
    for (int zone = 1; zone <= 19; ++zone) {
      _FPOINT o;
      PlaneZoneOrigin(zone, &o);
      const double lon0 = o.x / kDeg, lat0 = o.y / kDeg;
      char def[200];
      std::snprintf(def, sizeof def, "+proj=tmerc +lat_0=%.15g +lon_0=%.15g +k=0.9999 +x_0=0 +y_0=0 +ellps=%s", lat0,
                    lon0, ellipsoid ? "GRS80" : "bessel");
      ProjOracle proj(def);
      ASSERT_TRUE(proj.ok());
      const PlaneRectProjection conv(zone, ellipsoid);
      for (double dlon : kOffsets) {
        for (double dlat : kOffsets) {
          SCOPED_TRACE(testing::Message() << "zone " << zone << " ell " << ellipsoid << " " << dlon << "," << dlat);
          const _FPOINT p(lon0 + dlon, lat0 + dlat);
          _FPOINT xy, back;
          conv.LonLatToXY(p, xy);
          double px = 0, py = 0;
          proj.Forward(p.x, p.y, px, py);
          EXPECT_NEAR(xy.x, px, 1e-3);
          EXPECT_NEAR(xy.y, py, 1e-3);
          conv.XYToLonLat(_FPOINT(px, py), back);
          EXPECT_NEAR(back.x, p.x, 1e-3 / kMetresPerDegree);
          EXPECT_NEAR(back.y, p.y, 1e-3 / kMetresPerDegree);
          if (ellipsoid == 1) {
            double kx = 0, ky = 0, lat = 0, lon = 0;
            kruger.BLToXY(p.y, p.x, zone, &kx, &ky, nullptr, nullptr);
            EXPECT_NEAR(kx, xy.y, 1e-3);  // survey order: x is the northing
            EXPECT_NEAR(ky, xy.x, 1e-3);
            kruger.XYToBL(kx, ky, zone, &lat, &lon, nullptr, nullptr);
            EXPECT_NEAR(lat, p.y, 1e-4 / kMetresPerDegree);
            EXPECT_NEAR(lon, p.x, 1e-4 / kMetresPerDegree);
          }
        }
      }
    }
  }
}

TEST(PlaneRect, ConvergenceAndScaleAgreeWithGeographicLib) {
  const BLXYConv2 kruger;
  GeographicLib::TransverseMercator geo(kWgs84A, kGrs80F, 0.9999);
  const PlaneRectProjection conv9(9, 1);
  for (double dlon : kOffsets) {
    for (double dlat : kOffsets) {
      const double lon = 139.8333333333333 + dlon, lat = 36 + dlat;
      double gx = 0, gy = 0, gamma = 0, k = 0;
      geo.Forward(139.8333333333333, lat, lon, gx, gy, gamma, k);
      double c = 0, s = 0, x = 0, y = 0;
      kruger.BLToXY(lat, lon, 9, &x, &y, &c, &s);
      EXPECT_NEAR(c, gamma, 1e-9);
      EXPECT_NEAR(s, k, 1e-9);
      double c2 = 0, s2 = 0;
      kruger.XYToBL(x, y, 9, nullptr, nullptr, &c2, &s2);
      EXPECT_NEAR(c2, gamma, 1e-9);
      EXPECT_NEAR(s2, k, 1e-9);
      _FPOINT ll;
      double convRad = 0;
      conv9.XYToLonLat(_FPOINT(y, x), ll, &convRad);
      EXPECT_NEAR(convRad / kDeg, gamma, 1e-6);
    }
  }
  double c = 0, s = 0;
  kruger.BLToXY(36.5, 140.8, 9, nullptr, nullptr, &c, &s);
  EXPECT_NEAR(c, 0.575, 0.001);
  EXPECT_NEAR(s, 0.999992, 1e-6);
}

TEST(PlaneRect, KrugerMeridianArcMatchesTheClosedForm) {
  const BLXYConv2 k;
  const double n = k.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  const double a0 = 1 + n2 / 4 + n4 / 64, a1 = -1.5 * (n - n3 / 8 - n5 / 64), a2 = 15.0 / 16 * (n2 - n4 / 4),
               a3 = -35.0 / 48 * (n3 - 5 * n5 / 16), a4 = 315 * n4 / 512, a5 = -693 * n5 / 1280;
  for (double deg : {0.0, 20.0, 26.0, 33.0, 36.0, 44.0, 60.0}) {
    const double p = deg * kDeg;
    const double closed = k.a / (1 + n) *
                          (a0 * p + a1 * std::sin(2 * p) + a2 * std::sin(4 * p) + a3 * std::sin(6 * p) +
                           a4 * std::sin(8 * p) + a5 * std::sin(10 * p));
    EXPECT_NEAR(k.MeridianArc(p), closed, 1e-6) << deg;
  }
}

TEST(PlaneRect, SetupEdgeCasesAndZoneSearch) {
  PlaneRectProjection fresh(0, 1);
  EXPECT_EQ(fresh.zone, 0);
  EXPECT_EQ(fresh.origin.x, 0);
  EXPECT_EQ(fresh.origin.y, 0);
  PlaneRectProjection p(9, 1);
  p.Setup(25, 1);
  EXPECT_EQ(p.zone, 25);
  EXPECT_NEAR(p.origin.x / kDeg, 139.8333333333333, 1e-12);
  p.SetupOrigin(_FPOINT(135, 35), 1, 1);
  _FPOINT xy;
  p.LonLatToXY(_FPOINT(135, 35), xy);
  EXPECT_NEAR(xy.x, 0, 1e-9);

  _FPOINT out(0, 0, 0);
  EXPECT_EQ(FindPlaneZone(_FPOINT(131, 20, 5), &out, kFindZoneByArea), 18);
  EXPECT_NEAR(out.x / kDeg, 136, 1e-12);
  EXPECT_EQ(out.z, 5);
  EXPECT_EQ(FindPlaneZone(_FPOINT(130.25, 33), nullptr, 0), 1);  // 0.75 from systems 1 and 2
  EXPECT_EQ(FindPlaneZone(_FPOINT(139.8333333333, 36.0), nullptr, kFindZoneByOrigin), 9);
  EXPECT_EQ(FindPlaneZone(_FPOINT(139.8343333333, 36.0), nullptr, kFindZoneByOrigin), 0);
  // An installed area lookup answers first.
  const PlaneZoneAreaLookup previous = SetPlaneZoneAreaLookup([](double, double) { return 4; });
  EXPECT_EQ(FindPlaneZone(_FPOINT(131, 20), nullptr, kFindZoneByArea), 4);
  SetPlaneZoneAreaLookup([](double, double) { return 0; });
  EXPECT_EQ(FindPlaneZone(_FPOINT(131, 20), nullptr, kFindZoneByArea), 18);
  SetPlaneZoneAreaLookup(previous);
}
