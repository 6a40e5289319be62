// The combined XYZ maps against the loopback tile server: the preset copied into the working
// table, the "@base" underlay below the working table's overlays, 404s showing the map
// below, the "@up"/"@low" redirections, a JPEG map read back from the cache, a refused
// print, and draw step 42's choice of grid and the tile layer's scale range.
#include <cstdlib>

#include "foundation/KwProfile.h"
#include "online/tiles/CJTileCatalog.h"
#include "render/background/tiles/CJWebTileView.h"
#include "render/background/tiles/VltTileDrawers.h"
#include "tests/render/KmlReaderDouble.h"
#include "tests/render/TileTestSupport.h"

namespace {

using tile_test::Shot;
using Fault = trh_test::LoopbackTileServer::Fault;
using trh_test::LoopbackTileServer;

class CombinedMapTest : public tile_test::TileDrawTest {
 protected:
  static constexpr int kZ = 12, kX = 3637, kY = 1612;

  void SetUp() override {
    TileDrawTest::SetUp();
    CJLoadTileCatalog();
    for (const char* id : {"t-base", "t-one", "t-two", "t-up", "t-jpg"}) {
      const std::string ext = std::string(id) == "t-jpg" ? "jpg" : "png";
      ASSERT_TRUE(CJCatalogAdd(U(id), U(std::string(id) + " title"), 0, 19, u"test", U(server->Url("/xyz/" + std::string(id) + "/")),
                               U(ext), 0, 0));
    }
    layer->tileMode = 30;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = 30;
    drawer = [](VltPaint& paint) { paint.DrawCJCombinedMap(); };
    SetInt(u"SystemEnvMgr", u"CJBKGP", 0);
    SetInt(u"SystemEnvMgr", u"CJMulti", 1);
  }
  static CJZoomMapTable Table(const char16_t* title, std::initializer_list<std::pair<int, std::vector<KwString>>> zooms) {
    CJZoomMapTable t;
    t.title = title;
    for (const auto& [z, ids] : zooms) t.zooms[size_t(z)] = ids;
    return t;
  }
  Shot DrawThree() { return Draw(TileBox(kZ, kX, kY, kX + 3, kY + 1), 720, 240); }
  // The requests since the mark, in order of arrival.
  void Mark() { mark = server->Log().size(); }
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    const auto log = server->Log();
    for (size_t i = mark; i < log.size(); ++i) out.push_back(log[i].target);
    return out;
  }
  size_t AtZoom(int z) const {
    size_t n = 0;
    for (const std::string& t : Targets()) n += t.find("/" + std::to_string(z) + "/") != std::string::npos;
    return n;
  }
  size_t mark = 0;
  static std::string TilePath(const std::string& id, int z, int x, int y, const char* ext = "png") {
    return "/xyz/" + id + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + "." + ext;
  }
  static bool Near(int64_t a, uint32_t b, int tolerance) {
    if (a < 0) return false;
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
  }
};

