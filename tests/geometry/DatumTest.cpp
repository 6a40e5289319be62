#include <gtest/gtest.h>

#include <limits>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "ProjectionOracle.h"
#include "geometry/datum/Convert2000.h"
#include "geometry/datum/TkyJgdGrid.h"
#include "geometry/projection/DatumTransform.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "platform/KwFormat.h"
#include "support/TestSupport.h"

namespace {

constexpr double kDeg = 3.141592653589793 / 180;
constexpr double kArcSecond = 1.0 / 3600;

// PROJ's three-parameter pipeline from the Tokyo datum to JGD2000.
const char* kProjTokyo =
    "+proj=pipeline +step +proj=cart +ellps=bessel +step +proj=helmert +x=-146.414 +y=507.337 +z=680.507 "
    "+step +inv +proj=cart +ellps=GRS80";

// A small synthetic parameter grid: a 6 x 6 block of grid points round a position in
// Tokyo, with shifts (seconds) that are linear in longitude and latitude, so that
// bilinear interpolation of complete squares reproduces them exactly.
double ShiftLat(double lon, double lat) { return 11.6 + 2.0 * (lat - 35.6) + 0.5 * (lon - 139.7); }
double ShiftLon(double lon, double lat) { return -10.2 + 1.5 * (lat - 35.6) - 0.8 * (lon - 139.7); }

_FPOINT CornerOf(const Mesh3Index& m) {
  const double lat = (m.primaryRow + m.secondaryRow / 8.0 + m.thirdRow / 80.0) / 1.5;
  const double lon = 100 + m.primaryCol + m.secondaryCol / 8.0 + m.thirdCol / 80.0;
  return _FPOINT(lon, lat);
}

Mesh3Index At(const Mesh3Index& base, int rows, int cols) {
  Mesh3Index m = base;
  for (int i = 0; i < rows; ++i) m.StepNorth();
  for (int i = 0; i < cols; ++i) m.StepEast();
  return m;
}

struct Fixture {
  Mesh3Index base;                    // south-west grid point of the block
  std::map<int64_t, _FPOINT> points;  // code -> (dLon, dLat) seconds
  Fixture() {
    base.FromLonLat(139.70, 35.65);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) {
        const Mesh3Index m = At(base, r, c);
        const _FPOINT p = CornerOf(m);
        points[m.Code()] = _FPOINT(ShiftLon(p.x, p.y), ShiftLat(p.x, p.y));
      }
  }
  void Write(const std::filesystem::path& file, const char* firstLine = "JGD2000-TokyoDatum Ver.test") const {
    std::string text = std::string(firstLine) + "\r\nMeshCode   dB(sec)   dL(sec)\r\n";
    for (const auto& [code, s] : points) text += KwFormatA("%8lld%10.5f%10.5f\r\n", code, s.y, s.x);
    trh_test::WriteFileBytes(file, text);
  }
};

KwString PathText(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

}  // namespace

TEST(DatumTransform, ThreeParameterShiftAgreesWithProj) {
  ProjOracle proj(kProjTokyo);
  ASSERT_TRUE(proj.ok());
  for (double lon : {123.0, 135.0, 139.7, 145.5}) {
    for (double lat : {24.0, 35.0, 43.0}) {
      double la = 0, lo = 0;
      TokyoToJgd2000Geodetic(lat, lon, la, lo);
      PJ_COORD c = proj_coord(lon * kDeg, lat * kDeg, 0, 0);
      c = proj_trans(proj.get(), PJ_FWD, c);
      EXPECT_NEAR(lo, c.lpz.lam / kDeg, 1e-8);
      EXPECT_NEAR(la, c.lpz.phi / kDeg, 1e-8);
      double backLat = 0, backLon = 0;
      Jgd2000ToTokyoGeodetic(la, lo, backLat, backLon);
      PJ_COORD d = proj_coord(lo * kDeg, la * kDeg, 0, 0);
      d = proj_trans(proj.get(), PJ_INV, d);
      EXPECT_NEAR(backLon, d.lpz.lam / kDeg, 1e-7);
      EXPECT_NEAR(backLat, d.lpz.phi / kDeg, 1e-7);
      EXPECT_NEAR(backLon, lon, 1e-3 * kArcSecond);
      EXPECT_NEAR(backLat, lat, 1e-3 * kArcSecond);
    }
  }
  double la = 0, lo = 0;
  TokyoToJgd2000Geodetic(35, 135, la, lo);
  EXPECT_NEAR((la - 35) / kArcSecond, 11.5, 0.3);
  EXPECT_NEAR((lo - 135) / kArcSecond, -10.1, 0.3);
}

