// The web tile commands over a fake document: what they change in the project, the sub view
// and the application's project, and which closing steps they ask for.
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/tiles/RasterTileLinks.h"
#include "app/tiles/TileCommands.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"

namespace {

class FakeTileDoc : public TileDocPort {
 public:
  VltMgr* project = nullptr;
  VltMgr* app = nullptr;
  bool sub = false;
  int redraws = 0, resets = 0, indexMaps = 0, layersBars = 0, trees = 0;
  std::vector<int32_t> zoomBars, backgroundItems;
  std::vector<KwString> popups, messages;
  // Dialog answers.
  bool ok = true;
  int32_t dialogWord = 0;
  std::vector<CJZoomMapTable> catalogResult;
  std::vector<CJKmlLink> linkResult;
  bool linkResultSet = false;
  std::vector<bool> downloaded;
  std::vector<KwString> clearedSlots;
  KwString kmlPath;
  int32_t kmlRead = 1;
  std::vector<KmlLinkPair> kmlPairs;
  int32_t wmtsIndex = -1;

  VltMgr* Project() override { return project; }
  VltMgr* AppProject() override { return app; }
  bool ActiveIsSubView() override { return sub; }
  void Redraw() override { ++redraws; }
  void ResetView() override { ++resets; }
  void RefreshZoomBar(int32_t m) override { zoomBars.push_back(m); }
  void RefreshIndexMap() override { ++indexMaps; }
  void RefreshLayersBar() override { ++layersBars; }
  void RefreshLayerTree() override { ++trees; }
  void AddBackgroundItem(int32_t index) override { backgroundItems.push_back(index); }
  void Popup(const KwString& t) override { popups.push_back(t); }
  void Message(const KwString& t) override { messages.push_back(t); }
  bool RunGridDialog(TileGridChoice& c) override {
    c.mapWord = dialogWord;
    c.cityCode = 13101;
    return ok;
  }
  bool RunMapSetDialog(int32_t& word, int32_t& names) override {
    word = dialogWord;
    names = 0;
    return ok;
  }
  bool RunBandDialog(int32_t& word, int32_t&) override {
    word = dialogWord;
    return ok;
  }
  bool RunCatalogDialog(std::vector<CJZoomMapTable>& set) override {
    set = catalogResult;
    return ok;
  }
  bool RunLinkListDialog(VltMgr&, std::vector<CJKmlLink>& links) override {
    if (linkResultSet) links = linkResult;
    return ok;
  }
  bool RunRasterUrlDialog(CJKmlLink& link) override {
    link.url = u"https://example.org/tiles/";
    link.title = TitleFromUrl(link.url);
    return ok;
  }
  int32_t RunWmtsSetup(VltMgr&) override { return wmtsIndex; }
  int32_t DownloadTileSet(VltMgr&) override { return ok ? 1 : 0; }
  std::vector<bool> DownloadedSetsHidden(VltMgr&) override { return downloaded; }
  void SetDownloadedSetsHidden(VltMgr&, bool hidden) override { downloaded.assign(downloaded.size(), hidden); }
  void ClearVectorSlot(VltMgr&, const KwString& name) override { clearedSlots.push_back(name); }
  bool HasKmlReader() override { return kmlRead >= 0; }
  KwString AskKmlLinkFile() override { return kmlPath; }
  int32_t ReadKmlNetworkLinks(const KwString&, std::vector<KmlLinkPair>& out) override {
    out = kmlPairs;
    return kmlRead;
  }
};

VltMgr* NewTileProject() {
  VltMgr* p = VltMgr::NewPlain();
  auto layer = std::make_unique<VltCJBK>();
  CJSetSystemProjectTiles(*layer);
  p->Held().webTiles = std::move(layer);
  auto second = std::make_unique<VltCJBK>();
  CJSetSystemProjectTiles(*second);
  p->Held().webTiles2 = std::move(second);
  auto* subMode = new VltDispMode();
  static_cast<VltBase*>(subMode)->SetName(u"@SubView");
  p->AddDispMode(subMode, true);
  p->ClearModified();
  return p;
}

uint8_t BkMapMode(VltDispMode* mode) { return mode ? mode->Block()[DispModeBlockAt::AgencyTileMode] : 255; }

class TileCommandsTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    project.reset(NewTileProject());
    app.reset(NewTileProject());
    doc.project = project.get();
    doc.app = app.get();
    TileCommands::ResetVectorPopupForTest();
  }
  void TearDown() override {
    project.reset();
    app.reset();
    AppRuntimeTest::TearDown();
  }
  VltCJBK& Main() { return *MainTileLayer(project.get()); }
  VltCJBK& Sub() { return *SubTileLayer(project.get()); }
  VltCJBK& App() { return *MainTileLayer(app.get()); }

  std::unique_ptr<VltMgr> project, app;
  FakeTileDoc doc;
  TileCommands commands{doc};
};

