#include <gtest/gtest.h>

#include "GeoRefTestUtil.h"
#include "geometry/georef/GeoKeyDirectory.h"
#include "graphics/image/GeoTiffTags.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"

namespace {

using georef_test::GeoRefTest;

CoordInfo Plane(int zone, int jgd) {
  CoordInfo c;
  c.Data() = CoordInfoData();
  c.Data().Type = CoordInfoData::kTypePlane;
  c.Data().RectKei = zone;
  c.Data().UtmZone = 0;
  c.Data().JGD = static_cast<uint8_t>(jgd);
  c.Data().RectCorners[0] = {-8000, -30020, 0};
  c.Data().RectCorners[2] = {-7980, -30000, 0};
  c.Recalc();
  return c;
}

CoordInfo Utm(int zone, int jgd, double y0, double y1) {
  CoordInfo c = Plane(0, jgd);
  c.Data().UtmZone = zone;
  c.Data().RectCorners[0] = {400000, y0, 0};
  c.Data().RectCorners[2] = {400020, y1, 0};
  c.Recalc();
  return c;
}

}  // namespace

TEST_F(GeoRefTest, PlaneSystemCodesFollowTheDatumAndSettings) {
  GeoTiffKeys keys;
  CoordInfo jgd2011 = Plane(9, 2);
  keys.FromCoordInfo(&jgd2011, 2, 2);
  EXPECT_EQ(keys.crsCode, 6677);
  EXPECT_EQ(keys.geodeticDatum, 1128);
  EXPECT_EQ(keys.citation, "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|");
  Setting(u"GeoTiff", u"EPSG6668", 0);
  keys.FromCoordInfo(&jgd2011, 2, 2);
  EXPECT_EQ(keys.crsCode, 2451);
  CoordInfo tokyo = Plane(9, 0);
  keys.FromCoordInfo(&tokyo, 2, 2);
  EXPECT_EQ(keys.crsCode, 30169);
  EXPECT_EQ(keys.geodeticDatum, 6301);
  Setting(u"GeoTiff", u"JGD2011", 1);
  Setting(u"GeoTiff", u"EPSG6668", 1);
  CoordInfo jgd2000 = Plane(9, 1);
  keys.FromCoordInfo(&jgd2000, 2, 2);
  EXPECT_EQ(keys.crsCode, 6677);
}

TEST_F(GeoRefTest, UtmHemisphereComesFromTheFrameCentre) {
  GeoTiffKeys keys;
  CoordInfo south = Utm(54, 1, -4000020, -4000000);
  keys.FromCoordInfo(&south, 2, 2);
  EXPECT_EQ(keys.crsCode, 32754);
  EXPECT_DOUBLE_EQ(keys.descriptor->Data().RectCorners[0].y, 5999980);
  EXPECT_NE(keys.citation.find("UTM_Zone_54S"), std::string::npos);

  // A northern frame whose lower edge reaches past the equator stays northern.
  CoordInfo straddling = Utm(54, 1, -1000, 500000);
  keys.FromCoordInfo(&straddling, 2, 2);
  EXPECT_EQ(keys.crsCode, 32654);
  EXPECT_DOUBLE_EQ(keys.descriptor->Data().RectCorners[0].y, -1000);

  // Japanese UTM zones at Japanese latitudes take the Japanese codes.
  CoordInfo tokyo = Utm(54, 1, 3949980, 3950000);
  keys.FromCoordInfo(&tokyo, 2, 2);
  EXPECT_EQ(keys.crsCode, 3100);
  CoordInfo tokyo2011 = Utm(54, 2, 3949980, 3950000);
  keys.FromCoordInfo(&tokyo2011, 2, 2);
  EXPECT_EQ(keys.crsCode, 6691);
  EXPECT_EQ(keys.citation.substr(0, 35), "PCS Name = JGD_2011_UTM_Zone_54N|GC");
}

TEST_F(GeoRefTest, WebMercatorDegreesMarkCitationAndPageNameOnce) {
  CoordInfo web;
  web.Data() = CoordInfoData();
  web.Data().Type = CoordInfoData::kTypeDegrees;
  web.Data().JGD = 1;
  web.Data().Projection = 1;
  web.Recalc();
  GeoTiffKeys keys;
  keys.pageName = u"tile";
  keys.FromCoordInfo(&web, 2, 2);
  keys.FromCoordInfo(&web, 2, 2);
  EXPECT_EQ(keys.citation, "WGS 84 / Pseudo-Mercator|");
  EXPECT_EQ(keys.pageName, u"tile@Pseudo-Mercator");
  EXPECT_EQ(keys.crsCode, 4612);

  CoordInfo paper;
  paper.Data() = CoordInfoData();
  keys.FromCoordInfo(&paper, 2, 2);
  EXPECT_EQ(keys.HasCoordInfo(), 0);
  GeoTiffTags tags;
  EXPECT_EQ(keys.ToTags(tags, 2, 2), 0);
}