TEST(DatumTransform, HelmertFormsAndTheAxis) {
  const EllipsoidParams grs = BuiltinEllipsoid(kEllipsoidGrs80);
  const EllipsoidParams bessel = BuiltinEllipsoid(kEllipsoidBessel);
  double la = 0, lo = 0;
  DatumShiftParams zero;
  DatumTransform(35.5 * kDeg, 139.5 * kDeg, la, lo, grs, grs, 3, &zero);
  EXPECT_NEAR(la, 35.5, 1e-10);  // the closed-form inverse is good to micrometres
  EXPECT_NEAR(lo, 139.5, 1e-10);
  double tla = 0, tlo = 0;
  DatumTransform(35.5 * kDeg, 139.5 * kDeg, la, lo, bessel, grs, 0, nullptr);
  TokyoToJgd2000Geodetic(35.5, 139.5, tla, tlo);
  EXPECT_EQ(la, tla);
  EXPECT_EQ(lo, tlo);

  // Seven parameters in the position-vector convention, against PROJ.
  DatumShiftParams seven;
  seven.tx = -146.4;
  seven.ty = 507.3;
  seven.tz = 680.5;
  seven.rx = 1.2 / 3600 * kDeg;
  seven.ry = -0.8 / 3600 * kDeg;
  seven.rz = 2.1 / 3600 * kDeg;
  seven.scale = 1 + 3.5e-6;
  DatumTransform(35.5 * kDeg, 139.5 * kDeg, la, lo, bessel, grs, 7, &seven);
  ProjOracle proj(
      "+proj=pipeline +step +proj=cart +ellps=bessel +step +proj=helmert +x=-146.4 +y=507.3 +z=680.5 +rx=1.2 "
      "+ry=-0.8 +rz=2.1 +s=3.5 +convention=position_vector +step +inv +proj=cart +ellps=GRS80");
  ASSERT_TRUE(proj.ok());
  PJ_COORD c = proj_trans(proj.get(), PJ_FWD, proj_coord(139.5 * kDeg, 35.5 * kDeg, 0, 0));
  // PROJ's Helmert uses the exact rotation matrix; ours the small-angle form.
  EXPECT_NEAR(lo, c.lpz.lam / kDeg, 1e-9);
  EXPECT_NEAR(la, c.lpz.phi / kDeg, 1e-9);

  double lat = 1, lon = 7, h = 0;
  EXPECT_EQ(EcefToGeodetic(_FPOINT(0, -6378137, 0), lat, lon, h, grs), 1);
  EXPECT_NEAR(lon / kDeg, -90, 1e-12);
  EXPECT_EQ(EcefToGeodetic(_FPOINT(-6378137, 0, 0), lat, lon, h, grs), 1);
  EXPECT_NEAR(lon / kDeg, 180, 1e-12);
  // On the polar axis: the pole's latitude, the longitude left alone.
  lon = 0.5;
  EXPECT_EQ(EcefToGeodetic(_FPOINT(0, 0, 6378137 * (1 - kGrs80F) + 100), lat, lon, h, grs), 0);
  EXPECT_NEAR(lat / kDeg, 90, 1e-12);
  EXPECT_EQ(lon, 0.5);
  EXPECT_NEAR(h, 100, 1e-3);
  EXPECT_EQ(EcefToGeodetic(_FPOINT(0, 0, -6356752.3), lat, lon, h, grs), 0);
  EXPECT_NEAR(lat / kDeg, -90, 1e-12);
  // A transformation that lands on the axis keeps the input longitude.
  DatumShiftParams toAxis;
  _FPOINT g;
  GeodeticToEcef(89.9 * kDeg, 20 * kDeg, 0, g, grs);
  toAxis.tx = -g.x;
  toAxis.ty = -g.y;
  DatumTransform(89.9 * kDeg, 20 * kDeg, la, lo, grs, grs, 3, &toAxis);
  EXPECT_NEAR(la, 90, 1e-12);
  EXPECT_NEAR(lo, 20, 1e-12);
}

