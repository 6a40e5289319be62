#include <gtest/gtest.h>
#include <proj.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <numbers>
#include <string>

#include "model/base/CoordConvert.h"
#include "model/base/CoordInfo.h"
#include "platform/KwLastError.h"

namespace {

constexpr double kGrs80A = 6378137, kGrs80F = 1 / 298.257222101;
constexpr double kBesselA = 6377397.155, kBesselF = 1 / 299.152813;

// Pins the degree-length method for the length of a test.
struct DegLengthMethod {
  int saved = GetDegLengthMethod();
  explicit DegLengthMethod(int method) { SetDegLengthMethod(method); }
  ~DegLengthMethod() { SetDegLengthMethod(saved); }
};

CoordInfo Plane(int kei, int datum) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = uint8_t(datum);
  d.RectKei = kei;
  d.RectCorners[0] = _FPOINT(-10000, -10000);
  d.RectCorners[2] = _FPOINT(10000, 10000);
  c.SetCoordParam(d);
  return c;
}

CoordInfo Utm(int zone, int datum) {
  CoordInfo c = Plane(0, datum);
  CoordInfoData d = c.Data();
  d.UtmZone = zone;
  d.RectCorners[0] = _FPOINT(400000, 3900000);
  d.RectCorners[2] = _FPOINT(410000, 3910000);
  c.SetCoordParam(d);
  return c;
}

CoordInfo Degrees(int datum) {
  CoordInfo c;
  CoordInfoData d = c.Data();
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = uint8_t(datum);
  c.SetCoordParam(d);
  return c;
}

// PROJ pipeline from plane metres to longitude/latitude in degrees.
class ProjPipeline {
 public:
  explicit ProjPipeline(const std::string& definition)
      : m_ctx(proj_context_create()), m_pj(proj_create(m_ctx, definition.c_str())) {}
  ~ProjPipeline() {
    if (m_pj) proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
  }
  bool ok() const { return m_pj != nullptr; }
  _FPOINT ToLonLat(double x, double y) const {
    PJ_COORD c = proj_coord(x, y, 0, 0);
    c = proj_trans(m_pj, PJ_FWD, c);
    return _FPOINT(proj_todeg(c.lpz.lam), proj_todeg(c.lpz.phi));
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_pj;
};

const std::string kZone9Tm = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0";

}  // namespace

TEST(CoordConvert, VincentyDistancesAgreeWithGeographicLib) {
  struct Case {
    double lat1, lon1, lat2, lon2;
  } cases[] = {
      {35.6812, 139.7671, 34.7025, 135.4959},  // Tokyo - Osaka
      {43.0687, 141.3508, 26.2124, 127.6809},  // Sapporo - Naha
      {35.0, 139.0, 35.0000001, 139.0000001},  // a few centimetres
      {0, 0, 0, 1},                            // along the equator
      {0, 0, 1, 0},                            // along a meridian
      {-33.8688, 151.2093, 51.5074, -0.1278},  // Sydney - London
      {60, -150, -60, 30},                     // antipodal
      {0, 0, 0.5, 179.7},                      // nearly antipodal
      {40, 10, -35, 165},                      // long and steep
      {89.9, 10, -10, -170},                   // from near a pole
  };
  const struct {
    int code;
    double a, f;
  } ellipsoids[] = {{0, kGrs80A, kGrs80F}, {2, 6378137, 1 / 298.257223563}, {3, kBesselA, kBesselF}};
  for (const auto& e : ellipsoids) {
    const GeographicLib::Geodesic geodesic(e.a, e.f);
    for (const Case& c : cases) {
      double expected = 0;
      geodesic.Inverse(c.lat1, c.lon1, c.lat2, c.lon2, expected);
      EXPECT_NEAR(EllipsoidDistance(c.lat1, c.lon1, c.lat2, c.lon2, e.code), expected, 1e-4)
          << "code " << e.code << " from " << c.lat1 << "," << c.lon1;
    }
  }
  EXPECT_EQ(EllipsoidDistance(35, 139, 35, 139, 0), 0);
}

