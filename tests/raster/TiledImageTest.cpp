// The tiled large image reader against files made by the test writer: level choice,
// clipping, pixels across tile edges, empty and damaged tiles, grey levels and the tile
// cache.
#include <gtest/gtest.h>

#include "RasterTestUtil.h"
#include "WnaiWriter.h"
#include "graphics/KwDibFile.h"
#include "raster/widearea/VltWImage.h"

using namespace raster_test;

namespace {

class TiledImageTest : public RasterTest {
 protected:
  KwString Write(const WnaiSpec& spec, const std::string& name = "t.wnai") {
    const std::vector<uint8_t> bytes = BuildWnai(spec);
    trh_test::WriteFileBytes(dir / name, std::string(bytes.begin(), bytes.end()));
    return Path(name);
  }
  // The pixel (x, y from the top) of an 8-bit or smaller output DIB as a value.
  static uint32_t At(const PackedDib& dib, int x, int y) {
    const BITMAPINFOHEADER h = DibHeader(dib);
    const std::span<const uint8_t> bits = DibBits(&dib);
    const size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const uint8_t* row = bits.data() + size_t(h.biHeight - 1 - y) * stride;
    switch (h.biBitCount) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
      case 8: return row[x];
      default: {
        uint32_t v = 0;
        for (int b = 0; b < h.biBitCount / 8; ++b) v |= uint32_t(row[size_t(x) * (h.biBitCount / 8) + b]) << (8 * b);
        return v;
      }
    }
  }
};

}  // namespace

TEST_F(TiledImageTest, LevelChoiceFollowsTheHalvingScales) {
  const std::pair<double, int> table[] = {{0.6, 0}, {0.5, 1}, {0.3, 1}, {0.25, 2}, {0.001, 4}, {2.0, 0}};
  for (const auto& [scale, level] : table) EXPECT_EQ(VltWImage::ChooseLevel(scale, 5), level) << scale;
  EXPECT_EQ(VltWImage::ChooseLevel(0.001, 2), 1);
}

TEST_F(TiledImageTest, AreasAreClippedInPlace) {
  WnaiSpec spec;
  spec.width = 1000;
  spec.height = 800;
  spec.tw = spec.th = 256;
  VltWImage image;
  ASSERT_EQ(image.Open(Write(spec)), 1);
  struct Case {
    _LRECT in;
    bool result;
    _LRECT out;
  };
  const Case cases[] = {
      {{-10, -10, 300, 200}, true, {0, 0, 300, 200}},  {{1000, 0, 1200, 10}, false, {}},
      {{5, 5, 5, 50}, false, {}},                       {{-5, 0, 0, 10}, true, {0, 0, 0, 10}},
      {{990, 790, 2000, 900}, true, {990, 790, 999, 799}}, {{0, 0, -1, 10}, false, {}},
  };
  for (const Case& c : cases) {
    _LRECT area = c.in;
    const PackedDib* dib = image.GetImage(area, 1.0, 0);
    ASSERT_EQ(dib != nullptr, c.result) << c.in.left << "," << c.in.top;
    if (!c.result) continue;
    EXPECT_EQ(area.left, c.out.left);
    EXPECT_EQ(area.top, c.out.top);
    EXPECT_EQ(area.right, c.out.right);
    EXPECT_EQ(area.bottom, c.out.bottom);
    const BITMAPINFOHEADER h = DibHeader(*dib);
    EXPECT_EQ(h.biWidth, c.out.right - c.out.left + 1);
    EXPECT_EQ(h.biHeight, c.out.bottom - c.out.top + 1);
  }
}

