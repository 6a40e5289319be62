// The image kit's TIFF road: its directory as written (tags, counts, key set), what its
// reader takes back, and the codes of its failures.
#include <tiffio.h>

#include <fstream>
#include <string>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"
#include "model/base/GeoTiffInfo.h"
#include "raster/tiff/KitTiffGeo.h"
#include "raster/tiff/TiffGeoTags.h"

namespace {

using raster_test::GreyTable;
using raster_test::MakeDib;
using raster_test::RasterTest;

std::string U8(const KwString& s) { return KwUtf16ToUtf8(s); }

CoordInfo Descriptor(int type, int zone, int utm, int jgd) {
  CoordInfo c;
  c.Data().Type = uint8_t(type);
  c.Data().RectKei = zone;
  c.Data().UtmZone = utm;
  c.Data().JGD = uint8_t(jgd);
  c.Data().RectCorners[0] = {-8000, -30020, 0};
  c.Data().RectCorners[2] = {-7980, -30000, 0};
  c.Data().RectScaleDenomi = 25000;
  c.Recalc();
  return c;
}

struct TagProbe {
  TIFF* tif;
  explicit TagProbe(const KwString& path) : tif(TiffOpenGeo(path, "r")) {}
  ~TagProbe() {
    if (tif) TIFFClose(tif);
  }
  uint16_t Short(ttag_t tag) const {
    uint16_t v = 0;
    TIFFGetField(tif, tag, &v);
    return v;
  }
  std::vector<std::pair<int, int>> Keys() const {
    std::vector<std::pair<int, int>> out;
    uint32_t n = 0;
    uint16_t* v = nullptr;
    if (TIFFGetField(tif, 34735, &n, &v) == 1)
      for (uint32_t i = 4; i + 3 < n; i += 4) out.emplace_back(v[i], v[i + 3]);
    return out;
  }
};

// The count of a tag's entry in the first directory of a little-endian file.
uint32_t EntryCount(const KwString& path, uint16_t tag) {
  std::ifstream in(U8(path), std::ios::binary);
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
  const auto u16 = [&](size_t p) { return uint16_t(f[p] | f[p + 1] << 8); };
  const auto u32 = [&](size_t p) { return uint32_t(f[p] | f[p + 1] << 8 | f[p + 2] << 16 | uint32_t(f[p + 3]) << 24); };
  const size_t ifd = u32(4);
  for (size_t i = 0; i < u16(ifd); ++i)
    if (u16(ifd + 2 + 12 * i) == tag) return u32(ifd + 2 + 12 * i + 4);
  return 0;
}

}  // namespace

TEST_F(RasterTest, KitRoadKeyCodes) {
  struct Case {
    int type, zone, utm, jgd, code;
  } cases[] = {
      {CoordInfoData::kTypePlane, 9, 0, 1, 2451},   {CoordInfoData::kTypePlane, 9, 0, 2, 2451},
      {CoordInfoData::kTypePlane, 9, 0, 0, 30169},  {CoordInfoData::kTypeDegrees, 0, 0, 2, 4612},
      {CoordInfoData::kTypeDegrees, 0, 0, 0, 4301}, {CoordInfoData::kTypePlane, 0, 54, 1, 3100},
      {CoordInfoData::kTypePlane, 0, 54, 2, 3100},  {CoordInfoData::kTypePlane, 0, 54, 0, 3095},
      {CoordInfoData::kTypePlane, 0, 50, 1, 32650},
  };
  for (const Case& c : cases) EXPECT_EQ(KitRoadCode(Descriptor(c.type, c.zone, c.utm, c.jgd)), c.code) << c.code;
  KwWriteProfileInt(u"GeoTiff", u"JGD", 0);
  EXPECT_EQ(KitRoadCode(Descriptor(CoordInfoData::kTypePlane, 9, 0, 1)), 30169);
  KwWriteProfileInt(u"GeoTiff", u"JGD", 1);
}

