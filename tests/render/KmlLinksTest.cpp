// The web tile layer's KML network links and bounding-box links over the loopback server,
// read by a stand-in KML reader; the cocotile information and relative hrefs.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KwTempFile.h"
#include "online/tiles/CJCocoTiles.h"
#include "render/background/tiles/VltTileDrawers.h"
#include "tests/render/KmlReaderDouble.h"
#include "tests/render/TileTestSupport.h"

namespace {

using tile_test::Shot;
using trh_test::LoopbackTileServer;

// The view and an overlay box inside it (degrees).
const _FRECT kView{139.0, 35.0, 139.4, 35.2};
const _FRECT kBox{139.1, 35.05, 139.3, 35.15};
const _FPOINT kInside{139.2, 35.1, 0};

class KmlLinksTest : public tile_test::TileDrawTest {
 protected:
  void SetUp() override {
    TileDrawTest::SetUp();
    std::filesystem::create_directories(File("files"));
    std::filesystem::create_directories(File("tmp"));
    KwSetTempFolderForTesting(U(File("tmp").string() + "/"));
    LoopbackTileServer::Options options;
    options.tileSize = 256;
    options.fixtures = File("files");
    server = std::make_unique<LoopbackTileServer>(options);
    KwWriteProfileString(u"CJBK", u"UrlBase43", U(server->Url("/xyz/")).c_str());
    SetInt(u"SystemEnvMgr", u"CJBKGP", 0);
    layer->tileMode = 0;
    mode.Block()[DispModeBlockAt::AgencyTileMode] = 0;
    counters = kml_test::InstallReader(*m_runtime);
    drawer = [this](VltPaint& paint) { drawers.DrawCJTiles2(paint); };
  }
  void TearDown() override {
    KwSetTempFolderForTesting(KwString());
    TileDrawTest::TearDown();
  }

  // A link of the layer to the fixture of that name.
  CJNetworkLink& AddLink(int kind, const std::string& name, const char16_t* title, int opacity = 255) {
    CJNetworkLink& link = layer->networkLinks.emplace_back();
    link.shown = 1;
    link.kind = kind;
    link.opacity = opacity;
    link.title = title;
    link.url = U(server->Url("/files/" + name));
    return link;
  }
  void Fixture(const std::string& name, const std::string& text) { WriteText(File("files") / name, text); }
  // An overlay line showing the tile (5, x, y) of the loopback server over the box.
  std::string Overlay(int x, int y, const char* name, const _FRECT& box = kBox) const {
    char line[512];
    std::snprintf(line, sizeof line, "overlay %.6f %.6f %.6f %.6f 0 0 0 0 %s %s\n", box.minx, box.miny, box.maxx,
                  box.maxy, server->Url("/xyz/std/5/" + std::to_string(x) + "/" + std::to_string(y) + ".png").c_str(),
                  name);
    return line;
  }
  size_t Requests(const std::string& part) const {
    size_t n = 0;
    for (const auto& r : server->Log()) n += r.target.find(part) != std::string::npos;
    return n;
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(File("tmp")); }
  Shot DrawView() { return Draw(kView, 400, 200); }

