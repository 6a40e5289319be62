#include <gtest/gtest.h>

#include "GeoRefTestUtil.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"

namespace {

using georef_test::GeoRefTest;

CoordInfo FreshDescriptor() {
  CoordInfo c;
  c.Data() = CoordInfoData();
  c.Data().JGD = 0;
  return c;
}

GeoTiffInfo GeographicFile(uint32_t rasterType) {
  GeoTiffInfo info;
  info.modelTie = {139, 36, 0};
  info.pixelScale = {0.001, 0.001, 0};
  info.hasTiePoint = info.hasPixelScale = 1;
  info.rasterType = rasterType;
  return info;
}

GeoTiffInfo ProjectedFile(uint32_t code) {
  GeoTiffInfo info;
  info.modelType = GeoTiffInfo::kModelProjected;
  info.projectedCsType = code;
  info.modelTie = {400000, 3950000, 0};
  info.pixelScale = {10, 10, 0};
  info.hasTiePoint = info.hasPixelScale = 1;
  return info;
}

}  // namespace

TEST(GeoTiffInfo, GeographicFrameWithoutModelTypeBecomesDegrees) {
  for (uint32_t rasterType : {1u, 2u}) {
    GeoTiffInfo info = GeographicFile(rasterType);
    CoordInfo c = FreshDescriptor();
    const int bits = info.ToCoordInfo(c, 1000, 1000);
    EXPECT_EQ(bits & (GeoTiffInfo::kFrameKnown | GeoTiffInfo::kCoordTypeSet),
              GeoTiffInfo::kFrameKnown | GeoTiffInfo::kCoordTypeSet);
    EXPECT_EQ(info.modelType, GeoTiffInfo::kModelGeographic);
    ASSERT_TRUE(c.IsDegree());
    const double half = rasterType == 2 ? 0.0005 : 0;
    EXPECT_NEAR(c.Data().DegCorners[0].x, 139 - half, 1e-9);
    EXPECT_NEAR(c.Data().DegCorners[0].y, 35 - half, 1e-9);
    EXPECT_NEAR(c.Data().DegCorners[2].x, 140 + half, 1e-9);
    EXPECT_NEAR(c.Data().DegCorners[2].y, 36 + half, 1e-9);
  }
  GeoTiffInfo none;
  CoordInfo c = FreshDescriptor();
  EXPECT_EQ(none.ToCoordInfo(c, 100, 100), 0);
}

TEST(GeoTiffInfo, ProjectedCodesGiveSystemZoneDatumAndHemisphere) {
  const struct {
    uint32_t code;
    int rectKei, utmZone, jgd, southShift;
  } cases[] = {
      {2451, 9, 0, 1, 0},          {6677, 9, 0, 2, 0},         {30169, 9, 0, 0, 0},  {32654, 0, 54, 1, 0},
      {32754, 0, 54, 1, 10000000}, {32301, 0, 1, 1, 10000000}, {32454, 0, 54, 1, 0}, {3100, 0, 54, 1, 0},
      {6691, 0, 54, 2, 0},         {3094, 0, 53, 0, 0},
  };
  for (const auto& t : cases) {
    GeoTiffInfo info = ProjectedFile(t.code);
    CoordInfo c = FreshDescriptor();
    const int bits = info.ToCoordInfo(c, 2, 2);
    EXPECT_TRUE(bits & GeoTiffInfo::kSystemIdentified) << t.code;
    EXPECT_EQ(c.Data().RectKei, t.rectKei) << t.code;
    EXPECT_EQ(c.Data().UtmZone, t.utmZone) << t.code;
    EXPECT_EQ(c.Data().JGD, t.jgd) << t.code;
    EXPECT_DOUBLE_EQ(c.Data().RectCorners[0].y, 3949980 - t.southShift) << t.code;
  }
  // A JGD2000 plane code takes the datum the rest of the file tells.
  GeoTiffInfo jgd2011 = ProjectedFile(2451);
  jgd2011.SetCitation("JGD2011 / Japan Plane Rectangular CS IX");
  CoordInfo c = FreshDescriptor();
  jgd2011.ToCoordInfo(c, 2, 2);
  EXPECT_EQ(c.Data().JGD, 2);
}

