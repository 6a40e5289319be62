// The tile cache, the local mode and the proxy over a fake document: what the commands
// change in both tile layers, when they redraw, the cache dialog's statistics and folder
// buttons, and the proxy settings in their protected form.
#include <gtest/gtest.h>

#include "app/shell/AppMessages.h"
#include "app/tiles/TileCacheCommands.h"
#include "app/tiles/TileCommands.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "net/KwUserProtect.h"
#include "online/TileWebFixture.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"
#include "ui/base/KwUiServices.h"

namespace fs = std::filesystem;

namespace {

class FakeCachePort : public TileCachePort {
 public:
  VltMgr* project = nullptr;
  VltMgr* app = nullptr;
  int redraws = 0, indexMaps = 0, connectionTests = 0;
  bool ok = true, answers = true;
  LocalModeDlgData shown;  // what the dialog was given
  KwString chosenFolder;   // what the user leaves in the dialog (empty: unchanged)
  int32_t chosenDays = -1;
  ProxySetupValues proxy;

  VltMgr* Project() override { return project; }
  VltMgr* AppProject() override { return app; }
  void Redraw() override { ++redraws; }
  void RefreshIndexMap() override { ++indexMaps; }
  bool RunLocalModeDialog(LocalModeDlgData& data) override {
    shown = data;
    if (!chosenFolder.empty()) data.folder = chosenFolder;
    if (chosenDays >= 0) data.cacheDays = chosenDays;
    return ok;
  }
  bool RunProxyDialog(ProxySetupValues& values) override {
    values = proxy;
    return ok;
  }
  bool ConnectionAnswers() override {
    ++connectionTests;
    return answers;
  }
};

std::unique_ptr<VltMgr> NewProject() {
  std::unique_ptr<VltMgr> p(VltMgr::NewPlain());
  auto layer = std::make_unique<VltCJBK>();
  CJSetSystemProjectTiles(*layer);
  p->Held().webTiles = std::move(layer);
  p->ClearModified();
  return p;
}

class TileCacheCommandsTest : public TileWebTest {
 protected:
  void SetUp() override {
    TileWebTest::SetUp();
    project = NewProject();
    app = NewProject();
    port.project = project.get();
    port.app = app.get();
    messages = &KwInstallFake<KwFakeMessageBoxes>(KwGetUiServices().messageBoxes);
    folders = &KwInstallFake<KwFakeFileDialogs>(KwGetUiServices().fileDialogs);
    AppMessageWindowsOf().popup = [this](const KwString& text, uint32_t, int seconds) {
      popups.push_back(text);
      popupSeconds = seconds;
    };
  }
  void TearDown() override {
    AppMessageWindowsOf().popup = nullptr;
    project.reset();
    app.reset();
    TileWebTest::TearDown();
  }
  VltCJBK& Doc() { return *MainTileLayer(project.get()); }
  VltCJBK& App() { return *MainTileLayer(app.get()); }
  // Puts one tile into the memory cache.
  void FillMemoryCache() {
    CJMemCacheAdd(nullptr, u"/some/tile.png", std::make_unique<CJTileImage>(), 0);
    ASSERT_GT(CJMemCacheGet()->EntryCount(), 0u);
  }

