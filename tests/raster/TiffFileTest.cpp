// The TIFF file object: pages written and read back, the GeoTIFF keys in the file, region
// reads and their page choice, the error collector and the large tiled export.
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "RasterTestUtil.h"
#include "foundation/KwProgress.h"
#include "model/base/GeoTiffInfo.h"
#include "raster/tiff/TiffGeoTags.h"
#include "raster/tiff/VltWTiff.h"

namespace {

using raster_test::GreyTable;
using raster_test::MakeDib;
using raster_test::RasterTest;

std::string U8(const KwString& s) { return KwUtf16ToUtf8(s); }

void SetPlane(CoordInfo& c, int zone, int jgd) {
  c.Data().Type = CoordInfoData::kTypePlane;
  c.Data().RectKei = zone;
  c.Data().UtmZone = 0;
  c.Data().JGD = uint8_t(jgd);
  c.Data().RectCorners[0] = {-8000, -30020, 0};
  c.Data().RectCorners[2] = {-7980, -30000, 0};
  c.Recalc();
}

// The key entries (key, value) of a file's first directory.
std::vector<std::pair<int, int>> Keys(const KwString& path, std::vector<double>* doubles = nullptr) {
  std::vector<std::pair<int, int>> out;
  TIFF* tif = TiffOpenGeo(path, "r");
  if (!tif) return out;
  uint32_t n = 0;
  uint16_t* v = nullptr;
  if (TIFFGetField(tif, 34735, &n, &v) == 1)
    for (uint32_t i = 4; i + 3 < n; i += 4) out.emplace_back(v[i], v[i + 3]);
  double* d = nullptr;
  if (doubles && TIFFGetField(tif, 34736, &n, &d) == 1) doubles->assign(d, d + n);
  TIFFClose(tif);
  return out;
}

bool Write(VltImage& image, const KwString& path, int options = 0) {
  VltWTiff file;
  return file.Create(path, 0) == 1 && file.WritePage(&image, 0, 0, options) == 1 && file.Close() == 1;
}

template <class T>
T Tag(const KwString& path, ttag_t tag, int dir = 0) {
  T v{};
  TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
  TIFFSetDirectory(tif, tdir_t(dir));
  TIFFGetField(tif, tag, &v);
  TIFFClose(tif);
  return v;
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

}  // namespace

// Pages of every depth written and read back give the same pixels, with the tags the
// writer chose for them.
TEST_F(RasterTest, PagesRoundTripWithTheirTags) {
  struct Case {
    int bits;
    int tiffCompress;
    uint16_t sampleFormat;
    uint16_t compression, photometric, spp, bps;
  };
  const Case cases[] = {
      {24, -1, 0, COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 8},
      {32, -1, 0, COMPRESSION_LZW, PHOTOMETRIC_RGB, 4, 8},
      {8, 2, 0, COMPRESSION_PACKBITS, PHOTOMETRIC_PALETTE, 1, 8},
      {4, 0, 0, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 1, 4},
      {48, -1, 0, COMPRESSION_NONE, PHOTOMETRIC_RGB, 3, 16},
      {64, -1, 0, COMPRESSION_NONE, PHOTOMETRIC_RGB, 4, 16},
      {32, 1, SAMPLEFORMAT_IEEEFP, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const int colours = c.bits <= 8 ? 1 << c.bits : 0;
    VltImage image;
    image.SetDib(MakeDib(37, 11, c.bits, GreyTable(colours), [](int x, int y, int b) { return uint8_t(x * 5 + y * 17 + b * 33); }));
    image.SetTiffCompress(c.tiffCompress);
    const KwString path = Path("page" + std::to_string(c.bits) + "_" + std::to_string(c.sampleFormat) + ".tif");
    VltWTiff out;
    out.SetSampleFormat(c.sampleFormat);
    ASSERT_EQ(out.Create(path, 0), 1);
    ASSERT_EQ(out.WritePage(&image, 0, 0, 0), 1);
    ASSERT_EQ(out.Close(), 1);
    EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_COMPRESSION), c.compression);
    EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_PHOTOMETRIC), c.photometric);
    EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_SAMPLESPERPIXEL), c.spp);
    EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_BITSPERSAMPLE), c.bps);
    if (c.compression == COMPRESSION_LZW && c.bits > 7) {
      EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_PREDICTOR), 2);
    }
    if (c.sampleFormat) {
      EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_SAMPLEFORMAT), c.sampleFormat);
    }

    VltWTiff in;
    ASSERT_EQ(in.Open(path), 1);
    VltImage back;
    ASSERT_EQ(in.ReadPage(&back, 1, nullptr, nullptr), 1);
    ASSERT_EQ(back.GetBitCount(), c.bits);
    ASSERT_EQ(back.GetWidth(), 37);
    const size_t rowBytes = size_t(37 * c.bits + 7) / 8;
    for (int y = 0; y < 11; ++y)
      EXPECT_EQ(0, std::memcmp(back.GetBits() + y * back.GetStride(), image.GetBits() + y * image.GetStride(), rowBytes));
    EXPECT_EQ(back.GetResolution(), 72);
  }
}

TEST_F(RasterTest, OneBitPagesChooseTheirPhotometric) {
  const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0}, red{0, 0, 255, 0};
  struct Case {
    std::vector<RGBQUAD> table;
    uint16_t photometric;
  } cases[] = {{{black, white}, PHOTOMETRIC_MINISWHITE}, {{white, black}, PHOTOMETRIC_MINISWHITE}, {{red, white}, PHOTOMETRIC_PALETTE}};
  int i = 0;
  for (const Case& c : cases) {
    VltImage image;
    image.SetDib(MakeDib(20, 3, 1, c.table, [](int x, int, int) { return uint8_t(x * 37); }));
    image.SetTiffCompress(-1);
    const KwString path = Path("mono" + std::to_string(i++) + ".tif");
    ASSERT_TRUE(Write(image, path));
    EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_COMPRESSION), COMPRESSION_CCITTFAX4);
    EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_PHOTOMETRIC), c.photometric);
    // Read back, every pixel keeps its colour.
    VltImage back;
    ASSERT_EQ(ReadTiffFile(path, &back, nullptr, 1, nullptr), 1);
    for (int x = 0; x < 20; ++x) {
      const auto colour = [x](const VltImage& im) {
        const int v = (im.GetBits()[x >> 3] >> (7 - (x & 7))) & 1;
        RGBQUAD q;
        std::memcpy(&q, im.GetPalette() + 4 * v, 4);
        return q;
      };
      EXPECT_EQ(colour(back), colour(image)) << x;
    }
  }
}

