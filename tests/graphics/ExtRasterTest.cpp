// The external raster decoder bridge (slots, region fitting, JPEG 2000 through openjpeg,
// ECW and MrSID unavailable) and the EPSG code table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graphics/image/EpsgProjection.h"
#include "graphics/image/ExtRaster.h"
#include "platform/KwLastError.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kImages = trh_test::TestDataDir() / "images";

// Puts the slots back as first bound when a test ends.
struct SlotGuard {
  ~SlotGuard() { ExtRasterBindings() = ExtRasterDefaultBindings(); }
};

TEST(ExtRaster, EcwWithoutALibraryReportsItIsNotAvailable) {
  SlotGuard guard;
  int32_t status = 0;
  KwClearLastError();
  EXPECT_TRUE(ExtRasterReadImage(u"/data/map.ecw", nullptr, &status, nullptr).empty());
  EXPECT_EQ(status, kExtRasterNoLibrary);
  EXPECT_EQ(KwGetLastError().code, kKwErrNotAvailable);
  EXPECT_EQ(ExtRasterGetInfo(u"/data/map.ecw", nullptr, nullptr), 0);
  EXPECT_EQ(ExtRasterSave(u"/data/map.ecw", nullptr, nullptr, nullptr), kExtRasterNoLibrary);
  _LRECT r{0, 0, 9, 9};
  EXPECT_TRUE(ExtRasterReadRegion(u"/data/map.ecw", r, 1, &status, nullptr).empty());
  EXPECT_EQ(status, kExtRasterNoLibrary);
  EXPECT_TRUE(ExtRasterReadImage(u"", nullptr, &status, nullptr).empty());
  EXPECT_EQ(status, kExtRasterNoPath);

  // MrSID: its slots answer "not available"; with nothing bound the codes of no library.
  EXPECT_TRUE(ExtRaster2ReadImage(u"/data/map.sid", nullptr, &status, nullptr).empty());
  EXPECT_EQ(status, kExtRaster2InfoFailed);
  EXPECT_EQ(KwGetLastError().code, kKwErrNotAvailable);
  ExtRasterBindings() = ExtRasterSlots{};
  EXPECT_TRUE(ExtRaster2ReadImage(u"/data/map.sid", nullptr, &status, nullptr).empty());
  EXPECT_EQ(status, kExtRaster2NoLibrary);
  BITMAPINFOHEADER h;
  EXPECT_EQ(ExtRaster2ReadInfo(u"/data/map.jp2", &h, nullptr), 0);
}

// A stand-in first decoder of an 800 x 600 image that records the region it is asked for.
_LRECT g_asked;
int FakeInfo(const char*, ExtRasterInfo* info) {
  info->width = 800, info->height = 600, info->bands = 3;
  return 0;
}
int FakeLoadEx(const char*, PackedDib*, int l, int t, int r, int b, ExtRasterProgressFn) {
  g_asked = {l, t, r, b};
  return 0;
}