TEST_F(GeoRefTest, UserDefinedPlaneKeysReadBackToTheSameSystem) {
  CoordInfo c = Plane(9, 1);
  GeoTiffKeys keys;
  keys.FromCoordInfo(&c, 2, 2);
  keys.SetPlaneRectangular(1);
  EXPECT_EQ(keys.userDefined, 1);
  EXPECT_EQ(keys.projection, 32767);
  EXPECT_EQ(keys.coordTransform, 1);
  EXPECT_EQ(keys.linearUnits, 9001);
  EXPECT_NEAR(keys.natOriginLong, 139.8333333333, 1e-9);
  EXPECT_EQ(keys.natOriginLat, 36);
  EXPECT_EQ(keys.scale, 0.9999);
  EXPECT_EQ(keys.crsCode, 4612);
  EXPECT_EQ(keys.geodeticDatum, 6612);

  GeoTiffTags tags;
  ASSERT_EQ(keys.ToTags(tags, 2, 2), 1);
  GeoTiffInfo info;
  info.SetFromTags(tags);
  EXPECT_EQ(info.projectedCsType, 32767u);
  CoordInfo back;
  back.Data() = CoordInfoData();
  back.Data().JGD = 0;
  info.ToCoordInfo(back, 2, 2);
  EXPECT_EQ(back.Data().RectKei, 9);
  EXPECT_EQ(back.Data().JGD, 1);
  EXPECT_DOUBLE_EQ(back.Data().RectCorners[0].x, -8000);
  EXPECT_DOUBLE_EQ(back.Data().RectCorners[2].y, -30000);

  // Not for UTM.
  CoordInfo utm = Utm(54, 1, 0, 20);
  keys.FromCoordInfo(&utm, 2, 2);
  keys.SetPlaneRectangular(1);
  EXPECT_EQ(keys.userDefined, 0);
}

TEST_F(GeoRefTest, RotatedFrameIsWrittenAsTransformation) {
  CoordInfo c = Plane(9, 1);
  const double s = 0.5, k = std::sqrt(0.75);
  // 100 x 50 pixels of 1 m turned by 30 degrees, corners in frame order.
  const _FPOINT corners[4] = {
      {0, 0, 0}, {-50 * s, 50 * k, 0}, {100 * k - 50 * s, 100 * s + 50 * k, 0}, {100 * k, 100 * s, 0}};
  c.SetCorners(corners);
  c.Data().RectFrameMode = 1;
  c.Data().FreeCorners = 1;
  c.Recalc();
  GeoTiffKeys keys;
  keys.FromCoordInfo(&c, 100, 50);
  ASSERT_EQ(keys.hasTransformation, 1);
  GeoTiffTags tags;
  keys.ToTags(tags, 100, 50);
  EXPECT_EQ(tags.transformation.size(), 16u);
  EXPECT_TRUE(tags.tiePoints.empty());
  GeoTiffInfo info;
  info.SetFromTags(tags);
  CoordInfo back = Plane(9, 1);
  info.ToCoordInfo(back, 100, 50);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(back.Data().RectCorners[i].x, corners[i].x, 1e-6) << i;
    EXPECT_NEAR(back.Data().RectCorners[i].y, corners[i].y, 1e-6) << i;
  }
}

TEST_F(GeoRefTest, KeysReadFromAFileAreTakenOver) {
  GeoTiffInfo info;
  info.geographicType = 4612;
  info.geodeticDatum = 6612;
  info.projection = 16054;
  info.SetCitation("JGD2000 / UTM zone 54N");
  info.hasTransformation = 1;
  info.transformation[15] = 1;
  GeoTiffKeys keys;
  keys.FromGeoTiffInfo(info);
  EXPECT_EQ(keys.crsCode, 4612);
  EXPECT_EQ(keys.projection, 16054);
  EXPECT_EQ(keys.citation, "JGD2000 / UTM zone 54N");
  EXPECT_EQ(keys.hasTransformation, 1);
  EXPECT_EQ(keys.transformation[15], 1);
}