TEST_F(RasterTest, MultiPageFilesNumberTheirPages) {
  const KwString path = Path("pages.tif");
  VltWTiff out;
  ASSERT_EQ(out.Create(path, 0), 1);
  for (int p = 1; p <= 3; ++p) {
    VltImage image;
    image.SetDib(raster_test::Gradient24(10 * p, 5));
    ASSERT_EQ(out.WritePage(&image, p, 3, 0), 1);
  }
  ASSERT_EQ(out.Close(), 1);
  VltWTiff in;
  ASSERT_EQ(in.Open(path), 3);
  TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
  for (int d = 0; d < 3; ++d) {
    TIFFSetDirectory(tif, tdir_t(d));
    uint16_t a = 0, b = 0;
    uint32_t sub = 0;
    TIFFGetField(tif, TIFFTAG_PAGENUMBER, &a, &b);
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &sub);
    EXPECT_EQ(a, d + 1);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(sub, uint32_t(FILETYPE_PAGE));
    EXPECT_EQ(in.GetPages()[size_t(d)].width, uint32_t(10 * (d + 1)));
  }
  TIFFClose(tif);
}

// The key sets of the writer, in their order, and what the reader takes back.
TEST_F(RasterTest, GeoKeysOfPlaneZonesAndSoftwareScale) {
  struct Case {
    int userDefined;
    std::vector<std::pair<int, int>> keys;
  } cases[] = {
      {0, {{1024, 1}, {1025, 1}, {2048, 6677}, {2050, 1128}, {2056, 7019}, {3072, 6677}, {3073, 0}}},
      {1, {{1024, 1}, {1025, 1}, {2050, 1128}, {2056, 7019}, {3072, 32767}, {3073, 0}, {3074, 32767}, {3075, 1},
           {3076, 9001}, {3080, 0}, {3081, 1}, {3082, 2}, {3083, 3}, {3092, 4}}},
  };
  for (const Case& c : cases) {
    VltImage image;
    image.SetDib(raster_test::Gradient24(20, 20));
    SetPlane(image, 9, 2);
    image.Data().RectScaleDenomi = 25000;
    image.SetName(u"名前");
    const KwString path = Path("geo" + std::to_string(c.userDefined) + ".tif");
    ASSERT_TRUE(Write(image, path, c.userDefined));
    std::vector<double> doubles;
    EXPECT_EQ(Keys(path, &doubles), c.keys);
    if (c.userDefined) {
      ASSERT_EQ(doubles.size(), 5u);
      EXPECT_DOUBLE_EQ(doubles[0], 139 + 50 / 60.0);
      EXPECT_DOUBLE_EQ(doubles[1], 36);
      EXPECT_DOUBLE_EQ(doubles[4], 0.9999);
    } else {
      EXPECT_TRUE(doubles.empty());
    }
    VltWTiff in;
    ASSERT_EQ(in.Open(path), 1);
    EXPECT_EQ(in.GetGeoTiffInfo()->scaleDenominator, 25000);
    EXPECT_EQ(U8(in.GetName()), "名前");
    VltImage back;
    ASSERT_EQ(in.ReadPage(&back, 1, nullptr, nullptr), 1);
    EXPECT_TRUE(back.IsRectKind(0));
    EXPECT_EQ(back.Data().RectKei, 9);
    EXPECT_NEAR(back.Data().RectCorners[0].x, -8000, 1e-6);
    EXPECT_NEAR(back.Data().RectCorners[2].y, -30000, 1e-6);
  }
}

TEST_F(RasterTest, ProjectedCodesByDescriptor) {
  struct Case {
    int type, zone, utm, jgd, code;
  } cases[] = {
      {CoordInfoData::kTypeDegrees, 0, 0, 0, 4301}, {CoordInfoData::kTypeDegrees, 0, 0, 2, 6668},
      {CoordInfoData::kTypePlane, 0, 54, 1, 3100},   {CoordInfoData::kTypePlane, 0, 54, 2, 3100},
      {CoordInfoData::kTypePlane, 0, 54, 0, 3095},   {CoordInfoData::kTypePlane, 0, 50, 1, 32650},
      {CoordInfoData::kTypePlane, 1, 0, 1, 2443},    {CoordInfoData::kTypePlane, 1, 0, 0, 30161},
  };
  for (const Case& c : cases) {
    CoordInfo d;
    d.Data().Type = uint8_t(c.type);
    d.Data().RectKei = c.zone;
    d.Data().UtmZone = c.utm;
    d.Data().JGD = uint8_t(c.jgd);
    EXPECT_EQ(TiffProjectedCode(d), c.code) << c.type << " " << c.utm << " " << c.jgd;
  }
  EXPECT_EQ(TiffScaleInSoftware("VLT(25000)"), 25000);
  EXPECT_EQ(TiffScaleInSoftware("VLT( 12x"), 12);
  EXPECT_EQ(TiffScaleInSoftware("no scale"), 0);
}

