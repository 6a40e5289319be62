// The older tile service's map-set tiles: the local folder layout and, from a local tile
// folder, the fallback from a map without tiles to the standard map at the same zoom.
#include "foundation/KwProfile.h"
#include "render/background/tiles/CJWebTileView.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::LoopbackTileServer;

TEST(MapSetLocalPathTest, DigitPairFoldersUnderLatestAndTheZoom) {
  EXPECT_EQ(CJMapSetLocalPath(u"/t/CJ4/", u"std", 17, u"02918600012905.png", false),
            u"/t/CJ4/std/latest/17/00/20/91/12/89/60/02918600012905.png");
  EXPECT_EQ(CJMapSetLocalPath(u"/t/", u"std", 17, u"02918600012905.png", true),
            u"/t/latest/17/00/20/91/12/89/60/02918600012905.png");
}

class MapSetTilesTest : public tile_test::TileDrawTest {
 protected:
  static constexpr int kZ = 16, kX = 58190, kY = 25798;
  void SetUp() override {
    TileDrawTest::SetUp();
    layer->tileMode = 10;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = 10;
    drawer = [](VltPaint& paint) { paint.DrawCJMapSetTiles(); };
    SetInt(u"SystemEnvMgr", u"CJMulti", 1);
    SetInt(u"SystemEnvMgr", u"CJBKGP", 0);
  }
};

TEST_F(MapSetTilesTest, MapZeroIsDrawnForMapThreeWithoutTilesAndForAnyMapWhenComposed) {
  const std::filesystem::path local = File("local");
  std::filesystem::create_directories(local);
  const KwString root = KwUtf8ToUtf16(local.string()) + u"/CJ4/";
  KwString firstTitle;
  for (int y = kY; y < kY + 2; ++y)
    for (int x = kX; x < kX + 3; ++x) {
      KwString path, name, code;
      layer->GetMapSetTileName(x, y, kZ, &path, &name, &code, layer->GetMapSetBands(), 0);
      ASSERT_FALSE(name.empty());
      if (firstTitle.empty()) firstTitle = layer->GetTileTitle();
      const std::filesystem::path file(KwUtf16ToUtf8(CJMapSetLocalPath(root, code, kZ, name, false)));
      std::filesystem::create_directories(file.parent_path());
      WriteText(file, LoopbackTileServer::TilePng(kZ, x, y, 24, false, 256));
    }
  layer->SetLocalMode(KwUtf8ToUtf16(local.string()), 1);
  struct Case {
    int number, compose;
  } cases[] = {{3, 0}, {5, 2}};
  for (const Case& c : cases) {
    layer->mapSetNumber = c.number;
    SetInt(u"SystemEnvMgr", u"CJBKGP", c.compose);
    layer->SetTileTitle(KwString());
    const tile_test::Shot shot = Draw(TileBox(kZ, kX, kY, kX + 3, kY + 2), 720, 480);
    for (int y = kY; y < kY + 2; ++y)
      for (int x = kX; x < kX + 3; ++x)
        EXPECT_EQ(shot.At(oracle.Centre(kZ, x, y)), LoopbackTileServer::TileColour(kZ, x, y)) << c.number;
    EXPECT_EQ(layer->GetTileTitle(), firstTitle) << "the caption names the map drawn, " << c.number;
  }
}

}  // namespace