TEST(ExtRaster, RegionIsFittedToTheImage) {
  SlotGuard guard;
  ExtRasterBindings().info = FakeInfo;
  ExtRasterBindings().loadEx = FakeLoadEx;
  _LRECT region{0, 0, 999, 999};
  int32_t status = 1;
  const PackedDib dib = ExtRasterReadRegion(u"/data/map.ecw", region, 0.5, &status, nullptr);
  ASSERT_FALSE(dib.empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(DibHeader(dib).biWidth, 498);
  EXPECT_EQ(DibHeader(dib).biHeight, 498);
  EXPECT_EQ(DibHeader(dib).biBitCount, 24);
  EXPECT_EQ(region.left, 0);
  EXPECT_EQ(region.right, 799);
  EXPECT_EQ(region.top, 0);
  EXPECT_EQ(region.bottom, 599);
  EXPECT_EQ(g_asked.right, 799);
  EXPECT_EQ(g_asked.bottom, 599);
}

TEST(ExtRaster, SecondDecoderSnapsItsFactor) {
  const std::pair<double, double> cases[] = {{3, 4}, {0.3, 0.5}, {0.2, 0.25}, {0.75, 1}, {2, 2}, {9, 16}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ExtRaster2SnapFactor(in), out) << in;
}

TEST(ExtRaster, Jpeg2000ReadsThePixelsPilReads) {
  for (const char* name : {"rgb.jp2", "grey.jp2"}) {
    SCOPED_TRACE(name);
    const KwString path = KwUtf8ToUtf16((kImages / name).string());
    EXPECT_TRUE(IsJp2Path(path));
    BITMAPINFOHEADER h;
    ASSERT_EQ(ExtRaster2ReadInfo(path, &h, nullptr), 1);
    int32_t status = 1;
    ExtRaster2Geo geo{1, 1, 1, 1};
    const PackedDib dib = ExtRaster2ReadImage(path, &geo, &status, nullptr);
    ASSERT_EQ(status, 0) << KwUtf16ToUtf8(KwGetLastError().message);
    const std::string want = trh_test::ReadFileBytes(kImages / (std::string(name) + ".rgba"));
    int32_t w, hgt;
    std::memcpy(&w, want.data(), 4);
    std::memcpy(&hgt, want.data() + 4, 4);
    ASSERT_EQ(h.biWidth, w);
    ASSERT_EQ(h.biHeight, hgt);
    const int bpp = h.biBitCount / 8;
    const size_t table = bpp == 1 ? 1024 : 0;
    const uint32_t stride = DibRowBytes(static_cast<uint32_t>(w) * h.biBitCount);
    for (int y = 0; y < hgt; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = dib.data() + 40 + table + static_cast<size_t>(stride) * (hgt - 1 - y) + x * bpp;
        const auto* e = reinterpret_cast<const uint8_t*>(want.data()) + 8 + 4 * (y * w + x);
        if (bpp == 1) {
          EXPECT_EQ(p[0], e[0]);
        } else {
          EXPECT_EQ(p[2], e[0]);
          EXPECT_EQ(p[1], e[1]);
          EXPECT_EQ(p[0], e[2]);
        }
      }
    // A half-size region of the whole 7 x 5 image: 4 x 3, then the fitting's edge rule
    // (the region runs past the image, so round(1 / 0.5) is taken off) leaves 2 x 1.
    _LRECT region{0, 0, w - 1, hgt - 1};
    const PackedDib half = ExtRaster2ReadRegion(path, region, 0.5, &status, nullptr);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DibHeader(half).biWidth, 2);
    EXPECT_EQ(DibHeader(half).biHeight, 1);
    EXPECT_EQ(region.left, 0);
    EXPECT_EQ(region.right, 3);
  }
  int32_t status = 0;
  trh_test::TempDir dir;
  trh_test::WriteFileBytes(dir / "bad.jp2", "not a jpeg 2000 file");
  EXPECT_TRUE(ExtRaster2ReadImage(KwUtf8ToUtf16((dir / "bad.jp2").string()), nullptr, &status, nullptr).empty());
  EXPECT_EQ(status, kExtRaster2InfoFailed);
}

// The grey 7 x 5 test image with its codestream header claiming no reduced levels, read at
// half size: openjpeg refuses reduction factor 1 yet keeps it unless a factor it accepts
// follows, and then decodes outside its resolution tables. Such an image is read at full
// resolution and scaled; the fuzzer's form of it (also signed samples and 513 layers for
// the one-layer data) is refused as broken.
TEST(ExtRaster, Jpeg2000WithoutReducedLevelsReadsAtFullResolution) {
  constexpr size_t kSigned = 0x7F, kLayers = 0x88, kLevels = 0x8B;  // SIZ Ssiz, COD layers, COD levels
  const std::string grey = trh_test::ReadFileBytes(kImages / "grey.jp2");
  ASSERT_EQ(grey.size(), 276u);
  ASSERT_EQ(grey[kLevels], 2);
  struct Case {
    std::vector<std::pair<size_t, char>> patch;
    bool readable;
  } cases[] = {
      {{{kLevels, 0}}, true},
      {{{kLevels, 0}, {kLayers, 2}, {kSigned, static_cast<char>(0x87)}}, false},
  };
  trh_test::TempDir dir;
  for (const Case& c : cases) {
    std::string bytes = grey;
    for (const auto& [at, value] : c.patch) bytes[at] = value;
    trh_test::WriteFileBytes(dir / "flat.jp2", bytes);
    const KwString path = KwUtf8ToUtf16((dir / "flat.jp2").string());
    SCOPED_TRACE(c.readable);
    int32_t status = 1;
    KwClearLastError();
    _LRECT region{0, 0, 6, 4};
    const PackedDib half = ExtRaster2ReadRegion(path, region, 0.5, &status, nullptr);
    if (c.readable) {
      ASSERT_EQ(status, 0) << KwUtf16ToUtf8(KwGetLastError().message);
      EXPECT_EQ(DibHeader(half).biWidth, 2);
      EXPECT_EQ(DibHeader(half).biHeight, 1);
    } else {
      EXPECT_TRUE(half.empty());
      EXPECT_EQ(status, kExtRaster2ReadFailed);
      EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat);
    }
  }
}

