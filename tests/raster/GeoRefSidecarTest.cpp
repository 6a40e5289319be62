#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"
#include "geometry/projection/ConformalProjection.h"
#include "graphics/image/KwWIC.h"
#include "raster/image/GeoRefSidecar.h"

using namespace raster_test;
namespace fs = std::filesystem;

namespace {

class SidecarTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    KwSetProfilePath(Path("App.ini").c_str());
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string ReadText(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // An image of the size with no frame of its own.
  std::unique_ptr<VltImage> Image(int width = 200, int height = 100) {
    auto image = std::make_unique<VltImage>();
    image->CreateEx(uint32_t(width), uint32_t(height), 24, 0, nullptr, 0, 0);
    return image;
  }
};

std::string Lines(std::initializer_list<const char*> values) {
  std::string text;
  for (const char* v : values) text += std::string(v) + "\r\n";
  return text;
}

const std::string kNorthUp = Lines({"0.5", "0", "0", "-0.5", "100.25", "199.75"});

_FRECT ExtentOf(VltImage& image) {
  _FRECT e;
  image.GetExtent(e);
  return e;
}

}  // namespace

TEST_F(SidecarTest, WorldFileCandidatesInTheirOrder) {
  Write("a.jgw", Lines({"1", "0", "0", "-1", "1000.5", "1099.5"}));
  Write("a.jpw", kNorthUp);
  auto image = Image();
  ASSERT_TRUE(ReadWorldFile(Path("a.jpg"), image.get(), 0));
  EXPECT_EQ(ExtentOf(*image).minx, 100);  // a.jpw before a.jgw
  fs::remove(dir / "a.jpw");
  fs::remove(dir / "a.jgw");
  Write("a.jpgwx", kNorthUp);
  image = Image();
  ASSERT_TRUE(ReadWorldFile(Path("a.jpg"), image.get(), 0));
  EXPECT_EQ(ExtentOf(*image).maxy, 200);
  // A world file named directly is read alone.
  Write("b.tfw", kNorthUp);
  Write("b.jpw", Lines({"1", "0", "0", "-1", "0.5", "99.5"}));
  image = Image();
  ASSERT_TRUE(ReadWorldFile(Path("b.tfw"), image.get(), 0));
  EXPECT_EQ(ExtentOf(*image).minx, 100);
  // An extension without world files, a short file and no file leave the image alone.
  EXPECT_FALSE(ReadWorldFile(Path("b.gif"), image.get(), 0));
  Write("c.pgw", Lines({"1", "0", "0", "-1", "5"}));
  EXPECT_FALSE(ReadWorldFile(Path("c.png"), image.get(), 0));
  EXPECT_FALSE(ReadWorldFile(Path("missing.tif"), image.get(), 0));
  EXPECT_EQ(ExtentOf(*image).minx, 100);
  EXPECT_FALSE(ReadWorldFile(Path("b.tfw"), Image(0, 0).get(), 0));
}

TEST_F(SidecarTest, NorthUpPlaneAndDegreeFrames) {
  Write("plane.tfw", kNorthUp);
  auto image = Image();
  image->SetRotation(1);
  ASSERT_TRUE(ReadWorldFile(Path("plane.tif"), image.get(), 0));
  EXPECT_TRUE(image->IsCoordType(CoordInfoData::kTypePlane));
  const _FRECT e = ExtentOf(*image);
  EXPECT_EQ(e.minx, 100);
  EXPECT_EQ(e.miny, 150);
  EXPECT_EQ(e.maxx, 200);
  EXPECT_EQ(e.maxy, 200);
  EXPECT_EQ(image->GetRotation(), 0);
  EXPECT_FALSE(image->Data().FreeCorners);

  Write("deg.tfw", Lines({"0.001", "0", "0", "-0.001", "139.0005", "35.9995"}));
  ASSERT_TRUE(ReadWorldFile(Path("deg.tif"), image.get(), 0));
  EXPECT_TRUE(image->IsDegree());
  const _FRECT d = ExtentOf(*image);
  EXPECT_EQ(d.minx, 139);
  EXPECT_EQ(d.miny, 35.9);
  EXPECT_EQ(d.maxx, 139.2);
  EXPECT_EQ(d.maxy, 36);
  KwWriteProfileInt(u"SystemEnvMgr", u"CoordChangeFromXY", 0);
  ASSERT_TRUE(ReadWorldFile(Path("deg.tif"), image.get(), 0));
  EXPECT_TRUE(image->IsCoordType(CoordInfoData::kTypePlane));
}