// Double parameters no key refers to give the origin; a datum shift is cut to what fits.
TEST_F(RasterTest, GeoKeyReaderFallbacksAndLimits) {
  const KwString path = Path("keys.tif");
  TIFF* tif = TiffOpenGeo(path, "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "no scale here");
  // The header claims 9 keys, the tag holds 2; 2062 asks for 9 doubles from index 1.
  const uint16_t dir[] = {1, 1, 0, 9, 1024, 0, 1, 1, 2062, 34736, 9, 1};
  TIFFSetField(tif, 34735, 12u, dir);
  const double d[] = {135.5, 35.25, 1, 2, 3};
  TIFFSetField(tif, 34736, 5u, d);
  uint8_t px = 0;
  TIFFWriteScanline(tif, &px, 0, 0);
  TIFFClose(tif);
  tif = TiffOpenGeo(path, "r");
  GeoTiffInfo info;
  ASSERT_EQ(TiffReadGeoKeys(tif, &info), 1);
  TIFFClose(tif);
  EXPECT_EQ(info.modelType, 1);
  EXPECT_EQ(info.natOriginLong, 135.5);
  EXPECT_EQ(info.natOriginLat, 35.25);
  EXPECT_EQ(info.towgs84Count, 4);
  EXPECT_EQ(info.towgs84[3], 3);
  EXPECT_EQ(info.scaleDenominator, 0);
  EXPECT_EQ(TiffReadGeoKeys(nullptr, &info), 0);
}

// Page choice of region reads and the rectangle made one smaller.
TEST_F(RasterTest, RegionReadsChooseReducedPages) {
  const KwString path = Path("pyramid.tif");
  {
    VltWTiff out;
    ASSERT_EQ(out.Create(path, 0), 1);
    const int widths[] = {1000, 500, 250};
    for (int p = 0; p < 3; ++p) {
      VltImage image;
      image.SetDib(MakeDib(widths[p], widths[p] / 10, 8, GreyTable(256), [p](int, int, int) { return uint8_t(p * 100); }));
      ASSERT_EQ(out.WritePage(&image, p + 1, 3, 0), 1);
    }
    ASSERT_EQ(out.Close(), 1);
  }
  VltWTiff in;
  ASSERT_EQ(in.Open(path), 3);
  const struct {
    double scale;
    int page;
  } cases[] = {{0.5, 1}, {0.2, 2}, {0.1, 2}, {0.6, 0}};
  for (const auto& c : cases) {
    RECT r{0, 0, 1000, 100};
    PackedDib dib = in.ReadRegion(r, c.scale);
    ASSERT_FALSE(dib.empty()) << c.scale;
    EXPECT_EQ(r.right, 999);
    EXPECT_EQ(r.bottom, 99);
    const BITMAPINFOHEADER h = DibHeader(dib);
    EXPECT_EQ(h.biWidth, std::min(int(1000 * c.scale + 0.5), int(in.GetPages()[size_t(c.page)].width)));
    EXPECT_EQ(DibBits(&dib)[0], c.page * 100) << c.scale;
  }
  RECT tooSmall{0, 0, 0, 0};
  EXPECT_TRUE(in.ReadRegion(tooSmall, 0.5).empty());
}

// Region reads of a tiled page sample the nearest pixel without reading the whole page.
TEST_F(RasterTest, RegionReadOfTiledPageMatchesPagePixels) {
  if (!Have("gdal_translate")) GTEST_SKIP() << "gdal_translate missing";
  VltImage image;
  image.SetDib(raster_test::Gradient24(600, 400));
  const KwString src = Path("strip.tif"), tiled = Path("tiled.tif");
  ASSERT_TRUE(Write(image, src));
  Shell("gdal_translate -q -co TILED=YES -co BLOCKXSIZE=128 -co BLOCKYSIZE=64 -co COMPRESS=DEFLATE " + U8(src) + " " + U8(tiled));
  VltWTiff in;
  ASSERT_EQ(in.Open(tiled), 1);
  RECT r{100, 50, 500, 350};
  PackedDib dib = in.ReadRegion(r, 0.25);
  ASSERT_EQ(DibHeader(dib).biWidth, 100);
  ASSERT_EQ(DibHeader(dib).biHeight, 75);
  const uint32_t stride = gfx::DibStride(100 * 24);
  for (int o : {0, 37, 74})
    for (int c : {0, 50, 99}) {
      const int k = 50 + int(double(o) / 75 * 300 + 0.5) - 1;  // first page row mapped to o
      int row = -1;
      for (int kk = 50; kk < 350 && row < 0; ++kk)
        if (int(double(kk - 50) / 300 * 75 + 0.5) == o) row = kk;
      (void)k;
      const int col = int(double(c) / 100 * 400 + 100);
      const uint8_t* got = DibBits(&dib).data() + size_t(74 - o) * stride + 3 * c;
      const uint8_t* want = image.GetBits() + size_t(399 - row) * image.GetStride() + 3 * col;
      EXPECT_EQ(0, std::memcmp(got, want, 3)) << o << "," << c;
    }
}

// Files of many layouts made by outside tools read to the pixels of their source.
TEST_F(RasterTest, OutsideLayoutsReadToTheirPixels) {
  if (!Have("gdal_translate") || !Have("tiffcp")) GTEST_SKIP() << "gdal_translate or tiffcp missing";
  VltImage image;
  image.SetDib(raster_test::Gradient24(90, 70));
  const KwString src = Path("src.tif");
  ASSERT_TRUE(Write(image, src));
  const std::vector<std::string> commands = {
      "gdal_translate -q -co TILED=YES -co BLOCKXSIZE=32 -co BLOCKYSIZE=32 -co COMPRESS=LZW",
      "gdal_translate -q -co COMPRESS=DEFLATE -co PREDICTOR=2",
      "gdal_translate -q -co BIGTIFF=YES -co COMPRESS=PACKBITS",
      "gdal_translate -q -co INTERLEAVE=BAND",
      "tiffcp -c none -p separate",
  };
  int i = 0;
  for (const std::string& cmd : commands) {
    const KwString out = Path("layout" + std::to_string(i++) + ".tif");
    Shell(cmd + " " + U8(src) + " " + U8(out));
    VltImage back;
    ASSERT_EQ(ReadTiffFile(out, &back, nullptr, 1, nullptr), 1) << cmd;
    ASSERT_EQ(back.GetBitCount(), 24) << cmd;
    for (int y = 0; y < 70; ++y)
      ASSERT_EQ(0, std::memcmp(back.GetBits() + y * back.GetStride(), image.GetBits() + y * image.GetStride(), 270))
          << cmd << " row " << y;
  }
  // JPEG is lossy: close, not equal.
  const KwString jpeg = Path("jpeg.tif");
  Shell("gdal_translate -q -co COMPRESS=JPEG -co JPEG_QUALITY=95 " + U8(src) + " " + U8(jpeg));
  VltImage back;
  ASSERT_EQ(ReadTiffFile(jpeg, &back, nullptr, 1, nullptr), 1);
  int worst = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 270; ++x)
      worst = std::max(worst, std::abs(int(back.GetBits()[y * back.GetStride() + x]) - int(image.GetBits()[y * image.GetStride() + x])));
  EXPECT_LT(worst, 40);
}