TEST(CoordConvert, OneDegreeArcsOnEachEllipsoidAndTheSphere) {
  EXPECT_NEAR(EllipsoidDistance(0, 0, 0, 1, 0), kGrs80A * std::numbers::pi / 180, 1e-4);
  EXPECT_NEAR(EllipsoidDistance(0, 0, 0, 1, 3), kBesselA * std::numbers::pi / 180, 1e-4);
  const GeographicLib::Geodesic grs80(kGrs80A, kGrs80F), bessel(kBesselA, kBesselF);
  double meridian = 0;
  grs80.Inverse(0, 0, 1, 0, meridian);
  EXPECT_NEAR(EllipsoidDistance(0, 0, 1, 0, 0), meridian, 1e-6);
  bessel.Inverse(0, 0, 1, 0, meridian);
  EXPECT_NEAR(EllipsoidDistance(0, 0, 1, 0, 3), meridian, 1e-6);
  EXPECT_NEAR(GreatCircleDistance(0, 0, 0, 1), 6371012 * std::numbers::pi / 180, 1e-6);
}

TEST(CoordConvert, DestinationsLandAtTheRequestedDistance) {
  double lat = 0, lon = 0;
  EllipsoidDestination(35, 139, 250000, 60, &lat, &lon, 0);
  EXPECT_NEAR(EllipsoidDistance(35, 139, lat, lon, 0), 250000, 1e-3);
  SphereDestination(0, 0, 6371012 * std::numbers::pi / 180, 90, &lat, &lon);
  EXPECT_NEAR(lat, 0, 1e-9);
  EXPECT_NEAR(lon, 1, 1e-9);
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
}

TEST(CoordConvert, DistanceMeasuresOnTheDescriptorsOwnEllipsoid) {
  DegLengthMethod method(1);
  CoordInfo tokyo = Degrees(0), jgd = Degrees(1);
  const _FPOINT a(139, 35), b(140, 36);
  double dTokyo = 0, dJgd = 0, dWgs = 0;
  tokyo.Distance(a, b, &dTokyo);
  jgd.Distance(a, b, &dJgd);
  tokyo.Distance2(a, b, &dWgs, 2);
  EXPECT_DOUBLE_EQ(dTokyo, EllipsoidDistance(35, 139, 36, 140, 3));
  EXPECT_DOUBLE_EQ(dJgd, EllipsoidDistance(35, 139, 36, 140, 0));
  EXPECT_DOUBLE_EQ(dWgs, EllipsoidDistance(35, 139, 36, 140, 2));

  // Three-dimensional: the height difference counts.
  double d3 = 0;
  jgd.Distance2(_FPOINT(139, 35, 0), _FPOINT(139, 35, 30), &d3, CoordInfo::kMeasure3D);
  EXPECT_DOUBLE_EQ(d3, 30);

  // Through the UTM plane the two methods agree to a small fraction.
  DegLengthMethod utm(0);
  double viaUtm = 0;
  jgd.Distance(a, b, &viaUtm);
  EXPECT_NEAR(viaUtm / dJgd, 1, 1e-3);
}