  std::unique_ptr<VltMgr> project, app;
  FakeCachePort port;
  TileCacheCommands commands{port};
  KwFakeMessageBoxes* messages = nullptr;
  KwFakeFileDialogs* folders = nullptr;
  std::vector<KwString> popups;
  int popupSeconds = 0;
};

TEST_F(TileCacheCommandsTest, CacheSettingsOnlineWithoutNetworkTurnsLocalModeOnAtOk) {
  const KwString folder = U((m_dir / "tiles").string()) + u"/";
  port.chosenFolder = folder;
  port.chosenDays = 7;
  port.answers = false;
  FillMemoryCache();
  EXPECT_EQ(commands.OnCacheSettings(), 1);
  // The dialog showed the cache root (its "CJ4/" is the tile cache) and the layer's days.
  EXPECT_EQ(port.shown.folder, CJGetCacheRoot(nullptr));
  EXPECT_EQ(port.shown.localMode, 0);
  EXPECT_EQ(port.connectionTests, 1);
  for (VltCJBK* l : {&Doc(), &App()}) {
    EXPECT_EQ(l->IsLocalMode(), 1);
    EXPECT_EQ(l->GetLocalFolder(), folder);
    EXPECT_EQ(l->cacheDays, 7);
  }
  EXPECT_TRUE(project->IsModified());
  EXPECT_TRUE(app->IsModified());
  EXPECT_EQ(CJMemCacheGet()->EntryCount(), 0u);
  EXPECT_EQ(port.redraws, 1);
}

TEST_F(TileCacheCommandsTest, CacheSettingsKeepLocalModeAndCancelChangesNothing) {
  const KwString folder = U((m_dir / "local").string()) + u"/";
  for (VltCJBK* l : {&Doc(), &App()}) l->SetLocalMode(folder, 1);
  EXPECT_EQ(commands.OnCacheSettings(), 1);
  EXPECT_EQ(port.shown.folder, folder);
  EXPECT_EQ(port.shown.localMode, 1);
  // In local mode nothing is asked of the network, and the mode stays.
  EXPECT_EQ(port.connectionTests, 0);
  EXPECT_EQ(Doc().IsLocalMode(), 1);
  EXPECT_EQ(App().IsLocalMode(), 1);

  project->ClearModified();
  port.ok = false;
  port.chosenDays = 99;
  EXPECT_EQ(commands.OnCacheSettings(), 9);
  EXPECT_NE(Doc().cacheDays, 99);
  EXPECT_FALSE(project->IsModified());
}

TEST_F(TileCacheCommandsTest, LocalModeOnDoesNotRedrawAndOffRedrawsWithAnEmptyMemoryCache) {
  FillMemoryCache();
  EXPECT_EQ(commands.OnToggleLocalMode(), 1);
  EXPECT_EQ(Doc().IsLocalMode(), 1);
  EXPECT_EQ(App().IsLocalMode(), 1);
  EXPECT_TRUE(project->IsModified() && app->IsModified());
  EXPECT_EQ(port.redraws, 0);
  EXPECT_GT(CJMemCacheGet()->EntryCount(), 0u);

  EXPECT_EQ(commands.OnToggleLocalMode(), 1);
  EXPECT_EQ(Doc().IsLocalMode(), 0);
  EXPECT_EQ(App().IsLocalMode(), 0);
  EXPECT_EQ(port.redraws, 1);
  EXPECT_EQ(port.indexMaps, 1);
  EXPECT_EQ(CJMemCacheGet()->EntryCount(), 0u);
}

TEST_F(TileCacheCommandsTest, StatisticsCountEveryTileInKilobytesRoundedUp) {
  const fs::path root = m_dir / "stats";
  // Nothing there yet.
  TileCacheStats none = CountTileCacheFolder(U(root.string()));
  EXPECT_EQ(none.filesText, u"0");
  EXPECT_EQ(none.usedText, u"0");
  // The free space of the disk the folder will be made on.
  EXPECT_NE(none.freeText.find(u" MB"), KwString::npos);
  EXPECT_NE(none.freeText, u"0 MB");
  // A zero-length tile counts as a file of 0 kilobytes; dot files are not counted.
  WriteText(root / "CJ4/std/5/1/2.png", "");
  TileCacheStats empty = CountTileCacheFolder(U(root.string()));
  EXPECT_EQ(empty.files, 1);
  EXPECT_EQ(empty.kilobytes, 0u);
  EXPECT_EQ(empty.usedText, u"0 MB");
  WriteText(root / "CJ4/std/5/1/3.png", std::string(1025, 'x'));
  WriteText(root / "CJ4/std/5/1/.hidden", std::string(5000, 'x'));
  WriteText(root / "elsewhere.png", std::string(5000, 'x'));
  TileCacheStats two = CountTileCacheFolder(U(root.string()));
  EXPECT_EQ(two.filesText, u"2");
  EXPECT_EQ(two.kilobytes, 2u);
  EXPECT_EQ(two.usedText, u"1 MB");
}

TEST_F(TileCacheCommandsTest, ChoosingTheSameFolderGivesThePopupAndAnotherRedoesTheStatistics) {
  const KwString first = U((m_dir / "a").string()) + u"/";
  const KwString second = U((m_dir / "b").string());
  WriteText(m_dir / "b/CJ4/std/5/1/2.png", "png");
  LocalModeDlgLogic logic(LocalModeDlgData{0, first, 0, 30});
  EXPECT_EQ(logic.stats.files, 0);

  folders->folderAnswers = {U((m_dir / "a").string()), second, u""};
  EXPECT_FALSE(logic.ChangeFolder());
  EXPECT_EQ(popups, std::vector<KwString>{u"現在と同じフォルダです"});
  EXPECT_EQ(popupSeconds, 4);
  EXPECT_EQ(logic.data.folder, first);
  EXPECT_EQ(folders->folderStarts[0], first);

  EXPECT_TRUE(logic.ChangeFolder());
  EXPECT_EQ(logic.data.folder, second + u"/");
  EXPECT_EQ(logic.stats.files, 1);
  // No choice: nothing.
  EXPECT_FALSE(logic.ChangeFolder());
  EXPECT_EQ(logic.data.folder, second + u"/");
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(TileCacheCommandsTest, ClearButtonAsksAndDeletesOnlyTheTileFolder) {
  const fs::path root = m_dir / "c";
  WriteText(root / "CJ4/std/5/1/2.png", "png");
  WriteText(root / "keep.txt", "mine");
  LocalModeDlgLogic logic(LocalModeDlgData{0, U(root.string()), 0, 30});
  ASSERT_EQ(logic.stats.files, 1);
  messages->answers = {7, 6};
  EXPECT_FALSE(logic.ClearFolder());
  EXPECT_TRUE(fs::exists(root / "CJ4/std/5/1/2.png"));
  EXPECT_EQ(messages->shown[0].text,
            u"指定 [ " + U(root.string()) + u"/CJ4 ] のキャッシュフォルダを抹消します\r\nよろしいですか？");
  EXPECT_TRUE(logic.ClearFolder());
  EXPECT_FALSE(fs::exists(root / "CJ4"));
  EXPECT_TRUE(fs::exists(root / "keep.txt"));
  EXPECT_EQ(logic.stats.files, 0);
  // In local mode the lifetime and the clear button are disabled.
  EXPECT_FALSE(LocalModeDlgLogic(LocalModeDlgData{1, U(root.string()), 0, 30}).CanEdit());
}

TEST_F(TileCacheCommandsTest, CacheClearDeletesTheLayersTileFolderAfterYes) {
  const fs::path local = m_dir / "local";
  WriteText(local / "CJ4/std/5/1/2.png", "png");
  Doc().SetLocalMode(U(local.string()), 0);
  messages->answers = {7};
  EXPECT_EQ(commands.OnTileCacheClear(), 9);
  EXPECT_TRUE(fs::exists(local / "CJ4"));
  messages->answers = {6};
  FillMemoryCache();
  EXPECT_EQ(commands.OnTileCacheClear(), 1);
  EXPECT_FALSE(fs::exists(local / "CJ4"));
  EXPECT_TRUE(fs::exists(local));
  EXPECT_EQ(CJMemCacheGet()->EntryCount(), 0u);
  EXPECT_EQ(port.redraws, 1);
  // Neither project changed.
  EXPECT_FALSE(project->IsModified());
}

TEST_F(TileCacheCommandsTest, ProxyOffKeepsTheStoredUserAndPasswordAndOnRewritesThem) {
  port.proxy = ProxySetupValues{1, u"proxy.example", u"8080", u"taro", u"secret"};
  EXPECT_EQ(commands.OnProxySettings(), 1);
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->shown.back().text, u"設定された内容は、次回起動時から反映されます");
  auto setting = [](const char16_t* key) {
    KwString v;
    KwGetProfileString(v, u"Proxy", key, u"");
    return v;
  };
  auto secret = [&](const char16_t* key) {
    KwString plain;
    EXPECT_TRUE(KwUnprotectForUser(setting(key), plain));
    return plain;
  };
  EXPECT_EQ(setting(u"Name"), u"proxy.example:8080");
  // Never in the clear.
  EXPECT_EQ(setting(u"UserE").find(u"taro"), KwString::npos);
  EXPECT_EQ(setting(u"PasswdE").find(u"secret"), KwString::npos);
  EXPECT_EQ(secret(u"UserE"), u"taro");
  EXPECT_EQ(secret(u"PasswdE"), u"secret");
  // The tile layer made next reads them.
  VltCJBK next;
  EXPECT_EQ(next.proxyName, u"proxy.example:8080");
  EXPECT_EQ(next.proxyUser, u"taro");
  EXPECT_EQ(next.proxyPassword, u"secret");

  port.proxy = ProxySetupValues{0, u"", u"", u"other", u"other"};
  EXPECT_EQ(commands.OnProxySettings(), 1);
  EXPECT_EQ(setting(u"Name"), u"");
  EXPECT_EQ(secret(u"UserE"), u"taro");
  EXPECT_EQ(secret(u"PasswdE"), u"secret");

  // Empty address and port give a lone colon; Cancel writes nothing.
  port.proxy = ProxySetupValues{1, u"", u"", u"", u""};
  EXPECT_EQ(commands.OnProxySettings(), 1);
  EXPECT_EQ(setting(u"Name"), u":");
  port.ok = false;
  port.proxy = ProxySetupValues{1, u"x", u"1", u"", u""};
  EXPECT_EQ(commands.OnProxySettings(), 1);
  EXPECT_EQ(setting(u"Name"), u":");
}

TEST_F(TileCacheCommandsTest, ProxyDialogValuesRoundTripInProtectedForm) {
  ProxySetupValues v{1, u"host", u"3128", u"hanako", u"pw"};
  v.Save();
  KwString stored;
  KwGetProfileString(stored, u"ProxySetupDlg", u"ProxyPasswd", u"");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find(u"pw"), KwString::npos);
  ProxySetupValues back;
  back.Load();
  EXPECT_EQ(back.useProxy, 1);
  EXPECT_EQ(back.server, u"host");
  EXPECT_EQ(back.port, u"3128");
  EXPECT_EQ(back.user, u"hanako");
  EXPECT_EQ(back.password, u"pw");
}

}  // namespace
