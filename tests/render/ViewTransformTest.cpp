#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/KwProfile.h"
#include "foundation/ProfileFixture.h"
#include "platform/KwBinary.h"
#include "render/view/VltViewTransform.h"

namespace {

class ViewTransform : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
  }
  const _ROTRECT world{135, 35, 10, 10, 0};
  const _FRECT device{0, 0, 400, 400};
};

TEST_F(ViewTransform, RoundsHalfAwayFromZero) {
  VltViewTransform t;
  // One world unit per pixel, device centre at the origin, no flip.
  t.SetView({0, 0, 100, 100, 0}, {-50, -50, 50, 50}, 0, 0);
  EXPECT_EQ(t.WorldToDevicePt(10.5, -10.5), (POINT{11, -11}));
  EXPECT_EQ(t.WorldToDevicePt(2.5, -2.5), (POINT{3, -3}));
  _FPOINT w;
  t.DeviceToWorld({7, 8, 9}, w);
  EXPECT_DOUBLE_EQ(w.x, 7);
  EXPECT_DOUBLE_EQ(w.y, 8);
  EXPECT_EQ(w.z, 9);
}

TEST_F(ViewTransform, WebMercatorSwitch) {
  VltViewTransform t;
  t.SetViewEx(world, device, 0, 1, nullptr, 1);
  EXPECT_EQ(t.IsWebMercator(), 1);
  t.SetViewEx(world, device, 0, 1, nullptr, 0);
  EXPECT_EQ(t.IsWebMercator(), 1) << "kind 0 keeps the switch";
  _FPOINT d, viaProjector;
  t.WorldToDevice({131, 33, 4}, d);
  t.Projector().ForwardDevice({131, 33}, viaProjector);
  EXPECT_DOUBLE_EQ(d.x, viaProjector.x);
  EXPECT_DOUBLE_EQ(d.y, viaProjector.y);
  EXPECT_EQ(d.z, 4);
  _FPOINT back;
  t.DeviceToWorld(d, back);
  EXPECT_NEAR(back.x, 131, 1e-9);
  EXPECT_NEAR(back.y, 33, 1e-9);
  t.SetView(world, device, 0, 1);
  EXPECT_EQ(t.IsWebMercator(), 0);

  KwWriteProfileInt(u"WebMercator", u"UseWebMercator", 0);
  t.SetViewEx(world, device, 0, 1, nullptr, 1);
  EXPECT_EQ(t.IsWebMercator(), 0) << "the setting is read at every call";
}

TEST_F(ViewTransform, CopyKeepsTheDestinationsSwitchAndProjectorMatrices) {
  VltViewTransform on, off;
  on.SetViewEx(world, device, 0, 1, nullptr, 1);
  off.SetView({0, 0, 1000, 1000, 0}, device, 0.5, 1);
  const KwMatrix3 before = on.Projector().deviceMatrix;
  on.Copy(off);
  EXPECT_EQ(on.IsWebMercator(), 1);
  EXPECT_EQ(std::memcmp(before.m, on.Projector().deviceMatrix.m, sizeof before.m), 0);
  EXPECT_EQ(on.GetAngle(), 0.5);
  EXPECT_EQ(std::memcmp(on.ViewMatrix().forward.m, off.ViewMatrix().forward.m, sizeof before.m), 0);
  off.Copy(on);
  EXPECT_EQ(off.IsWebMercator(), 0);
}

TEST_F(ViewTransform, ZeroAngleBuildsThePlainMatrixEvenInDegrees) {
  CoordInfo degrees;
  degrees.SetCoordType(CoordInfoData::kTypeDegrees);
  VltViewTransform a, b;
  a.SetView(world, device, 0, 1);
  b.SetViewEx(world, device, 0, 1, &degrees, 0);
  EXPECT_EQ(std::memcmp(a.ViewMatrix().forward.m, b.ViewMatrix().forward.m, sizeof(double) * 9), 0);
  // Rotated, the degree view turns ground metres: a point east of the centre still maps
  // at the same distance as one north of it scaled by metres per degree.
  b.SetViewEx(world, device, std::numbers::pi / 2, 1, &degrees, 0);
  EXPECT_EQ(b.ViewMatrix().rotated, 1);
  a.SetView(world, device, std::numbers::pi / 2, 1);
  EXPECT_NE(std::memcmp(a.ViewMatrix().forward.m, b.ViewMatrix().forward.m, sizeof(double) * 9), 0);
}

TEST_F(ViewTransform, ConversionNeedsBothSystems) {
  CoordInfo from, to;
  from.SetCoordType(CoordInfoData::kTypeDegrees);
  to.SetCoordType(CoordInfoData::kTypePlane);
  to.SetRectKei(9);
  VltViewTransform t;
  t.SetConversion(&from, &to);
  EXPECT_EQ(t.IsConverting(), 1);
  t.SetConversion(nullptr, &from);
  EXPECT_EQ(t.IsConverting(), 0);
  EXPECT_EQ(t.SourceSystem().Data().Type, CoordInfoData::kTypeDegrees) << "systems are left as they were";
  EXPECT_EQ(t.TargetSystem().Data().RectKei, 9);
}