TEST_F(TileCommandsTest, DisplayOffTwiceRestoresTheEarlierModeAndNeverOffGivesTwenty) {
  // Never switched off in this settings store: switching on gives the XYZ mode.
  Main().tileMode = 0;
  EXPECT_EQ(commands.OnBkMapSettings(29), 1);
  EXPECT_EQ(Main().tileMode, 20);

  Main().tileMode = 33;
  EXPECT_EQ(commands.OnBkMapSettings(29), 1);
  EXPECT_EQ(Main().tileMode, 0);
  EXPECT_EQ(project->GetKeyInt(u"@LastGM", -1), 33);
  EXPECT_EQ(KwGetProfileInt(u"TRDOC", u"LastGM", -1), 33);
  EXPECT_EQ(App().tileMode, 0);
  EXPECT_EQ(BkMapMode(project->GetDispMode()), 0);
  EXPECT_EQ(commands.OnBkMapSettings(29), 1);
  EXPECT_EQ(Main().tileMode, 33);
  EXPECT_EQ(App().tileMode, 33);
  EXPECT_EQ(BkMapMode(app->GetDispMode()), 33);
  EXPECT_TRUE(project->IsModified());
  EXPECT_EQ(doc.layersBars, 3);
}

TEST_F(TileCommandsTest, LayersPanelHideClearsTheMapWordsAndKeepsTheRememberedMode) {
  KwWriteProfileInt(u"TRDOC", u"LastGM", 31);
  Main().tileMode = 20;
  Main().xyzMapWord = 20;
  Main().zoomBandWord = 0x43210;
  EXPECT_EQ(commands.OnBkMapSettings(19), 1);
  EXPECT_EQ(Main().tileMode, 0);
  EXPECT_EQ(Main().xyzMapWord, 0);
  EXPECT_EQ(Main().zoomBandWord, 0);
  EXPECT_EQ(KwGetProfileInt(u"TRDOC", u"LastGM", -1), 31);
  EXPECT_EQ(project->GetKeyInt(u"@LastGM", -1), -1);
}

TEST_F(TileCommandsTest, PresetKindOnTheSubViewChangesOnlyItsLayerAndDisplayMode) {
  doc.sub = true;
  Main().tileMode = 31;
  App().tileMode = 31;
  ASSERT_GE(Sub().zoomMapTables.size(), 4u);
  EXPECT_EQ(commands.OnBkMapKind(2), 1);
  EXPECT_EQ(Sub().tileMode, 33);
  EXPECT_EQ(Sub().zoomMapTables[0], Sub().zoomMapTables[3]);
  EXPECT_EQ(BkMapMode(project->FindDispModeByName(u"@SubView")), 33);
  EXPECT_EQ(Main().tileMode, 31);
  EXPECT_EQ(App().tileMode, 31);
  EXPECT_FALSE(app->IsModified());
  EXPECT_NE(BkMapMode(project->GetDispMode()), 33);

  // On the main view the mode (not the patterns) goes to the application's project.
  doc.sub = false;
  App().zoomMapTables.resize(1);
  EXPECT_EQ(commands.OnBkMapKind(1), 1);
  EXPECT_EQ(Main().tileMode, 32);
  EXPECT_EQ(App().tileMode, 32);
  EXPECT_EQ(App().zoomMapTables.size(), 1u);
  EXPECT_TRUE(app->IsModified());
}

