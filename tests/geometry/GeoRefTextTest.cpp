#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "geometry/georef/GeoKeyDirectory.h"
#include "geometry/georef/PlaneZoneLookup.h"
#include "geometry/georef/WktText.h"

TEST(GeoKeyDirectory, BuiltKeysParseBackWithTheirValues) {
  GeoKeyDirectory keys;
  keys.SetShort(kGeoKeyProjectedCSType, 2451);
  const double origin[2] = {139.8333333333333, 36};
  keys.SetDoubles(kGeoKeyNatOriginLong, std::span<const double>(origin, 1));
  keys.SetDouble(kGeoKeyNatOriginLat, origin[1]);
  keys.SetAscii(kGeoKeyCitation, "JGD2000 / Japan Plane Rectangular CS IX");
  std::vector<uint16_t> dir;
  std::vector<double> doubles;
  std::string ascii;
  keys.Build(dir, doubles, ascii);
  EXPECT_EQ(dir[3], 4);
  EXPECT_EQ(ascii, "JGD2000 / Japan Plane Rectangular CS IX|");

  GeoKeyDirectory read;
  ASSERT_EQ(read.Parse(dir, doubles, ascii), GeoKeyDirectory::kParseOk);
  uint32_t code = 0;
  double lon = 0, lat = 0;
  std::string citation;
  EXPECT_TRUE(read.GetShort(kGeoKeyProjectedCSType, code));
  EXPECT_EQ(code, 2451u);
  EXPECT_TRUE(read.GetDouble(kGeoKeyNatOriginLong, lon));
  EXPECT_TRUE(read.GetDouble(kGeoKeyNatOriginLat, lat));
  EXPECT_EQ(lon, origin[0]);
  EXPECT_EQ(lat, 36);
  EXPECT_TRUE(read.GetAscii(kGeoKeyCitation, citation));
  EXPECT_EQ(citation, "JGD2000 / Japan Plane Rectangular CS IX");
  // A key of another kind is not answered as this one.
  EXPECT_FALSE(read.GetDouble(kGeoKeyProjectedCSType, lon));
}

TEST(GeoKeyDirectory, ReferencesOutsideTheArraysAreDropped) {
  // Header claims 9 keys but holds 3: a short, a double beyond the double array, and an
  // ASCII value running past the text.
  const std::vector<uint16_t> dir = {1,
                                     1,
                                     0,
                                     9,
                                     kGeoKeyModelType,
                                     0,
                                     1,
                                     1,
                                     kGeoKeyNatOriginLong,
                                     kTagGeoDoubleParams,
                                     2,
                                     1,
                                     kGeoKeyCitation,
                                     kTagGeoAsciiParams,
                                     50,
                                     0};
  const std::vector<double> doubles = {1.0, 2.0};
  GeoKeyDirectory keys;
  ASSERT_EQ(keys.Parse(dir, doubles, "short|"), GeoKeyDirectory::kParseOk);
  EXPECT_EQ(keys.Size(), 1u);
  EXPECT_TRUE(keys.Has(kGeoKeyModelType));

  EXPECT_EQ(keys.Parse(std::vector<uint16_t>{2, 1, 0, 0}, {}, {}), GeoKeyDirectory::kParseBadHeader);
  EXPECT_EQ(keys.Parse(std::vector<uint16_t>{1, 1}, {}, {}), GeoKeyDirectory::kParseBadHeader);
  EXPECT_EQ(keys.Size(), 0u);
}

TEST(PlaneZoneLookup, RomanNumeralsAreReadAsWholeWords) {
  const struct {
    const char16_t* citation;
    int zone;
  } cases[] = {
      {u"JGD2000 / Japan Plane Rectangular CS I", 1},
      {u"JGD2000 / Japan Plane Rectangular CS IV", 4},
      {u"JGD2000 / Japan Plane Rectangular CS IX", 9},
      {u"JGD2011 / Japan Plane Rectangular CS XIV", 14},
      {u"Tokyo / Japan Plane Rectangular CS XIX", 19},
      {u"Japan Plane Rectangular CS VIII|GCS Name = JGD2000", 8},
      {u"JGD2000 / Japan Plane Rectangular CS XX", 0},  // 20 is no system
      {u"JGD2000 / Japan Plane Rectangular CS IIII", 0},
      {u"Japan Plane Rectangular XIAN", 0},
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaneZoneFromRomanNumeral(c.citation), c.zone) << KwUtf16ToUtf8(c.citation);
}