TEST(GeoTiffInfo, ProjectedCodesOutsideTheRealFamiliesIdentifyNothing) {
  // Gauss-Kruger and other projected codes: their last digits are not UTM zones.
  for (uint32_t code : {20004u, 31468u, 32199u, 32661u, 32760u + 1}) {
    GeoTiffInfo info = ProjectedFile(code);
    CoordInfo c = FreshDescriptor();
    c.Data().RectKei = 5;
    c.Data().UtmZone = 0;
    const int bits = info.ToCoordInfo(c, 2, 2);
    EXPECT_FALSE(bits & GeoTiffInfo::kSystemIdentified) << code;
    EXPECT_EQ(c.Data().RectKei, 5) << code;
    EXPECT_EQ(c.Data().UtmZone, 0) << code;
  }
  // Only the UTM projection codes 160zz and 161zz name a zone; 161zz is southern.
  const struct {
    int32_t projection;
    int zone;
    double y0;
  } projections[] = {{16054, 54, 3949980}, {16154, 54, 3949980 - 10000000.0}, {16261, 0, 3949980}, {16099, 0, 3949980}};
  for (const auto& p : projections) {
    GeoTiffInfo info = ProjectedFile(0);
    info.projection = p.projection;
    CoordInfo c = FreshDescriptor();
    c.Data().UtmZone = 0;
    info.ToCoordInfo(c, 2, 2);
    EXPECT_EQ(c.Data().UtmZone, p.zone) << p.projection;
    EXPECT_DOUBLE_EQ(c.Data().RectCorners[0].y, p.y0) << p.projection;
  }
}

TEST(GeoTiffInfo, UserDefinedSystemIsFoundByItsOrigin) {
  GeoTiffInfo info = ProjectedFile(32767);
  info.natOriginLong = 139.8333;
  info.natOriginLat = 36;
  CoordInfo c = FreshDescriptor();
  EXPECT_TRUE(info.ToCoordInfo(c, 2, 2) & GeoTiffInfo::kSystemIdentified);
  EXPECT_EQ(c.Data().RectKei, 9);
  int south = 0;
  EXPECT_EQ(CoordInfoFromEpsg(c, 32767, 139.8333, 36, 1, south), 2);
  EXPECT_EQ(CoordInfoFromEpsg(c, 32767, 139.8333 + 0.2, 36.2, 1, south), 2);
  EXPECT_EQ(c.Data().RectKei, 0);
  EXPECT_EQ(CoordInfoFromEpsg(c, 4612, 0, 0, 1, south), 0);
  EXPECT_EQ(south, 0);
}

TEST(GeoTiffInfo, CitationNumeralNamesThePlaneSystem) {
  const struct {
    const char* citation;
    int zone;
  } cases[] = {{"Japan Plane Rectangular CS IV", 4},
               {"Japan Plane Rectangular CS IX", 9},
               {"Japan Plane Rectangular CS XIV", 14},
               {"Japan Plane Rectangular CS XIX", 19}};
  for (const auto& t : cases) {
    GeoTiffInfo info = ProjectedFile(0);
    info.SetCitation(t.citation);
    CoordInfo c = FreshDescriptor();
    c.Data().RectKei = 0;
    info.ToCoordInfo(c, 2, 2);
    EXPECT_EQ(c.Data().RectKei, t.zone) << t.citation;
  }
}

TEST(GeoTiffInfo, CitationAndPageNameMarkJgd2011AndWebMercator) {
  GeoTiffInfo info = GeographicFile(1);
  info.SetCitation("JGD2011");
  CoordInfo c = FreshDescriptor();
  info.ToCoordInfo(c, 1000, 1000);
  EXPECT_EQ(c.Data().JGD, 2);

  for (const char16_t* page : {u"map@Pseudo-Mercator", u"mapWeb_Mercator"}) {
    GeoTiffInfo web = GeographicFile(1);
    web.pageName = page;
    CoordInfo w = FreshDescriptor();
    web.ToCoordInfo(w, 1000, 1000);
    EXPECT_EQ(web.pageName, u"map");
    EXPECT_EQ(w.Data().Projection, 1);
    EXPECT_TRUE(w.IsDegree());
  }
}

