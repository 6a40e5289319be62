// The agency's vector tiles under the wide-area steps, against the loopback tile server:
// the zoom that loads them, the slots of the themes, the tile's URL, file and registered
// name, 404s remembered, one-at-a-time and queued downloads, and the painter's transform.
#include <filesystem>

#include "online/tiles/CJVectorTile.h"
#include "online/widearea/VltWaLine.h"
#include "render/background/webmaps/VltVectorTiles.h"
#include "support/GeoJsonTileReaderDouble.h"
#include "tests/render/TileTestSupport.h"

namespace {

using trh_test::Collection;
using trh_test::Feature;
using Fault = trh_test::LoopbackTileServer::Fault;

class VectorTilesTest : public tile_test::TileDrawTest {
 protected:
  static constexpr int kX = 58205, kY = 25803;

  void SetUp() override {
    TileDrawTest::SetUp();
    CJSetVectorTileReader(std::make_shared<trh_test::GeoJsonTileReaderDouble>());
    set = std::make_unique<VltWaLine>();
    project.wideAreaLines = set.get();
    layer->vectorTiles = kVectorTileRoads;
    drawer = [](VltPaint& paint) { VltDrawVectorTiles(paint); };
    Serve("experimental_rdcl", kX, kY, Feature("LineString", "[[139.7,35.6],[139.71,35.61]]", {{"rdCtg", "国道"}}));
    Serve("experimental_rvrcl", kX, kY, Feature("LineString", "[[139.7,35.6],[139.71,35.61]]", {{"type", "河川中心線"}}));
  }
  void TearDown() override {
    project.wideAreaLines = nullptr;
    set.reset();
    TileDrawTest::TearDown();
  }
  void Serve(const std::string& theme, int x, int y, const std::string& feature) {
    server->SetAnswer(Target(theme, x, y), Collection({feature}), "application/json");
  }
  static std::string Target(const std::string& theme, int x, int y) {
    return "/xyz/" + theme + "/16/" + std::to_string(x) + "/" + std::to_string(y) + ".geojson";
  }
  // Draws a 256-pixel view of one tile of zoom z inside tile (kX, kY) of zoom 16.
  tile_test::Shot DrawAtZoom(int z) {
    const double scale = std::ldexp(1.0, z - 16);
    return Draw(TileBox(z, kX * scale, kY * scale, kX * scale + 1, kY * scale + 1), 256, 256);
  }
  std::filesystem::path TileFile() const {
    return std::filesystem::path(KwUtf16ToUtf8(CJCacheFolder4(nullptr))) / "rdcl.geojson" / "16" /
           std::to_string(kX) / ("rdcl.geojson_16_" + std::to_string(kX) + "_" + std::to_string(kY) + ".geojson");
  }
  VltWvecSlot* Slot(const char16_t* name) const {
    const int32_t i = set->FindSlot(name);
    return i >= 0 ? set->GetSlot(i) : nullptr;
  }
  std::unique_ptr<VltWaLine> set;
};

TEST_F(VectorTilesTest, OnlyViewsAtZoomSixteenOrFinerLoadTheZoomSixteenTiles) {
  struct Case {
    int zoom;
    size_t requests;
  } cases[] = {{15, 0}, {16, 1}, {17, 1}, {18, 1}};
  for (const Case& c : cases) {
    ForgetTiles();
    set = std::make_unique<VltWaLine>();
    project.wideAreaLines = set.get();
    const size_t before = server->Log().size();
    const _FPOINT probe{139.70, 35.60, 0};
    const tile_test::Shot shot = DrawAtZoom(c.zoom);
    EXPECT_EQ(server->Log().size() - before, c.requests) << c.zoom;
    if (c.requests) EXPECT_EQ(server->Log().back().target, Target("experimental_rdcl", kX, kY)) << c.zoom;
    // The view transform is the one set up, whichever way the call returned.
    VltPaint fresh;
    POINT after{}, expected{};
    shot.paint->WorldToDevicePt(probe, after);
    const _FRECT box = TileBox(c.zoom, kX * std::ldexp(1.0, c.zoom - 16), kY * std::ldexp(1.0, c.zoom - 16),
                               kX * std::ldexp(1.0, c.zoom - 16) + 1, kY * std::ldexp(1.0, c.zoom - 16) + 1);
    const _ROTRECT view{(box.minx + box.maxx) / 2, (box.miny + box.maxy) / 2, box.maxx - box.minx,
                        box.maxy - box.miny, 0};
    fresh.Setup(nullptr, shot.surface->dc.get(), &project, view, _FRECT{0, 0, 256, 256}, _FRECT{0, 0, 256, 256}, 0, 96,
                2500);
    fresh.UpdateViewTransform();
    fresh.WorldToDevicePt(probe, expected);
    EXPECT_EQ(after.x, expected.x) << c.zoom;
    EXPECT_EQ(after.y, expected.y) << c.zoom;
  }
}

TEST_F(VectorTilesTest, TileIsFetchedIntoItsCacheFileAndRegisteredUnderItsKeyOnce) {
  for (int workers : {1, 50}) {
    ForgetTiles();
    set = std::make_unique<VltWaLine>();
    project.wideAreaLines = set.get();
    SetInt(u"SystemEnvMgr", u"CJMulti", workers);
    const std::string target = Target("experimental_rdcl", kX, kY);
    const size_t before = server->Count(target);
    DrawAtZoom(17);
    EXPECT_EQ(server->Count(target) - before, 1u) << workers;
    EXPECT_TRUE(std::filesystem::exists(TileFile())) << workers;
    VltWvecSlot* slot = Slot(u"道路中心線");
    ASSERT_TRUE(slot) << workers;
    EXPECT_EQ(slot->LayerSlave, 1);
    _VltLayerInfoSt info;
    const int32_t i = slot->FindLayerByName(KwFormat(u"rdcl.geojson_16_%d_%d", kX, kY), &info);
    ASSERT_GE(i, 0) << workers;
    EXPECT_EQ(slot->GetLayerInfoPath(&info), KwUtf8ToUtf16(TileFile().string()));
    // Registered with its file: the next paint asks nothing.
    DrawAtZoom(17);
    EXPECT_EQ(server->Count(target) - before, 1u) << workers;
    EXPECT_EQ(set->GetCacheSize(), 256);
    // A layer the cache let go of loads again from its file, styled as a road tile.
    set->ClearCache();
    std::shared_ptr<VltLayer> again = slot->LoadLayer(i, nullptr);
    ASSERT_TRUE(again) << workers;
    ASSERT_TRUE(again->GetRenderName(kVltKindArc));
    EXPECT_EQ(*again->GetRenderName(kVltKindArc), u"CJVEC");
  }
}

TEST_F(VectorTilesTest, ThemeSwitchesChooseTheirSlotsAndALoneEmptySlotTakesTheFirstName) {
  SetInt(u"SystemEnvMgr", u"WalineSlotNum", 1);
  set = std::make_unique<VltWaLine>();
  project.wideAreaLines = set.get();
  ASSERT_EQ(set->GetSlotCount(), 1);
  layer->vectorTiles = kVectorTileRoads | kVectorTileRivers;
  SetInt(u"SystemEnvMgr", u"CJMulti", 1);
  DrawAtZoom(16);
  EXPECT_EQ(set->GetSlotCount(), 2);
  EXPECT_EQ(set->GetSlot(0)->GetName(), u"道路中心線");
  EXPECT_EQ(set->GetSlot(1)->GetName(), u"河川中心線");
  EXPECT_FALSE(Slot(u"鉄道中心線"));
  EXPECT_EQ(set->GetSlot(1)->GetItemCount(), 1);
  EXPECT_EQ(server->Count(Target("experimental_railcl", kX, kY)), 0u);
}

TEST_F(VectorTilesTest, TileAnswered404IsNotAskedAgainAndLeavesNoFile) {
  for (int workers : {1, 50}) {
    ForgetTiles();
    layer = std::make_unique<VltCJBK>();
    layer->vectorTiles = kVectorTileRoads;
    set = std::make_unique<VltWaLine>();
    project.wideAreaLines = set.get();
    SetInt(u"SystemEnvMgr", u"CJMulti", workers);
    const std::string target = Target("experimental_rdcl", kX, kY);
    server->Script(target, {Fault::NotFound});
    const size_t before = server->Count(target);
    DrawAtZoom(17);
    DrawAtZoom(17);
    EXPECT_EQ(server->Count(target) - before, 1u) << workers;
    EXPECT_TRUE(layer->IsMissingVectorTile(KwUtf8ToUtf16(server->Url(target)))) << workers;
    EXPECT_FALSE(std::filesystem::exists(TileFile())) << workers;
  }
}

TEST_F(VectorTilesTest, FailedDownloadIsCountedLeavesNoFileAndIsTriedAgain) {
  SetInt(u"SystemEnvMgr", u"CJMulti", 1);
  const std::string target = Target("experimental_rdcl", kX, kY);
  server->Script(target, {Fault::ServerError});
  const tile_test::Shot first = DrawAtZoom(17);
  EXPECT_EQ(first.paint->GetHttpFailureCount(500), 1);
  EXPECT_FALSE(std::filesystem::exists(TileFile()));
  EXPECT_EQ(set->GetSlot(set->FindSlot(u"道路中心線"))->GetItemCount(), 0);
  DrawAtZoom(17);
  EXPECT_EQ(server->Count(target), 2u);
  EXPECT_TRUE(std::filesystem::exists(TileFile()));
}

}  // namespace

