// Header-only reading of image files by extension, with the georeference it learns and
// the bits that report it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "RasterTestUtil.h"
#include "WnaiWriter.h"
#include "graphics/image/ExtRaster.h"
#include "raster/files/VltImageFileInfo.h"

using namespace raster_test;

namespace {

class ImageFileInfoTest : public RasterTest {
 protected:
  void TearDown() override { ExtRasterBindings() = ExtRasterDefaultBindings(); }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  KwString Save(VltImage& image, const std::string& name) {
    const KwString path = Path(name);
    EXPECT_TRUE(image.SaveFile(path, nullptr, nullptr)) << name;
    return path;
  }
};

// A first-decoder information record: size, cell kind, cell size, origin and the texts.
ExtRasterInfo EcwInfo(int kind, double incX, double incY, double x, double y, const char* datum, const char* proj) {
  ExtRasterInfo info;
  info.width = 100;
  info.height = 50;
  info.bands = 3;
  uint8_t* p = reinterpret_cast<uint8_t*>(&info);
  std::memcpy(p + 12, "\x0A\0\0\0", 4);
  std::memcpy(p + 16, &kind, 4);
  std::memcpy(p + 24, &incX, 8);
  std::memcpy(p + 32, &incY, 8);
  std::memcpy(p + 40, &x, 8);
  std::memcpy(p + 48, &y, 8);
  std::strncpy(reinterpret_cast<char*>(p + 56), datum, 15);
  std::strncpy(reinterpret_cast<char*>(p + 72), proj, 15);
  return info;
}

}  // namespace

TEST_F(ImageFileInfoTest, NaiReportsEveryBitAndKeepsPixelsOut) {
  VltImage source;
  source.SetDib(Gradient24(30, 20));
  source.SetName(u"原図");
  source.SetResolution(200);
  const KwString path = Save(source, "a.nai");
  VltImage image;
  BITMAPINFOHEADER header;
  uint32_t flags = 0x1;
  ASSERT_EQ(image.ReadFileInfoEx(path, &header, &flags), 1);
  EXPECT_EQ(flags, 0xF001u);
  EXPECT_EQ(header.biWidth, 30);
  EXPECT_EQ(header.biHeight, 20);
  EXPECT_EQ(image.GetResolution(), 200);
  EXPECT_EQ(image.GetName(), u"原図");
  EXPECT_FALSE(image.HasDib());
}

TEST_F(ImageFileInfoTest, BmpHeaders) {
  VltImage eight;
  eight.SetDib(MakeDib(13, 7, 8, GreyTable(256), [](int x, int, int) { return uint8_t(x); }));
  const KwString path = Save(eight, "e.bmp");
  {
    // The writer may name its colour count; the reader fills it in when the file says 0.
    std::string bytes = trh_test::ReadFileBytes(dir / "e.bmp");
    std::memset(&bytes[14 + 32], 0, 4);
    std::memset(&bytes[14 + 20], 0, 4);
    trh_test::WriteFileBytes(dir / "e.bmp", bytes);
  }
  VltImage image;
  BITMAPINFOHEADER h;
  ASSERT_EQ(image.ReadFileInfo(path, &h), 1);
  EXPECT_EQ(h.biClrUsed, 256u);
  EXPECT_EQ(h.biSizeImage, 16u * 7u);
  EXPECT_FALSE(image.HasDib());
  std::string bytes = trh_test::ReadFileBytes(dir / "e.bmp");
  bytes[14 + 16] = 1;  // run-length compressed
  trh_test::WriteFileBytes(dir / "rle.bmp", bytes);
  EXPECT_EQ(VltImage().ReadFileInfo(Path("rle.bmp"), &h), 0);
  EXPECT_EQ(VltImage().ReadFileInfo(Path("missing.bmp"), &h), 0);
}

TEST_F(ImageFileInfoTest, DecoderRecordsBecomeDescriptors) {
  struct Case {
    ExtRasterInfo info;
    int32_t result;
    int type, zone;
    double west;
  };
  const Case cases[] = {
      {EcwInfo(2, 0.01, -0.01, -181, 36, "RAW", "GEODETIC"), 1, CoordInfoData::kTypeDegrees, -1, -180},
      {EcwInfo(1, 1, -1, 1000, 2000, "", "2450"), 3, CoordInfoData::kTypePlane, 8, 1000},
      {EcwInfo(1, 1, -1, 1000, 2000, "", "30169"), 3, CoordInfoData::kTypePlane, 9, 1000},
      {EcwInfo(1, 1, -1, 1000, 2000, "JGD2011", "RAW"), 5, CoordInfoData::kTypePlane, -1, 1000},
      {EcwInfo(1, 1, -1, 1000, 2000, "EPSG:6677", "RAW"), 7, CoordInfoData::kTypePlane, 9, 1000},
  };
  for (const Case& c : cases) {
    CoordInfoData d;
    d.RectKei = -1;
    EXPECT_EQ(ExtRasterInfoToCoordData(c.info, d), c.result);
    EXPECT_EQ(d.Type, c.type);
    EXPECT_EQ(d.RectKei, c.zone);
    const double west = c.type == CoordInfoData::kTypeDegrees ? d.DegCorners[0].x : d.RectCorners[0].x;
    EXPECT_DOUBLE_EQ(west, c.west);
  }
  const double deg[4] = {139.5, 35.5, 140.0, 36.0}, plane[4] = {-50000, -120000, -40000, -110000};
  CoordInfoData d;
  ExtRaster2RectToCoordData(deg, d);
  EXPECT_EQ(d.Type, CoordInfoData::kTypeDegrees);
  ExtRaster2RectToCoordData(plane, d);
  EXPECT_EQ(d.Type, CoordInfoData::kTypePlane);
  EXPECT_DOUBLE_EQ(d.RectCorners[2].y, -110000);

  // Through the file road: an ECW with a zone reports placed, system and datum bits.
  ExtRasterBindings().info = [](const char*, ExtRasterInfo* info) {
    *info = EcwInfo(1, 1, -1, 1000, 2000, "JGD2000", "2450");
    return 0;
  };
  VltImage image;
  uint32_t flags = 0;
  BITMAPINFOHEADER h;
  ASSERT_EQ(image.ReadFileInfoEx(Path("x.ECW"), &h, &flags), 1);
  EXPECT_EQ(h.biWidth, 100);
  EXPECT_EQ(flags, 0x7000u);
  EXPECT_EQ(image.GetCompressRatio(), 10);
  EXPECT_EQ(image.Data().RectKei, 8);
}