TEST_F(SidecarTest, RotatedFileSetsFourCorners) {
  // 30 degrees: A = cos, D = -sin (y down the rows), B = -sin ... as a GIS writes it.
  Write("turn.pgw", Lines({"0.8660254037844", "-0.5", "-0.5", "-0.8660254037844", "1000", "2000"}));
  auto image = Image(10, 20);
  ASSERT_TRUE(ReadWorldFile(Path("turn.png"), image.get(), 0));
  ASSERT_TRUE(image->Data().FreeCorners);
  _FPOINT c[4];
  image->GetCorners(c);
  // The file places the centre of the top-left pixel; the frame's corner is half a pixel out.
  const double a = 0.8660254037844;
  EXPECT_NEAR(c[1].x, 1000 - a / 2 + 0.25, 1e-9);
  EXPECT_NEAR(c[1].y, 2000 + 0.25 + a / 2, 1e-9);
  EXPECT_NEAR(c[2].x, c[1].x + a * 10, 1e-9);
  EXPECT_NEAR(c[0].y, c[1].y - a * 20, 1e-9);
}

TEST_F(SidecarTest, EpsgSystemsWebMercatorAndSouthernUtm) {
  Write("web.pgw", Lines({"10", "0", "0", "-10", "15555000", "4260000"}));
  auto image = Image();
  ASSERT_TRUE(ReadWorldFile(Path("web.png"), image.get(), 3857));
  EXPECT_TRUE(image->IsDegree());
  EXPECT_EQ(image->Data().Projection, 1);
  const _FRECT e = ExtentOf(*image);
  EXPECT_NEAR(e.minx, WebMercatorXToLon(15555000 - 5), 1e-9);
  EXPECT_NEAR(e.maxy, WebMercatorYToLat(4260000 + 5), 1e-9);

  Write("plane9.pgw", kNorthUp);
  ASSERT_TRUE(ReadWorldFile(Path("plane9.png"), image.get(), 6677));
  EXPECT_TRUE(image->IsCoordType(CoordInfoData::kTypePlane));
  EXPECT_EQ(image->Data().RectKei, 9);

  // A UTM zone of the south hemisphere written with the false northing.
  Write("south.pgw", Lines({"1", "0", "0", "-1", "500000.5", "9989999.5"}));
  KwWriteProfileInt(u"SystemEnvMgr", u"WorldFileEPSG", 3100);  // JGD2000 UTM zone 54
  auto south = Image(10, 10);
  ASSERT_TRUE(ReadWorldFile(Path("south.png"), south.get(), 0));
  ASSERT_TRUE(south->IsUtm());
  EXPECT_NEAR(ExtentOf(*south).maxy, -10000, 1e-6);
}

TEST_F(SidecarTest, WorldFileWriterLines) {
  auto image = Image();
  Write("n.tfw", kNorthUp);
  ASSERT_TRUE(ReadWorldFile(Path("n.tif"), image.get(), 0));
  ASSERT_TRUE(VltImage::WriteWorldFile(image.get(), Path("out.tfw")));
  EXPECT_EQ(ReadText("out.tfw"), kNorthUp);
  EXPECT_FALSE(fs::exists(dir / "out.prj"));
  // A turned frame is fitted; the file reads back to the same corners.
  Write("turn.pgw", Lines({"0.8660254037844", "-0.5", "-0.5", "-0.8660254037844", "1000", "2000"}));
  auto turned = Image(10, 20);
  ASSERT_TRUE(ReadWorldFile(Path("turn.png"), turned.get(), 0));
  ASSERT_TRUE(VltImage::WriteWorldFile(turned.get(), Path("back.pgw")));
  std::istringstream written(ReadText("back.pgw"));
  for (double expected : {0.8660254037844, -0.5, -0.5, -0.8660254037844, 1000.0, 2000.0}) {
    double value = 0;
    written >> value;
    EXPECT_NEAR(value, expected, 1e-12);
  }
  // A turned frame that cannot be fitted writes nothing at all.
  CoordInfoData flat;
  turned->GetData(flat);
  for (_FPOINT& p : flat.RectCorners) p = _FPOINT(std::nan(""), 5);
  EXPECT_FALSE(WriteWorldFile(Path("flat.tfw"), flat, 10, 20));
  EXPECT_FALSE(fs::exists(dir / "flat.tfw"));
  EXPECT_FALSE(WriteWorldFile(Path("zero.tfw"), flat, 0, 20));
  // The projection file beside it, when the setting asks.
  KwWriteProfileInt(u"SystemEnvMgr", u"PrjWithWorldFile", 1);
  ASSERT_TRUE(ReadWorldFile(Path("n.tif"), image.get(), 6677));
  ASSERT_TRUE(VltImage::WriteWorldFile(image.get(), Path("withprj.tfw")));
  EXPECT_NE(ReadText("withprj.prj").find("PROJCS"), std::string::npos);
}