namespace {

TEST_F(VectorTilesTest, ALocalFolderThatIsItselfTheTileRootKeepsTheTilesInsideIt) {
  // Bit 0x10: the folder is the tile root; the tiles lie below it, never beside it.
  const std::filesystem::path root = File("tiles");
  const std::filesystem::path tile = root / "rdcl.geojson" / "16" / std::to_string(kX) /
                                     ("rdcl.geojson_16_" + std::to_string(kX) + "_" + std::to_string(kY) + ".geojson");
  WriteText(tile, Collection({Feature("LineString", "[[139.7,35.6],[139.71,35.61]]", {{"rdCtg", "国道"}})}));
  layer->SetLocalMode(KwUtf8ToUtf16(root.string()), 1 | VltCJBK::kLocalRootIsFolder);
  SetInt(u"SystemEnvMgr", u"CJMulti", 1);
  DrawAtZoom(17);
  EXPECT_EQ(server->Count(Target("experimental_rdcl", kX, kY)), 0u);
  VltWvecSlot* slot = Slot(u"道路中心線");
  ASSERT_TRUE(slot);
  _VltLayerInfoSt info;
  ASSERT_GE(slot->FindLayerByName(KwFormat(u"rdcl.geojson_16_%d_%d", kX, kY), &info), 0);
  EXPECT_EQ(slot->GetLayerInfoPath(&info), KwUtf8ToUtf16(tile.string()));
}

TEST_F(VectorTilesTest, WorkingOfflineFetchesNoTileTheLocalFolderLacks) {
  // The tile's folder is there, its file is not.
  const std::filesystem::path root = File("offline");
  std::filesystem::create_directories(root / "CJ4" / "rdcl.geojson" / "16" / std::to_string(kX));
  layer->SetLocalMode(KwUtf8ToUtf16(root.string()), 1);
  for (int workers : {1, 50}) {
    SetInt(u"SystemEnvMgr", u"CJMulti", workers);
    DrawAtZoom(17);
    EXPECT_EQ(server->Log().size(), 0u) << workers;
  }
}

}  // namespace