TEST_F(RasterTest, GreyAndPaletteTablesOfOddDepths) {
  // A 3-bit grey page and palettes in the low and the high byte.
  const KwString grey = Path("grey3.tif");
  TIFF* tif = TIFFOpen(U8(grey).c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(3));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
  const uint8_t row[3] = {0x05, 0x39, 0x77};  // 0 1 2 3 4 5 6 7
  TIFFWriteScanline(tif, const_cast<uint8_t*>(row), 0, 0);
  TIFFClose(tif);
  VltImage image;
  ASSERT_EQ(ReadTiffFile(grey, &image, nullptr, 1, nullptr), 1);
  ASSERT_EQ(image.GetBitCount(), 4);
  for (int i = 0; i < 8; ++i) {
    const int v = (image.GetBits()[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
    EXPECT_EQ(v, i);
    EXPECT_EQ(image.GetPalette()[4 * i], 36 * i);
  }
  for (const int high : {0, 1}) {
    const KwString path = Path("pal" + std::to_string(high) + ".tif");
    tif = TIFFOpen(U8(path).c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_PALETTE));
    uint16_t r[2] = {200, uint16_t(high ? 256 : 100)}, g[2] = {10, 20}, b[2] = {30, 40};
    TIFFSetField(tif, TIFFTAG_COLORMAP, r, g, b);
    uint8_t px = 0x40;
    TIFFWriteScanline(tif, &px, 0, 0);
    TIFFClose(tif);
    VltImage p;
    ASSERT_EQ(ReadTiffFile(path, &p, nullptr, 1, nullptr), 1);
    EXPECT_EQ(p.GetPalette()[2], high ? 0 : 200);  // red of entry 0
    EXPECT_EQ(p.GetPalette()[6], high ? 1 : 100);
  }
}

TEST_F(RasterTest, CollectorKeepsTextsUntilCleared) {
  TiffMessageLogClear();
  VltWTiff file;
  EXPECT_EQ(file.Open(Path("missing.tif")), 0);
  std::ofstream(U8(Path("junk.tif"))) << "II*\0garbage";
  EXPECT_EQ(file.Open(Path("junk.tif")), 0);
  const KwString log = TiffMessageLog();
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(TiffMessageLog(), log);
  TiffMessageLogClear();
  EXPECT_TRUE(TiffMessageLog().empty());
  // A file's own message replaces its texts; an empty one removes them.
  VltImage image;
  image.SetDib(raster_test::Gradient24(4, 4));
  ASSERT_TRUE(Write(image, Path("ok.tif")));
  VltWTiff ok;
  ASSERT_EQ(ok.Open(Path("ok.tif")), 1);
  ok.SetMessage(u"first");
  ok.SetMessage(u"second");
  EXPECT_EQ(U8(TiffMessageLog()), "second");
  ok.SetMessage(u"");
  EXPECT_TRUE(TiffMessageLog().empty());
}

// A float raster keeps its sample format and no-data text through a write and a read.
TEST_F(RasterTest, NoDataTextRoundTrips) {
  VltImage image;
  image.SetDib(MakeDib(5, 5, 32, {}, [](int, int, int b) { return uint8_t(b == 3 ? 0x3F : 0); }));
  const KwString path = Path("nodata.tif");
  VltWTiff out;
  out.SetSampleFormat(SAMPLEFORMAT_IEEEFP);
  out.SetNoDataText(u"-9999");
  ASSERT_EQ(out.Create(path, 0), 1);
  ASSERT_EQ(out.WritePage(&image, 0, 0, 0), 1);
  ASSERT_EQ(out.Close(), 1);
  VltWTiff in;
  ASSERT_EQ(in.Open(path), 1);
  EXPECT_EQ(U8(in.GetNoDataText()), "-9999");
  VltImage back;
  ASSERT_EQ(in.ReadPage(&back, 1, nullptr, nullptr), 1);
  EXPECT_EQ(U8(back.GetNoDataText()), "-9999");
  EXPECT_EQ(back.GetSampleFormat(), SAMPLEFORMAT_IEEEFP);
}

// ---- large export ----

namespace {

CoordInfoData PlaneDescriptor(int w, int h) {
  CoordInfo c;
  SetPlane(c, 9, 2);
  c.Data().RectCorners[0] = {0, 0, 0};
  c.Data().RectCorners[2] = {double(w), double(h), 0};
  c.Recalc();
  CoordInfoData d;
  return c.GetCoordParam(d);
}

bool Exists(const KwString& path) {
  struct stat st;
  return stat(U8(path).c_str(), &st) == 0;
}

struct CancelAt : KwProgress {
  int calls = 0, at;
  explicit CancelAt(int n) : at(n) {}
  int32_t SetPos(int64_t, int64_t) override {
    if (++calls < at) return 0;
    SetCancelFlag(1);
    return 1;
  }
};

}  // namespace

TEST_F(RasterTest, LargeExportChoosesFillAndTransparentIndex) {
  const RGBQUAD red{0, 0, 255, 0}, grey{128, 128, 128, 0}, white{255, 255, 255, 0};
  struct Case {
    int bits;
    std::vector<RGBQUAD> table;
    uint8_t fill;
    int transparent;
    uint32_t colours;
  } cases[] = {
      {8, {red, grey}, 2, 1, 3},      // white appended
      {8, {red, white, grey}, 1, 1, 3},
      {4, std::vector<RGBQUAD>(15, red), 0xFF, 1, 16},
      {1, {red, grey}, 255, 1, 2},
  };
  std::vector<RGBQUAD> full(256, red);
  full[7] = grey;
  int i = 0;
  for (const Case& c : cases) {
    VltWTiff t;
    const KwString path = Path("fill" + std::to_string(i++) + ".tif");
    ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(100, 100), 100, 100, c.bits, int(c.table.size()), c.table.data(), 0, 0), 1);
    EXPECT_EQ(t.GetFillByte(), c.fill);
    EXPECT_EQ(t.GetTransparency(), c.transparent);
    EXPECT_EQ(t.GetColorCount(), c.colours);
  }
  VltWTiff t;
  ASSERT_EQ(t.CreateLarge(Path("full.tif"), PlaneDescriptor(100, 100), 100, 100, 8, 256, full.data(), 0, 0), 1);
  EXPECT_EQ(t.GetFillByte(), 7);
  EXPECT_EQ(t.GetTransparency(), 0);
  EXPECT_EQ(VltWTiff::AutomaticLevelCount(1200, 1200), 3);
  EXPECT_EQ(VltWTiff::AutomaticLevelCount(600, 600), 2);
}