TEST(TkyJgdGrid, ReadsTheFileAndIndexesItsRecords) {
  trh_test::TempDir dir;
  Fixture fx;
  fx.Write(dir / "TKY2JGD.par");
  TkyJgdGrid grid;
  KwString version;
  ASSERT_EQ(ReadTky2JgdPar(PathText(dir / "TKY2JGD.par"), grid, &version), 36);
  EXPECT_EQ(version, u"Ver.test");
  __DPARAM r;
  const Mesh3Index corner = At(fx.base, 2, 3);
  ASSERT_EQ(GetGridRecord(corner.Code(), r, grid), 1);
  EXPECT_NEAR(r.dLat * 3600, fx.points[corner.Code()].y, 1e-5);
  EXPECT_EQ(FindGridRecord(grid, 12345678), -1);  // primary code outside 3000..6999
  EXPECT_EQ(FindGridRecord(grid, 53390000), -1);

  fx.Write(dir / "bad.par", "JGD2011-TokyoDatum Ver.test");
  EXPECT_EQ(ReadTky2JgdPar(PathText(dir / "bad.par"), grid), 0);
  EXPECT_EQ(grid.Records().size(), 36u);  // left as it was
  EXPECT_EQ(ReadTky2JgdPar(PathText(dir / "missing.par"), grid), 0);
}

