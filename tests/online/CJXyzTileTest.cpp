#include "TileWebFixture.h"
#include "foundation/KwProfile.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJXyzTile.h"
#include "online/tiles/VltCJBK.h"

using trh_test::LoopbackTileServer;
using Fault = LoopbackTileServer::Fault;
namespace fs = std::filesystem;

class CJXyzTileTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    KwWriteProfileString(u"CJBK", u"UrlBase43", U(m_server.Url("/xyz/")).c_str());
  }
  fs::path Cache4() { return fs::path(KwUtf16ToUtf8(CJCacheFolder4(nullptr))); }
  LoopbackTileServer m_server;
};

TEST_F(CJXyzTileTest, TheMapIdChoosesTheExtensionAndTheCacheAnswersTheSecondTime) {
  struct Case {
    const char* id;
    const char* ext;
  } cases[] = {{"dem_png", ".png"}, {"dem", ".txt"}, {"dem5a", ".txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string target = std::string("/xyz/") + c.id + "/14/14552/6451" + c.ext;
    CMemFile out;
    ASSERT_EQ(CJFetchXyzTile(U(c.id), 14, 14552, 6451, &out), 1);
    EXPECT_EQ(m_server.Count(target), 1u);
    EXPECT_EQ(out.GetPosition(), 0u);
    const std::vector<uint8_t> first = FileBytes(out);
    const fs::path file = Cache4() / c.id / "14/14552" / (std::string("6451") + c.ext);
    EXPECT_EQ(ReadText(file), std::string(first.begin(), first.end()));
    // However old the file, the second fetch reads it and asks nobody.
    SetTimes(file, 0, 0);
    CMemFile again;
    again.Write("x", 1);
    ASSERT_EQ(CJFetchXyzTile(U(c.id), 14, 14552, 6451, &again), 1);
    EXPECT_EQ(again.GetPosition(), 1 + first.size());
    EXPECT_EQ(m_server.Count(target), 1u);
  }
}

TEST_F(CJXyzTileTest, NoTileLeavesNoFile) {
  m_server.Script("/xyz/dem/10/900/400.txt", {Fault::NotFound});
  m_server.Script("/xyz/dem/10/901/400.txt", {Fault::Empty});
  CMemFile out;
  EXPECT_EQ(CJFetchXyzTile(u"dem", 10, 900, 400, &out), 0);
  EXPECT_EQ(CJFetchXyzTile(u"dem", 10, 901, 400, &out), 0);
  EXPECT_EQ(out.GetLength(), 0u);
  EXPECT_TRUE(fs::is_directory(Cache4() / "dem/10/900"));
  EXPECT_EQ(FileCount(Cache4()), 0u);
  EXPECT_EQ(CJFetchXyzTile(u"dem", 10, 900, 400, nullptr), 0);
}

namespace {

// A DIB of one pixel row: for palette depths a table of the given colours (pixels 0), for
// 24 and 32 bits the colours as pixels.
PackedDib OneRow(int bits, const std::vector<uint32_t>& colours) {
  const bool indexed = bits <= 8;
  std::vector<uint8_t> table;
  for (uint32_t c : colours) table.insert(table.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
  PackedDib dib = NewDib(nullptr, indexed ? 1 : int(colours.size()), 1, bits, indexed ? table.data() : nullptr,
                         indexed ? uint32_t(colours.size()) : 0, 0);
  if (!indexed) {
    uint8_t* p = DibRow(dib, 0);
    for (size_t i = 0; i < colours.size(); ++i) {
      uint8_t* px = p + i * (bits / 8);
      px[0] = uint8_t(colours[i] >> 16), px[1] = uint8_t(colours[i] >> 8), px[2] = uint8_t(colours[i]);
      if (bits == 32) px[3] = 0x7F;
    }
  }
  return dib;
}

// The colours of OneRow's layout back (alpha in the top byte for 32 bits).
std::vector<uint32_t> Colours(const PackedDib& dib, size_t n) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  std::vector<uint32_t> out;
  const uint8_t* p = h.biBitCount <= 8 ? dib.data() + 40 : DibBits(&dib).data();
  const size_t step = h.biBitCount <= 8 ? 4 : h.biBitCount / 8;
  for (size_t i = 0; i < n; ++i, p += step)
    out.push_back(uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 |
                  (h.biBitCount == 32 ? uint32_t(p[3]) << 24 : 0));
  return out;
}

}  // namespace

TEST(CJTileEffectsTest, EffectsFollowTheDepth) {
  struct Case {
    const char* name;
    int bits, monotone, contrast, whitening;
    std::vector<uint32_t> in, out;
    int applied;
  } cases[] = {
      {"monotone lifts 24-bit black by 30", 24, 1, 0, 0, {0x000000}, {0x1E1E1E}, 1},
      {"monotone leaves 32-bit black and the alpha", 32, 1, 0, 0, {0x000000}, {0x7F000000}, 1},
      {"grey 230 reaches 255", 24, 1, 0, 0, {0xE6E6E6}, {0xFFFFFF}, 1},
      {"monotone of a table", 8, 1, 0, 0, {0x0000FF, 0xFF0000}, {0x6A6A6A, 0x3A3A3A}, 1},
      {"whitening 100 gives white", 24, 0, 0, 100, {0x000000, 0x123456}, {0xFFFFFF, 0xFFFFFF}, 4},
      {"whitening 100 of a table", 8, 0, 0, 100, {0x000000}, {0xFFFFFF}, 4},
      {"whitening 100 keeps 32-bit alpha", 32, 0, 0, 100, {0x000000}, {0x7FFFFFFF}, 4},
      {"whitening 50", 24, 0, 0, 50, {0x00FF00}, {0x7FFF7F}, 4},
      {"contrast 100: all but 0 become 255", 24, 0, 100, 0, {0x000100, 0xFF8000}, {0x00FF00, 0xFFFF00}, 2},
      {"a 4-bit tile is copied, not whitened", 4, 0, 0, 50, {0x000000}, {0x000000}, 0},
      {"contrast leaves 32 bits but reports", 32, 0, 40, 0, {0x102030}, {0x7F102030}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltCJBK layer;
    layer.monotone = c.monotone;
    layer.contrastReduction = c.contrast;
    layer.whitening = c.whitening;
    const PackedDib dib = OneRow(c.bits, c.in);
    int applied = 0;
    std::optional<PackedDib> out = layer.ApplyTileEffects(&dib, &applied);
    ASSERT_TRUE(out);
    EXPECT_EQ(Colours(*out, c.out.size()), c.out);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(dib, OneRow(c.bits, c.in));  // the input is never changed
  }
  VltCJBK plain;
  const PackedDib dib = OneRow(24, {0x123456});
  int applied = 77;
  EXPECT_FALSE(plain.ApplyTileEffects(&dib, &applied));
  EXPECT_EQ(applied, 77);
  plain.whitening = 10;
  EXPECT_FALSE(plain.ApplyTileEffects(nullptr, &applied));
  EXPECT_EQ(CJFadeChannel(0, 50), 127);
  EXPECT_EQ(CJFadeChannel(255, 50), 255);
}