// An automatic pyramid: level sizes and depths, reduced pixels, GeoTIFF keys on every
// level, edge pixels of odd sizes, and the caller's 1-bit DIB unchanged by the merge.
TEST_F(RasterTest, LargeExportWritesAutomaticLevels) {
  const KwString path = Path("large.tif");
  const int w = 1201, h = 601;
  {
    VltWTiff t;
    t.SetName(u"big");
    const std::vector<RGBQUAD> table = {{255, 255, 255, 0}, {0, 0, 0, 0}};  // colour 1 darker
    ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(w, h), w, h, 1, 2, table.data(), 0, 0), 1);
    // Black (index 1) everywhere: after the merge every plane bit is 0.
    PackedDib dib = MakeDib(w, h, 1, table, [](int, int, int) { return uint8_t(0xFF); });
    const PackedDib before = dib;
    ASSERT_EQ(t.WriteRows(dib, 0, 0, 0), 1);
    EXPECT_EQ(dib, before);
    ASSERT_EQ(t.WriteFixupLevels(nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(Exists(path));  // complete only when closed
  }
  ASSERT_TRUE(Exists(path));
  TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
  ASSERT_EQ(TIFFNumberOfDirectories(tif), 2);
  const struct {
    uint32_t w, h;
  } levels[] = {{1201, 601}, {601, 301}};
  const uint16_t depth[] = {1, 4};
  for (int d = 0; d < 2; ++d) {
    TIFFSetDirectory(tif, tdir_t(d));
    uint32_t lw = 0, lh = 0;
    uint16_t bps = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &lw);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &lh);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    EXPECT_EQ(lw, levels[d].w);
    EXPECT_EQ(lh, levels[d].h);
    EXPECT_EQ(bps, depth[d]);
    uint32_t n = 0;
    uint16_t* keys = nullptr;
    EXPECT_EQ(TIFFGetField(tif, 34735, &n, &keys), 1) << d;
    char* name = nullptr;
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_PAGENAME, &name), 1);
    EXPECT_STREQ(name, d == 0 ? "big" : "big_2");
  }
  // Level 1's last column pairs the edge pixel with itself: still black (0), not fill.
  std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
  TIFFSetDirectory(tif, 1);
  const uint32_t t = TIFFComputeTile(tif, 600, 300, 0, 0);
  ASSERT_GT(TIFFReadEncodedTile(tif, t, tile.data(), tmsize_t(tile.size())), 0);
  const uint32_t x = 600 % 256, y = 300 % 256;
  EXPECT_EQ((tile[y * 128 + x / 2] >> ((x & 1) ? 0 : 4)) & 15, 0);
  TIFFClose(tif);
  if (Have("gdalinfo")) {
    const std::string info = Shell("gdalinfo " + U8(path));
    EXPECT_NE(info.find("Overviews: 601x301"), std::string::npos) << info;
  }
}

TEST_F(RasterTest, LargeExportMergesColourAndAlpha) {
  const KwString path = Path("rgb.tif");
  VltWTiff t;
  ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(8, 8), 8, 8, 32, 0, nullptr, 0, 1 << 4), 1);
  // Alpha 128 over an empty plane, then alpha 128 over that.
  PackedDib dib = MakeDib(8, 8, 32, {}, [](int, int, int b) { return uint8_t(b == 3 ? 128 : b == 2 ? 200 : 0); });
  ASSERT_EQ(t.WriteRows(dib, 0, 0, 0), 1);
  ASSERT_EQ(t.WriteRows(dib, 0, 0, 0), 1);
  ASSERT_EQ(t.WriteFixupLevels(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(t.Close(), 1);
  TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
  std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
  ASSERT_GT(TIFFReadEncodedTile(tif, 0, tile.data(), tmsize_t(tile.size())), 0);
  TIFFClose(tif);
  // 255 - 128 = 127: (127 * 128 / 255) + 128 = 191; red (200 * 127 * 128 / 191 + 200 * 128) / 255.
  EXPECT_EQ(tile[3], 191);
  EXPECT_EQ(tile[0], std::min(255, (200 * 127 * 128 / 191 + 200 * 128) / 255));
}

TEST_F(RasterTest, LargeExportCancelLeavesNoFile) {
  const KwString path = Path("cancel.tif");
  std::ofstream(U8(path)) << "old";
  {
    VltWTiff t;
    ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(1024, 1024), 1024, 1024, 24, 0, nullptr, 0, 0), 1);
    CancelAt progress(2);
    EXPECT_EQ(t.WriteFixupLevels(nullptr, nullptr, &progress), -1);
    EXPECT_EQ(t.Close(), 0);
  }
  std::ifstream in(U8(path));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
}

