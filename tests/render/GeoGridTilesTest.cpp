// The geographic tile grid: its geometry and names, and drawing against the loopback server
// (fixture tiles served as the legacy data server's files) and from a local tile folder.
#include "foundation/KwProfile.h"
#include "render/background/tiles/CJGeoGrid.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::LoopbackTileServer;

TEST(GeoGridGeometryTest, RowHeightsCodesAndCacheNames) {
  struct Row {
    int32_t row, step, height;
  } rows[] = {{0, 1, 300}, {28800, 1, 599}, {-28800, 1, 599}, {0, 0, 300}};
  for (const Row& r : rows) EXPECT_EQ(CJGeoRowHeight(r.row, r.step), r.height) << r.row;
  EXPECT_EQ(CJGeoCellCode(4032, 1), 3024000);
  EXPECT_EQ(CJGeoCellCode(1680, 1), 1260000);
  EXPECT_EQ(CJGeoCellCode(10, 0), 3000);  // 3 arc-seconds at step 0
  EXPECT_EQ(CJGeoCacheName(u"a/b"), u"1a9b5c2367b1f4fb7e4fb9dc0b7b2ce39b92ce5d");
}

class GeoGridTilesTest : public tile_test::TileDrawTest {
 protected:
  // Cells 67,080..67,082 x 17,040..17,041 at step 1 (Tokyo Bay), 900 pixels wide.
  static constexpr int kI = 67080, kJ = 17040;
  void SetUp() override {
    TileDrawTest::SetUp();
    layer->tileMode = 1;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = 1;
    project.layers[0]->Data().Projection = 0;
    drawer = [](VltPaint& paint) { paint.DrawCJGeoGridTiles(); };
    SetInt(u"SystemEnvMgr", u"CJMulti", 1);
    fixtures = File("grid");
  }
  static _FPOINT Centre(int i, int j) { return {(i + 0.5) * 7.5 / 3600, (j + 0.5) * 7.5 / 3600, 0}; }
  static std::string CellName(int i, int j, int step = 1) {
    const int lon = CJGeoCellCode(i, step), lat = CJGeoCellCode(j, step);
    return std::to_string(lon) + "/" + std::to_string(lon) + "-" + std::to_string(lat) + "-img.png";
  }
  void WriteCell(const std::filesystem::path& folder, int i, int j) {
    const std::filesystem::path p = folder / CellName(i, j);
    std::filesystem::create_directories(p.parent_path());
    WriteText(p, LoopbackTileServer::TilePng(1, i, j, 24, false, 300));
  }
  tile_test::Shot DrawCells() {
    const _FRECT box{(kI + 0.02) * 7.5 / 3600, (kJ + 0.02) * 7.5 / 3600, (kI + 2.98) * 7.5 / 3600,
                     (kJ + 1.98) * 7.5 / 3600};
    return Draw(box, 900, 600);
  }
  std::filesystem::path fixtures;
};

TEST_F(GeoGridTilesTest, OnlineCellsAreFetchedFromTheDataServerAndDrawnInTheirCells) {
  for (int j = kJ; j < kJ + 2; ++j)
    for (int i = kI; i < kI + 3; ++i) WriteCell(fixtures / "7.5fgd" / "new", i, j);
  LoopbackTileServer::Options options;
  options.fixtures = fixtures;
  LoopbackTileServer files(options);
  KwWriteProfileString(u"CJBK", u"UrlBaseGrid", U(files.Url("/files/")).c_str());
  SetInt(u"SystemEnvMgr", u"CJBKGP", 0);
  // Queued or not, composed or drawn cell by cell (a zero composition limit).
  for (int pool : {1, 50, -64, -1}) {
    SetInt(u"SystemEnvMgr", u"CJMaxDib", pool < 0 ? 0 : 64);
    ForgetTiles();
    std::filesystem::remove_all(KwUtf16ToUtf8(CJCacheFolder3(nullptr)));
    SetInt(u"SystemEnvMgr", u"CJMulti", std::abs(pool));
    const size_t before = files.Log().size();
    const tile_test::Shot shot = DrawCells();
    EXPECT_EQ(files.Log().size() - before, 6u) << pool;
    EXPECT_EQ(layer->currentLevel, 1);
    for (int j = kJ; j < kJ + 2; ++j)
      for (int i = kI; i < kI + 3; ++i)
        EXPECT_EQ(shot.At(Centre(i, j)), LoopbackTileServer::TileColour(1, i, j)) << pool << " " << i << "," << j;
  }
  // Cached under the step folder by the digest of the plain path.
  EXPECT_EQ(FileCount(std::filesystem::path(KwUtf16ToUtf8(CJCacheFolder3(nullptr))) / "1"), 6u);
}

TEST_F(GeoGridTilesTest, OfflineAMissingCellStaysWhiteWithoutTheCoarserStep) {
  const std::filesystem::path local = File("local");
  // Five of the six cells; (kI + 1, kJ) is missing.
  for (int j = kJ; j < kJ + 2; ++j)
    for (int i = kI; i < kI + 3; ++i)
      if (i != kI + 1 || j != kJ) WriteCell(local / "CJ3" / "7.5fgd" / "new", i, j);
  layer->SetLocalMode(KwUtf8ToUtf16(local.string()), 1);
  const tile_test::Shot shot = DrawCells();
  EXPECT_EQ(layer->currentLevel, 1) << "no coarser step while some cells were found";
  EXPECT_EQ(shot.At(Centre(kI, kJ)), LoopbackTileServer::TileColour(1, kI, kJ));
  EXPECT_EQ(shot.At(Centre(kI + 1, kJ)), 0xFFFFFF);
  EXPECT_EQ(shot.At(Centre(kI + 2, kJ + 1)), LoopbackTileServer::TileColour(1, kI + 2, kJ + 1));
}

}  // namespace
