// The update check: reading the list, comparing versions, fetching from a loopback server, the
// messages of the command, local mode and the start-up switch.
#include <filesystem>
#include <fstream>

#include "app/shell/AppCommands.h"
#include "app/shell/AppVersion.h"
#include "app/shell/UpdateCheck.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "support/LoopbackTileServer.h"
#include "tests/app/view/ViewTestSupport.h"
#include "ui/base/KwCommandRouter.h"

using namespace view_test;

namespace {

bool RowOf(const std::string& bytes, UpdateRow& row) {
  std::unique_ptr<CFile> file = std::make_unique<KwMemFile>();
  file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file->SeekToBegin();
  return FindUpdateRow(file, row);
}

TEST(UpdateList, ReadsTheProgramsFirstRowAndSkipsShortCommentedAndForeignRows) {
  UpdateRow row;
  EXPECT_TRUE(RowOf("# list\r\n/ note\r\n'old\r\nOther,http://a/,9.99,x\r\nTrHound2x64,http://b/\r\n"
                    " \ttrhound2X64, \"https://dl.example/get?a=1,b=2\",2.32,\"2026/12/01 \"\"beta\"\"\"\r\n"
                    "TrHound2x64,http://later/,9.99,late\r\n",
                    row));
  EXPECT_EQ(row.page, u"https://dl.example/get?a=1,b=2");
  EXPECT_EQ(row.version, u"2.32");
  EXPECT_EQ(row.note, u"2026/12/01 \"beta\"");
  // Three fields are enough; the free text is then empty.
  EXPECT_TRUE(RowOf("TrHound2x64,http://c/,2.4", row));
  EXPECT_EQ(row.page, u"http://c/");
  EXPECT_TRUE(row.note.empty());
  // Only two fields, nothing else: no row.
  EXPECT_FALSE(RowOf("TrHound2x64,http://b/\n", row));
  EXPECT_FALSE(RowOf("", row));
  // A UTF-16 list with its byte-order mark.
  const std::u16string text = u"\uFEFFTrHound2x64,http://w/,3.1,\u65E5\u4ED8\r\n";
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  EXPECT_TRUE(RowOf(bytes, row));
  EXPECT_EQ(row.note, u"\u65E5\u4ED8");
  // At most 100 fields are kept.
  EXPECT_EQ(SplitUpdateListLine(KwString(150, u',')).size(), 100u);
}

TEST(UpdateList, VersionsCompareInHundredths) {
  struct Case {
    const char16_t* list;
    bool newer;
  } cases[] = {{u"2.32", true}, {u"2.4", true}, {u"3", true}, {u"2.31", false}, {u"2.310", false},
               {u"2.3", false}, {u"", false}, {u"abc", false}};
  for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.list, u"2.31"), c.newer) << KwUtf16ToUtf8(c.list);
}

class UpdateCheckTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    launcher = &KwInstallFake<KwFakeLauncher>(KwUiServicesOf(*m_runtime).launcher);
    std::filesystem::create_directories(Fixtures());
    trh_test::LoopbackTileServer::Options options;
    options.fixtures = Fixtures();
    server = std::make_unique<trh_test::LoopbackTileServer>(options);
  }
  void TearDown() override {
    server.reset();
    ViewTest::TearDown();
  }
  std::filesystem::path Fixtures() const { return m_dir / "served"; }
  // Serves `bytes` as the update list and points the setting at it.
  void Serve(const std::string& bytes) {
    std::ofstream(Fixtures() / "list.csv", std::ios::binary) << bytes;
    UseUrl(server->Url("/files/list.csv"));
  }
  static void UseUrl(const std::string& url) {
    KwWriteProfileString(u"SetupSetup", u"ModuleUrl", KwUtf8ToUtf16(url).c_str());
  }
  void SetLocalMode(int on) {
    auto* tiles = dynamic_cast<VltCJBK*>(app->GetMgr()->GetCJBK());
    ASSERT_NE(tiles, nullptr);
    tiles->SetLocalModeValue(on);
  }

  KwFakeLauncher* launcher = nullptr;
  std::unique_ptr<trh_test::LoopbackTileServer> server;
};

TEST_F(UpdateCheckTest, FetchResultsByListAndServerAnswer) {
  Serve("TrHound2x64,http://example.org/,9.99,soon\r\n");
  EXPECT_EQ(app->StartUpdateCheck(1), kUpdateListFetched);
  Serve("0123456789");
  EXPECT_EQ(app->StartUpdateCheck(1), kUpdateListTooShort);
  UseUrl(server->Url("/files/missing.csv"));
  EXPECT_EQ(app->StartUpdateCheck(1), kUpdateFetchFailed);
  UseUrl("http://127.0.0.1:1/list.csv");  // nothing listens there
  EXPECT_EQ(app->StartUpdateCheck(1), kUpdateFetchFailed);
  UseUrl("file:///etc/hostname");
  EXPECT_EQ(app->StartUpdateCheck(1), kUpdateFetchFailed);
}