TEST_F(RasterTest, KitSaveWritesItsDirectory) {
  PackedDib dib = MakeDib(30, 20, 24, {}, [](int x, int y, int b) { return uint8_t(x * 3 + y * 5 + b); });
  const CoordInfo plane = Descriptor(CoordInfoData::kTypePlane, 9, 0, 1);
  // Plane switch 0 and 1; a paper descriptor writes no Software and no GeoTIFF tag.
  const KwString keyed = Path("kit0.tif"), user = Path("kit1.tif"), paper = Path("kitp.tif");
  ASSERT_EQ(KitSaveTifGeo(keyed, dib, nullptr, 1, 96, -1, &plane, 0, "ignored", u"ab"), 0);
  ASSERT_EQ(KitSaveTifGeo(user, dib, nullptr, 0, 96, -1, &plane, 1, nullptr, nullptr), 0);
  CoordInfo paperCoord;
  ASSERT_EQ(KitSaveTifGeo(paper, dib, nullptr, 2, 96, -1, &paperCoord, 0, nullptr, u"ab"), 0);
  {
    TagProbe t(keyed);
    ASSERT_NE(t.tif, nullptr);
    const std::vector<std::pair<int, int>> want = {{1024, 1}, {1025, 1}, {2048, 2451}, {2050, 6612},
                                                   {2056, 7019}, {3072, 2451}, {3073, 0}};
    EXPECT_EQ(t.Keys(), want);
    EXPECT_EQ(t.Short(TIFFTAG_COMPRESSION), COMPRESSION_LZW);
    EXPECT_EQ(t.Short(TIFFTAG_PREDICTOR), 1);
    EXPECT_EQ(EntryCount(keyed, TIFFTAG_PAGENAME), 5u);
    EXPECT_EQ(EntryCount(keyed, TIFFTAG_DOCUMENTNAME), 16u);
  }
  {
    TagProbe t(user);
    std::vector<int> keys;
    for (auto& k : t.Keys()) keys.push_back(k.first);
    EXPECT_EQ(keys, (std::vector<int>{1024, 1025, 2050, 2056, 3072, 3073, 3074, 3075, 3076, 3080, 3081, 3082, 3083, 3092}));
    EXPECT_EQ(EntryCount(user, 34736), 5u);
    EXPECT_EQ(EntryCount(user, TIFFTAG_PAGENAME), 0u);
  }
  EXPECT_EQ(EntryCount(paper, TIFFTAG_SOFTWARE), 0u);
  EXPECT_EQ(EntryCount(paper, 34735), 0u);
  EXPECT_EQ(EntryCount(paper, TIFFTAG_PAGENAME), 5u);
  EXPECT_EQ(EntryCount(paper, TIFFTAG_DOCUMENTNAME), 16u);

  // The reader takes back the scale, the name and the keys; pixels survive.
  GeoTiffInfo info;
  BITMAPINFOHEADER h{};
  int xres = 0, cmyk = -1;
  ASSERT_EQ(KitTiffInfoGeo(keyed, &h, &xres, -1, &info, &cmyk), 0);
  EXPECT_EQ(info.scaleDenominator, 25000);
  EXPECT_EQ(U8(info.pageName), "ab");
  EXPECT_EQ(info.projectedCsType, 2451u);
  EXPECT_EQ(info.pixelScale.z, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(xres, 96);
  EXPECT_EQ(cmyk, 0);
  KitImage image;
  int index = -1;
  ASSERT_EQ(KitLoadTifGeo(keyed, &image, nullptr, &index, &xres, -1, nullptr), 0);
  EXPECT_EQ(index, 1);
  ASSERT_GE(image.dib.size(), dib.size());  // the kit's DIB may carry slack rows
  for (int y = 0; y < 20; ++y)
    EXPECT_TRUE(std::equal(dib.begin() + 40 + y * 92, dib.begin() + 40 + y * 92 + 90, image.dib.begin() + 40 + y * 92));
}

TEST_F(RasterTest, KitSaveCompressionIndexesAndStrips) {
  const CoordInfo plane = Descriptor(CoordInfoData::kTypePlane, 9, 0, 1);
  const std::vector<RGBQUAD> bw = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  struct Case {
    int bits, width, height, index, result;
    uint16_t compression;
  } cases[] = {
      {1, 64, 20, 4, 0, COMPRESSION_CCITTRLE},
      {1, 64, 20, 5, 0, COMPRESSION_CCITTFAX4},
      {8, 10, 10, 5, 0, COMPRESSION_NONE},
      {8, 10, 10, 2, 0, COMPRESSION_PACKBITS},
      {16, 10, 10, 1, -9, 0},
      {8, 10, 10, 6, -9, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    const std::vector<RGBQUAD> table = c.bits == 1 ? bw : c.bits == 8 ? GreyTable(256) : std::vector<RGBQUAD>{};
    PackedDib dib = MakeDib(c.width, c.height, c.bits, table, [](int x, int y, int) { return uint8_t(x * 11 + y * 7); });
    const KwString path = Path("idx" + std::to_string(i++) + ".tif");
    ASSERT_EQ(KitSaveTifGeo(path, dib, nullptr, c.index, 72, -1, &plane, 0, nullptr, nullptr), c.result);
    if (c.result != 0) continue;
    TagProbe t(path);
    EXPECT_EQ(t.Short(TIFFTAG_COMPRESSION), c.compression);
    KitImage back;
    ASSERT_EQ(KitLoadTifGeo(path, &back, nullptr, nullptr, nullptr, -1, nullptr), 0);
    const uint32_t stride = gfx::DibStride(uint32_t(c.width * c.bits));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const auto colour = [&](const PackedDib& d, size_t tableAt) {
          int v = c.bits == 1 ? (d[tableAt + 8 + y * stride + x / 8] >> (7 - x % 8)) & 1 : d[tableAt + 256 * 4 + y * stride + x];
          return d[40 + size_t(v) * 4 + 1];  // green of the colour
        };
        ASSERT_EQ(colour(back.dib, 40), colour(dib, 40)) << x << "," << y;
      }
  }
  // A 1-bit image of one strip gets FillOrder and no DocumentName; of two strips the reverse.
  for (const int height : {20, 200}) {
    PackedDib dib = MakeDib(1024, height, 1, bw, [](int x, int, int) { return uint8_t(x); });
    const KwString path = Path("mono" + std::to_string(height) + ".tif");
    ASSERT_EQ(KitSaveTifGeo(path, dib, nullptr, 0, 72, -1, &plane, 0, nullptr, nullptr), 0);
    EXPECT_EQ(EntryCount(path, TIFFTAG_FILLORDER), height == 20 ? 1u : 0u);
    EXPECT_EQ(EntryCount(path, TIFFTAG_DOCUMENTNAME), height == 20 ? 0u : 16u);
    EXPECT_EQ(EntryCount(path, TIFFTAG_STRIPOFFSETS), height == 20 ? 1u : 2u);
  }
}

TEST_F(RasterTest, KitReaderCapsAndCodes) {
  // 300 doubles: the first 256 are taken, a key pointing past them reads 0.
  const KwString path = Path("doubles.tif");
  {
    TIFF* tif = TiffOpenGeo(path, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_SEPARATED));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    std::vector<double> d(300);
    for (size_t i = 0; i < d.size(); ++i) d[i] = double(i) + 0.5;
    const uint16_t dir[] = {1, 1, 0, 2, 3080, 34736, 1, 5, 3082, 34736, 1, 280};
    TIFFSetField(tif, 34735, 12u, dir);
    TIFFSetField(tif, 34736, 300u, d.data());
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "no scale");
    uint8_t px[4] = {};
    TIFFWriteScanline(tif, px, 0, 0);
    TIFFClose(tif);
  }
  GeoTiffInfo info;
  int cmyk = 0;
  ASSERT_EQ(KitTiffInfoGeo(path, nullptr, nullptr, -1, &info, &cmyk), 0);
  EXPECT_EQ(info.natOriginLong, 5.5);
  EXPECT_EQ(info.natOriginLat, 1.5);
  EXPECT_EQ(info.falseEasting, 0);
  EXPECT_EQ(info.scaleDenominator, 0);
  EXPECT_EQ(cmyk, 512);
  KitImage image;
  int index = 0;
  ASSERT_EQ(KitLoadTifGeo(path, &image, nullptr, &index, nullptr, -1, nullptr), 0);
  EXPECT_EQ(index, 1 + 0x200);

  EXPECT_EQ(KitTiffInfoGeo(Path("none.tif"), nullptr, nullptr, -1, nullptr, nullptr), -4);
  std::ofstream(U8(Path("bad.tif"))) << "II+\0 not a tiff at all";
  EXPECT_EQ(KitTiffInfoGeo(Path("bad.tif"), nullptr, nullptr, -1, nullptr, nullptr), -6);
  // A JPEG-compressed file is not loaded.
  const KwString jpeg = Path("jpeg.tif");
  {
    TIFF* tif = TIFFOpen(U8(jpeg).c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_JPEG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
    uint8_t row[48] = {};
    for (uint32_t y = 0; y < 16; ++y) TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
  }
  EXPECT_EQ(KitLoadTifGeo(jpeg, &image, nullptr, &index, nullptr, -1, nullptr), -998);
}