TEST(CoordConvert, NativeLengthsOfDegreeSystems) {
  DegLengthMethod method(1);
  CoordInfo c = Degrees(1);
  double mx = 0, my = 0, mx90 = 0;
  const _FPOINT equator(135, 0);
  c.NativeLengthToMetres(100, &mx, &my, &equator);
  c.NativeLengthToMetres(90, &mx90, nullptr, &equator);
  EXPECT_NEAR(mx, mx90 * 100 / 90, 1e-6);
  const _FPOINT far(135, 85), limit(135, 80);
  double at85 = 0, at80 = 0;
  c.NativeLengthToMetres(1, &at85, nullptr, &far);
  c.NativeLengthToMetres(1, &at80, nullptr, &limit);
  EXPECT_DOUBLE_EQ(at85, at80);

  double dx = 0, dy = 0;
  c.MetresToNativeLength(-50, &dx, &dy);
  EXPECT_LT(dx, 0);
  EXPECT_LT(dy, 0);
  double back = 0;
  c.NativeLengthToMetres(-dx, &back, nullptr);
  EXPECT_NEAR(back, 50, 1e-6);
  c.MetresToNativeLength(0, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);

  // Paper millimetres at 1:25000.
  double mm = 0;
  c.PaperLengthToNative(4, &dx, true);
  c.NativeLengthToPaperAxis(dx, &mm, true);
  EXPECT_NEAR(mm, 4, 1e-6);

  CoordInfo plane = Plane(9, 1);
  double px = 0, py = 0;
  plane.NativeLengthToPaper(250, &px, &py);
  EXPECT_DOUBLE_EQ(px, 100);
  plane.PaperLengthToNativeXY(100, &px, &py);
  EXPECT_DOUBLE_EQ(py, 250);
}

TEST(CoordConvert, TransformPointsFollowsTheTypesOfBothDescriptors) {
  CoordInfo deg = Degrees(1), deg2 = Degrees(1), paper, paper2;
  const _FPOINT in[2] = {{139.5, 35.5, 7}, {140, 36}};
  _FPOINT out[2];
  EXPECT_EQ(deg.TransformPoints(in, deg2, out, 2), 0);
  EXPECT_EQ(out[0].x, 139.5);
  EXPECT_EQ(paper.TransformPoints(in, paper2, out, 2), 1);
  EXPECT_EQ(out[1].y, 36);
  out[0] = _FPOINT(-1, -1);
  EXPECT_EQ(deg.TransformPoints(in, paper, out, 1), 0);
  EXPECT_EQ(out[0].x, -1);

  // Degrees -> plane zone 9 -> UTM zone 54 -> degrees comes back.
  CoordInfo plane = Plane(9, 1), utm = Utm(54, 1);
  _FPOINT p[2], u[2], back[2];
  EXPECT_EQ(deg.TransformPoints(in, plane, p, 2), 1);
  EXPECT_EQ(p[0].z, 7);
  EXPECT_EQ(plane.TransformPoints(p, utm, u, 2), 1);
  EXPECT_EQ(utm.TransformPoints(u, deg, back, 2), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(back[i].x, in[i].x, 1e-9);
    EXPECT_NEAR(back[i].y, in[i].y, 1e-9);
  }

  // A plane without zone has no longitude/latitude: nothing to convert, and it says so.
  CoordInfo bare = Plane(0, 1);
  KwClearLastError();
  EXPECT_EQ(bare.TransformPoints(p, deg, back, 1), 0);
  EXPECT_NE(KwGetLastError().code, 0);
}

TEST(CoordConvert, PlaneAndUtmPointsLandWherePROJPutsThem) {
  const ProjPipeline zone9("+proj=pipeline +step +inv " + kZone9Tm + " +ellps=GRS80");
  const ProjPipeline utm54("+proj=pipeline +step +inv +proj=utm +zone=54 +ellps=GRS80");
  ASSERT_TRUE(zone9.ok() && utm54.ok());
  CoordInfo plane = Plane(9, 1), utm = Utm(54, 1), deg = Degrees(1);
  const _FPOINT xy[3] = {{-5000, -35000}, {20000, 10000}, {-60000, 80000}};
  _FPOINT ll[3];
  ASSERT_EQ(plane.TransformPoints(xy, deg, ll, 3), 1);
  for (int i = 0; i < 3; ++i) {
    const _FPOINT expected = zone9.ToLonLat(xy[i].x, xy[i].y);
    EXPECT_NEAR(ll[i].x, expected.x, 1e-9);
    EXPECT_NEAR(ll[i].y, expected.y, 1e-9);
  }
  const _FPOINT en[2] = {{400000, 3900000}, {650000, 4100000}};
  ASSERT_EQ(utm.TransformPoints(en, deg, ll, 2), 1);
  for (int i = 0; i < 2; ++i) {
    const _FPOINT expected = utm54.ToLonLat(en[i].x, en[i].y);
    EXPECT_NEAR(ll[i].x, expected.x, 1e-9);
    EXPECT_NEAR(ll[i].y, expected.y, 1e-9);
  }
}