TEST_F(UpdateCheckTest, TheStartUpFetchRunsOnItsOwnThreadOnceARun) {
  Serve("TrHound2x64,http://example.org/,9.99,soon\r\n");
  EXPECT_EQ(app->StartUpdateCheck(0), 1);
  EXPECT_TRUE(server->WaitForRequests(1));
  // A second start while the first has not been collected starts nothing.
  EXPECT_EQ(app->StartUpdateCheck(0), 0);
  StopUpdateCheckThread();
  EXPECT_EQ(server->Log().size(), 1u);
}

TEST_F(UpdateCheckTest, LocalModeMakesNoRequestAndDisablesTheCommand) {
  Serve("TrHound2x64,http://example.org/,9.99,soon\r\n");
  SetLocalMode(1);
  EXPECT_TRUE(app->IsLocalMode());
  EXPECT_EQ(app->StartUpdateCheck(0), 0);
  EXPECT_EQ(app->StartUpdateCheck(1), 0);
  EXPECT_TRUE(server->Log().empty());
  for (const uint32_t id : {kIdMainUpdateCheck, kIdMainUpdateCheckAuto, kIdMainUpdateCheckNone}) {
    KwCmdUI ui;
    ui.id = id;
    UpdateAppCommand(app.get(), ui);
    EXPECT_FALSE(ui.enabled) << id;
  }
  SetLocalMode(0);
  KwCmdUI ui;
  ui.id = kIdMainUpdateCheck;
  UpdateAppCommand(app.get(), ui);
  EXPECT_TRUE(ui.enabled);
}

TEST_F(UpdateCheckTest, TheCommandsMessagesAndTheDownloadPage) {
  const KwString running = CTrHound2App::ShortVersionText(TRH_APP_VERSION_MAJOR, TRH_APP_VERSION_MINOR, TRH_APP_VERSION_BUILD);
  // Newer: the question names version and free text; Yes opens the web page.
  Serve("TrHound2x64,https://example.org/get,99.5,2027/01/01\r\n");
  boxes->answers = {IDYES};
  EXPECT_TRUE(app->CheckForUpdate(true));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, KwFormat(kUpdateFoundFormat, KwString(u"99.5"), KwString(u"2027/01/01")));
  ASSERT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(launcher->started[0].back(), u"https://example.org/get");
  // A page that is no web address is never opened.
  Serve("TrHound2x64,file:///usr/bin/xterm,99.5,x\r\n");
  boxes->answers = {IDYES};
  EXPECT_FALSE(app->CheckForUpdate(true));
  EXPECT_EQ(launcher->started.size(), 1u);
  // Not newer, and nothing found: their messages (the quiet check shows none).
  boxes->shown.clear();
  Serve("TrHound2x64,https://example.org/get," + KwUtf16ToUtf8(running) + ",x\r\n");
  EXPECT_FALSE(app->CheckForUpdate(true));
  UseUrl("");
  EXPECT_FALSE(app->CheckForUpdate(true));
  EXPECT_FALSE(app->CheckForUpdate(false));
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].text, kUpdateAlreadyLatest);
  EXPECT_EQ(boxes->shown[1].text, kUpdateNotFound);
}

TEST_F(UpdateCheckTest, WithoutTheSettingTheCommandIsCheckedAndChoosingItWritesZero) {
  EXPECT_EQ(KwGetProfileInt(u"SetupSetup", u"UpdateCheck", -1), -1);
  KwCmdUI ui;
  ui.id = kIdMainUpdateCheckAuto;
  UpdateAppCommand(app.get(), ui);
  EXPECT_TRUE(ui.enabled);
  EXPECT_EQ(ui.check, 1);
  RunAppCommand(app.get(), kIdMainUpdateCheckAuto);
  EXPECT_EQ(KwGetProfileInt(u"SetupSetup", u"UpdateCheck", -1), 0);
  ui = KwCmdUI{};
  ui.id = kIdMainUpdateCheckAuto;
  UpdateAppCommand(app.get(), ui);
  EXPECT_EQ(ui.check, 0);
  // Without an address the start-up fetch is not even started.
  EXPECT_EQ(app->StartUpdateCheck(0), 0);
}

}  // namespace