struct CoordBlock {  // the fields a coordinate descriptor record takes from a code
  uint8_t Type = 0, JGD = 0;
  int32_t RectKei = -1, UtmZone = -1, Projection = -1;
};

TEST(EpsgProjection, TextsAndCodesGiveZoneDatumAndKind) {
  struct Case {
    const char16_t* text;
    int32_t rectKei, utmZone, datum, valid, wgs84;
  };
  const Case cases[] = {
      {u"EPSG:6677", 9, 0, 2, 1, 0},
      {u"urn:ogc:def:crs:EPSG::2451", 9, 0, 1, 1, 0},
      {u"epsg:3857", 0, 0, 1, 1, 0},
      {u"30169", 9, 0, 0, 1, 0},
      {u"32654", 0, 54, 1, 1, 1},
      {u"32754", 0, 54, 1, 1, 1},  // the record keeps no hemisphere
      {u"3099", 0, 53, 1, 1, 0},
      {u"6691", 0, 54, 2, 1, 0},
      {u"4326", 0, 0, 1, 1, 1},
      // Not real UTM codes: recognised as projected, no zone guessed from the digits.
      {u"31468", 0, 0, 0, 2, 0},
      {u"32600", 0, 0, 0, 2, 0},
      {u"32661", 0, 0, 0, 2, 0},
      {u"32461", 0, 0, 0, 2, 0},
      {u"no digits", 0, 0, 0, 0, 0},
      {u"", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KwUtf16ToUtf8(c.text));
    EpsgProjection p;
    EXPECT_EQ(p.SetFromText(c.text), c.valid);
    EXPECT_EQ(p.RectKei, c.rectKei);
    EXPECT_EQ(p.UtmZone, c.utmZone);
    EXPECT_EQ(p.Datum, c.datum);
    EXPECT_EQ(p.IsWgs84, c.wgs84);
  }
  EXPECT_EQ(EpsgProjection().FromCode(32254).IsWgs72, 1);
  EXPECT_EQ(EpsgProjection().FromCode(32254).UtmZone, 54);
  EXPECT_EQ(EpsgProjection().FromTextA("EPSG:6677"), 1);

  CoordBlock block;
  const EpsgProjection web = EpsgProjection().FromText(u"epsg:3857");
  EXPECT_EQ(web.IsWebMercator, 1);
  EXPECT_EQ(web.ToCoordBlock(block), 1);
  EXPECT_EQ(block.Type, 2);
  EXPECT_EQ(block.Projection, 1);
  EXPECT_EQ(EpsgProjection().FromCode(6677).ToCoordBlock(block), 1);
  EXPECT_EQ(block.Type, 1);
  EXPECT_EQ(block.RectKei, 9);
  EXPECT_EQ(block.JGD, 2);
  EXPECT_EQ(block.Projection, 0);
  // An unsupported code leaves the descriptor as it was.
  CoordBlock untouched;
  EXPECT_EQ(EpsgProjection().FromCode(31468).ToCoordBlock(untouched), 2);
  EXPECT_EQ(untouched.RectKei, -1);
  EXPECT_EQ(untouched.Type, 0);
}

}  // namespace
