// The bulk tile download to a folder and the helpers every tile download shares, against
// the loopback tile server: which zooms and tiles are fetched, where they land, what the
// result log says, and the Web Mercator conversion beside PROJ.
#include <gtest/gtest.h>
#include <proj.h>

#include <atomic>
#include <cmath>

#include "app/tiles/TileBulkDownload.h"
#include "app/tiles/TileDownloadCore.h"
#include "foundation/KwProgressDouble.h"
#include "geometry/projection/ConformalProjection.h"
#include "online/TileWebFixture.h"
#include "online/tiles/CJDownloadQueue.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "ui/base/KwUiServices.h"

namespace fs = std::filesystem;

namespace {

// The centre of tile (x, y) at zoom z in degrees.
_FPOINT TileCentre(int x, int y, int z) {
  _FRECT r;
  TileToLonLatRect(x, y, z, &r);
  return {(r.minx + r.maxx) / 2, (r.miny + r.maxy) / 2, 0};
}

class TileBulkDownloadTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    KwWriteProfileString(u"CJBK", u"UrlBase43", U(server.Url("/xyz/")).c_str());
    messages = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
    launcher = &KwInstallFake<KwFakeLauncher>(KwGetUiServices().launcher);
    layer = std::make_unique<VltCJBK>();
    // Retries wait in virtual time.
    CJQueueClock clock;
    clock.tickCount = [] { return 0u; };
    clock.sleep = [](uint32_t, const std::atomic<bool>&) {};
    layer->ReplaceDownloadQueue(std::make_unique<CJDownloadQueue>(kCJTileLayerRetries, clock));
    settings.dir = U((m_dir / "out").string());
    fs::create_directories(m_dir / "out");
  }
  void TearDown() override {
    layer.reset();
    TileWebTest::TearDown();
  }
  // Zooms of the tile requests the server saw, in order.
  std::vector<int> RequestedZooms() const {
    std::vector<int> zooms;
    for (const auto& r : server.Log()) {
      int z = 0;
      char id[64];
      if (std::sscanf(r.target.c_str(), "/xyz/%63[^/]/%d/", id, &z) == 2) zooms.push_back(z);
    }
    return zooms;
  }
  KwString Run(const _FRECT& rect) {
    messages->answers.push_back(6);
    return RunBulkTileDownload(rect, settings, *layer, &progress, [] {
      SYSTEMTIME t{};
      t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6;
      return t;
    });
  }

  trh_test::LoopbackTileServer server;
  KwFakeMessageBoxes* messages = nullptr;
  KwFakeLauncher* launcher = nullptr;
  std::unique_ptr<VltCJBK> layer;
  V4TileDownloadSettings settings;
  KwProgressDouble progress;
};

TEST(TileDownloadCore, AreaCrossingATileEdgeByAHairCountsBothTiles) {
  _FRECT edge;
  TileToLonLatRect(909, 403, 10, &edge);
  struct Case {
    _FRECT area;
    int64_t x0, x1, y0, y1;
  } cases[] = {
      // Inside one tile.
      {{edge.minx + 1e-6, edge.miny + 1e-6, edge.maxx - 1e-6, edge.maxy - 1e-6}, 909, 910, 403, 404},
      // A hair over the east edge, corners given the other way round.
      {{edge.maxx + 1e-9, edge.maxy - 1e-6, edge.minx + 1e-6, edge.miny + 1e-6}, 909, 911, 403, 404},
      // A hair over the south edge.
      {{edge.minx + 1e-6, edge.miny - 1e-9, edge.maxx - 1e-6, edge.maxy - 1e-6}, 909, 910, 403, 405},
  };
  for (const Case& c : cases) {
    TileRange r;
    ASSERT_TRUE(TileRangeOf(c.area, 10, r));
    EXPECT_EQ(r.x0, c.x0);
    EXPECT_EQ(r.x1, c.x1);
    EXPECT_EQ(r.y0, c.y0);
    EXPECT_EQ(r.y1, c.y1);
  }
  TileRange r;
  EXPECT_FALSE(TileRangeOf({}, 27, r));
}