TEST_F(ImageFileInfoTest, GeoTiffKeysWinOverAWorldFileWhichServesPlainTiffs) {
  VltImage geo;
  geo.SetDib(Gradient24(20, 10));
  geo.Data().Type = CoordInfoData::kTypePlane;
  geo.Data().RectKei = 9;
  geo.Data().JGD = 2;
  geo.Data().RectCorners[0] = {-8000, -30010, 0};
  geo.Data().RectCorners[2] = {-7980, -30000, 0};
  geo.Recalc();
  Save(geo, "g.tif");
  const std::string world = "1\n0\n0\n-1\n100.5\n200.5\n";
  WriteText("g.tfw", world);
  VltImage image;
  uint32_t flags = 0;
  ASSERT_EQ(image.ReadFileInfoEx(Path("g.tif"), nullptr, &flags), 1);
  EXPECT_TRUE(flags & 0x1000);
  EXPECT_NEAR(image.Data().RectCorners[0].x, -8000, 1e-6);

  VltImage plain;
  plain.SetDib(Gradient24(20, 10));
  Save(plain, "p.TIF");
  WriteText("p.tfw", world);
  VltImage other;
  flags = 0;
  ASSERT_EQ(other.ReadFileInfoEx(Path("p.TIF"), nullptr, &flags), 1);
  EXPECT_TRUE(flags & 0x1000);
  EXPECT_NEAR(other.Data().RectCorners[0].x, 100, 1e-6);
  EXPECT_FALSE(other.HasDib());
}

TEST_F(ImageFileInfoTest, AnUntaggedTiffGetsAPaperFrameFromItsResolution) {
  VltImage big;
  ASSERT_TRUE(big.Create(3000, 2000, 1, 2, nullptr, true));
  big.SetResolution(300);
  Save(big, "scan.tif");
  VltImage image;
  uint32_t flags = 0;
  BITMAPINFOHEADER h;
  ASSERT_EQ(image.ReadFileInfoEx(Path("scan.tif"), &h, &flags), 1);
  EXPECT_EQ(h.biWidth, 3000);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(image.Data().Type, CoordInfoData::kTypePaper);
  EXPECT_NEAR(image.Data().PaperSize[0], 254, 1e-9);
  EXPECT_NEAR(image.Data().PaperSize[1], 169.333333, 1e-5);
}

TEST_F(ImageFileInfoTest, OtherKindsLoadWholeAndTiledImagesReportTheirHeader) {
  VltImage png;
  png.SetDib(Gradient24(8, 4));
  Save(png, "w.png");
  WriteText("w.pgw", "2\n0\n0\n-2\n11\n21\n");
  VltImage image;
  uint32_t flags = 0;
  BITMAPINFOHEADER h;
  ASSERT_EQ(image.ReadFileInfoEx(Path("w.png"), &h, &flags), 1);
  EXPECT_TRUE(image.HasDib());
  EXPECT_EQ(h.biWidth, 8);
  EXPECT_TRUE(flags & 0x1000);

  WnaiSpec spec;
  spec.bits = 32;
  spec.cmyk = 1;
  spec.coord.Type = CoordInfoData::kTypeDegrees;
  const std::vector<uint8_t> bytes = BuildWnai(spec);
  trh_test::WriteFileBytes(dir / "t.wnai", std::string(bytes.begin(), bytes.end()));
  VltImage tiled;
  flags = 0;
  ASSERT_EQ(tiled.ReadFileInfoEx(Path("t.wnai"), &h, &flags), 1);
  EXPECT_EQ(h.biWidth, 100);
  EXPECT_EQ(h.biBitCount, 32);
  EXPECT_TRUE(tiled.IsCmyk());
  EXPECT_EQ(tiled.Data().Type, CoordInfoData::kTypeDegrees);
  EXPECT_EQ(flags, 0x7000u);
  EXPECT_EQ(VltImage().ReadFileInfo(Path("none.wnai"), &h), 0);
}
