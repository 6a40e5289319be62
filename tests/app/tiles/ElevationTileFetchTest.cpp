// The elevation tile fetch with a fake height-mesh side that records the tiles: the zoom
// choice, the dem5a/dem5b fallback, the tile limit, the turned view and the command
// without height meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/tiles/ElevationTileFetch.h"
#include "foundation/KwProgressDouble.h"
#include "model/project/VltMgr.h"
#include "online/TileWebFixture.h"
#include "online/tiles/CJTileMath.h"
#include "platform/CFile.h"
#include "ui/base/KwUiServices.h"

namespace {

class RecordingBuilder : public ElevationMeshBuilder {
 public:
  int begins = 0, finishes = 0;
  std::vector<ElevationTile> tiles;
  std::vector<std::string> bodies;
  void Begin(VltMgr&) override { ++begins; }
  void AddTile(const ElevationTile& tile, CFile& file, const KwString&) override {
    tiles.push_back(tile);
    std::string body(size_t(file.GetLength()), '\0');
    if (!body.empty()) file.Read(body.data(), uint32_t(body.size()));
    bodies.push_back(body);
  }
  void Finish(VltMgr&) override { ++finishes; }
};

// A view whose rectangle spans tiles (x0, y0) to (x1, y1) at zoom z through their centres.
ElevationView ViewOverTiles(int x0, int y0, int x1, int y1, int z, double pixels = 1000) {
  _FRECT a, b;
  TileToLonLatRect(x0, y0, z, &a);
  TileToLonLatRect(x1, y1, z, &b);
  const double w = (a.minx + a.maxx) / 2, e = (b.minx + b.maxx) / 2;
  const double n = (a.miny + a.maxy) / 2, s = (b.miny + b.maxy) / 2;
  ElevationView v;
  v.rect = _ROTRECT{(w + e) / 2, (n + s) / 2, e - w, n - s, 0};
  v.clientWidth = pixels;
  return v;
}

class ElevationTileFetchTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    KwWriteProfileString(u"CJBK", u"UrlBase43", U(server.Url("/xyz/")).c_str());
    messages = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
    project.reset(VltMgr::NewPlain());
  }
  void TearDown() override {
    project.reset();
    SetElevationMeshBuilderFactory(nullptr);
    TileWebTest::TearDown();
  }
  int32_t Fetch(const ElevationView& view, bool png, int32_t fixed, int32_t answer = 6) {
    messages->answers.push_back(answer);
    return FetchElevationTiles(*project, view, png, fixed, builder, &progress);
  }

  trh_test::LoopbackTileServer server;
  KwFakeMessageBoxes* messages = nullptr;
  std::unique_ptr<VltMgr> project;
  RecordingBuilder builder;
  KwProgressDouble progress;
};

TEST(ElevationTileFetch, ZoomStaysWithinTwoToFifteen) {
  ElevationView v;
  v.clientWidth = 1000;
  struct Case {
    double width;
    int32_t fixed, zoom;
  } cases[] = {{0.0001, 0, 15}, {300, 0, 5}, {0, 0, 2}, {300, 14, 14}, {0.0001, 18, 15}, {1, 1, 2}};
  for (const Case& c : cases) {
    v.rect.width = c.width;
    EXPECT_EQ(ElevationTileZoom(v, c.fixed), c.zoom) << c.width << " " << c.fixed;
  }
  KwString kind, fallback;
  ElevationTileKinds(false, 15, kind, fallback);
  EXPECT_EQ(kind + u"," + fallback, u"dem5a,dem5b");
  ElevationTileKinds(true, 15, kind, fallback);
  EXPECT_EQ(kind + u"," + fallback, u"dem5a_png,dem5b_png");
  ElevationTileKinds(true, 14, kind, fallback);
  EXPECT_EQ(kind + u"," + fallback, u"dem_png,");
}

TEST_F(ElevationTileFetchTest, NarrowViewUsesFifteenAndFallsBackFromDem5aToDem5b) {
  ElevationView v = ViewOverTiles(29100, 12903, 29100, 12903, 15);
  v.rect.width = 0.0001;
  server.Script("/xyz/dem5a/15/29100/12903.txt", {trh_test::LoopbackTileServer::Fault::NotFound});
  EXPECT_EQ(Fetch(v, false, 0), 1);
  ASSERT_EQ(builder.tiles.size(), 1u);
  const ElevationTile& t = builder.tiles[0];
  EXPECT_EQ(t.name, u"dem5a-15-29100-12903");
  EXPECT_EQ(t.kind, u"dem5b");
  EXPECT_EQ(builder.bodies[0], "15,29100,12903\n");
  _FRECT bounds;
  TileToLonLatRect(29100, 12903, 15, &bounds);
  EXPECT_EQ(t.bounds.minx, bounds.minx);
  EXPECT_EQ(t.bounds.maxy, bounds.maxy);
  EXPECT_EQ(server.Count("/xyz/dem5a/15/29100/12903.txt"), 1u);
  EXPECT_EQ(server.Count("/xyz/dem5b/15/29100/12903.txt"), 1u);
  EXPECT_EQ(builder.begins, 1);
  EXPECT_EQ(builder.finishes, 1);
}