TEST_F(TileCommandsTest, ResultCodesOfTheFailures) {
  const int32_t patterns = int32_t(Main().zoomMapTables.size());
  EXPECT_EQ(commands.OnBkMapKind(patterns - 1), -1);
  EXPECT_EQ(commands.OnBkMapKind(-1), -1);
  EXPECT_FALSE(project->IsModified());

  doc.ok = false;
  EXPECT_EQ(commands.OnBkMapSettings(30), 9);
  EXPECT_EQ(commands.OnBkMapSettings(20), 9);
  EXPECT_EQ(commands.OnTileSetup(), 9);
  EXPECT_EQ(commands.OnTileMode(0), 9);
  EXPECT_EQ(commands.OnTileLinkSettings(), 9);
  EXPECT_EQ(commands.OnBkMapDownload(), -3);
  EXPECT_FALSE(project->IsModified());
  EXPECT_EQ(doc.redraws, 0);

  // An unchanged link list changes nothing.
  doc.ok = true;
  EXPECT_EQ(commands.OnTileLinkSettings(), -4);
  EXPECT_FALSE(project->IsModified());
  EXPECT_EQ(doc.redraws, 0);

  doc.project = nullptr;
  for (auto call : std::initializer_list<std::function<int32_t()>>{
           [&] { return commands.OnTileSetup(); }, [&] { return commands.OnTileMode(1); },
           [&] { return commands.OnBkMapSettings(29); }, [&] { return commands.OnBkMapKind(0); },
           [&] { return commands.OnBkMapSelect(3); }, [&] { return commands.OnBkMapDisplayMode(1); },
           [&] { return commands.OnToggleTileOption(); }, [&] { return commands.OnTileLinkSettings(); },
           [&] { return commands.OnBkMapShowDownloaded(); }, [&] { return commands.OnVectorTileAutoDownload(41151); },
           [&] { return commands.OnRasterUrl(); }, [&] { return commands.OnLoadRasterKmlLink(); }})
    EXPECT_EQ(call(), -2);
}

TEST_F(TileCommandsTest, FadeMarksOnlyTheApplicationsProject) {
  EXPECT_EQ(commands.OnBkMapSelect(4), 1);
  EXPECT_EQ(Main().whitening, 40);
  EXPECT_EQ(App().whitening, 40);
  EXPECT_FALSE(project->IsModified());
  EXPECT_TRUE(app->IsModified());
  EXPECT_EQ(doc.redraws, 1);
  EXPECT_EQ(TileCommandCheck(&Main(), 41234), 1);
  EXPECT_EQ(TileCommandCheck(&Main(), 41233), 0);
}

TEST_F(TileCommandsTest, ZoomEffectTogglesTheActiveViewsLayerWithoutRedraw) {
  doc.sub = true;
  EXPECT_EQ(commands.OnBkMapDisplayMode(10), 1);
  EXPECT_EQ(Sub().zoomEffect, 1);
  EXPECT_EQ(Main().zoomEffect, 0);
  EXPECT_EQ(App().zoomEffect, 0);
  EXPECT_EQ(doc.redraws, 0);
  EXPECT_TRUE(project->IsModified());
  EXPECT_EQ(commands.OnBkMapDisplayMode(10), 1);
  EXPECT_EQ(Sub().zoomEffect, 0);
}

TEST_F(TileCommandsTest, MonotoneSteps) {
  const struct {
    int32_t t, mono, contrast;
  } cases[] = {{1, 1, 0}, {2, 1, 20}, {3, 1, 40}, {4, 1, 60}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(commands.OnBkMapDisplayMode(c.t), 1);
    EXPECT_EQ(Main().monotone, c.mono) << c.t;
    EXPECT_EQ(Main().contrastReduction, c.contrast) << c.t;
    EXPECT_EQ(App().contrastReduction, c.contrast) << c.t;
  }
  EXPECT_EQ(commands.OnBkMapDisplayMode(5), -1);
}

TEST_F(TileCommandsTest, ShowDownloadedHidesAllWhenTheFirstIsShownElseShowsAll) {
  doc.downloaded = {false, false, true};
  EXPECT_EQ(commands.OnBkMapShowDownloaded(), 1);
  EXPECT_EQ(doc.downloaded, (std::vector<bool>{true, true, true}));
  doc.downloaded = {true, false, true};
  EXPECT_EQ(commands.OnBkMapShowDownloaded(), 1);
  EXPECT_EQ(doc.downloaded, (std::vector<bool>{false, false, false}));
  doc.downloaded.clear();
  EXPECT_EQ(commands.OnBkMapShowDownloaded(), 1);
}

