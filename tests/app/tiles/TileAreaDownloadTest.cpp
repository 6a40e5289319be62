// Tiles of an area into the project's wide-area layers or one pyramidal TIFF, against the
// loopback tile server: the estimate and its limit, the file names, the reuse of layers
// and records on a rerun, the TIFF's size, levels and extent (read back with GDAL), and
// the show/hide of the downloaded layers.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tiles/TileAreaDownload.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgressDouble.h"
#include "model/project/VltMgr.h"
#include "online/TileWebFixture.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "raster/widearea/VltWai.h"
#include "ui/base/KwUiServices.h"

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#endif

namespace fs = std::filesystem;

namespace {

_FRECT TileArea(int x0, int y0, int x1, int y1, int z) {
  _FRECT a, b;
  TileToLonLatRect(x0, y0, z, &a);
  TileToLonLatRect(x1, y1, z, &b);
  // Centres of the corner tiles: exactly those tiles and the ones between.
  return _FRECT{(a.minx + a.maxx) / 2, (b.miny + b.maxy) / 2, (b.minx + b.maxx) / 2, (a.miny + a.maxy) / 2};
}

trh_test::LoopbackTileServer::Options Tiles256() {
  trh_test::LoopbackTileServer::Options o;
  o.tileSize = 256;
  return o;
}

class TileAreaDownloadTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    server = std::make_unique<trh_test::LoopbackTileServer>(Tiles256());
    KwWriteProfileString(u"CJBK", u"UrlBase43", U(server->Url("/xyz/")).c_str());
    messages = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
    project.reset(VltMgr::NewPlain());
    auto layer = std::make_unique<VltCJBK>();
    CJSetSystemProjectTiles(*layer);
    project->Held().webTiles = std::move(layer);
    settings.outDir = U((m_dir / "out").string());
    settings.multi = 0;
    settings.tiffPath = U((m_dir / "merged.tif").string());
  }
  void TearDown() override {
    project.reset();
    server.reset();
    TileWebTest::TearDown();
  }
  void Tick(std::initializer_list<int> zooms) {
    settings.checks.fill(0);
    for (int z : zooms) settings.checks[size_t(z - 5)] = 1;
  }
  int32_t Run(const _FRECT& area, int32_t answer = 6) {
    messages->answers.push_back(answer);
    return DownloadTilesToWai(settings, *project, area, &progress);
  }
  VltWai& Set() { return *VltWai::FromProject(project.get()); }
  std::vector<int> RequestedZooms() const {
    std::vector<int> zooms;
    for (const auto& r : server->Log()) {
      int z = 0;
      char id[64];
      if (std::sscanf(r.target.c_str(), "/xyz/%63[^/]/%d/", id, &z) == 2) zooms.push_back(z);
    }
    return zooms;
  }

  std::unique_ptr<trh_test::LoopbackTileServer> server;
  KwFakeMessageBoxes* messages = nullptr;
  std::unique_ptr<VltMgr> project;
  TileToWaiSettings settings;
  KwProgressDouble progress;
};

TEST(TileAreaDownload, ThreadsAndPyramidLevels) {
  for (auto [multi, threads] : {std::pair{0, 1}, {1, 2}, {2, 4}, {4, 16}, {16, 16}, {31, 16}, {32, 1}, {-1, 16}})
    EXPECT_EQ(TileToWaiThreads(multi), threads) << multi;
  struct Case {
    int w, h, zmin, zmax, levels;
  } cases[] = {{768, 512, 15, 18, 4}, {768, 512, 5, 18, 5}, {768, 512, 18, 18, 1}, {256, 256, 10, 18, 4}};
  for (const Case& c : cases) EXPECT_EQ(TiffPyramidLevels(c.w, c.h, c.zmin, c.zmax), c.levels);
}

TEST_F(TileAreaDownloadTest, SettingsDefaultsAndTheKeysTheDialogNeverWrites) {
  TileToWaiSettings s;
  s.Load();
  EXPECT_EQ(s.tmax, 1024);
  EXPECT_EQ(s.multi, 16);
  EXPECT_EQ(s.fnFix, 1);
  EXPECT_EQ(s.tiff, 0);
  s.checks[17 - 5] = 1;
  s.multi = 2;
  s.fnFix = 0;
  s.Save();
  TileToWaiSettings back;
  back.Load();
  EXPECT_TRUE(back.Ticked(17));
  EXPECT_EQ(back.multi, 16);
  EXPECT_EQ(back.fnFix, 1);
}