// ---- row reprojection ------------------------------------------------------------------------

// An 8-bit image of `rows` rows of width 4 whose row i holds the value i, with a 256-entry
// palette and biClrUsed 0.
std::vector<uint8_t> StripedDib(int rows) {
  KwBinaryWriter w;
  BITMAPINFOHEADER h;
  h.biWidth = 4;
  h.biHeight = rows;
  h.biBitCount = 8;
  h.Write(w);
  for (int i = 0; i < 256; ++i) w.WriteU32(0x010203u * uint32_t(i));
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < 4; ++x) w.WriteU8(uint8_t(r));
  return w.TakeBuffer();
}

int RowValue(const std::vector<uint8_t>& dib, int row) { return dib[40 + 1024 + size_t(row) * 4]; }

TEST(DibRows, NearestRowOfTheMercatorGrid) {
  // The expected mapping is nearest-neighbour resampling onto a grid even in the Mercator
  // ordinate, worked out here from the formula: the centre of result row j lies at
  // Y0 + (Y1 - Y0)(j + 0.5)/H; its latitude picks the source row whose latitude band holds it.
  // This is what a warp to EPSG:3857 with nearest resampling gives over the same extent.
  const int rows = 64;
  const double first = 20, end = 70;
  const std::vector<uint8_t> src = StripedDib(rows);
  const std::vector<uint8_t> out = DibRowsToMercator(src.data(), src.size(), first, end);
  ASSERT_EQ(out.size(), src.size());
  EXPECT_EQ(std::memcmp(out.data(), src.data(), 40 + 1024), 0) << "palette of a biClrUsed 0 image is kept";
  WebMercator m;
  const double y0 = m.LatToY(first), y1 = m.LatToY(end);
  for (int j = 0; j < rows; ++j) {
    const double lat = m.YToLat(y0 + (y1 - y0) * (j + 0.5) / rows);
    const int expected = int(std::floor((lat - first) / (end - first) * rows));
    EXPECT_LE(std::abs(RowValue(out, j) - expected), 1) << "row " << j;
  }
  // And back: the latitude-spaced row i takes the Mercator row its latitude falls on.
  const std::vector<uint8_t> back = DibRowsFromMercator(out.data(), out.size(), first, end);
  ASSERT_EQ(back.size(), src.size());
  for (int i = 0; i < rows; ++i) EXPECT_LE(std::abs(RowValue(back, i) - i), 1) << "row " << i;
}

TEST(DibRows, EdgeCases) {
  const std::vector<uint8_t> one = StripedDib(1);
  std::vector<uint8_t> moved = DibRowsToMercator(one.data(), one.size(), 30, 31);
  EXPECT_EQ(moved, one);
  moved = DibRowsFromMercator(one.data(), one.size(), 30, 31);
  EXPECT_EQ(moved, one);
  const std::vector<uint8_t> src = StripedDib(8);
  EXPECT_TRUE(DibRowsToMercator(src.data(), src.size(), 40, 40).empty()) << "equal latitudes";
  EXPECT_TRUE(DibRowsToMercator(src.data(), src.size(), 86, 89).empty()) << "both clamped to one ordinate";
  EXPECT_TRUE(DibRowsToMercator(src.data(), src.size() - 1, 10, 20).empty()) << "short of its rows";
  // Rows that would map onto row 0 take row 0, not a later row: row 0 is a real row.
  moved = DibRowsToMercator(src.data(), src.size(), 0, 80);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(RowValue(moved, 0), 0);
}

}  // namespace

namespace {

TEST_F(ViewTransform, FreeDrawingPicksSeeTheMappingAndTheTurnOfTheView) {
  // A view turned by 30 degrees with map y up on the device: the map's x axis then runs
  // at the view's rotation, counted counter-clockwise on the screen.
  VltViewTransform t;
  const double angle = std::numbers::pi / 6;
  t.SetView({0, 0, 100, 100, 0}, {0, 0, 100, 100}, angle, 1);
  const EShapeViewMap map = MakeEShapeViewMap(t);
  _FPOINT expected;
  t.WorldToDevice({3, 4, 5}, expected);
  const _FPOINT mapped = map.toDevice({3, 4, 5});
  EXPECT_EQ(mapped.x, expected.x);
  EXPECT_EQ(mapped.y, expected.y);
  const _FPOINT o = map.toDevice({0, 0, 0}), x = map.toDevice({10, 0, 0});
  EXPECT_NEAR(std::atan2(-(x.y - o.y), x.x - o.x), map.rotation, 1e-9);
}

}  // namespace