TEST_F(ElevationTileFetchTest, ZoomFourteenHasNoSecondTryAndAMissingTileIsSkipped) {
  const ElevationView v = ViewOverTiles(14550, 6451, 14551, 6451, 14);
  server.Script("/xyz/dem_png/14/14550/6451.png", {trh_test::LoopbackTileServer::Fault::NotFound});
  EXPECT_EQ(Fetch(v, true, 14), 1);
  ASSERT_EQ(builder.tiles.size(), 1u);
  EXPECT_EQ(builder.tiles[0].name, u"dem_png-14-14551-6451");
  EXPECT_TRUE(builder.tiles[0].png);
  EXPECT_EQ(server.Log().size(), 2u);
}

TEST_F(ElevationTileFetchTest, ExactlyTheLimitIsFetchedAndOneMoreIsRefused) {
  KwWriteProfileInt(u"GSIHTILE", u"MAXTILE", 4);
  EXPECT_EQ(Fetch(ViewOverTiles(100, 200, 101, 201, 10), false, 10), 1);
  EXPECT_EQ(builder.tiles.size(), 4u);
  EXPECT_NE(messages->shown[0].text.find(u"計　4  タイルをダウンロードします"), KwString::npos);

  builder = RecordingBuilder();
  const size_t requests = server.Log().size();
  messages->shown.clear();
  EXPECT_EQ(Fetch(ViewOverTiles(100, 200, 102, 201, 10), false, 10), 1);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].text.find(u"計　6  タイルになります\r\n一度に 4　タイル以上"), KwString::npos);
  EXPECT_EQ(builder.begins, 0);
  EXPECT_EQ(server.Log().size(), requests);
}

TEST_F(ElevationTileFetchTest, TurnedViewFetchesTheRangeOfItsFourCorners) {
  // Near the equator a tile is about as tall as it is wide in degrees.
  ElevationView v = ViewOverTiles(100, 511, 100, 511, 10);
  _FRECT tile;
  TileToLonLatRect(100, 511, 10, &tile);
  // A square a little smaller than the tile, turned by 45 degrees: its corners reach the
  // four neighbours' edges.
  v.rect.width = v.rect.height = (tile.maxx - tile.minx) * 0.9;
  v.rect.angle = M_PI / 4;
  EXPECT_EQ(Fetch(v, false, 10), 1);
  EXPECT_EQ(builder.tiles.size(), 9u);
  std::set<std::pair<int, int>> seen;
  for (const ElevationTile& t : builder.tiles) seen.insert({t.x, t.y});
  EXPECT_TRUE(seen.count({99, 510}) && seen.count({101, 512}));
}

TEST_F(ElevationTileFetchTest, NoAtTheQuestionFetchesNothingAndACancelStillFinishes) {
  EXPECT_EQ(Fetch(ViewOverTiles(100, 200, 101, 200, 10), false, 10, 7), 9);
  EXPECT_EQ(builder.begins, 0);
  EXPECT_TRUE(server.Log().empty());

  KwProgressDouble stopAtSecond(2);
  messages->answers.push_back(6);
  EXPECT_EQ(FetchElevationTiles(*project, ViewOverTiles(100, 200, 103, 200, 10), false, 10, builder, &stopAtSecond), 1);
  EXPECT_EQ(builder.tiles.size(), 1u);
  EXPECT_EQ(builder.finishes, 1);
}

TEST_F(ElevationTileFetchTest, CommandWithoutHeightMeshesSaysSoAndChangesNothing) {
  const ElevationView v = ViewOverTiles(100, 200, 101, 200, 10);
  EXPECT_EQ(OnGetElevationTiles(project.get(), &v, false, 10, nullptr), -3);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, kHeightMeshUnavailable);
  EXPECT_TRUE(server.Log().empty());

  // With a mesh side installed the command fetches through it.
  RecordingBuilder* made = nullptr;
  SetElevationMeshBuilderFactory([&made] {
    auto b = std::make_unique<RecordingBuilder>();
    made = b.get();
    return b;
  });
  messages->answers.push_back(6);
  EXPECT_EQ(OnGetElevationTiles(project.get(), &v, false, 10, nullptr), 1);
  EXPECT_EQ(server.Log().size(), 2u);
}

}  // namespace