  VltTileDrawers drawers;
  std::shared_ptr<kml_test::ReaderDouble::Counters> counters;
};

TEST_F(KmlLinksTest, ABboxLinkDrawsItsOverlaysFromTheCachesNextTimeAndAFailureLeavesNoFile) {
  Fixture("bbox.kml", Overlay(1, 2, "ov"));
  AddLink(CJNetworkLink::kKindBbox, "bbox.kml", u"Bbox");
  Shot shot = DrawView();
  EXPECT_EQ(shot.At(kInside), LoopbackTileServer::TileColour(5, 1, 2));
  EXPECT_EQ(Requests("/files/bbox.kml?BBOX=139.0"), 1u);
  EXPECT_EQ(layer->attributionTitle, u"Bbox");
  EXPECT_TRUE(TempFolderEmpty());
  // The image again: from the memory cache, then after a restart from the "kml" cache file.
  DrawView();
  CJMemCacheClear();
  shot = DrawView();
  EXPECT_EQ(shot.At(kInside), LoopbackTileServer::TileColour(5, 1, 2));
  EXPECT_EQ(Requests("/xyz/std/5/1/2.png"), 1u);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KwUtf16ToUtf8(CJCacheFolder4(nullptr))) / "kml"));
  // A service answering 500 draws nothing and leaves no temporary file.
  server->Script("/files/bbox.kml", {LoopbackTileServer::Fault::ServerError});
  CJMemCacheClear();
  layer->attributionTitle.clear();
  VltPaint paint;
  EXPECT_EQ(layer->DrawBboxLink(paint, layer->networkLinks[0].url, kView, 255), 0);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(KmlLinksTest, ANestedLinkThatDrawsHidesTheOuterDocument) {
  Fixture("inner.kml", Overlay(3, 4, "inner"));
  Fixture("outer.kml", "feature\nlink 0 0 0 0 0 inner.kml\n" + Overlay(1, 2, "outer"));
  AddLink(CJNetworkLink::kKindKml, "outer.kml", u"Outer");
  Shot shot = DrawView();
  EXPECT_EQ(shot.At(kInside), LoopbackTileServer::TileColour(5, 3, 4));
  EXPECT_EQ(counters->projects, 0);
  EXPECT_EQ(Requests("/xyz/std/5/1/2.png"), 0u);
  EXPECT_EQ(layer->attributionTitle, u"inner");  // the last overlay's name stands for the link
  EXPECT_TRUE(TempFolderEmpty());
  // When the nested document cannot be had, the outer one draws its features and overlay.
  std::filesystem::remove(File("files") / "inner.kml");
  shot = DrawView();
  EXPECT_EQ(shot.At(kInside), LoopbackTileServer::TileColour(5, 1, 2));
  EXPECT_EQ(counters->projects, 1);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(KmlLinksTest, ARegionTooSmallOnScreenEndsTheWalkOfNestedLinks) {
  // The first region is about 20 pixels wide with a minimum of 64: neither it nor the
  // large one after it is drawn; the document's own overlay is.
  Fixture("big.kml", Overlay(3, 4, "big"));
  Fixture("outer.kml", "link 139.1 35.05 139.12 35.07 64 small.kml\nlink 139.0 35.0 139.4 35.2 0 big.kml\n" +
                           Overlay(1, 2, "outer"));
  AddLink(CJNetworkLink::kKindKml, "outer.kml", u"Outer");
  const Shot shot = DrawView();
  EXPECT_EQ(Requests("small.kml"), 0u);
  EXPECT_EQ(Requests("big.kml"), 0u);
  EXPECT_EQ(shot.At(kInside), LoopbackTileServer::TileColour(5, 1, 2));
}

TEST_F(KmlLinksTest, OpacityTitlesAndEscape) {
  Fixture("a.kml", Overlay(1, 2, "a"));
  Fixture("b.kml", Overlay(3, 4, "b", _FRECT{139.0, 35.0, 139.05, 35.03}));
  AddLink(CJNetworkLink::kKindBbox, "a.kml", u"First", 128);
  AddLink(CJNetworkLink::kKindBbox, "b.kml", u"Second");
  const Shot shot = DrawView();
  // Alpha 128 over the white paper.
  const uint32_t c = LoopbackTileServer::TileColour(5, 1, 2);
  const int64_t got = shot.At(kInside);
  for (int s : {0, 8, 16}) EXPECT_NEAR(double((got >> s) & 0xFF), (double((c >> s) & 0xFF) + 255) / 2, 2) << s;
  // Links are drawn from the last to the first; both titles, two blanks between.
  EXPECT_EQ(layer->attributionTitle, u"Second  First");
  // Escape stops KML links at their first test, but bounding-box links are still drawn.
  Fixture("k.kml", Overlay(1, 2, "k"));
  AddLink(CJNetworkLink::kKindKml, "k.kml", u"Kml");
  const size_t before = Requests("k.kml");
  VltPaint paint;
  paint.Cancel();
  EXPECT_EQ(layer->DrawKmlLink(paint, layer->networkLinks[2].url, kView, 255, 0), 0);
  EXPECT_EQ(Requests("k.kml"), before + 1);
  EXPECT_GT(layer->DrawBboxLink(paint, layer->networkLinks[0].url, kView, 255), 0);
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(KmlLinksTest, CocotilesAskEveryZoomAndSkipLevelsWithoutAnswer) {
  for (int z : {7, 12}) {
    double tx = 0, ty = 0;
    LonLatToTile(139.7, 35.68, z, &tx, &ty);
    server->Script("/xyz/cocotile/" + std::to_string(z) + "/" + std::to_string(int(tx)) + "/" + std::to_string(int(ty)) +
                       ".csv",
                   {LoopbackTileServer::Fault::NotFound});
  }
  std::map<int, std::vector<KwString>> levels;
  EXPECT_EQ(CJFetchCocoTiles(_FPOINT{139.7, 35.68, 0}, 5, 18, 0, levels), 12);
  EXPECT_EQ(Requests("/xyz/cocotile/"), 14u);
  EXPECT_EQ(levels.count(7), 0u);
  ASSERT_EQ(levels.count(5), 1u);
  EXPECT_EQ(levels[5], (std::vector<KwString>{u"cocotile", u"地図", u"5\n"}));
}

TEST(CJCollapseDotDot, RemovesEachParentStepWithTheSegmentBeforeIt) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"http://h/a/b/../c.kml", u"http://h/a/c.kml"},
      {u"http://h/a/b/c/../../d.kml", u"http://h/a/d.kml"},
      {u"http://h/a/../b/../c.kml", u"http://h/c.kml"},
      {u"a/../b.kml", u"/b.kml"},  // no "/" before the step: that part goes entirely
      {u"../b.kml", u"../b.kml"},  // a leading step is left alone
      {u"plain.kml", u"plain.kml"},
  };
  for (const auto& c : cases) EXPECT_EQ(CJCollapseDotDot(c.in), KwString(c.out)) << KwUtf16ToUtf8(c.in);
}

}  // namespace
