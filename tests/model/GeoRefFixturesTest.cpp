// GeoTIFF and ".prj" files made by GDAL (tests/data/georef/make_fixtures.sh) read to the
// expected descriptors; the keys and texts written for those descriptors read back to the
// same descriptor, and GDAL names the expected EPSG code for them when it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GeoRefTestUtil.h"
#include "graphics/KwDib.h"
#include "graphics/image/GeoTiffTags.h"
#include "graphics/image/KwWIC.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"
#include "model/base/PrjInfo.h"

namespace {

using georef_test::GeoRefTest;

struct Fixture {
  const char* name;
  int rectKei, utmZone, jgd;
  double x0, y0, x1, y1;  // frame corners 0 and 2
  int writtenCode;        // the EPSG code of the keys and text written back
};

constexpr Fixture kFixtures[] = {
    {"epsg2451", 9, 0, 1, -8000, -30020, -7980, -30000, 2451},
    {"epsg6677", 9, 0, 2, -8000, -30020, -7980, -30000, 6677},
    // WGS 84 and JGD2000 are one datum here: UTM 54 at Japanese latitudes is written as
    // JGD2000 / UTM zone 54N.
    {"epsg32654", 0, 54, 1, 400000, 3949980, 400020, 3950000, 3100},
    // Southern northings are kept without their false northing.
    {"epsg32754", 0, 54, 1, 400000, -4000020, 400020, -4000000, 32754},
    {"user32767", 9, 0, 1, -8000, -30020, -7980, -30000, 2451},
};

CoordInfo Fresh() {
  CoordInfo c;
  c.Data() = CoordInfoData();
  c.Data().JGD = 0;
  c.Data().UtmZone = 0;
  c.Data().RectKei = 0;
  return c;
}

void ExpectSystem(const CoordInfo& c, const Fixture& f, const std::string& what) {
  EXPECT_EQ(c.Data().Type, CoordInfoData::kTypePlane) << what;
  EXPECT_EQ(c.Data().RectKei, f.rectKei) << what;
  EXPECT_EQ(c.Data().UtmZone, f.utmZone) << what;
  EXPECT_EQ(c.Data().JGD, f.jgd) << what;
}

void ExpectFrame(const CoordInfo& c, const Fixture& f, const std::string& what) {
  EXPECT_NEAR(c.Data().RectCorners[0].x, f.x0, 1e-6) << what;
  EXPECT_NEAR(c.Data().RectCorners[0].y, f.y0, 1e-6) << what;
  EXPECT_NEAR(c.Data().RectCorners[2].x, f.x1, 1e-6) << what;
  EXPECT_NEAR(c.Data().RectCorners[2].y, f.y1, 1e-6) << what;
}

int ReadTiff(const std::string& path, CoordInfo& c) {
  GeoTiffTags tags;
  if (!ReadGeoTiffTagsFile(KwUtf8ToUtf16(path), tags)) return -1;
  GeoTiffInfo info;
  info.SetFromTags(tags);
  return info.ToCoordInfo(c, static_cast<int>(tags.width), static_cast<int>(tags.height));
}

// The EPSG code GDAL finds for a file, 0 when it finds none, -1 without GDAL.
int GdalEpsg(const std::string& path) {
  if (std::system("command -v gdalsrsinfo >/dev/null 2>&1") != 0) return -1;
  FILE* p = ::popen(("gdalsrsinfo -e '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  ::pclose(p);
  const size_t at = out.find("EPSG:");
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 5);
}

}  // namespace

TEST_F(GeoRefTest, GdalFixturesReadToTheExpectedDescriptors) {
  const auto data = trh_test::TestDataDir() / "georef";
  for (const Fixture& f : kFixtures) {
    CoordInfo tiff = Fresh();
    const int bits = ReadTiff((data / (std::string(f.name) + ".tif")).string(), tiff);
    EXPECT_TRUE(bits & GeoTiffInfo::kSystemIdentified) << f.name;
    ExpectSystem(tiff, f, std::string(f.name) + ".tif");
    ExpectFrame(tiff, f, std::string(f.name) + ".tif");

    CoordInfo prj = Fresh();
    PrjInfo reader;
    EXPECT_EQ(reader.Read(KwUtf8ToUtf16((data / (std::string(f.name) + ".prj")).string()), &prj),
              PrjInfo::kSystemAndDatum)
        << f.name;
    ExpectSystem(prj, f, std::string(f.name) + ".prj");
  }
  CoordInfo ogc = Fresh();
  PrjInfo reader;
  EXPECT_EQ(reader.Read(KwUtf8ToUtf16((data / "epsg32654_ogc.prj").string()), &ogc), PrjInfo::kSystemAndDatum);
  ExpectSystem(ogc, kFixtures[2], "epsg32654_ogc.prj");
}

TEST_F(GeoRefTest, WrittenKeysAndTextsReadBackAndNameTheExpectedCode) {
  const auto data = trh_test::TestDataDir() / "georef";
  bool gdal = true;
  for (const Fixture& f : kFixtures) {
    CoordInfo source = Fresh();
    ReadTiff((data / (std::string(f.name) + ".tif")).string(), source);

    GeoTiffKeys keys;
    keys.FromCoordInfo(&source, 2, 2);
    EXPECT_EQ(keys.crsCode, f.writtenCode) << f.name;
    GeoTiffTags tags;
    ASSERT_EQ(keys.ToTags(tags, 2, 2), 1);
    const std::string tif = (dir / (std::string(f.name) + ".tif")).string();
    PackedDib dib = NewDib(nullptr, 2, 2, 24, nullptr, 0, 0x80);
    KwWIC wic;
    wic.m_geoTiffTags = &tags;
    ASSERT_TRUE(wic.SaveDib(&dib, KwUtf8ToUtf16(tif), 1.0)) << f.name;
    CoordInfo tiffBack = Fresh();
    ReadTiff(tif, tiffBack);
    ExpectSystem(tiffBack, f, std::string("written ") + f.name + ".tif");
    ExpectFrame(tiffBack, f, std::string("written ") + f.name + ".tif");

    const std::string prj = (dir / (std::string(f.name) + ".prj")).string();
    ASSERT_EQ(WritePrjFile(KwUtf8ToUtf16(prj), &source), 1);
    CoordInfo prjBack = Fresh();
    PrjInfo reader;
    EXPECT_EQ(reader.Read(KwUtf8ToUtf16(prj), &prjBack), PrjInfo::kSystemAndDatum) << f.name;
    ExpectSystem(prjBack, f, std::string("written ") + f.name + ".prj");

    const int tifCode = GdalEpsg(tif);
    if (tifCode < 0) {
      gdal = false;
      continue;
    }
    EXPECT_EQ(tifCode, f.writtenCode) << "gdalsrsinfo -e " << tif;
    // Southern JGD2000 UTM has no EPSG code: the text written for it names none.
    if (f.utmZone == 0 || f.y0 > 0) EXPECT_EQ(GdalEpsg(prj), f.writtenCode) << "gdalsrsinfo -e " << prj;
  }
  if (!gdal) GTEST_SKIP() << "gdalsrsinfo is not installed: the EPSG codes GDAL finds were not checked";
}