TEST_F(RasterTest, LargeExportBigTiffThreshold) {
  EXPECT_TRUE(VltWTiff::NeedsBigTiff(50000, 40000, 24, 0));
  EXPECT_FALSE(VltWTiff::NeedsBigTiff(20000, 20000, 24, 0));
  EXPECT_TRUE(VltWTiff::NeedsBigTiff(20000, 20000, 24, 4));
  VltWTiff small;
  ASSERT_EQ(small.CreateLarge(Path("b2.tif"), PlaneDescriptor(4, 4), 4, 4, 24, 0, nullptr, 0, 4), 1);
  EXPECT_EQ(small.IsBigTiff(), 1);
}

namespace {

// Our decoded sample values at (x, y) (y from the top), in the band order of the file.
std::vector<double> OurSamples(VltImage& im, int x, int y, bool cmyk) {
  const uint8_t* row = im.GetBits() + size_t(im.GetHeight() - 1 - y) * im.GetStride();
  switch (im.GetBitCount()) {
    case 1: return {double((row[x >> 3] >> (7 - (x & 7))) & 1)};
    case 4: return {double((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15)};
    case 8: return {double(row[x])};
    case 16: return {double(row[2 * x] | row[2 * x + 1] << 8)};
    case 24: return {double(row[3 * x + 2]), double(row[3 * x + 1]), double(row[3 * x])};
    case 32: {
      if (im.GetSampleFormat() == SAMPLEFORMAT_IEEEFP) {
        float f;
        std::memcpy(&f, row + 4 * x, 4);
        return {double(f)};
      }
      const uint8_t* p = row + 4 * x;
      return {double(p[2]), double(p[1]), double(p[0]), double(p[3])};
    }
    case 48: {
      uint16_t s[3];
      std::memcpy(s, row + 6 * x, 6);
      return {double(s[2]), double(s[1]), double(s[0])};
    }
    default: return {};
  }
  (void)cmyk;
}

}  // namespace

// Files of many sample layouts made by GDAL and tiffcp: our pixels agree with
// gdallocationinfo at probe points.
TEST_F(RasterTest, ProbesAgreeWithGdalLocationInfo) {
  if (!Have("gdal_translate") || !Have("gdallocationinfo") || !Have("tiffcp")) GTEST_SKIP() << "GDAL tools missing";
  VltImage image;
  image.SetDib(raster_test::Gradient24(97, 61));
  const std::string src = U8(Path("probe_src.tif"));
  ASSERT_TRUE(Write(image, Path("probe_src.tif")));
  const struct {
    const char* name;
    std::string command;
    int bits;
  } cases[] = {
      {"rgb tiled lzw", "gdal_translate -q -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 -co COMPRESS=LZW", 24},
      {"rgb jpeg", "gdal_translate -q -co COMPRESS=JPEG", 24},
      {"rgb bigtiff band deflate", "gdal_translate -q -co BIGTIFF=YES -co INTERLEAVE=BAND -co COMPRESS=DEFLATE", 24},
      {"grey 16", "gdal_translate -q -b 1 -ot UInt16 -scale 0 255 0 65535", 16},
      {"float32", "gdal_translate -q -b 1 -ot Float32 -scale 0 255 0 1 -co COMPRESS=LZW", 32},
      {"rgb 48", "gdal_translate -q -ot UInt16 -scale 0 255 0 65535", 48},
      {"1 bit g4", "gdal_translate -q -b 1 -scale 0 255 0 1 -co NBITS=1 -co COMPRESS=CCITTFAX4", 1},
      {"4 bit packbits", "gdal_translate -q -b 1 -scale 0 255 0 15 -co NBITS=4 -co COMPRESS=PACKBITS", 4},
      {"grey 8", "gdal_translate -q -b 2", 8},
      {"cmyk", "gdal_translate -q -b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=CMYK", 32},
      {"packbits tiffcp", "tiffcp -c packbits", 24},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = U8(Path("probe" + std::to_string(i++) + ".tif"));
    Shell(c.command + " " + src + " " + out);
    VltImage back;
    ASSERT_EQ(ReadTiffFile(KwUtf8ToUtf16(out), &back, nullptr, 1, nullptr), 1);
    ASSERT_EQ(back.GetBitCount(), c.bits);
    // GDAL shows CMYK files as RGBA unless asked for the raw samples.
    const std::string probed = std::string(c.name) == "cmyk" ? "GTIFF_RAW:" + out : out;
    const std::pair<int, int> points[] = {{0, 0}, {96, 60}, {50, 17}, {13, 44}};
    std::string input;
    for (const auto& [x, y] : points) input += std::to_string(x) + " " + std::to_string(y) + "\n";
    const std::string text = Shell("printf '" + input + "' | gdallocationinfo -valonly " + probed);
    std::vector<double> values;
    for (const char* p = text.c_str(); *p;) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      values.push_back(v);
      p = end;
    }
    size_t at = 0;
    for (const auto& [x, y] : points) {
      const std::vector<double> got = OurSamples(back, x, y, false);
      ASSERT_LE(at + got.size(), values.size()) << text;
      for (size_t k = 0; k < got.size(); ++k, ++at) EXPECT_NEAR(got[k], values[at], 1e-6) << x << "," << y << " band " << k;
    }
    EXPECT_EQ(at, values.size());
  }
}

namespace {

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

}  // namespace