TEST_F(TileCommandsTest, VectorSwitchesShowThePopupOnceAndClearTurnsAllOff) {
  EXPECT_EQ(commands.OnVectorTileAutoDownload(41151), 1);
  EXPECT_EQ(Main().vectorTiles, 1);
  EXPECT_EQ(doc.popups.size(), 1u);
  EXPECT_EQ(commands.OnVectorTileAutoDownload(41151), 1);  // off: no popup, no redraw
  EXPECT_EQ(Main().vectorTiles, 0);
  EXPECT_EQ(doc.redraws, 1);
  EXPECT_EQ(commands.OnVectorTileAutoDownload(41152), 1);
  EXPECT_EQ(commands.OnVectorTileAutoDownload(41153), 1);
  EXPECT_EQ(Main().vectorTiles, 6);
  EXPECT_EQ(doc.popups.size(), 1u);
  EXPECT_EQ(commands.OnVectorTileAutoDownload(41150), 1);
  EXPECT_EQ(Main().vectorTiles, 0);
  EXPECT_EQ(doc.clearedSlots, (std::vector<KwString>{u"道路中心線", u"鉄道中心線", u"河川中心線"}));
}

TEST_F(TileCommandsTest, MapSetKeepsANonZeroWordAndFillsInTheDefault) {
  Main().mapSetWord = 0x123;
  EXPECT_EQ(commands.OnTileMode(3), 1);
  EXPECT_EQ(Main().mapSetWord, 0x123);
  EXPECT_EQ(Main().mapSetNumber, 3);
  EXPECT_EQ(Main().tileMode, 10);
  EXPECT_EQ(App().mapSetWord, 0x123);
  Main().mapSetWord = 0;
  EXPECT_EQ(commands.OnTileMode(5), 1);
  EXPECT_EQ(Main().mapSetWord, 1040);
  EXPECT_EQ(BkMapMode(app->GetDispMode()), 10);
  EXPECT_EQ(doc.resets, 0);

  doc.dialogWord = 0x214;
  EXPECT_EQ(commands.OnTileMode(0), 1);
  EXPECT_EQ(Main().mapSetWord, 0x214);
  EXPECT_EQ(Main().mapSetNumber, 0);
  EXPECT_EQ(Main().showXyzTileNames, 0);
  EXPECT_EQ(doc.zoomBars, (std::vector<int32_t>{1}));
}

TEST_F(TileCommandsTest, DialogCommandsStoreTheirWords) {
  doc.dialogWord = 0x66666;
  EXPECT_EQ(commands.OnBkMapSettings(20), 1);
  EXPECT_EQ(Main().zoomBandWord, 0x66666);
  EXPECT_EQ(Main().xyzMapWord, 20);
  EXPECT_EQ(Main().tileMode, 20);
  EXPECT_EQ(App().zoomBandWord, 0x66666);

  doc.dialogWord = 0x4431;
  EXPECT_EQ(commands.OnTileSetup(), 1);
  EXPECT_EQ(Main().gridMapWord, 0x4431);
  EXPECT_EQ(Main().substituteMap, 13101);
  EXPECT_EQ(Main().tileMode, 1);
  EXPECT_EQ(App().gridMapWord, 0x4431);
  EXPECT_EQ(BkMapMode(project->GetDispMode()), 1);

  CJZoomMapTable edited;
  edited.SetStandard();
  edited.zooms[5] = {u"pale"};
  doc.catalogResult = {edited};
  EXPECT_EQ(commands.OnBkMapSettings(30), 1);
  EXPECT_EQ(Main().zoomMapTables, doc.catalogResult);
  EXPECT_EQ(App().zoomMapTables, doc.catalogResult);
  EXPECT_EQ(Main().tileMode, 30);
  EXPECT_EQ(TileCommandCheck(&Main(), 41241), 1);
}

TEST_F(TileCommandsTest, CursorElevationMirrorsIntoTheApplication) {
  EXPECT_EQ(commands.OnToggleTileOption(), 1);
  EXPECT_EQ(Main().elevationOption, 1);
  EXPECT_EQ(App().elevationOption, 1);
  EXPECT_EQ(doc.redraws, 0);
}