TEST_F(TileAreaDownloadTest, NoZoomTickedStillAsksAndDownloadsNothing) {
  Tick({});
  EXPECT_EQ(Run(TileArea(100, 100, 101, 101, 10)), 1);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, u"ダウンロードするタイル数は　0　と予想されます\r\n 実行しますか？");
  EXPECT_EQ(messages->shown[0].type & 0xF0F, 0x104u);
  EXPECT_TRUE(server->Log().empty());
  // No at the question: 0.
  EXPECT_EQ(Run(TileArea(100, 100, 101, 101, 10), 7), 0);
}

TEST_F(TileAreaDownloadTest, ExactlyTheLimitIsRefusedAndOneBelowIsAsked) {
  Tick({10});
  settings.tmax = 4;
  EXPECT_EQ(Run(TileArea(100, 100, 101, 101, 10)), 0);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, u"ダウンロードするタイル数(4)が規定許容値(4)を超えました");
  EXPECT_TRUE(server->Log().empty());
  settings.tmax = 5;
  EXPECT_EQ(Run(TileArea(100, 100, 101, 101, 10)), 1);
  EXPECT_EQ(server->Log().size(), 4u);
}

TEST_F(TileAreaDownloadTest, FileNamesFollowFnFixAndBecomeNaiFiles) {
  Tick({16});
  const _FRECT area = TileArea(58210, 25806, 58210, 25806, 16);
  ASSERT_EQ(Run(area), 1);
  const fs::path flat = m_dir / "out/CJBK/std/16/std-16-58210-25806";
  EXPECT_TRUE(fs::is_regular_file(flat.string() + ".nai"));
  EXPECT_FALSE(fs::exists(flat.string() + ".png"));
  VltWaiLayer* layer = Set().GetLayer(2);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->GetImageCount(), 1);
  EXPECT_EQ(layer->GetImagePathText(0), U(flat.string() + ".nai"));
  EXPECT_EQ(layer->GetNoGdiplus(), 1);
  EXPECT_EQ(layer->GetTopLevel(), 1);

  settings.fnFix = 0;
  ASSERT_EQ(Run(area), 1);
  EXPECT_TRUE(fs::is_regular_file(m_dir / "out/CJBK/std/16/58210/25806.nai"));
  EXPECT_EQ(server->Log().back().target, "/xyz/std/16/58210/25806.png");
}

TEST_F(TileAreaDownloadTest, ARerunReusesItsLayersAndReplacesTheRecords) {
  Tick({15, 16});
  const _FRECT area = TileArea(58210, 25806, 58211, 25806, 16);
  int layersAfterFirst = 0;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Run(area), 1);
    if (run == 0) layersAfterFirst = Set().GetLayerCount();
    EXPECT_EQ(Set().GetLayerCount(), layersAfterFirst);
    VltWaiLayer* z15 = Set().GetLayer(2);
    VltWaiLayer* z16 = Set().GetLayer(3);
    ASSERT_TRUE(z15 && z16);
    EXPECT_EQ(z15->GetName().substr(z15->GetName().size() - 3), u"_15");
    EXPECT_EQ(z16->GetName().substr(z16->GetName().size() - 3), u"_16");
    EXPECT_EQ(z15->GetImageCount(), 1) << run;
    EXPECT_EQ(z16->GetImageCount(), 2) << run;
  }
  // A queued run (four threads) lands the same records.
  settings.multi = 2;
  ASSERT_EQ(Run(area), 1);
  EXPECT_EQ(Set().GetLayer(3)->GetImageCount(), 2);
  EXPECT_EQ(Set().GetLayer(2)->GetImageCount(), 1);
}

TEST_F(TileAreaDownloadTest, DownloadedLayersHideAndShowTogetherFromLayerTwoOn) {
  Tick({16});
  ASSERT_EQ(Run(TileArea(58210, 25806, 58210, 25806, 16)), 1);
  EXPECT_EQ(IsWaiTileLayerShown(*project), 1);
  ShowWaiTileLayers(*project, 0);
  EXPECT_EQ(IsWaiTileLayerShown(*project), 0);
  for (int i = 2; i < Set().GetLayerCount(); ++i) EXPECT_EQ(Set().GetLayer(i)->GetHide(), 1);
  EXPECT_EQ(Set().GetLayer(0)->GetHide(), 0);
  ShowWaiTileLayers(*project, 1);
  EXPECT_EQ(IsWaiTileLayerShown(*project), 1);
  // Fewer than three layers: nothing changes.
  Set().SetLayerCount(2);
  ShowWaiTileLayers(*project, 0);
  EXPECT_EQ(Set().GetLayer(1)->GetHide(), 0);
  EXPECT_EQ(IsWaiTileLayerShown(*project), 0);
}