TEST(TkyJgdGrid, ResultCodesForCompleteMissingAndSearchedCorners) {
  trh_test::TempDir dir;
  Fixture fx;
  // Square (3, 3): its south-east corner missing. Square (4, 0): only its west corners.
  fx.points.erase(At(fx.base, 3, 4).Code());
  TkyJgdGrid grid;
  fx.Write(dir / "g.par");
  ASSERT_GT(ReadTky2JgdPar(PathText(dir / "g.par"), grid), 0);

  auto shiftAt = [&](const _FPOINT& p, int search, double& dLon, double& dLat) {
    return GetGridShift(p, grid, dLon, dLat, search);
  };
  double dLon = 0, dLat = 0;
  // On a grid point: its own shift.
  const _FPOINT onPoint = CornerOf(At(fx.base, 1, 1));
  ASSERT_EQ(shiftAt(_FPOINT(onPoint.x + 1e-12, onPoint.y + 1e-12), 1, dLon, dLat), kGridFourCorners);
  EXPECT_NEAR(dLat / kArcSecond, ShiftLat(onPoint.x, onPoint.y), 1e-5);
  // Inside a complete square: the linear field exactly.
  const _FPOINT inside(onPoint.x + 0.004, onPoint.y + 0.003);
  ASSERT_EQ(shiftAt(inside, 1, dLon, dLat), kGridFourCorners);
  // The file keeps five decimals of a second.
  EXPECT_NEAR(dLon / kArcSecond, ShiftLon(inside.x, inside.y), 1e-5);
  EXPECT_NEAR(dLat / kArcSecond, ShiftLat(inside.x, inside.y), 1e-5);

  // Three corners: the missing south-east corner takes the south-west value.
  const Mesh3Index sq = At(fx.base, 3, 3);
  const _FPOINT c0 = CornerOf(sq);
  const _FPOINT p3(c0.x + 0.25 * 0.0125, c0.y + 0.5 / 120);
  ASSERT_EQ(shiftAt(p3, 1, dLon, dLat), kGridThreeCorners);
  const _FPOINT sw = fx.points[sq.Code()], nw = fx.points[At(fx.base, 4, 3).Code()],
                ne = fx.points[At(fx.base, 4, 4).Code()];
  EXPECT_NEAR(dLon / kArcSecond, GridBilinear(0.25, 0.5, sw.x, nw.x, ne.x, sw.x), 1e-5);

  // The east edge of the block: only the two western corners exist.
  const _FPOINT east = CornerOf(At(fx.base, 2, 5));
  ASSERT_EQ(shiftAt(_FPOINT(east.x + 0.005, east.y + 0.004), 1, dLon, dLat), kGridOneCorner);
  EXPECT_NEAR(dLon / kArcSecond, fx.points[At(fx.base, 2, 5).Code()].x, 1e-5);

  // Four squares east of the block: no corner. Without search nothing; with it the ring
  // that reaches the block first meets its south-east grid point.
  const _FPOINT far = CornerOf(At(fx.base, 2, 9));
  const _FPOINT farPos(far.x + 0.005, far.y + 0.004);
  EXPECT_EQ(shiftAt(farPos, 0, dLon, dLat), kGridNone);
  ASSERT_EQ(shiftAt(farPos, 1, dLon, dLat), kGridNearestPoint);
  EXPECT_NEAR(dLon / kArcSecond, fx.points[At(fx.base, 0, 5).Code()].x, 1e-5);
  EXPECT_NEAR(dLat / kArcSecond, fx.points[At(fx.base, 0, 5).Code()].y, 1e-5);
  ASSERT_EQ(shiftAt(farPos, 0, dLon, dLat), kGridNearestPoint);  // answered from the cache

  // Far out at sea: nothing within 100 rings; the shift falls back to three parameters.
  _FPOINT out;
  EXPECT_EQ(TokyoToJgdByGrid(_FPOINT(125, 25, 3), out, grid, 0), kGridNone);
  double la = 0, lo = 0;
  TokyoToJgd2000Geodetic(25, 125, la, lo);
  EXPECT_EQ(out.x, lo);
  EXPECT_EQ(out.z, 3);
  EXPECT_EQ(shiftAt(_FPOINT(125, 25), 1, dLon, dLat), kGridNone);  // cached as empty
  EXPECT_EQ(TokyoToJgdByGrid(_FPOINT(150.000001, 35), out, grid, 0), kGridNone);
  EXPECT_EQ(TokyoToJgdByGrid(_FPOINT(139.7, 19.99), out, grid, 0), kGridNone);
}

TEST(TkyJgdGrid, PositionsFarOutsideEveryMeshFindNothing) {
  trh_test::TempDir dir;
  Fixture fx;
  TkyJgdGrid grid;
  fx.Write(dir / "g.par");
  ASSERT_GT(ReadTky2JgdPar(PathText(dir / "g.par"), grid), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const _FPOINT& p : {_FPOINT(1e300, -1e300), _FPOINT(-inf, inf), _FPOINT(nan, 35), _FPOINT(3e9, 3e9)}) {
    double dLon = 0, dLat = 0;
    EXPECT_EQ(GetGridShift(p, grid, dLon, dLat, 1), kGridNone) << p.x << " " << p.y;
    _FPOINT out;
    EXPECT_EQ(JgdToTokyoByGrid(p, out, grid, 0), kGridNone) << p.x << " " << p.y;
  }
}