TEST(CoordConvert, TokyoDatumPointsLandWherePROJPutsThem) {
  // Tokyo-datum plane zone 9 (Bessel) to JGD2000 longitude/latitude by the three-parameter
  // geocentric shift, as the conversion does without a parameter grid.
  const ProjPipeline tokyo("+proj=pipeline +step +inv " + kZone9Tm +
                           " +ellps=bessel +step +proj=cart +ellps=bessel "
                           "+step +proj=helmert +x=-146.414 +y=507.337 +z=680.507 "
                           "+step +inv +proj=cart +ellps=GRS80");
  ASSERT_TRUE(tokyo.ok());
  CoordInfo plane = Plane(9, CoordInfoData::kDatumTokyo), deg = Degrees(1);
  const _FPOINT xy[3] = {{-5000, -35000}, {20000, 10000}, {-60000, 80000}};
  _FPOINT ll[3];
  ASSERT_EQ(plane.TransformPoints(xy, deg, ll, 3), 1);
  for (int i = 0; i < 3; ++i) {
    const _FPOINT expected = tokyo.ToLonLat(xy[i].x, xy[i].y);
    EXPECT_NEAR(ll[i].x, expected.x, 1e-7) << i;
    EXPECT_NEAR(ll[i].y, expected.y, 1e-7) << i;
  }
  // And back onto the Tokyo datum.
  _FPOINT back[3];
  ASSERT_EQ(deg.TransformPoints(ll, plane, back, 3), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(back[i].x, xy[i].x, 0.01);
    EXPECT_NEAR(back[i].y, xy[i].y, 0.01);
  }
  // The same zone on both datums is no longer a plain copy.
  CoordInfo planeJgd = Plane(9, 1);
  _FPOINT shifted[1];
  EXPECT_EQ(plane.TransformPoints(xy, planeJgd, shifted, 1), 1);
  EXPECT_GT(std::hypot(shifted[0].x - xy[0].x, shifted[0].y - xy[0].y), 300);
}

TEST(CoordConvert, NativeAndLonLatEdges) {
  CoordInfo utm = Utm(54, 1);
  _FPOINT ll;
  // Far west of the zone the longitude still comes back within -180..180.
  utm.NativeToLonLat(_FPOINT(-9000000, 3900000), ll);
  EXPECT_GE(ll.x, -180);
  EXPECT_LE(ll.x, 180);

  CoordInfo plane = Plane(9, 1);
  _FPOINT p;
  int zone = 0;
  EXPECT_EQ(plane.LonLatToNative(_FPOINT(139.8333333333333, 36), p, &zone), 1);
  EXPECT_EQ(zone, 9);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);
  zone = 25;
  plane.LonLatToNative(_FPOINT(130.5, 33), p, &zone);
  EXPECT_EQ(zone, 2);

  // A plane without zone has no UTM position.
  CoordInfo bare = Plane(0, 1);
  _FPOINT u(-1, -1);
  EXPECT_EQ(bare.NativeToUtm(_FPOINT(10, 10), u, -1), 0);
  EXPECT_EQ(u.x, -1);

  // Plane -> UTM -> plane.
  _FPOINT back;
  plane.NativeToUtm(_FPOINT(1000, 2000), u, 141);
  plane.UtmToNative(u, back, 54);
  EXPECT_NEAR(back.x, 1000, 1e-6);
  EXPECT_NEAR(back.y, 2000, 1e-6);
}