TEST_F(TileCommandsTest, LinkCommandsAppendAndReportTheBackgroundItem) {
  Main().tileLinks.clear();
  EXPECT_EQ(commands.OnRasterUrl(), 1);
  ASSERT_EQ(Main().tileLinks.size(), 1u);
  EXPECT_EQ(Main().tileLinks[0].title, u"tiles");
  EXPECT_EQ(doc.backgroundItems, (std::vector<int32_t>{0}));
  EXPECT_FALSE(project->IsModified());

  doc.wmtsIndex = 2;
  EXPECT_EQ(commands.OnWmtsSetup(), 1);
  ASSERT_EQ(Main().tileLinks.size(), 2u);
  EXPECT_EQ(Main().tileLinks[1].url, u"@WMTS");
  EXPECT_EQ(Main().tileLinks[1].third, u"2");
  EXPECT_EQ(LinkColumnText(Main().tileLinks[1], 1), u"@WMTS");
  EXPECT_EQ(LinkColumnText(Main().tileLinks[1], 2), u"2");

  // A changed list from the list dialog replaces the layer's.
  doc.linkResult = {Main().tileLinks[1]};
  doc.linkResultSet = true;
  EXPECT_EQ(commands.OnTileLinkSettings(), 1);
  EXPECT_EQ(Main().tileLinks.size(), 1u);
  EXPECT_EQ(doc.trees, 1);
  EXPECT_TRUE(project->IsModified());
}

TEST_F(TileCommandsTest, KmlLinkFileCommand) {
  Main().tileLinks.clear();
  EXPECT_EQ(commands.OnLoadRasterKmlLink(), -1);  // no file chosen
  doc.kmlPath = u"/data/links/RoadMap.kml";
  doc.kmlPairs = {{u"a", u"file:///x"},
                  {u"b", u"https://h/p?BASEURL=https%3A%2F%2Ft.example%2Fortho%2F&IMAGETYPE=jpg&ZMIN=%202&ZMAX=17"}};
  EXPECT_EQ(commands.OnLoadRasterKmlLink(), 1);
  ASSERT_EQ(Main().tileLinks.size(), 1u);
  const CJKmlLink& link = Main().tileLinks[0];
  EXPECT_EQ(link.title, u"RoadMap");
  EXPECT_EQ(link.url, u"https://t.example/ortho/");
  EXPECT_EQ(link.third, u".jpg");
  EXPECT_EQ(link.lowestZoom, 2);
  EXPECT_EQ(link.highestZoom, 17);
  EXPECT_EQ(link.opacity, 255);
  EXPECT_EQ(link.kind, 0);

  doc.kmlPairs = {{u"a", u"file:///x"}};
  EXPECT_EQ(commands.OnLoadRasterKmlLink(), -1);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0], u"/data/links/RoadMap.kml\r\n 有効なKMLリンクを解析できませんでした");
  doc.kmlRead = 0;
  EXPECT_EQ(commands.OnLoadRasterKmlLink(), -1);
  EXPECT_EQ(doc.messages.back(), u"/data/links/RoadMap.kml を読み込めませんでした");
  doc.kmlRead = -1;
  EXPECT_EQ(commands.OnLoadRasterKmlLink(), -1);
  EXPECT_EQ(doc.messages.back(), u"KML reading is not available");
  EXPECT_EQ(Main().tileLinks.size(), 1u);
}

TEST(TileTreeCommands, TheWebTileItemsEntriesReachTheirHandlers) {
  const struct {
    int32_t id;
    const char16_t* entry;
    int32_t value;
  } cases[] = {{10040, u"OnBkMapKind", 0},     {10043, u"OnBkMapKind", 3},  {10031, u"OnBkMapSettings", 20},
               {10002, u"OnBkMapSettings", 19}, {10100, u"OnBkMapSelect", 0}, {10108, u"OnBkMapSelect", 8},
               {10001, nullptr, 0},            {10009, nullptr, 0}};
  for (const auto& c : cases) {
    KwString entry;
    int32_t value = -1;
    EXPECT_EQ(TileTreeCommandOf(c.id, entry, value), c.entry != nullptr) << c.id;
    if (c.entry) {
      EXPECT_EQ(entry, c.entry) << c.id;
      EXPECT_EQ(value, c.value) << c.id;
    }
  }
}

TEST(TileKindLabels, NamesFirstThenPatternTitlesAndNothingBeyondThePatterns) {
  VltCJBK layer;
  CJSetSystemProjectTiles(layer);
  layer.zoomMapTables.push_back(layer.zoomMapTables[1]);
  layer.zoomMapTables.back().title = u"私の地図";
  EXPECT_EQ(TileKindLabel(&layer, 0), u"標準");
  EXPECT_EQ(TileKindLabel(&layer, 3), u"写真");
  EXPECT_EQ(TileKindLabel(&layer, 4), u"私の地図");
  EXPECT_EQ(TileKindLabel(&layer, 5), u"");
}

}  // namespace