TEST_F(TileAreaDownloadTest, TiffOfThreeByTwoTilesHasFourLevelsFromZoomFifteen) {
  settings.tiff = 1;
  Tick({15, 16, 17, 18});
  const int x0 = 232840, y0 = 103224;
  ASSERT_EQ(Run(TileArea(x0, y0, x0 + 2, y0 + 1, 18)), 1);
  const std::vector<int> zooms = RequestedZooms();
  EXPECT_EQ(std::count(zooms.begin(), zooms.end(), 18), 6);
  EXPECT_EQ(*std::min_element(zooms.begin(), zooms.end()), 15);
  ASSERT_TRUE(fs::is_regular_file(m_dir / "merged.tif"));
  // Registered in the first empty layer from index 2 on; the temporary tiles are gone.
  ASSERT_EQ(Set().GetLayer(2)->GetImageCount(), 1);
  EXPECT_EQ(Set().GetLayer(2)->GetImagePathText(0), settings.tiffPath);
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen((m_dir / "merged.tif").c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(GDALGetRasterXSize(ds), 768);
  EXPECT_EQ(GDALGetRasterYSize(ds), 512);
  EXPECT_EQ(GDALGetOverviewCount(GDALGetRasterBand(ds, 1)) + 1, 4);
  double gt[6];
  ASSERT_EQ(GDALGetGeoTransform(ds, gt), CE_None);
  _FRECT nw, se;
  TileToLonLatRect(x0, y0, 18, &nw);
  TileToLonLatRect(x0 + 2, y0 + 1, 18, &se);
  double west = nw.minx, north = nw.maxy, east = se.maxx, south = se.miny;
  const std::string wkt = GDALGetProjectionRef(ds);
  if (wkt.find("Mercator") != std::string::npos) {
    auto mx = [](double lon) { return 6378137.0 * lon * M_PI / 180; };
    auto my = [](double lat) { return 6378137.0 * std::log(std::tan(M_PI / 4 + lat * M_PI / 360)); };
    west = mx(west), east = mx(east), north = my(north), south = my(south);
  }
  const double tol = std::abs(east - west) / 768;
  EXPECT_NEAR(gt[0], west, tol) << wkt;
  EXPECT_NEAR(gt[3], north, tol);
  EXPECT_NEAR(gt[0] + gt[1] * 768, east, tol);
  EXPECT_NEAR(gt[3] + gt[5] * 512, south, tol);
  GDALClose(ds);
#endif
}

TEST_F(TileAreaDownloadTest, TiffModeFetchesOnlyThePyramidsZooms) {
  settings.tiff = 1;
  const int x0 = 232840, y0 = 103224;
  Tick({18});
  ASSERT_EQ(Run(TileArea(x0, y0, x0 + 2, y0 + 1, 18)), 1);
  EXPECT_EQ(RequestedZooms(), std::vector<int>(6, 18));
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen((m_dir / "merged.tif").c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(GDALGetOverviewCount(GDALGetRasterBand(ds, 1)), 0);
  GDALClose(ds);
#endif
  // A ticked zoom below the pyramid's lowest level goes into no level: it is not fetched.
  const size_t before = server->Log().size();
  Tick({5, 18});
  ASSERT_EQ(Run(TileArea(x0, y0, x0 + 2, y0 + 1, 18)), 1);
  std::vector<int> zooms = RequestedZooms();
  zooms.erase(zooms.begin(), zooms.begin() + long(before));
  EXPECT_EQ(std::count(zooms.begin(), zooms.end(), 5), 0);
  EXPECT_EQ(*std::min_element(zooms.begin(), zooms.end()), 14);
}

TEST_F(TileAreaDownloadTest, TiffModeWithoutATickedZoomIsRefused) {
  settings.tiff = 1;
  Tick({});
  EXPECT_EQ(Run(TileArea(100, 100, 101, 101, 10)), 0);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, u"統合するズームレベルが選択されていません");
  EXPECT_FALSE(fs::exists(m_dir / "merged.tif"));
  EXPECT_TRUE(server->Log().empty());
}

}  // namespace