TEST(TkyJgdGrid, BothDirectionsRoundTripInsideTheGrid) {
  trh_test::TempDir dir;
  Fixture fx;
  fx.Write(dir / "g.par");
  TkyJgdGrid grid;
  ASSERT_GT(ReadTky2JgdPar(PathText(dir / "g.par"), grid), 0);
  const _FPOINT start = CornerOf(At(fx.base, 2, 2));
  for (double f : {0.1, 0.5, 0.9}) {
    const _FPOINT tokyo(start.x + f * 0.0125, start.y + (1 - f) / 120, 9);
    _FPOINT jgd, back;
    ASSERT_EQ(TokyoToJgdByGrid(tokyo, jgd, grid, 1), kGridFourCorners);
    ASSERT_EQ(JgdToTokyoByGrid(jgd, back, grid, 1), kGridFourCorners);
    EXPECT_NEAR(back.x, tokyo.x, 1e-3 * kArcSecond);
    EXPECT_NEAR(back.y, tokyo.y, 1e-3 * kArcSecond);
    EXPECT_EQ(back.z, 9);
  }
}

TEST(TkyJgdGrid, EachGridKeepsItsOwnIndexAndCache) {
  trh_test::TempDir dir;
  Fixture a, b;
  for (auto& [code, s] : b.points) s = _FPOINT(s.x + 1, s.y + 1);
  a.Write(dir / "a.par");
  b.Write(dir / "b.par");
  TkyJgdGrid ga, gb;
  ASSERT_GT(ReadTky2JgdPar(PathText(dir / "a.par"), ga), 0);
  const _FPOINT p = CornerOf(At(a.base, 1, 1));
  double la = 0, lb = 0, dummy = 0;
  GetGridShift(p, ga, dummy, la, 1);
  ASSERT_GT(ReadTky2JgdPar(PathText(dir / "b.par"), gb), 0);
  GetGridShift(p, gb, dummy, lb, 1);
  EXPECT_NEAR((lb - la) / kArcSecond, 1, 1e-6);
  GetGridShift(p, ga, dummy, lb, 1);
  EXPECT_EQ(lb, la);
}

namespace {
struct Harness {
  trh_test::TempDir dir;
  std::map<std::u16string, int> settings;
  uint64_t now = 100000;
  int lookups = 0;
  Convert2000Environment Env() {
    Convert2000Environment env;
    env.readSetting = [this](const char16_t* key, int def) {
      auto it = settings.find(key);
      return it == settings.end() ? def : it->second;
    };
    env.programFolderFile = [this](const char16_t* name) {
      ++lookups;
      return KwUtf8ToUtf16((dir.path() / "program" / KwUtf16ToUtf8(name)).string());
    };
    env.settingsFolderFile = [this](const char16_t* name) {
      return KwUtf8ToUtf16((dir.path() / KwUtf16ToUtf8(name)).string());
    };
    env.tickCount = [this] { return now; };
    return env;
  }
};
}  // namespace

TEST(Convert2000, LoadsOnDemandRetriesAfterFiveSecondsAndReloadsAChangedFile) {
  Harness h;
  Convert2000 conv(h.Env());
  EXPECT_EQ(conv.Load(), 0);
  EXPECT_EQ(h.lookups, 1);
  h.now += 4000;
  EXPECT_EQ(conv.Load(), 0);
  EXPECT_EQ(h.lookups, 1);  // not even looked for
  _FPOINT out;
  EXPECT_EQ(conv.TokyoToJgd(_FPOINT(139.7, 35.65), out, 1), kGridNone);

  Fixture fx;
  fx.Write(h.dir / "TKY2JGD.par", "JGD2000-TokyoDatum Ver.1");
  h.now += 1001;
  ASSERT_EQ(conv.Load(), 1);
  EXPECT_EQ(conv.VersionText(), u"Ver.1");
  EXPECT_EQ(conv.TokyoToJgd(_FPOINT(139.7005, 35.6505), out, 1), kGridFourCorners);
  EXPECT_EQ(conv.Load(), 1);
  EXPECT_EQ(conv.VersionText(), u"Ver.1");

  fx.Write(h.dir / "TKY2JGD.par", "JGD2000-TokyoDatum Ver.2");
  std::filesystem::last_write_time(h.dir / "TKY2JGD.par",
                                   std::filesystem::last_write_time(h.dir / "TKY2JGD.par") + std::chrono::seconds(5));
  ASSERT_EQ(conv.Load(), 1);
  EXPECT_EQ(conv.VersionText(), u"Ver.2");

  // A failing explicit path keeps the grid loaded before.
  EXPECT_EQ(conv.Load(PathText(h.dir / "none.par")), 0);
  EXPECT_EQ(conv.TokyoToJgd(_FPOINT(139.7005, 35.6505), out, 1), kGridFourCorners);
}