// A national-size export (40,000 x 40,000) is merged band by band and written level by
// level with memory bounded by a band and a few tiles, not by the image.
TEST_F(RasterTest, LargeExportRunsInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own memory use hides the export's";
#endif
  const int side = 40000;
  const KwString path = Path("national.tif");
  const long before = PeakRssKb();
  {
    VltWTiff t;
    const std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(side, side), side, side, 1, 2, table.data(), 0, 0), 1);
    // A band of 512 rows with a diagonal line, merged at a few heights.
    PackedDib band = MakeDib(side, 512, 1, table, [](int x, int y, int) { return uint8_t(x / 8 == y ? 0x7F : 0xFF); });
    for (int y : {0, 10000, 25000, 39488}) ASSERT_EQ(t.WriteRows(band, 0, y, 0), 1);
    ASSERT_EQ(t.WriteFixupLevels(nullptr, nullptr, nullptr), 1);
  }
  const long grown = PeakRssKb() - before;
  EXPECT_LT(grown, 64 * 1024) << "peak grew by " << grown << " KB";
  TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
  ASSERT_NE(tif, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(tif), 8);
  TIFFClose(tif);
}

// The key sets as outside readers see them, with our corners.
TEST_F(RasterTest, ListgeoAndGdalinfoShowOurKeys) {
  if (!Have("listgeo") || !Have("gdalinfo") || !Have("tiffinfo")) GTEST_SKIP() << "listgeo, gdalinfo or tiffinfo missing";
  const auto plane = [](CoordInfo& c) { SetPlane(c, 9, 2); };
  const auto degrees = [](CoordInfo& c) {
    c.Data().Type = CoordInfoData::kTypeDegrees;
    c.Data().JGD = 0;
    c.Data().DegCorners[0] = {139.0, 35.0, 0};
    c.Data().DegCorners[2] = {139.5, 35.5, 0};
    c.Recalc();
  };
  const auto utm = [](int jgd) {
    return [jgd](CoordInfo& c) {
      SetPlane(c, 0, jgd);
      c.Data().UtmZone = 54;
      c.Data().RectCorners[0] = {400000, 3900000, 0};
      c.Data().RectCorners[2] = {400020, 3900020, 0};
      c.Recalc();
    };
  };
  const auto rotated = [](CoordInfo& c) {
    SetPlane(c, 9, 1);
    const double s = 0.5, k = std::sqrt(0.75);
    const _FPOINT corners[4] = {{0, 0, 0}, {-10 * s, 10 * k, 0}, {20 * k - 10 * s, 20 * s + 10 * k, 0}, {20 * k, 20 * s, 0}};
    c.SetCorners(corners);
    c.Data().RectFrameMode = 1;
    c.Data().FreeCorners = 1;
    c.Recalc();
  };
  const struct {
    const char* name;
    std::function<void(CoordInfo&)> set;
    int options;
    std::vector<std::string> listgeo, gdalinfo;
  } cases[] = {
      {"zone IX", plane, 0, {"ProjectedCSTypeGeoKey (Short,1): Code-6677"}, {"(   -8000.000,  -30000.000)"}},
      {"zone IX user-defined", plane, 1,
       {"ProjectedCSTypeGeoKey (Short,1): User-Defined", "ProjNatOriginLatGeoKey (Double,1): 36 ", "ProjNatOriginLongGeoKey (Double,1): 139.833333333333",
        "ProjScaleAtNatOriginGeoKey (Double,1): 0.9999 "},
       {"(   -7980.000,  -30020.000)"}},
      {"Tokyo degrees", degrees, 0, {"ProjectedCSTypeGeoKey (Short,1): Code-4301", "GeogEllipsoidGeoKey (Short,1): Ellipse_Bessel_1841"}, {}},
      {"UTM 54 JGD2000", utm(1), 0, {"Code-3100"}, {"(  400000.000, 3900020.000)"}},
      {"UTM 54 Tokyo", utm(0), 0, {"Code-3095"}, {}},
      {"rotated", rotated, 0, {"ModelTransformationTag"}, {}},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VltImage image;
    image.SetDib(raster_test::Gradient24(20, 20));
    c.set(image);
    image.Data().RectScaleDenomi = 25000;
    image.SetTiffCompress(-1);
    const KwString path = Path("tools" + std::to_string(i++) + ".tif");
    ASSERT_TRUE(Write(image, path, c.options));
    const std::string listgeo = Shell("listgeo " + U8(path));
    for (const std::string& want : c.listgeo) EXPECT_NE(listgeo.find(want), std::string::npos) << want << "\n" << listgeo;
    const std::string gdalinfo = Shell("gdalinfo " + U8(path));
    for (const std::string& want : c.gdalinfo) EXPECT_NE(gdalinfo.find(want), std::string::npos) << want << "\n" << gdalinfo;
    const std::string tiffinfo = Shell("tiffinfo " + U8(path));
    EXPECT_NE(tiffinfo.find("Compression Scheme: LZW"), std::string::npos) << tiffinfo;
    EXPECT_NE(tiffinfo.find("Predictor: horizontal differencing 2"), std::string::npos) << tiffinfo;
    if (!image.IsDegree()) {
      EXPECT_NE(tiffinfo.find("Software: VLT(25000)"), std::string::npos) << tiffinfo;
    }
  }
}

TEST_F(RasterTest, WriterExtraSamplesAndJpegStrips) {
  struct Case {
    bool cmyk;
    int options;
    uint16_t photometric;
    int extra;  // ExtraSamples value, -1 none
  } cases[] = {{false, 0, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA},
               {false, VltWTiff::kWriteNoExtraSamples, PHOTOMETRIC_RGB, -1},
               {true, 0, PHOTOMETRIC_SEPARATED, -1}};
  int i = 0;
  for (const Case& c : cases) {
    VltImage image;
    image.SetDib(MakeDib(9, 9, 32, {}, [](int x, int, int b) { return uint8_t(x + b); }));
    image.SetCmyk(c.cmyk);
    const KwString path = Path("extra" + std::to_string(i++) + ".tif");
    ASSERT_TRUE(Write(image, path, c.options));
    TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
    uint16_t photometric = 0, n = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const int value = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &n, &extra) == 1 && n > 0 ? extra[0] : -1;
    TIFFClose(tif);
    EXPECT_EQ(photometric, c.photometric);
    EXPECT_EQ(value, c.extra);
  }
  // JPEG: the image's quality and strips of a multiple of 8 rows.
  VltImage image;
  image.SetDib(raster_test::Gradient24(50, 37));
  image.SetTiffCompress(6);
  image.SetJpegQ(60);
  const KwString path = Path("jpeg_out.tif");
  ASSERT_TRUE(Write(image, path));
  EXPECT_EQ(Tag<uint16_t>(path, TIFFTAG_COMPRESSION), COMPRESSION_JPEG);
  EXPECT_EQ(Tag<uint32_t>(path, TIFFTAG_ROWSPERSTRIP) % 8, 0u);
  VltImage back;
  EXPECT_EQ(ReadTiffFile(path, &back, nullptr, 1, nullptr), 1);
}

