#include <gtest/gtest.h>

#include <filesystem>

#include "model/base/CoordInfo.h"
#include "model/base/PrjInfo.h"
#include "support/TestSupport.h"

namespace {

struct PrjCase {
  trh_test::TempDir dir;
  CoordInfo descriptor;
  PrjInfo prj;
  PrjCase() {
    descriptor.Data() = CoordInfoData();
    descriptor.Data().JGD = 0;
  }
  int Read(const std::string& wkt) {
    trh_test::WriteFileBytes(dir / "a.prj", wkt);
    return prj.Read(KwUtf8ToUtf16((dir / "a.prj").string()), &descriptor);
  }
};

const std::string kGcsJgd2000 =
    "GEOGCS[\"GCS_JGD_2000\",DATUM[\"D_JGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM["
    "\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

std::string Tm(const char* name, double fe, double cm, double lat, const char* extra = "") {
  return std::string("PROJCS[\"") + name + "\"," + kGcsJgd2000 + extra +
         ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\"," + std::to_string(fe) +
         "],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\"," + std::to_string(cm) +
         "],PARAMETER[\"Scale_Factor\",0.9999],PARAMETER[\"Latitude_Of_Origin\"," + std::to_string(lat) +
         "],UNIT[\"Meter\",1.0]]";
}

}  // namespace

TEST(PrjInfo, NamedJapanZoneAndDatum) {
  PrjCase t;
  EXPECT_EQ(t.Read("PROJCS[\"JGD_2000_Japan_Zone_9\"," + kGcsJgd2000 + "]"), PrjInfo::kSystemAndDatum);
  EXPECT_EQ(t.descriptor.Data().Type, CoordInfoData::kTypePlane);
  EXPECT_EQ(t.descriptor.Data().RectKei, 9);
  EXPECT_EQ(t.descriptor.Data().JGD, 1);
}

TEST(PrjInfo, OnlyATopLevelWgs84AuthorityMeansLongitudeLatitude) {
  PrjCase geographic;
  EXPECT_EQ(geographic.Read("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                            "AUTHORITY[\"EPSG\",\"6326\"]],AUTHORITY[\"EPSG\",\"4326\"]]"),
            PrjInfo::kSystemOnly);
  EXPECT_EQ(geographic.prj.coordType, 2);
  EXPECT_EQ(geographic.descriptor.Data().Type, CoordInfoData::kTypePaper);  // untouched

  // WGS 84 / UTM zone 54N names 4326 for its base: it is still UTM.
  PrjCase projected;
  EXPECT_EQ(projected.Read("PROJCS[\"WGS 84 / UTM zone 54N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID["
                           "\"WGS 84\",6378137,298.257223563]],AUTHORITY[\"EPSG\",\"4326\"]],PROJECTION["
                           "\"Transverse_Mercator\"],AUTHORITY[\"EPSG\",\"32654\"]]"),
            PrjInfo::kSystemAndDatum);
  EXPECT_EQ(projected.descriptor.Data().UtmZone, 54);
  EXPECT_EQ(projected.descriptor.Data().JGD, 1);
}

TEST(PrjInfo, TransverseMercatorOriginsAndProjectors) {
  PrjCase zone2;
  EXPECT_EQ(zone2.Read(Tm("x", 0, 131, 33)), PrjInfo::kSystemAndDatum);
  EXPECT_EQ(zone2.descriptor.Data().RectKei, 2);
  EXPECT_EQ(zone2.prj.GetProjectorKind(), 0);

  PrjCase own;
  own.Read(Tm("x", 0, 135, 35));
  EXPECT_EQ(own.descriptor.Data().Projection, 2);
  EXPECT_EQ(own.descriptor.Data().OrgPos.x, 135);
  EXPECT_EQ(own.descriptor.Data().OrgPos.y, 35);
  EXPECT_EQ(own.descriptor.Data().MO, 0.9999);

  PrjCase projector;
  projector.Read(Tm("x", 500000, 141, 0));
  EXPECT_EQ(projector.prj.GetProjectorKind(), 1);
  PrjCase shifted;
  shifted.Read(Tm("x", 500000, 141, 0, ",TOWGS84[1,2,3,4]"));
  EXPECT_EQ(shifted.prj.GetProjectorKind(), 2);
  EXPECT_EQ(shifted.prj.shift.tx, 0);  // four values set no shift
  _FPOINT plain, moved;
  ASSERT_EQ(shifted.prj.ProjToLonLat({500000, 4000000, 0}, plain, 0), 1);
  ASSERT_EQ(shifted.prj.ProjToLonLat({500000, 4000000, 0}, moved, 1), 1);
  EXPECT_NEAR(plain.x, 141, 1e-9);
  EXPECT_NEAR(moved.x, 141, 1e-6);
  EXPECT_NEAR(moved.y, plain.y, 1e-6);
}

TEST(PrjInfo, UtmZoneNamesAndEarlyForms) {
  PrjCase utm;
  utm.Read("PROJCS[\"WGS_1984_UTM_Zone_54N\",PROJECTION[\"Transverse_Mercator\"]]");
  EXPECT_EQ(utm.prj.utmZone, 54);
  PrjCase bad;
  bad.Read("PROJCS[\"WGS_1984_UTM_ZONE_61\",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",5]]");
  EXPECT_EQ(bad.prj.utmZone, 0);
  EXPECT_EQ(bad.prj.projectorKind, 1);

  PrjCase web;
  EXPECT_EQ(web.Read("PROJCS[\"WGS 84 / Pseudo-Mercator\",AUTHORITY[\"EPSG\",\"3857\"]]"), PrjInfo::kSystemOnly);
  EXPECT_EQ(web.prj.mercator, 1);
  EXPECT_EQ(web.descriptor.Data().Type, CoordInfoData::kTypePaper);

  PrjInfo missing;
  CoordInfo c;
  EXPECT_EQ(missing.Read(u"/nonexistent/none.prj", &c), PrjInfo::kNothing);
}