TEST_F(SidecarTest, GdalReadsOurWorldFileAndProjection) {
  if (std::system("gdalinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gdalinfo is not installed";
  KwWriteProfileInt(u"SystemEnvMgr", u"PrjWithWorldFile", 1);
  auto image = Image(200, 100);
  Write("seed.pgw", Lines({"0.5", "0", "0", "-0.5", "-35000.25", "12000.75"}));
  ASSERT_TRUE(ReadWorldFile(Path("seed.png"), image.get(), 6677));
  KwWIC wic;
  ASSERT_TRUE(wic.SaveDib(image->GetDib(), Path("map.png"), 1.0));
  ASSERT_TRUE(VltImage::WriteWorldFile(image.get(), Path("map.pgw")));
  const std::string command = "gdalinfo -json '" + (dir / "map.png").string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  auto corner = [&](const char* name) {
    std::smatch m;
    const std::regex re(std::string("\"") + name + "\":\\s*\\[\\s*([-0-9.e]+),\\s*([-0-9.e]+)");
    EXPECT_TRUE(std::regex_search(out, m, re)) << out;
    return m.size() == 3 ? _FPOINT(std::stod(m[1]), std::stod(m[2])) : _FPOINT();
  };
  const _FRECT e = ExtentOf(*image);
  const _FPOINT upperLeft = corner("upperLeft"), lowerRight = corner("lowerRight");
  EXPECT_NEAR(upperLeft.x, e.minx, 1e-6);
  EXPECT_NEAR(upperLeft.y, e.maxy, 1e-6);
  EXPECT_NEAR(lowerRight.x, e.maxx, 1e-6);
  EXPECT_NEAR(lowerRight.y, e.miny, 1e-6);
  // The projection file names plane system IX on GRS80 (GDAL takes no projection file
  // beside a PNG, so the file is read alone).
  pipe = popen(("gdalsrsinfo -o proj4 '" + (dir / "map.prj").string() + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string proj;
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) proj.append(buffer, n);
  pclose(pipe);
  EXPECT_NE(proj.find("+proj=tmerc +lat_0=36 +lon_0=139.83333333"), std::string::npos) << proj;
  EXPECT_NE(proj.find("+k=0.9999 "), std::string::npos) << proj;
  EXPECT_NE(proj.find("+ellps=GRS80"), std::string::npos) << proj;
}

TEST_F(SidecarTest, TabFiles) {
  auto image = Image(200, 100);
  const std::string corners =
      "!table\r\n!version 300\r\nDefinition Table\r\n  File \"photo.png\"\r\n  Type \"RASTER\"\r\n"
      "  (500000, 3900100) (0, 0) Label \"Pt 1\",\r\n  (500200, 3900100) (200, 0) Label \"Pt 2\",\r\n"
      "  (500200, 3900000) (200, 100) Label \"Pt 3\",\r\n  (500000, 3900000) (0, 100) Label \"Pt 4\"\r\n"
      "  CoordSys Earth Projection 8, 104, \"m\", 141, 0, 0.9996, 500000, 0\r\n  Units \"m\"\r\n";
  Write("photo.tab", corners);
  KwString raster;
  ASSERT_TRUE(ApplyTabFile(Path("photo.png"), raster, image.get()));
  EXPECT_EQ(raster, u"photo.png");
  EXPECT_TRUE(image->IsUtm());
  EXPECT_EQ(image->Data().UtmZone, 54);
  EXPECT_EQ(image->GetJGD(), 1);
  const _FRECT e = ExtentOf(*image);
  EXPECT_EQ(e.minx, 500000);
  EXPECT_EQ(e.maxy, 3900100);
  EXPECT_EQ(image->CountEnabledCtrlPoints(), 0);

  // Points elsewhere than the corners become control points 0, 3, 2, 1.
  const std::string points =
      "Definition Table\r\n File \"p.png\"\r\n Type \"RASTER\"\r\n (139.1, 35.5) (10, 10)\r\n"
      " (139.2, 35.5) (190, 10)\r\n (139.2, 35.4) (190, 90)\r\n (139.1, 35.4) (10, 90)\r\n"
      " CoordSys Earth Projection 1, 0\r\n";
  Write("p.tab", points);
  auto pts = Image(200, 100);
  ASSERT_TRUE(ApplyTabFile(Path("p.png"), raster, pts.get()));
  EXPECT_TRUE(pts->IsDegree());
  EXPECT_EQ(pts->GetJGD(), 0);
  EXPECT_EQ(pts->GetCtrlPoint(0)->pos.x, 10);
  EXPECT_EQ(pts->GetCtrlPoint(3)->ref.x, 139.2);
  EXPECT_EQ(pts->GetCtrlPoint(1)->pos.y, 90);
  EXPECT_EQ(pts->CountEnabledCtrlPoints(), 4);

  // Three point lines: the CoordSys line is taken as the fourth and nothing follows.
  const std::string three =
      "Type \"RASTER\"\r\n (1, 2) (0, 0)\r\n (3, 4) (10, 0)\r\n (5, 6) (10, 10)\r\n"
      " CoordSys Earth Projection 8, 104, \"m\", 141, 0\r\n";
  Write("three.tab", three);
  EXPECT_FALSE(ApplyTabFile(Path("three.png"), raster, pts.get()));
  EXPECT_FALSE(ApplyTabFile(Path("none.png"), raster, pts.get()));
  // A plane zone from the origin of the projection.
  Write("zone.tab", corners.substr(0, corners.find("CoordSys")) +
                        "CoordSys Earth Projection 8, 0, \"m\", 139.833333333, 36, 0.9999, 0, 0\r\n");
  auto zone = Image(200, 100);
  ASSERT_TRUE(ApplyTabFile(Path("zone.png"), raster, zone.get()));
  EXPECT_EQ(zone->Data().RectKei, 9);
  EXPECT_EQ(zone->GetJGD(), 0);
}

TEST_F(SidecarTest, SheetCodesInNamesAndRounding) {
  auto image = Image();
  EXPECT_FALSE(CoordFromFileName(Path("map5339.png"), image.get()));
  KwWriteProfileInt(u"SystemEnvMgr", u"NoCoordFromName", 0);
  ASSERT_TRUE(CoordFromFileName(Path("map5339.png"), image.get()));
  EXPECT_TRUE(image->IsDegree());
  const _FRECT e = ExtentOf(*image);
  EXPECT_NEAR(e.maxx - e.minx, 1, 1e-12);
  EXPECT_NEAR(e.maxy - e.miny, 2.0 / 3, 1e-12);
  EXPECT_FALSE(CoordFromFileName(Path("photo.png"), image.get()));

  EXPECT_EQ(RoundDecimals(1.234567891234, 8), 1.23456789);
  EXPECT_EQ(RoundDecimals(1.234567891234, -1), 1.234567891234);
  EXPECT_EQ(RoundDecimals(1e16 + 0.3, 2), 1e16 + 0.3);
  EXPECT_EQ(RoundDecimals(3e-11, 2), 3e-11);
  EXPECT_EQ(RoundDecimals(-2.5e-9, 2), 0);
  EXPECT_TRUE(IsDegreeExtent(-180.1, -89.9, 180.1, 89.9));
  EXPECT_FALSE(IsDegreeExtent(-180.2, 0, 0, 1));
  EXPECT_FALSE(IsDegreeExtent(0, -90, 1, 1));
}