TEST_F(CombinedMapTest, PresetIsCopiedAndTheUnderlayIsDrawnBelowTheWorkingTableWithOverlaysShowingThrough) {
  struct Case {
    const char* name;
    int pool;
  } cases[] = {{"one by one", 1}, {"queued", 50}};
  for (const Case& c : cases) {
    ForgetTiles();
    Mark();
    SetInt(u"SystemEnvMgr", u"CJMulti", c.pool);
    layer->zoomMapTables = {Table(u"work", {}), Table(u"one", {{kZ, {u"t-one"}}}),
                            Table(u"two", {{kZ, {u"t-two"}}}), Table(u"@base", {{kZ, {u"t-base"}}})};
    layer->tileMode = 32;
    // Column kX: the underlay only; kX + 1: the overlay only (underlay blank); kX + 2: neither.
    server->Script(TilePath("t-two", kZ, kX, kY), {Fault::NotFound});
    server->Script(TilePath("t-base", kZ, kX + 1, kY), {Fault::NotFound});
    server->Script(TilePath("t-base", kZ, kX + 2, kY), {Fault::NotFound});
    server->Script(TilePath("t-two", kZ, kX + 2, kY), {Fault::NotFound});
    const Shot shot = DrawThree();
    EXPECT_EQ(layer->zoomMapTables[0], layer->zoomMapTables[2]) << c.name;
    const std::vector<std::string> targets = Targets();
    ASSERT_EQ(targets.size(), 6u) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(targets[size_t(i)].rfind("/xyz/t-base/12/", 0), 0u) << c.name;
    for (int i = 3; i < 6; ++i) EXPECT_EQ(targets[size_t(i)].rfind("/xyz/t-two/12/", 0), 0u) << c.name;
    EXPECT_EQ(shot.At(oracle.Centre(kZ, kX, kY)), LoopbackTileServer::TileColour(kZ, kX, kY)) << c.name;
    EXPECT_EQ(shot.At(oracle.Centre(kZ, kX + 1, kY)), LoopbackTileServer::TileColour(kZ, kX + 1, kY)) << c.name;
    // The blank tile of the underlay, nothing of the overlay over it.
    const int64_t blank = shot.At(oracle.Centre(kZ, kX + 2, kY));
    EXPECT_NE(blank, LoopbackTileServer::TileColour(kZ, kX + 2, kY)) << c.name;
    EXPECT_NE(blank, 0) << c.name;
    EXPECT_EQ(layer->GetTileTitle(), u"t-two title (Zoomレベル 12）") << c.name;
  }
}

TEST_F(CombinedMapTest, UpAndLowRedirectionsAndTheirLimits) {
  struct Case {
    const char* name;
    int viewZoom;
    std::vector<std::pair<int, std::vector<KwString>>> zooms;
    int requestedZoom;  // -1: nothing is requested
  } cases[] = {
      {"@up at 12 draws 13", 12, {{12, {u"@up"}}, {13, {u"t-up"}}}, 13},
      {"@low at 12 draws 11", 12, {{12, {u"@low"}}, {11, {u"t-up"}}}, 11},
      {"@up chain at 17 and 18 ends on @up", 17, {{17, {u"@up"}}, {18, {u"@up"}}}, -1},
  };
  for (const Case& c : cases) {
    ForgetTiles();
    Mark();
    CJZoomMapTable t;
    for (const auto& [z, ids] : c.zooms) t.zooms[size_t(z)] = ids;
    layer->zoomMapTables = {t};
    const int x = int(std::ldexp(kX, c.viewZoom - kZ)), y = int(std::ldexp(kY, c.viewZoom - kZ));
    Draw(TileBox(c.viewZoom, x, y, x + 3, y + 1), 720, 240);
    if (c.requestedZoom < 0) {
      EXPECT_TRUE(Targets().empty()) << c.name;
      continue;
    }
    EXPECT_GT(AtZoom(c.requestedZoom), 0u) << c.name;
    EXPECT_EQ(AtZoom(c.requestedZoom), Targets().size()) << c.name;
  }
}

TEST_F(CombinedMapTest, AJpegMapIsDecodedAsJpegAndReadFromTheCacheNextPaint) {
  layer->zoomMapTables = {Table(u"", {{kZ, {u"t-jpg"}}})};
  for (int pool : {1, 50}) {
    ForgetTiles();
    Mark();
    SetInt(u"SystemEnvMgr", u"CJMulti", pool);
    const Shot first = DrawThree();
    ASSERT_EQ(Targets().size(), 3u);
    EXPECT_EQ(Targets()[0].rfind("/xyz/t-jpg/12/", 0), 0u);
    CJMemCacheClear();
    const Shot second = DrawThree();
    EXPECT_EQ(Targets().size(), 3u) << "the cache file serves the next paint";
    for (const Shot* shot : {&first, &second})
      for (int x = kX; x < kX + 3; ++x)
        EXPECT_TRUE(Near(shot->At(oracle.Centre(kZ, x, kY)), LoopbackTileServer::TileColour(kZ, x, kY), 8)) << pool;
  }
  // The version number after the dash does not split the cache.
  EXPECT_EQ(CJCombinedMapFolder(u"std-6"), u"std");
  EXPECT_EQ(CJCombinedMapFolder(u"a-0"), u"a-0");
  EXPECT_EQ(CJCombinedMapFolder(u"a-b"), u"a-b");
  EXPECT_EQ(CJCombinedMapFolder(u"plain"), u"plain");
}