TEST(PrjInfo, WrittenTextsReadBackToTheSameSystem) {
  const struct {
    int type, kei, utm, jgd, projection;
    const char* name;
  } cases[] = {
      {1, 9, 0, 1, 0, "PROJCS[\"JGD2000_Japan_Zone_9\""},
      {1, 9, 0, 2, 0, "PROJCS[\"JGD2011_Japan_Zone_9\""},
      {1, 9, 0, 0, 0, "PROJCS[\"Japan_Zone_9\""},
      {1, 0, 53, 2, 0, "PROJCS[\"JGD_2011_UTM_Zone_53N\""},
      {1, 0, 54, 0, 0, "PROJCS[\"Tokyo_UTM_Zone_54N\""},
      {1, 0, 0, 2, 2, "PROJCS[\"JGD_2011_Transverse_Mercator\""},
      {1, 0, 0, 0, 2, "PROJCS[\"Tokyo_Transverse_Mercator\""},
      {2, 0, 0, 2, 0, "GEOGCS[\"GCS_JGD_2011\""},
  };
  trh_test::TempDir dir;
  for (const auto& t : cases) {
    CoordInfo c;
    c.Data() = CoordInfoData();
    c.Data().Type = static_cast<uint8_t>(t.type);
    c.Data().RectKei = t.kei;
    c.Data().UtmZone = t.utm;
    c.Data().JGD = static_cast<uint8_t>(t.jgd);
    c.Data().Projection = t.projection;
    c.Data().OrgPos = {135, 35, 0};
    c.Data().MO = 0.9999;
    c.Data().RectCorners[0] = {400000, 3900000, 0};
    c.Data().RectCorners[2] = {400100, 3900100, 0};
    c.Recalc();
    const KwString path = KwUtf8ToUtf16((dir / "w.prj").string());
    ASSERT_EQ(WritePrjFile(path, &c), 1) << t.name;
    const std::string text = trh_test::ReadFileBytes(dir / "w.prj");
    EXPECT_EQ(text.rfind(t.name, 0), 0u) << text;

    CoordInfo back;
    back.Data() = CoordInfoData();
    back.Data().JGD = 0;
    PrjInfo prj;
    EXPECT_GE(prj.Read(path, &back), PrjInfo::kSystemOnly) << t.name;
    EXPECT_EQ(back.Data().Type, t.type) << t.name;
    EXPECT_EQ(back.Data().RectKei, t.kei) << t.name;
    EXPECT_EQ(back.Data().UtmZone, t.utm) << t.name;
    EXPECT_EQ(back.Data().JGD, t.jgd) << t.name;
    EXPECT_EQ(back.Data().Projection, t.projection) << t.name;
  }
  const std::string zone9 = [&] {
    CoordInfo c;
    c.Data() = CoordInfoData();
    c.Data().Type = 1, c.Data().RectKei = 9, c.Data().JGD = 1;
    c.Recalc();
    return PrjTextOf(c);
  }();
  EXPECT_NE(zone9.find("PARAMETER[\"Central_Meridian\",139.8333333333333],"), std::string::npos);
  EXPECT_NE(zone9.find("PARAMETER[\"Latitude_Of_Origin\",36],"), std::string::npos);

  CoordInfo paper;
  paper.Data() = CoordInfoData();
  EXPECT_EQ(WritePrjFile(KwUtf8ToUtf16((dir / "p.prj").string()), &paper), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "p.prj"));
}
