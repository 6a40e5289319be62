#include "TileWebFixture.h"
#include "foundation/KwProfile.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "raster/image/VltImage.h"

using trh_test::LoopbackTileServer;
namespace fs = std::filesystem;

namespace {

constexpr time_t kDay = 86400;

// The colour (0x00BBGGRR) and alpha of pixel (x, y from the top) of a 24- or 32-bit DIB.
std::pair<uint32_t, int> PixelAt(const PackedDib& dib, int x, int y) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  const uint8_t* p = DibBits(&dib).data() + size_t(DibRowBytes(h.biWidth * h.biBitCount)) * (h.biHeight - 1 - y) +
                     x * (h.biBitCount / 8);
  return {uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16, h.biBitCount == 32 ? p[3] : -1};
}

void Fill(const fs::path& path, size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

}  // namespace

class CJTileDiskCacheTest : public TileWebTest {
 protected:
  fs::path CacheRoot() { return fs::path(KwUtf16ToUtf8(CJGetCacheRoot(nullptr))); }
};

TEST_F(CJTileDiskCacheTest, TheRootIsTheUsersCacheFolderUnlessAWritableOneIsSet) {
  EXPECT_EQ(CacheRoot(), m_dir / "cache/TrHound2/tiles/");
  EXPECT_FALSE(fs::exists(CacheRoot()));  // nothing was written yet
  KwWriteProfileString(u"CJBK", u"CacheFolder", U((m_dir / "mine").string()).c_str());
  EXPECT_EQ(CacheRoot(), m_dir / "mine/");
  EXPECT_EQ(CJCacheFolder4(nullptr), U((m_dir / "mine/CJ4/").string()));
  const KwString local = u"/data/tiles/";
  EXPECT_EQ(CJCacheFolder3(&local), u"/data/tiles/CJ3/");
  // A folder that cannot be written falls back to the user's cache folder.
  fs::create_directories(m_dir / "locked");
  fs::permissions(m_dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  KwWriteProfileString(u"CJBK", u"CacheFolder", U((m_dir / "locked").string()).c_str());
  if (::geteuid() != 0) {
    EXPECT_EQ(CacheRoot(), m_dir / "cache/TrHound2/tiles/");
  }
  fs::permissions(m_dir / "locked", fs::perms::owner_all);
}

TEST_F(CJTileDiskCacheTest, NamesAreDigestsOfUtf16Texts) {
  // printf '%s' '\cache\CJ3\std\12\12-34-n.png' | iconv -t UTF-16LE | sha1sum
  EXPECT_EQ(CJTileHashName(u"/cache/CJ3/std/12/12-34-n.png"), u"3ca5a7ab222b304e8b795e55216183baa4f5d9ab");
  // The same for the URL, digest bytes from last to first.
  EXPECT_EQ(CJUrlCacheName(u"https://example.jp/Tile.png"), u"03B4E7E01BB74F85A3E7FF07E19C232F5D4E246F");
  EXPECT_EQ(CJUrlCacheName(u"https://example.jp/Tile.png"), CJUrlCacheName(u"https://example.jp/Tile.png"));
  EXPECT_NE(CJUrlCacheName(u"https://example.jp/tile.png"), CJUrlCacheName(u"https://example.jp/Tile.png"));
}

TEST_F(CJTileDiskCacheTest, OldTilesAreRefetchedOnlyWhenTheAgeTestApplies) {
  struct Case {
    const char* name;
    int cacheDays, flags, localMode;
    bool read;
  } cases[] = {
      {"3 days old, cache days 2", 2, 1, 0, false},
      {"cache days 0", 0, 1, 0, true},
      {"flags 0", 2, 0, 0, true},
      {"local mode", 2, 1, 1, true},
      {"3 days old, cache days 3", 3, 1, 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VltCJBK layer;
    layer.SetCacheDays(c.cacheDays);
    if (c.localMode) layer.SetLocalMode(U(m_dir.path().string()), c.localMode);
    const fs::path file = m_dir / ("age" + std::to_string(n++) + ".png");
    WriteText(file, LoopbackTileServer::TilePng(1, 2, 3, 24, false));
    SetTimes(file, layer.referenceTime, layer.referenceTime - 3 * kDay - 10);
    EXPECT_EQ(layer.LoadCachedTile(U(file.string()), c.flags, 0, nullptr) != nullptr, c.read);
    EXPECT_TRUE(fs::exists(file));
  }
}

TEST_F(CJTileDiskCacheTest, TilesAreNormalisedAlikeFromTheWebAndFromTheCache) {
  LoopbackTileServer server;
  const uint32_t key = LoopbackTileServer::kKeyColour, colour = LoopbackTileServer::TileColour(4, 5, 6);
  struct Case {
    const char* id;
    const char* ext;
    int flags;
    int bits;  // of the result
    bool keyed;
  } cases[] = {
      {"png8", "png", 1, 24, false},   {"png8t", "png", 1, 32, true},    {"png24", "png", 1, 24, false},
      {"png24t", "png", 1, 32, true},  {"jpg", "jpg", 1, 24, false},     {"png24t", "png", 33, 24, false},
      {"png8t", "png", 0x11, 8, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " flags " + std::to_string(c.flags));
    const bool jpeg = std::string(c.ext) == "jpg";
    const fs::path file = m_dir / ("t" + std::to_string(n++) + "." + c.ext);
    CMemFile fetched;
    ASSERT_EQ(CJHttpGet(U(server.Url(std::string("/xyz/") + c.id + "/4/5/6." + c.ext)), &fetched), 200);
    const std::vector<uint8_t> bytes = FileBytes(fetched);
    WriteText(file, std::string(bytes.begin(), bytes.end()));
    // From the cache: the layer's loader.
    VltCJBK layer;
    uint32_t word = 0;
    const PackedDib* cached = layer.LoadCachedTile(U(file.string()), c.flags, jpeg, &word);
    ASSERT_TRUE(cached);
    EXPECT_EQ(DibHeader(*cached).biBitCount, c.bits);
    // From the web: decoder and conversion.
    uint32_t webWord = 0;
    PackedDib web = CJDecodeTile(bytes, jpeg, &webWord);
    if (c.flags == 1) web = CJConvertTileDib(std::move(web), nullptr, nullptr, webWord);
    if (c.bits >= 24) {
      EXPECT_EQ(web, *cached);
      const auto [keyPixel, keyAlpha] = PixelAt(*cached, 0, 0);
      const auto [tilePixel, tileAlpha] = PixelAt(*cached, 5, 5);
      if (!jpeg) {
        EXPECT_EQ(keyPixel, key);
        EXPECT_EQ(tilePixel, colour);
      }
      EXPECT_EQ(keyAlpha, c.keyed ? 0 : c.bits == 32 ? 255 : -1);
      EXPECT_EQ(tileAlpha, c.bits == 32 ? 255 : -1);
    }
    // The memory cache answers the next load with the same tile and word.
    uint32_t again = 0;
    EXPECT_EQ(layer.LoadCachedTile(U(file.string()), c.flags, jpeg, &again), cached);
    EXPECT_EQ(again, word);
  }
}

TEST_F(CJTileDiskCacheTest, ABrokenCacheFileIsDeletedButALocalOneIsNot) {
  VltCJBK layer;
  const fs::path file = m_dir / "broken.png";
  WriteText(file, "not a picture");
  EXPECT_FALSE(layer.LoadCachedTile(U(file.string()), 0, 0, nullptr));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(layer.LoadCachedTile(U(file.string()), 1, 0, nullptr));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(CJTileDiskCacheTest, ConvertingSavesWithTheDefaultExtension) {
  PackedDib dib = LoopbackTileServer::TileDib(1, 1, 1, 8);
  const KwString path = U((m_dir / "tile").string()), ext = u".png";
  PackedDib out = CJConvertTileDib(std::move(dib), &path, &ext, 0);
  EXPECT_EQ(DibHeader(out).biBitCount, 24);
  const std::string saved = ReadText(m_dir / "tile.png");
  EXPECT_EQ(CJDecodeTile(std::vector<uint8_t>(saved.begin(), saved.end()), false, nullptr), out);
  // Nothing to convert: nothing is saved.
  const KwString other = U((m_dir / "other.png").string());
  CJConvertTileDib(LoopbackTileServer::TileDib(1, 1, 1, 24), &other, &ext, 0);
  EXPECT_FALSE(fs::exists(m_dir / "other.png"));
}

TEST_F(CJTileDiskCacheTest, ReadingATileStampsItsAccessTime) {
  VltCJBK layer;
  layer.SetCacheDays(0);
  const fs::path file = m_dir / "stamp.png";
  WriteText(file, LoopbackTileServer::TilePng(1, 1, 1, 24, false));
  SetTimes(file, 1000, 2000);
  ASSERT_TRUE(layer.LoadCachedTile(U(file.string()), 1, 0, nullptr));
  EXPECT_GT(Stat(file).st_atim.tv_sec, layer.referenceTime - 60);
  EXPECT_EQ(Stat(file).st_mtim.tv_sec, 2000);
}

TEST_F(CJTileDiskCacheTest, TrimmingDeletesTheLeastRecentlyReadFirst) {
  struct Case {
    uint32_t limit;
    int deleted;
    std::vector<int> gone;  // indexes of the files read longest ago first
  } cases[] = {
      {750, 3, {0, 1, 2}},  // D = 300 > E = 250
      {1000, 0, {}},        // at the limit
      {999, 1, {0}},        // one kilobyte over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const fs::path folder = m_dir / "trim";
    fs::remove_all(folder);
    // Access order is not name order; write times say nothing.
    // Access order is not name order; write times say nothing. paths[k]: read k-th.
    const int order[10] = {7, 2, 9, 0, 4, 1, 8, 3, 6, 5};
    fs::path paths[10];
    for (int i = 0; i < 10; ++i) {
      paths[order[i]] = folder / (i % 2 ? "a" : "b") / ("f" + std::to_string(i));
      Fill(paths[order[i]], 100 * 1024);
      SetTimes(paths[order[i]], 100000 + order[i] * 10, 900000 - order[i]);
    }
    Fill(folder / ".hidden", 500 * 1024);  // not the cache's
    uint32_t kb = 0;
    int32_t count = 0;
    EXPECT_EQ(CJCountCacheFiles(U(folder.string()), kb, count), 1000u);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(CJTrimCacheFolder(U(folder.string()), c.limit), c.deleted);
    for (int k = 0; k < 10; ++k) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), k) != c.gone.end();
      EXPECT_NE(fs::exists(paths[k]), gone) << k;
    }
    EXPECT_TRUE(fs::exists(folder / ".hidden"));
  }
}