TEST_F(TiledImageTest, PixelsAcrossTilesAndLevelsOfEveryDepth) {
  for (const int bits : {1, 4, 8, 24, 32}) {
    WnaiSpec spec;
    spec.width = 150;
    spec.height = 90;
    spec.bits = bits;
    spec.colors = bits <= 8 ? (1 << bits) : 0;
    spec.levels = 2;
    spec.tw = 40;
    spec.th = 24;
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    spec.pixel = [mask](int level, int x, int y) { return uint32_t(x * 7 + y * 13 + level * 5 + x * y) & mask; };
    spec.name = u"航空写真";
    VltWImage image;
    ASSERT_EQ(image.Open(Write(spec)), 1) << bits;
    EXPECT_EQ(image.GetName(), u"航空写真");
    EXPECT_EQ(image.GetWidth(), 150);
    EXPECT_EQ(image.GetBitCount(), bits);
    for (const double scale : {1.0, 0.5}) {
      const int level = scale < 1 ? 1 : 0;
      _LRECT area{13, 7, 141, 80};
      const PackedDib* dib = image.GetImage(area, scale, 0);
      ASSERT_NE(dib, nullptr);
      const BITMAPINFOHEADER h = DibHeader(*dib);
      ASSERT_EQ(h.biBitCount, bits);
      ASSERT_EQ(DibGetSize(dib), dib->size());
      const int x0 = 13 >> level, y0 = 7 >> level;
      ASSERT_EQ(h.biWidth, (141 >> level) - x0 + 1);
      for (int y = 0; y < h.biHeight; ++y)
        for (int x = 0; x < h.biWidth; ++x)
          ASSERT_EQ(At(*dib, x, y), spec.pixel(level, x0 + x, y0 + y)) << bits << " " << scale << " " << x << "," << y;
    }
  }
}

TEST_F(TiledImageTest, EmptyTilesShowByDepth) {
  struct Case {
    int bits;
    uint8_t cmyk;
    uint32_t expected;
  };
  const Case cases[] = {{32, 0, 0x00FFFFFF}, {32, 1, 0xFFFFFFFF}, {8, 0, 0x5A}, {24, 0, 0xFFFFFF}};
  for (const Case& c : cases) {
    WnaiSpec spec;
    spec.bits = c.bits;
    spec.cmyk = c.cmyk;
    spec.background = 0x5A;
    spec.kind = [](int, int t) { return t == 1 ? 1 : 0; };
    VltWImage image;
    ASSERT_EQ(image.Open(Write(spec)), 1);
    _LRECT area{32, 0, 40, 5};  // inside tile 1
    const PackedDib* dib = image.GetImage(area, 1, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(At(*dib, 3, 2), c.expected) << c.bits << " " << int(c.cmyk);
    // The file counts no colours: an 8-bit output still carries its full table.
    EXPECT_EQ(DibGetSize(dib), dib->size());
  }
}

TEST_F(TiledImageTest, GreyLevelsTakeTheInkColour) {
  WnaiSpec spec;
  spec.bits = 24;
  spec.levelTable[0] = 0x80 | 4;
  spec.pixel = [](int, int x, int) { return uint32_t(x) & 0xF; };
  VltWImage image;
  ASSERT_EQ(image.Open(Write(spec)), 1);
  _LRECT area{0, 0, 15, 3};
  const PackedDib* dib = image.GetImage(area, 1, 0x000000FF);
  ASSERT_NE(dib, nullptr);
  const BITMAPINFOHEADER h = DibHeader(*dib);
  ASSERT_EQ(h.biBitCount, 4);
  ASSERT_EQ(h.biClrUsed, 16u);
  const uint8_t* table = dib->data() + 40;
  auto entry = [&](int i) { return std::array<int, 3>{table[i * 4], table[i * 4 + 1], table[i * 4 + 2]}; };
  EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(entry(1), (std::array<int, 3>{17, 17, 255}));
  EXPECT_EQ(entry(15), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(At(*dib, 9, 0), 9u);
}

TEST_F(TiledImageTest, ATileStoredAtItsRawSizeIsUsedAsStored) {
  WnaiSpec spec;
  spec.code = 1;  // JPEG, but every tile is stored raw
  spec.kind = [](int, int) { return 2; };
  VltWImage image;
  ASSERT_EQ(image.Open(Write(spec)), 1);
  _LRECT area{0, 0, 99, 69};
  const PackedDib* dib = image.GetImage(area, 1, 0);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(At(*dib, 50, 40), spec.pixel(0, 50, 40));
}

TEST_F(TiledImageTest, DamagedTilesAndMissingEntriesShowTheBackground) {
  WnaiSpec spec;
  spec.background = 0x77;
  spec.pixel = [](int, int, int) { return 3u; };
  // Tile 0 claims more stored bytes than its raw size; the index lists only 4 of 12 tiles.
  spec.kind = [](int, int t) { return t == 0 ? 3 : 0; };
  spec.listed = [](int) { return 4; };
  VltWImage image;
  ASSERT_EQ(image.Open(Write(spec)), 1);
  _LRECT area{0, 0, 99, 69};
  const PackedDib* dib = image.GetImage(area, 1, 0);
  ASSERT_NE(dib, nullptr);
  // Four tiles across, three down: tiles 0-3 are the top row.
  EXPECT_EQ(At(*dib, 5, 5), 0x77u);    // damaged tile 0
  EXPECT_EQ(At(*dib, 40, 5), 3u);      // tile 1 read
  EXPECT_EQ(At(*dib, 97, 5), 3u);      // tile 3 read
  EXPECT_EQ(At(*dib, 5, 40), 0x77u);   // tile 4 is not in the index: empty, not tile 3 again
  EXPECT_EQ(At(*dib, 90, 65), 0x77u);
}

TEST_F(TiledImageTest, DamagedHeadersAndIndexesFailWithoutAllocating) {
  const std::vector<uint8_t> good = BuildWnai(WnaiSpec());
  auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int open;
    int levels;
  };
  const std::vector<Case> cases = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 3000), 0, 0},
      {"magic", put32(good, 4, 0x12345678), 0, 0},
      {"size field", put32(good, 0, 3320), 0, 0},
      {"zero width", put32(good, 16, 0), 0, 0},
      {"depth 7", put32(good, 24, 7), 0, 0},
      {"huge tiles", put32(put32(good, 40, 0x40000), 44, 0x40000), 0, 0},
      {"index count beyond the file", put32(good, good.size() - 12 * 16 - 4, 90000000), 1, 0},
      {"index offset beyond the file", put32(good, 2836, 0x7FFFFFF0), 1, 0},
      {"name longer than the file", put32(put32(put32(good, 2816, 0x3FFFFFF), 2812, 0x7FFFFFF), 2820, 100), 1, 1},
  };
  for (const Case& c : cases) {
    trh_test::WriteFileBytes(dir / "bad.wnai", std::string(c.bytes.begin(), c.bytes.end()));
    VltWImage image;
    EXPECT_EQ(image.Open(Path("bad.wnai")), c.open) << c.what;
    EXPECT_EQ(image.GetIndexLevelCount(), c.levels) << c.what;
    _LRECT area{0, 0, 50, 50};
    image.Prefetch(area, 1);
    const PackedDib* dib = image.GetImage(area, 1, 0);
    EXPECT_EQ(dib != nullptr, c.levels > 0) << c.what;
  }
}