// A 12-bit JPEG page is read when libtiff's JPEG codec takes it, and refused with a
// message otherwise.
TEST_F(RasterTest, TwelveBitJpegIsReadOrRefusedWithMessage) {
  if (!Have("gdal_translate")) GTEST_SKIP() << "gdal_translate missing";
  VltImage image;
  image.SetDib(raster_test::Gradient24(32, 16));
  ASSERT_TRUE(Write(image, Path("j12src.tif")));
  const KwString path = Path("j12.tif");
  Shell("gdal_translate -q -ot UInt16 -scale 0 255 0 4095 -co NBITS=12 -co COMPRESS=JPEG " + U8(Path("j12src.tif")) + " " +
        U8(path));
  if (Tag<uint16_t>(path, TIFFTAG_BITSPERSAMPLE) != 12) GTEST_SKIP() << "no 12-bit JPEG fixture";
  TiffMessageLogClear();
  VltImage back;
  if (ReadTiffFile(path, &back, nullptr, 1, nullptr) == 1) {
    EXPECT_EQ(back.GetBitCount(), 24);
  } else {
    EXPECT_NE(TiffMessageLog().find(u"12 ビット JPEG の TIFF は読み込めません"), KwString::npos) << U8(TiffMessageLog());
  }
}

// A level libtiff cannot encode (JPEG of 4-bit palette indices) fails the export and
// leaves no file.
TEST_F(RasterTest, LargeExportFailsWhenLibtiffRefusesTiles) {
  const KwString path = Path("refused.tif");
  {
    VltWTiff t;
    const std::vector<RGBQUAD> table(16, RGBQUAD{10, 20, 30, 0});
    ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(300, 300), 300, 300, 4, 16, table.data(), 0, 1 << 4), 1);
    const std::map<int, int> jpeg = {{0, COMPRESSION_JPEG}};
    EXPECT_EQ(t.WriteFixupLevels(&jpeg, nullptr, nullptr), 0);
  }
  struct stat st;
  EXPECT_NE(stat(U8(path).c_str(), &st), 0);
}

// An 8-bit palette export: level 1 averages the table's colours into 24 bits, level 2 is
// reduced from level 1's stored tiles, edge pixels included.
TEST_F(RasterTest, LargeExportReducesPaletteLevelsThroughTheTileStore) {
  const KwString path = Path("palette.tif");
  const int side = 1100;
  {
    VltWTiff t;
    const std::vector<RGBQUAD> table = {{255, 255, 255, 0}, {0, 0, 200, 0}, {0, 100, 0, 0}};
    ASSERT_EQ(t.CreateLarge(path, PlaneDescriptor(side, side), side, side, 8, 3, table.data(), 0, 0), 1);
    // Left half red (1), right half green (2), as four bands.
    PackedDib band = MakeDib(side, side / 4, 8, table, [](int x, int, int) { return uint8_t(x < side / 2 ? 1 : 2); });
    for (int k = 0; k < 4; ++k) ASSERT_EQ(t.WriteRows(band, 0, k * side / 4, 0), 1);
    ASSERT_EQ(t.WriteFixupLevels(nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(t.Close(), 1);
  }
  TIFF* tif = TIFFOpen(U8(path).c_str(), "r");
  ASSERT_EQ(TIFFNumberOfDirectories(tif), 3);
  const uint16_t depth[] = {8, 8, 8};
  const uint16_t spp[] = {1, 3, 3};
  for (int d = 0; d < 3; ++d) {
    TIFFSetDirectory(tif, tdir_t(d));
    uint16_t b = 0, s = 0;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &b);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s);
    EXPECT_EQ(b, depth[d]);
    EXPECT_EQ(s, spp[d]);
  }
  // Level 2 (275 x 275): a red pixel on the left, a green one on the right edge.
  TIFFSetDirectory(tif, 2);
  std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
  const auto pixel = [&](uint32_t x, uint32_t y) {
    TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, 0), tile.data(), tmsize_t(tile.size()));
    const uint8_t* p = &tile[((y % 256) * 256 + x % 256) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(10, 10), (std::vector<int>{200, 0, 0}));
  EXPECT_EQ(pixel(274, 274), (std::vector<int>{0, 100, 0}));
  TIFFClose(tif);
}

// CIELab pages become colours: white and black at the ends of L*, red for positive a*.
TEST_F(RasterTest, CieLabPagesBecomeColours) {
  const KwString path = Path("lab.tif");
  TIFF* tif = TIFFOpen(U8(path).c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_CIELAB));
  uint8_t row[9] = {255, 0, 0, 0, 0, 0, 140, 100, 0};  // white, black, a* = +100
  TIFFWriteScanline(tif, row, 0, 0);
  TIFFClose(tif);
  VltImage image;
  ASSERT_EQ(ReadTiffFile(path, &image, nullptr, 1, nullptr), 1);
  ASSERT_EQ(image.GetBitCount(), 24);
  const uint8_t* p = image.GetBits();
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(p[c], 250) << c;
    EXPECT_LE(p[3 + c], 12) << c;
  }
  EXPECT_GT(p[6 + 2], p[6 + 0] + 60);  // red well above blue
}