TEST_F(CJTileDiskCacheTest, MaintenanceKeepsATenthOfTheFreeSpaceAndOnlyItsOwnRoot) {
  uint64_t freeBytes = 10 << 20;  // 10 MB: a tenth is 1,024 KB
  bool readable = true;
  CJSetFreeSpaceProbe([&](const std::string&, uint64_t& bytes) {
    bytes = freeBytes;
    return readable;
  });
  const fs::path root = CacheRoot();
  const fs::path local = m_dir / "local";
  const auto fillRoots = [&] {
    for (int i = 0; i < 10; ++i) {
      Fill(root / "CJ4/std/1/1" / std::to_string(i), 200 * 1024);
      Fill(local / "CJ4/std/1/1" / std::to_string(i), 200 * 1024);
    }
    Fill(root / "CJ3/1/x", 1024);
  };
  const auto kb = [](const fs::path& folder) {
    uint32_t total = 0;
    int32_t count = 0;
    return CJCountCacheFiles(U(folder.string()), total, count);
  };
  fillRoots();
  KwWriteProfileInt(u"CJBK", u"MaxCacheKB", 500000);
  CJMaintainCacheAtExit();
  EXPECT_LT(kb(root / "CJ4"), 1024u);
  EXPECT_GT(kb(root / "CJ4"), 0u);
  EXPECT_EQ(kb(root / "CJ3"), 1u);
  EXPECT_EQ(kb(local / "CJ4"), 2000u);  // the user's bulk download is left alone
  // Free space that cannot be read leaves the cache as it is under the default limit.
  fillRoots();
  readable = false;
  KwWriteProfileString(u"CJBK", u"MaxCacheKB", u"");
  KwWriteProfileInt(u"CJBK", u"MaxCacheKB", -1);
  CJMaintainCacheAtExit();
  EXPECT_EQ(kb(root / "CJ4"), 2000u);
  // The clear-cache command empties both folders whatever the free space.
  KwWriteProfileInt(u"CJBK", u"MaxCacheKB", 0);
  CJMaintainCacheNow();
  EXPECT_FALSE(fs::exists(root / "CJ4"));
  EXPECT_FALSE(fs::exists(root / "CJ3"));
  // -2 and below switch maintenance off.
  fillRoots();
  readable = true;
  KwWriteProfileInt(u"CJBK", u"MaxCacheKB", -2);
  CJMaintainCacheAtExit();
  EXPECT_EQ(kb(root / "CJ4"), 2000u);
}