TEST(PlaneZoneLookup, OriginsAreFoundWithinATenthOfADegree) {
  double lon = 0, lat = 0;
  EXPECT_EQ(PlaneZoneOriginDegrees(9, lon, lat), 9);
  EXPECT_EQ(lon, 139 + 50.0 / 60);
  EXPECT_EQ(lat, 36);
  EXPECT_EQ(FindPlaneZoneByOrigin(139.8333, 36), 9);
  EXPECT_EQ(FindPlaneZoneByOrigin(131.05, 32.95), 2);
  EXPECT_EQ(FindPlaneZoneByOrigin(139.8333 + 0.2, 36.2), 0);
  EXPECT_EQ(FindPlaneZoneByOrigin(std::numeric_limits<double>::quiet_NaN(), 36), 0);
  EXPECT_EQ(PlaneZoneOriginDegrees(20, lon, lat), 0);
  EXPECT_DOUBLE_EQ(DmsToDegrees({139, 50, 30}), 139 + 50.0 / 60 + 30.0 / 3600);
}

TEST(WktText, ValuesListsAndAuthorities) {
  const KwString wkt =
      u"PROJCS[\"WGS 84 / UTM zone 54N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
      u"298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],TOWGS84[0, 0,0,1,2,3,4.5],AUTHORITY[\"EPSG\",\"6326\"]],"
      u"AUTHORITY[\"EPSG\",\"4326\"]],PARAMETER[\"scale_factor\",0.9996],AUTHORITY[\"EPSG\",\"32654\"]]";
  KwString value;
  GetWktValue(value, wkt, u"\"SCALE_FACTOR\"");
  EXPECT_EQ(value.substr(0, 7), u"0.9996]");
  EXPECT_DOUBLE_EQ(WktNumber(value), 0.9996);
  GetWktValue(value, wkt, u"NOT_THERE");
  EXPECT_TRUE(value.empty());

  std::vector<KwString> list;
  EXPECT_EQ(GetWktList(wkt, u"TOWGS84", list), 7);
  EXPECT_EQ(list[6], u"4.5");
  EXPECT_EQ(GetWktList(u"TOWGS84[1,2", u"TOWGS84", list), 0);

  std::set<int> codes;
  EXPECT_EQ(CollectEpsgAuthorities(wkt, codes), 4);
  EXPECT_TRUE(codes.count(4326) && codes.count(32654) && codes.count(7030));
  // The system's own authority is the outermost one, not the base system's 4326.
  EXPECT_EQ(WktTopAuthority(wkt), 32654);
  EXPECT_EQ(
      WktTopAuthority(u"GEOGCS[\"WGS 84\",DATUM[\"x\",AUTHORITY[\"EPSG\",\"6326\"]],AUTHORITY[\"EPSG\",\"4326\"]]"),
      4326);
  EXPECT_EQ(WktTopAuthority(u"PROJCS[\"x\",GEOGCS[\"y\",AUTHORITY[\"EPSG\",\"4326\"]]]"), 0);
  EXPECT_EQ(WktTopKeyword(u" geogcs[\"x\"]"), u"GEOGCS");
  EXPECT_EQ(WktTopKeyword(u"nonsense"), u"");
}

TEST(WktText, AuthoritiesPastTheFirst4096CharactersAreLost) {
  KwString wkt = u"PROJCS[\"" + KwString(5000, u'x') + u"\",AUTHORITY[\"EPSG\",\"3857\"]]";
  std::set<int> codes;
  EXPECT_EQ(CollectEpsgAuthorities(wkt, codes), 0);
  // Quoted tokens with doubled quotes and line breaks still split correctly.
  codes.clear();
  EXPECT_EQ(CollectEpsgAuthorities(u"A[\"a\"\"b\",1],\n AUTHORITY[\"EPSG\",\"2451\"]", codes), 1);
  EXPECT_TRUE(codes.count(2451));
}