TEST_F(TiledImageTest, CacheLimitZeroKeepsOnlyPrefetchedTiles) {
  WnaiSpec spec;
  spec.width = 320;
  spec.height = 32;
  VltWImage image;
  ASSERT_EQ(image.Open(Write(spec)), 1);
  image.SetMemoryLimit(0);
  _LRECT area{0, 0, 63, 31};
  ASSERT_NE(image.GetImage(area, 1, 0), nullptr);
  EXPECT_EQ(image.GetCachedTileCount(), 0u);
  area = {0, 0, 63, 31};
  image.Prefetch(area, 1);
  EXPECT_EQ(image.GetCachedTileCount(), 2u);
  // A request that uses them keeps them; the trim after a request that did not drops them.
  area = {0, 0, 63, 31};
  ASSERT_NE(image.GetImage(area, 1, 0), nullptr);
  EXPECT_EQ(image.GetCachedTileCount(), 2u);
  area = {200, 0, 230, 31};
  ASSERT_NE(image.GetImage(area, 1, 0), nullptr);
  EXPECT_EQ(image.GetCachedTileCount(), 0u);
}

TEST_F(TiledImageTest, TheCacheStaysWithinItsLimitOverALongPan) {
  WnaiSpec spec;
  spec.width = 4096;
  spec.height = 64;
  spec.pixel = [](int, int x, int y) { return uint32_t(x ^ y) & 0xFF; };
  VltWImage image;
  ASSERT_EQ(image.Open(Write(spec)), 1);
  const uint32_t tile = image.RawTileSize(0);
  image.SetMemoryLimit(tile * 10);
  for (int x = 0; x + 100 < 4096; x += 37) {
    _LRECT area{x, 0, x + 100, 63};
    const PackedDib* dib = image.GetImage(area, 1, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(At(*dib, 50, 10), spec.pixel(0, x + 50, 10));
    ASSERT_LE(image.GetCachedBytes(), tile * 10);
  }
  EXPECT_GT(image.GetCachedTileCount(), 4u);
}