TEST_F(CJTileDiskCacheTest, DriveRootsAreNeverPurged) {
  EXPECT_TRUE(CJIsDriveRoot("/"));
  if (Stat("/proc").st_dev != Stat("/").st_dev) {
    EXPECT_TRUE(CJIsDriveRoot("/proc/"));
  }
  EXPECT_FALSE(CJIsDriveRoot(m_dir.path().string()));
  const fs::path folder = m_dir / "purge";
  Fill(folder / "a/b", 10);
  CJPurgeCacheFolder(U(folder.string()), 0);
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(CJTileDiskCacheTest, ALocalImageFileKeepsItsTransparentColour) {
  VltImage image;
  image.SetDib(LoopbackTileServer::TileDib(2, 3, 4, 24));
  image.SetTransparentColor(LoopbackTileServer::kKeyColour);
  const fs::path file = m_dir / "tile.nai";
  int32_t error = 0;
  ASSERT_TRUE(image.SaveFile(U(file.string()), &error, nullptr));
  VltCJBK layer;
  layer.SetLocalMode(U(m_dir.path().string()), 1);
  uint32_t word = 0;
  const PackedDib* tile = layer.LoadCachedTile(U(file.string()), 1, 0, &word);
  ASSERT_TRUE(tile);
  EXPECT_EQ(word, 0x80000000u | LoopbackTileServer::kKeyColour);
  EXPECT_EQ(*tile, LoopbackTileServer::TileDib(2, 3, 4, 24));
}