TEST(TileDownloadCore, PassOneRunsOnlyForFlaggedWordsTwoToFour) {
  struct Case {
    int32_t word;
    bool runs;
    int32_t passWord;
  } cases[] = {{0x10000002, true, 0x10000001}, {0x10000003, true, 0x10000001}, {0x10000104, true, 0x10000101},
               {0x10000001, false, 0},          {0x10000005, false, 0},          {0x00000003, false, 0}};
  for (const Case& c : cases) {
    int32_t word = 0;
    EXPECT_EQ(TilePassWord(c.word, 1, word), c.runs) << std::hex << c.word;
    if (c.runs) {
      EXPECT_EQ(word, c.passWord);
    }
    ASSERT_TRUE(TilePassWord(c.word, 0, word));
    EXPECT_EQ(word, c.word);
  }
}

TEST(TileDownloadCore, ProgressStepShowsTheCountAndReportsACancel) {
  KwProgressDouble progress(2);
  EXPECT_EQ(TileProgressStep(10, 40, 7, &progress), 0);
  ASSERT_EQ(progress.statusTexts.size(), 1u);
  EXPECT_EQ(progress.statusTexts[0], u"Tile[10/40] Zoom  7 処理中...　");
  EXPECT_DOUBLE_EQ(progress.ratios[0], 0.25);
  EXPECT_EQ(TileProgressStep(11, 40, 7, &progress), 1);
  // Once cancelled, every later step says so.
  EXPECT_EQ(TileProgressStep(12, 40, 7, &progress), 1);
}

TEST(TileBulkDownload, ThreadsAndLogLines) {
  for (auto [multi, threads] : {std::pair{1, 1}, {0, 1}, {-3, 1}, {20, 20}, {1000, 1000}, {5000, 1000}})
    EXPECT_EQ(BulkDownloadThreads(multi), threads) << multi;
  EXPECT_EQ(BulkDownloadLogLine(200, u"/a/1.png"), u"[200] /a/1.png\r\n");
  EXPECT_EQ(BulkDownloadLogLine(404, u"/a/1.png"), u"[404] /a/1.png\r\n");
  EXPECT_EQ(BulkDownloadLogLine(-7, u"/a/1.png"), u"<    7> /a/1.png\r\n");
  EXPECT_EQ(BulkDownloadLogLine(-12030, u"/a/1.png"), u"<12030> /a/1.png\r\n");
  SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 1, t.wDay = 2, t.wHour = 3, t.wMinute = 4;
  EXPECT_EQ(BulkDownloadLogName(t), u"GSITileDownload-2026-01-02-03-04");
}

TEST_F(TileBulkDownloadTest, DefaultMaskFetchesZoomsTwoToFifteenSynchronouslyWithAnEmptyLog) {
  V4TileDownloadSettings defaults;
  defaults.Load();
  EXPECT_EQ(defaults.zoomMask, 0x3fff);
  EXPECT_EQ(defaults.multi, 20);
  settings.multi = 1;
  const _FPOINT c = TileCentre(909, 403, 10);
  const KwString log = Run(_FRECT{c.x, c.y, c.x, c.y});
  std::vector<int> expected;
  for (int z = 2; z <= 15; ++z) expected.push_back(z);
  EXPECT_EQ(RequestedZooms(), expected);
  // The question came first, with the estimate: one tile a zoom.
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->shown[0].text, u"ダウンロードするタイル数は　14　と予想されます\r\n 実行しますか？");
  EXPECT_TRUE(fs::is_regular_file(m_dir / "out/CJ4/std/10/909/403.png"));
  EXPECT_EQ(FileCount(m_dir / "out/CJ4"), 14u);
  // The synchronous path logs nothing; the empty log is still written and opened.
  EXPECT_EQ(log, U((m_dir / "out/GSITileDownload-2026-03-04-05-06.txt").string()));
  EXPECT_TRUE(fs::is_regular_file(m_dir / "out/GSITileDownload-2026-03-04-05-06.txt"));
  EXPECT_EQ(ReadText(m_dir / "out/GSITileDownload-2026-03-04-05-06.txt"), "");
  ASSERT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(launcher->started[0].back(), log);
}

