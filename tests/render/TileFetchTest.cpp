// One tile's way from the cache or the server to the grid, and the drain of queued
// downloads: the log lines and failure tally of each grid, the blank tile of a 404, a stale
// cache file fetched again, local mode, and JPEG names in any case.
#include <fstream>

#include "render/background/tiles/CJTileFetch.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::LoopbackTileServer;

class TileFetchTest : public tile_test::TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    logPath = File("trh.log");
    KwLogOpen(U(logPath.string()).c_str(), 0);
    paint.SetSleeper([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    blank = image_test::SolidDib(4, 4, 0x00FF00);
  }
  std::string Log() const { return ReadText(logPath); }
  KwString TilePath(const std::string& name) const {
    std::filesystem::create_directories(File("tiles"));
    return U((File("tiles") / name).string());
  }
  // Fetches one tile of the server, placing into `placed`.
  bool FetchOne(CJTileFetch& fetch, const std::string& name, const std::string& urlPath,
                std::vector<CJPlacedTile>& placed) {
    const KwString ext = U(name.substr(name.rfind('.')));
    return fetch.Fetch(TilePath(name), ext, [&] { return U(server->Url(urlPath)); }, 7, 8, 0,
                       [&](const CJPlacedTile& t) { placed.push_back(t); });
  }

  std::filesystem::path logPath;
  VltPaint paint;
  PackedDib blank;
};

TEST_F(TileFetchTest, QueuedFailuresAreLoggedAndTalliedAsEachGridDoes) {
  struct Case {
    const char* grid;
    const CJGridTraits& traits;
    LoopbackTileServer::Fault fault;
    const char* logged;  // empty: nothing logged
    int tally, blanks;
  } cases[] = {
      {"map set 500", kCJMapSetTraits, LoopbackTileServer::Fault::ServerError, "_HttpRead [%s] failed.", 0, 0},
      {"zoom band 500", kCJZoomBandTraits, LoopbackTileServer::Fault::ServerError, "_HttpRead [%s][500] 0 bytes failed.",
       1, 0},
      {"zoom band 404", kCJZoomBandTraits, LoopbackTileServer::Fault::NotFound, "", 0, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string urlPath = "/xyz/q/1/1/" + std::to_string(++n) + ".png";
    server->Script(urlPath, {c.fault});
    VltPaint painter;
    painter.SetSleeper([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    CJTileFetch fetch(painter, *layer, c.traits, blank);
    ASSERT_TRUE(layer->BeginDownloads(4));
    fetch.SetQueued(true);
    std::vector<CJPlacedTile> placed;
    const size_t logBefore = Log().size();
    EXPECT_FALSE(FetchOne(fetch, std::to_string(n) + ".png", urlPath, placed)) << c.grid;
    fetch.Drain([&](const CJPlacedTile& t) { placed.push_back(t); });
    const std::string added = Log().substr(logBefore);
    if (*c.logged) {
      std::string expected = c.logged;
      expected.replace(expected.find("%s"), 2, server->Url(urlPath));
      EXPECT_NE(added.find(expected), std::string::npos) << c.grid << ": " << added;
    } else {
      EXPECT_EQ(added, "") << c.grid;
    }
    EXPECT_EQ(painter.GetHttpFailureCount(500), c.tally) << c.grid;
    EXPECT_EQ(painter.GetHttpFailureCount(0), c.tally) << c.grid;  // no other status counted
    ASSERT_EQ(int(placed.size()), c.blanks) << c.grid;
    if (c.blanks) {
      EXPECT_TRUE(placed[0].blank);
      EXPECT_EQ(placed[0].drawn, &blank);
      EXPECT_EQ(placed[0].tag[0], 7);
      EXPECT_EQ(placed[0].tag[1], 8);
    }
  }
}

TEST_F(TileFetchTest, AStaleCacheFileIsFetchedAgainInTheSamePass) {
  const KwString path = TilePath("stale.png");
  WriteText(File("tiles/stale.png"), LoopbackTileServer::TilePng(1, 1, 1, 24, false));
  const time_t old = time(nullptr) - 40 * 86400;
  SetTimes(File("tiles/stale.png"), old, old);
  layer->SetCacheDays(30);
  CJTileFetch fetch(paint, *layer, kCJZoomBandTraits, blank);
  std::vector<CJPlacedTile> placed;
  ASSERT_TRUE(FetchOne(fetch, "stale.png", "/xyz/s/3/4/5.png", placed));
  EXPECT_EQ(server->Count("/xyz/s/3/4/5.png"), 1u);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FALSE(placed[0].fromCache);
  const auto view = ViewDib(placed[0].drawn);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Pixel(4, 4) & 0xFFFFFF, LoopbackTileServer::TileColour(3, 4, 5));
  // The file now holds the new tile.
  EXPECT_EQ(ReadText(File("tiles/stale.png")), LoopbackTileServer::TilePng(3, 4, 5, 24, false, 256));
}

TEST_F(TileFetchTest, LocalModeLeavesAMissingTileAbsentAndUnlogged) {
  std::filesystem::create_directories(File("local"));
  layer->SetLocalMode(U(File("local").string()), 1);
  CJTileFetch fetch(paint, *layer, kCJZoomBandTraits, blank);
  std::vector<CJPlacedTile> placed;
  EXPECT_FALSE(FetchOne(fetch, "absent.png", "/xyz/l/1/1/1.png", placed));
  EXPECT_TRUE(placed.empty());
  EXPECT_TRUE(server->Log().empty());
  EXPECT_FALSE(std::filesystem::exists(File("tiles/absent.png")));
  EXPECT_EQ(Log(), "");
}

TEST_F(TileFetchTest, AnUpperCaseJpgNameDecodesAsJpeg) {
  CJTileFetch fetch(paint, *layer, kCJZoomBandTraits, blank);
  std::vector<CJPlacedTile> placed;
  ASSERT_TRUE(FetchOne(fetch, "photo.JPG", "/xyz/j/2/3/4.jpg", placed));
  ASSERT_EQ(placed.size(), 1u);
  const auto view = ViewDib(placed[0].drawn);
  ASSERT_TRUE(view);
  const uint32_t c = view->Pixel(5, 3), want = LoopbackTileServer::TileColour(2, 3, 4);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(int((c >> shift) & 0xFF), int((want >> shift) & 0xFF), 6);
}

TEST_F(TileFetchTest, AOneAtATimeFailureLogsItsStatusAndLeavesNoFile) {
  server->Script("/xyz/f/1/1/1.png", {LoopbackTileServer::Fault::ServerError});
  CJTileFetch fetch(paint, *layer, kCJZoomBandTraits, blank);
  std::vector<CJPlacedTile> placed;
  bool failed = false;
  EXPECT_FALSE(fetch.Fetch(TilePath("f.png"), u".png", [&] { return U(server->Url("/xyz/f/1/1/1.png")); }, 1, 1, 0,
                           [&](const CJPlacedTile& t) { placed.push_back(t); }, &failed));
  EXPECT_TRUE(failed);
  EXPECT_NE(Log().find("_HttpRead [" + server->Url("/xyz/f/1/1/1.png") + "][500] failed."), std::string::npos);
  EXPECT_EQ(paint.GetHttpFailureCount(500), 1);
  EXPECT_FALSE(std::filesystem::exists(File("tiles/f.png")));
}

}  // namespace
