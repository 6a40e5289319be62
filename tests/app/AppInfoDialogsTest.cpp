// The about box, the backstage information pages and the environment dialog: their ids and
// texts, the shortcut box that cannot be ticked twice, Cancel that keeps every setting, and
// the reset of the system project.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <filesystem>
#include <fstream>

#include "app/AppTestFixture.h"
#include "app/shell/AppInfoDialogs.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwTableDialog.h"

namespace {

namespace fs = std::filesystem;

TEST(AppInfoDialogsGui, LinksWithoutAddressesAreOffAndHiddenPartsStayHidden) {
  UI_REQUIRE_DISPLAY();
  AppRegisterInfoDialogs();
  // The links have no address until the settings give one, and are disabled meanwhile.
  KwOpenedDialog about = OpenDialogForTest(1001);
  EXPECT_FALSE(about.probe.Find(2302)->enabled);
  // The environment dialog's hidden parts.
  KwOpenedDialog env = OpenDialogForTest(1012);
  EXPECT_FALSE(env.probe.Find(2603)->shown);
  EXPECT_FALSE(env.probe.Find(2301)->shown);
}

TEST(AppInfoDialogsGui, TheBackstagePagesShowTheirTexts) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(20, 20), wxSize(900, 700));
  wxPanel* info = CreateBackstageInfoPage(frame);
  const KwDialogProbe infoProbe = KwProbeWindow(info, 1002);
  ASSERT_NE(infoProbe.Find(2302), nullptr);
  EXPECT_EQ(wxWindow::FindWindowById(2303, info)->GetLabel().utf8_string(), "地理院地図　ヘルプ");
  EXPECT_EQ(infoProbe.Find(2301), nullptr);  // no download link on the page
  info->Destroy();
  wxPanel* keys = CreateBackstageKeysPage(frame);
  const KwDialogProbe keysProbe = KwProbeWindow(keys, 1003);
  bool printScreen = false, ctrl = false;
  for (const KwControlProbe& c : keysProbe.controls) {
    printScreen |= c.text == u"[PrintScreen]　キー   作業状態の画面をクリップボードへコピーします。";
    ctrl |= c.text == u"[Ctrl]キー併用でスクリーン全体を対象とします。";
  }
  EXPECT_TRUE(printScreen && ctrl);
  frame->Show();
  ui_test::Settle(100);
  keys->Destroy();
  if (std::getenv("TRH_SHOT")) {  // to look at the pages
    auto* shown = CreateBackstageInfoPage(frame);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(shown, 1, wxEXPAND);
    sizer->Add(CreateBackstageKeysPage(frame), 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetSize(wxSize(1400, 700));
    frame->Layout();
    ui_test::Settle(300);
    std::system("xwd -root -silent | convert xwd:- -trim /tmp/s10-pages.png");
  }
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(AppInfoDialogsGui, TheShortcutBoxIsOffWhenTheShortcutExistsAndCancelKeepsTheSettings) {
  UI_REQUIRE_DISPLAY();
  AppRegisterInfoDialogs();
  const fs::path shortcut = KwUtf16ToUtf8(AppDesktopShortcutPath());
  fs::create_directories(shortcut.parent_path());
  fs::remove(shortcut);
  {
    KwOpenedDialog env = OpenDialogForTest(1012);
    EXPECT_TRUE(env.probe.Find(2604)->enabled);
  }
  std::ofstream(shortcut) << "[Desktop Entry]\n";
  {
    KwOpenedDialog env = OpenDialogForTest(1012);
    EXPECT_FALSE(env.probe.Find(2604)->enabled);
  }
  fs::remove(shortcut);

  // Cancel: not even the hidden reading-mode setting changes.
  KwWriteProfileInt(u"TrHoundEnvDlg", u"NoUseLite", 0);
  {
    KwOpenedDialog env = OpenDialogForTest(1012);
    auto* dialog = static_cast<CTrHoundEnvDlg*>(env.dialog);
    dialog->SetControlText(2603, u"1");
    dialog->SetControlText(2601, u"1");
    dialog->EndWith(IDCANCEL);
    EXPECT_EQ(env.Result(), IDCANCEL);
  }
  EXPECT_EQ(KwGetProfileInt(u"TrHoundEnvDlg", u"NoUseLite", 0), 0);
  // OK takes the boxes.
  {
    KwOpenedDialog env = OpenDialogForTest(1012);
    auto* dialog = static_cast<CTrHoundEnvDlg*>(env.dialog);
    dialog->SetControlText(2603, u"1");
    dialog->SetControlText(2602, u"1");
    ASSERT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(dialog->m_choices.clearRecentFiles, 1);
    EXPECT_EQ(dialog->m_choices.resetSystemProject, 0);
  }
  EXPECT_EQ(KwGetProfileInt(u"TrHoundEnvDlg", u"NoUseLite", 0), 1);
  KwWriteProfileInt(u"TrHoundEnvDlg", u"NoUseLite", 0);
}

class EnvSettingsTest : public AppRuntimeTest {};

TEST_F(EnvSettingsTest, TheResetWritesTheBuiltInSystemProjectAndResetsTheWorkspace) {
  CTrHound2App app(u"/opt/trhound2/trhound2");
  CCommandLineInfo info;
  app.ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(m_dir.path().string()) + u"\"", info);
  KwSetProfilePath(KwUtf8ToUtf16((m_dir.path() / "trhound2.ini").string()).c_str());
  // A saved copy the user changed.
  app.LoadSystemProject(1);
  app.GetMgr()->GetSysEnv()->StatusBar3 = 77;
  app.GetMgr()->SetModified(1);
  app.CloseSystemProject();
  app.LoadSystemProject(0);
  ASSERT_EQ(app.GetMgr()->GetSysEnv()->StatusBar3, 77);

  AppEnvChoices nothing;
  AppApplyEnvSettings(app, nothing, u"/opt/trhound2/trhound2");
  EXPECT_EQ(app.GetMgr()->GetSysEnv()->StatusBar3, 77);
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"ResetWks", 0), 0);

  AppEnvChoices reset;
  reset.resetSystemProject = 1;
  reset.desktopShortcut = 1;
  AppApplyEnvSettings(app, reset, u"/bin/sh");
  EXPECT_NE(app.GetMgr()->GetSysEnv()->StatusBar3, 77);
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"ResetWks", 0), 1);
  // The saved copy was overwritten at once: a fresh load finds the built-in settings.
  CTrHound2App again(u"/opt/trhound2/trhound2");
  again.ParseCommandLine(u"-prmdir \"" + KwUtf8ToUtf16(m_dir.path().string()) + u"\"", info);
  again.LoadSystemProject(0);
  EXPECT_NE(again.GetMgr()->GetSysEnv()->StatusBar3, 77);
  // The desktop shortcut starts the program.
  std::ifstream entry(KwUtf16ToUtf8(AppDesktopShortcutPath()));
  std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Exec=\"/bin/sh\""), std::string::npos) << text;
}

}  // namespace