TEST_F(CombinedMapTest, ARefusedPrintDrawsNothingAndLeavesTheViewTransform) {
  layer->zoomMapTables = {Table(u"", {{kZ, {u"t-one"}}})};
  POINT before{}, after{};
  const _FPOINT probe = oracle.Centre(kZ, kX, kY);
  Shot shot = Draw(TileBox(kZ, kX, kY, kX + 3, kY + 1), 720, 240, 1200, true,
                   [&](VltPaint& paint) { paint.WorldToDevicePt(probe, before); });
  shot.paint->WorldToDevicePt(probe, after);
  EXPECT_TRUE(Targets().empty());
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
}

TEST_F(CombinedMapTest, StepFortyTwoChoosesTheGridByTileModeWithinTheLayersScaleRange) {
  layer->zoomMapTables = {Table(u"", {{kZ, {u"t-one"}}})};
  VltTileDrawers drawers;
  drawer = [&](VltPaint& paint) { drawers.DrawCJTiles(paint); };
  struct Case {
    const char* name;
    uint8_t tileMode;
    int32_t scaleCtrl;
    const char* prefix;  // expected request prefix; null: nothing fetched
  } cases[] = {
      {"mode 31 reaches the combined map", 31, 0, "/xyz/t-one/12/"},
      {"mode 25 reaches the zoom-band tiles", 25, 0, "/xyz/std/12/"},
      {"mode 9 reaches the geographic grid", 9, 0, "/data/"},
      {"mode 0 draws nothing", 0, 0, nullptr},
      {"outside the layer's scale range", 31, 1, nullptr},
  };
  KwWriteProfileString(u"CJBK", u"UrlBaseGrid", U(server->Url("/data/")).c_str());
  for (const Case& c : cases) {
    ForgetTiles();
    Mark();
    layer->tileMode = c.tileMode;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = c.tileMode;
    // Shown only at denominators at or below 1: the painter's 1:2,500 is outside, and the
    // painter's own scale switch (off here) does not matter.
    layer->scaleControl = ScaleDispControl{c.scaleCtrl, 1, 1};
    DrawThree();
    if (!c.prefix) {
      EXPECT_TRUE(Targets().empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(Targets().empty()) << c.name;
    if (c.tileMode != 9) EXPECT_EQ(Targets().size(), 3u) << c.name;
    EXPECT_EQ(Targets()[0].rfind(c.prefix, 0), 0u) << c.name << ": " << Targets()[0];
  }
}

}  // namespace

namespace {

TEST_F(CombinedMapTest, TheLinkPassRunsOnlyWithoutCompositionWithinTheScaleRangeEvenWithoutTiles) {
  kml_test::InstallReader(*m_runtime);
  CJNetworkLink& link = layer->networkLinks.emplace_back();
  link.shown = 1;
  link.kind = CJNetworkLink::kKindBbox;
  link.url = U(server->Url("/links/bbox.kml"));
  VltTileDrawers drawers;
  drawer = [&](VltPaint& paint) {
    drawers.DrawCJTiles(paint);
    drawers.DrawCJTiles2(paint);
  };
  layer->tileMode = 0;
  mode.Block()[DispModeBlockAt::AgencyTileMode] = 0;
  struct Case {
    const char* name;
    int compose, scaleCtrl;
    size_t requests;
  } cases[] = {{"tile mode 0, composition 0", 0, 0, 1}, {"composition 2", 2, 0, 0}, {"outside the scale range", 0, 1, 0}};
  for (const Case& c : cases) {
    SetInt(u"SystemEnvMgr", u"CJBKGP", c.compose);
    layer->scaleControl = ScaleDispControl{c.scaleCtrl, 1, 1};
    mark = server->Log().size();
    DrawThree();
    size_t links = 0, tiles = 0;
    for (const std::string& t : Targets()) (t.find("/links/bbox.kml?BBOX=") == 0 ? links : tiles) += 1;
    EXPECT_EQ(links, c.requests) << c.name;
    EXPECT_EQ(tiles, 0u) << c.name;
  }
}

}  // namespace