TEST(Convert2000, ConvertsFramesAndRoundsAsTheSettingsSay) {
  Harness h;
  Fixture fx;
  fx.Write(h.dir / "TKY2JGD.par");
  h.settings[u"Keta"] = 3;
  h.settings[u"DegKeta"] = 2;
  Convert2000 conv(h.Env());
  ASSERT_EQ(conv.Load(), 1);
  EXPECT_EQ(conv.Keta(), 3);

  DatumFrame paper;
  paper.type = 3;
  paper.corners[0] = _FPOINT(1, 2);
  EXPECT_EQ(conv.ConvertCoordBlock(paper), 0);
  EXPECT_EQ(paper.corners[0].x, 1);
  EXPECT_EQ(paper.datum, 0);

  DatumFrame deg;
  deg.type = 2;
  const _FPOINT c = CornerOf(At(fx.base, 1, 1));
  deg.corners[0] = _FPOINT(c.x + 0.001, c.y + 0.001);
  deg.corners[1] = _FPOINT(c.x + 0.001, c.y + 0.02);
  deg.corners[2] = _FPOINT(c.x + 0.03, c.y + 0.02);
  deg.corners[3] = _FPOINT(c.x + 0.03, c.y + 0.001);
  EXPECT_EQ(conv.ConvertCoordBlock(deg), kGridFourCorners);
  EXPECT_EQ(deg.datum, 1);
  for (const _FPOINT& p : deg.corners) {
    const double hundredths = p.y * 360000;  // hundredths of a second
    EXPECT_NEAR(hundredths, std::round(hundredths), 1e-5);
  }
  const double expectLat = c.y + 0.001 + ShiftLat(c.x + 0.001, c.y + 0.001) * kArcSecond;
  EXPECT_NEAR(deg.corners[0].y, expectLat, 0.006 * kArcSecond);

  // A plane frame of system 9 goes through longitude/latitude; three decimals kept.
  PlaneRectProjection bessel(9, 0);
  DatumFrame plane;
  plane.type = 1;
  plane.planeZone = 9;
  for (int i = 0; i < 4; ++i) {
    _FPOINT ll(c.x + 0.002 + 0.005 * (i / 2), c.y + 0.002 + 0.004 * (i == 1 || i == 2));
    bessel.LonLatToXY(ll, plane.corners[i]);
  }
  EXPECT_EQ(conv.ConvertCoordBlock(plane), kGridFourCorners);
  for (const _FPOINT& p : plane.corners) EXPECT_NEAR(p.x * 1000, std::round(p.x * 1000), 1e-6);
  EXPECT_EQ(plane.rotated, 0);

  // Unrounded corners with CoordQP, and a corner outside the grid reports 0.
  h.settings[u"CoordQP"] = 1;
  conv.Load();
  DatumFrame mixed = deg;
  mixed.corners[3] = _FPOINT(125, 25);
  EXPECT_EQ(conv.ConvertCoordBlock(mixed), kGridNone);
  EXPECT_EQ(mixed.rotated, 1);
}