TEST_F(TileBulkDownloadTest, QueuedDownloadsLogEachResultAndKeepOnlyTheGoodTiles) {
  settings.multi = 4;
  settings.zoomMask = 1 << (10 - 2);
  // Three tiles in a row at zoom 10: the middle one is missing, the last one is cut off.
  const _FPOINT a = TileCentre(909, 403, 10), b = TileCentre(911, 403, 10);
  server.Script("/xyz/std/10/910/403.png", {trh_test::LoopbackTileServer::Fault::NotFound});
  server.Script("/xyz/std/10/911/403.png", std::vector<trh_test::LoopbackTileServer::Fault>(
                                               12, trh_test::LoopbackTileServer::Fault::Cut));
  const KwString log = Run(_FRECT{a.x, a.y, b.x, b.y});
  const std::string text = ReadText(KwUtf16ToUtf8(log));
  const std::string folder = (m_dir / "out/CJ4/std/10/").string();
  EXPECT_NE(text.find("[200] " + folder + "909/403.png\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[404] " + folder + "910/403.png\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<12030> " + folder + "911/403.png\r\n"), std::string::npos) << text;
  EXPECT_TRUE(fs::is_regular_file(folder + "909/403.png"));
  EXPECT_FALSE(fs::exists(folder + "910/403.png"));
  EXPECT_FALSE(fs::exists(folder + "911/403.png"));
  // The pool's retries go back to the layer's own afterwards.
  EXPECT_EQ(layer->Downloads().RetryCount(), kCJTileLayerRetries);
}

TEST_F(TileBulkDownloadTest, NoAtTheQuestionDownloadsNothingAndWritesNoLog) {
  messages->answers.push_back(7);
  const _FPOINT c = TileCentre(909, 403, 10);
  EXPECT_TRUE(RunBulkTileDownload(_FRECT{c.x, c.y, c.x, c.y}, settings, *layer, &progress).empty());
  EXPECT_TRUE(server.Log().empty());
  EXPECT_EQ(FileCount(m_dir / "out"), 0u);
  EXPECT_TRUE(launcher->started.empty());
}

TEST_F(TileBulkDownloadTest, ATileThatCannotBeWrittenEndsTheRunAsACancel) {
  settings.multi = 1;
  settings.zoomMask = 1 << (10 - 2);
  // A file where the zoom folder should be.
  WriteText(m_dir / "out/CJ4/std/10", "in the way");
  const _FPOINT a = TileCentre(909, 403, 10), b = TileCentre(912, 403, 10);
  const KwString log = Run(_FRECT{a.x, a.y, b.x, b.y});
  ASSERT_GE(messages->shown.size(), 2u);
  EXPECT_NE(messages->shown[1].text.find(u" ：ファイルへ書き込みできません"), KwString::npos);
  EXPECT_TRUE(server.Log().empty());
  EXPECT_EQ(progress.statusTexts.back(), u"キャンセル処理中...");
  // The log is still written and opened after a cancel.
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(launcher->started.size(), 1u);
}

TEST(TileBulkDownload, WebMercatorAgreesWithProj) {
  _FPOINT origin;
  WebMercatorOrigin(origin, _FPOINT{0, 0, 0});
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* merc = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:3857", nullptr);
  ASSERT_NE(merc, nullptr);
  for (auto [lon, lat] : {std::pair{180.0, 0.0}, {139.7, 35.6}, {-45.0, -60.0}}) {
    _FPOINT p{lon, lat, 0};
    LonLatToWebMercator(origin, p);
    const PJ_COORD ref = proj_trans(merc, PJ_FWD, proj_coord(lat, lon, 0, 0));
    EXPECT_NEAR(p.x, ref.xy.x, 0.01) << lon;
    EXPECT_NEAR(p.y, ref.xy.y, 0.01) << lat;
  }
  _FPOINT edge{180, 0, 0};
  LonLatToWebMercator(origin, edge);
  EXPECT_NEAR(edge.x, 20037508.34, 0.01);
  EXPECT_EQ(edge.y, 0);
  proj_destroy(merc);
  proj_context_destroy(ctx);
}

}  // namespace