TEST(GeoTiffInfo, RotatedTransformationGivesFourCornersAndItsDirection) {
  GeoTiffInfo info;
  info.modelType = GeoTiffInfo::kModelProjected;
  info.projectedCsType = 2451;
  // 30 degrees, 10 m pixels.
  const double c30 = std::cos(3.141592653589793 / 6) * 10, s30 = std::sin(3.141592653589793 / 6) * 10;
  double* t = info.transformation;
  t[0] = c30, t[1] = s30, t[3] = 1000, t[4] = s30, t[5] = -c30, t[7] = 2000, t[15] = 1;
  info.hasTransformation = 1;
  CoordInfo c = FreshDescriptor();
  ASSERT_TRUE(info.ToCoordInfo(c, 100, 50) & GeoTiffInfo::kFrameKnown);
  EXPECT_EQ(c.Data().RectFrameMode, 1);
  EXPECT_NEAR(c.Data().RectCorners[1].x, 1000, 1e-6);
  EXPECT_NEAR(c.Data().RectCorners[1].y, 2000, 1e-6);
  EXPECT_NEAR(c.Data().RectCorners[2].x, 1000 + 100 * c30, 1e-6);
  EXPECT_NEAR(info.GetRotation(), 3.141592653589793 / 6, 1e-12);
  EXPECT_EQ(GeoTiffInfo().GetRotation(), 0);
}

TEST(GeoTiffInfo, ProjectorCarriesTheDatumShiftOfANonGrs80File) {
  GeoTiffInfo info;
  info.semiMajorAxis = 6377397.155;
  info.invFlattening = 299.152813;
  info.natOriginLong = 139.8333333333333;
  info.natOriginLat = 36;
  info.scaleAtNatOrigin = 0.9999;
  const double shift[7] = {-146.414, 507.337, 680.507, 0, 0, 0, 0};
  std::copy(shift, shift + 7, info.towgs84);
  info.towgs84Count = 7;
  info.BuildProjector();
  EXPECT_EQ(info.GetProjectorKind(), 2);
  _FPOINT ll;
  ASSERT_EQ(info.ProjToLonLat({0, 0, 0}, ll, 0), 1);
  // The Tokyo origin of system 9 lies about 12 arc seconds west and north in JGD2000.
  EXPECT_NEAR(ll.x, 139.8333 - 0.0032, 0.002);
  EXPECT_NEAR(ll.y, 36 + 0.0032, 0.002);

  GeoTiffInfo copy(info);
  EXPECT_EQ(copy.GetProjectorKind(), 2);
  info.semiMajorAxis = 6378137;
  info.datumShift = 0;
  info.BuildProjector();
  EXPECT_EQ(info.GetProjectorKind(), 1);

  // A projector the engine refuses is not kept.
  info.invFlattening = 0;
  info.semiMinorAxis = 0;
  info.BuildProjector();
  EXPECT_EQ(info.GetProjectorKind(), 0);
  EXPECT_EQ(info.ProjToLonLat({0, 0, 0}, ll, 0), 0);
}

TEST(GeoTiffInfo, OverflowingFrameLeavesTheDescriptorAlone) {
  GeoTiffInfo info = ProjectedFile(2451);
  info.modelTie = {1e308, -1e308, 0};
  info.rasterTie = {-1e308, 1e308, 0};
  CoordInfo c = FreshDescriptor();
  const CoordInfoData before = c.Data();
  EXPECT_EQ(info.ToCoordInfo(c, 2, 2), 0);
  EXPECT_EQ(c.Data().ToBytes(), before.ToBytes());
}