TEST(CoordConvert, GridAndPaperPositions) {
  CoordInfo paper;
  CoordInfoData d = paper.Data();
  d.PaperScaleDenomi = 2500;
  paper.SetCoordParam(d);
  _FPOINT p, g;
  paper.GridToNative(_LPOINT(250, 500, 1000), p);
  EXPECT_DOUBLE_EQ(p.x, 2.5);
  EXPECT_DOUBLE_EQ(p.y, 5.0);
  EXPECT_DOUBLE_EQ(p.z, 1.0);
  paper.NativeToGrid(p, g);
  EXPECT_DOUBLE_EQ(g.x, 250);
  EXPECT_DOUBLE_EQ(g.z, 1000);

  CoordInfo plane = Plane(9, 1);
  _FPOINT mm, back;
  plane.NativeToPaper(_FPOINT(-9750, -9500), mm);
  EXPECT_DOUBLE_EQ(mm.x, 100);
  EXPECT_DOUBLE_EQ(mm.y, 200);
  plane.PaperToNative(mm, back);
  EXPECT_DOUBLE_EQ(back.x, -9750);
}

TEST(CoordConvert, PolylineLengths) {
  DegLengthMethod method(1);
  CoordInfo deg = Degrees(1);
  double total = -1;
  const _FPOINT one[1] = {{139, 35}};
  EXPECT_EQ(deg.PolylineLength(one, 1, &total, nullptr, 0), 0);
  EXPECT_EQ(total, 0);

  const _FPOINT pts[3] = {{139, 35, 0}, {139, 35, 40}, {139.01, 35, 40}};
  KwDoubleList segments;
  EXPECT_EQ(deg.PolylineLength(pts, 3, &total, &segments, CoordInfo::kMeasure3D), 1);
  ASSERT_EQ(segments.GetSize(), 2);
  EXPECT_DOUBLE_EQ(segments[0], 40);
  EXPECT_DOUBLE_EQ(segments[1], EllipsoidDistance(35, 139, 35, 139.01, 0));
  EXPECT_DOUBLE_EQ(total, segments[0] + segments[1]);

  CoordInfo plane = Plane(9, 1);
  const _FPOINT flat[3] = {{0, 0, 0}, {3, 4, 12}, {3, 4, 0}};
  plane.PolylineLength(flat, 3, &total, nullptr, 0);
  EXPECT_DOUBLE_EQ(total, 5);
  plane.PolylineLength(flat, 3, &total, nullptr, CoordInfo::kMeasure3D);
  EXPECT_DOUBLE_EQ(total, 25);
}

TEST(CoordConvert, PointTexts) {
  CoordInfo plane = Plane(9, 1);
  KwString text;
  plane.FormatPoint(_FPOINT(12.5, -3456.789), text);
  EXPECT_EQ(text, u" -3456.789     12.500 (m)");
  KwString parts[2];
  plane.FormatPointParts(_FPOINT(12.5, -3), parts);
  EXPECT_EQ(parts[0], u"    -3.000");
  _FPOINT p;
  plane.ParsePointParts(parts, p);
  EXPECT_EQ(p.x, 12.5);
  EXPECT_EQ(p.y, -3);

  CoordInfo deg = Degrees(1);
  deg.FormatPointParts(_FPOINT(-139.5, 35.25), parts);
  EXPECT_EQ(parts[0], u"W139:30:00.00");
  EXPECT_EQ(parts[1], u"N35:15:00.00");
  deg.ParsePointParts(parts, p);
  EXPECT_DOUBLE_EQ(p.x, -139.5);
  EXPECT_DOUBLE_EQ(p.y, 35.25);

  const double mm[2] = {1.5, 20};
  plane.FormatPaperPoint(mm, text);
  EXPECT_EQ(text, u"   1.50   20.00 (mm)");
  CoordInfo none = Plane(9, 1);
  none.SetCoordType(0);
  EXPECT_EQ(none.FormatPoint(p, text), 0);
}
