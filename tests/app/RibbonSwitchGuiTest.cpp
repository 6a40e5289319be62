// The frame's menu-bar and ribbon switches through the command router, hiding ribbon
// categories, and the ribbon customisation sheet.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>
#include <wx/ribbon/bar.h>

#include <cstdlib>
#include <filesystem>

#include "app/shell/AppCommands.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/CTrSplitterWnd.h"
#include "app/shell/RibbonCustomize.h"
#include "foundation/KwProfile.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxText.h"

namespace {

std::filesystem::path Folder(const char* name) {
  const auto folder = ui_test::UiSession::Get().Folder() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

// A frame with an application object, its workspace in a folder of the test's own.
class AppFrame {
 public:
  // `fresh`: without the workspace an earlier frame of the same name saved.
  explicit AppFrame(const char* name, bool fresh = true) : app(u"/opt/trhound2/trhound2") {
    const auto folder = Folder(name);
    if (fresh) std::filesystem::remove(folder / "TrHound2.wks");
    CMainFrameOptions options;
    options.app = &app;
    options.workspacePath = KwUtf8ToUtf16((folder / "TrHound2.wks").string());
    options.ribbonXmlPath = KwUtf8ToUtf16((folder / "ribbon.xml").string());
    options.shiftAndControl = 0;
    frame = new CMainFrame(options);
    frame->Show();
    ui_test::Settle(100);
  }
  ~AppFrame() {
    frame->Close(true);
    frame->Destroy();
    ui_test::Settle(30);
  }
  CMainFrame* operator->() { return frame; }
  CTrHound2App app;
  CMainFrame* frame;
};

// With TRH_SCREENSHOT_DIR set, the screen goes to <dir>/<name>.png for a look by eye.
void Shoot(const char* name) {
  const char* dir = std::getenv("TRH_SCREENSHOT_DIR");
  if (!dir) return;
  ui_test::Settle(300);
  wxScreenDC screen;
  const wxSize size = screen.GetSize();
  wxBitmap bitmap(size);
  {
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  }
  bitmap.SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

int Check(CMainFrame* frame, uint32_t id) { return frame->Router().UpdateState(id).check; }

TEST(RibbonSwitchGui, TheRibbonCommandTogglesTheRibbonAndItsCheckFollows) {
  UI_REQUIRE_DISPLAY();
  KwWriteProfileInt(u"MainFrame", u"RibbonBar", 1);
  KwWriteProfileInt(u"MainFrame", u"MenuBar", 0);
  AppFrame frame("ribbon-toggle");
  ASSERT_NE(frame->Ribbon(), nullptr);
  // The default: no classic menu bar.
  EXPECT_FALSE(frame->IsMenuBarShown());
  EXPECT_EQ(Check(frame.frame, kIdMainMenuBar), 0);
  EXPECT_TRUE(frame->IsRibbonBarShown());
  EXPECT_EQ(Check(frame.frame, kIdMainRibbonBar), 1);

  EXPECT_TRUE(frame->Router().Route(kIdMainRibbonBar));
  ui_test::Settle(50);
  EXPECT_FALSE(frame->Ribbon()->IsShownOnScreen());
  EXPECT_EQ(Check(frame.frame, kIdMainRibbonBar), 0);
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"RibbonBar", -1), 0);
  // Without the ribbon the menu bar stands in (its own setting unchanged).
  EXPECT_TRUE(frame->IsMenuBarShown());
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"MenuBar", -1), 0);
  EXPECT_TRUE(frame->Router().Route(kIdMainRibbonBar));
  ui_test::Settle(50);
  EXPECT_FALSE(frame->IsMenuBarShown());
  EXPECT_TRUE(frame->Ribbon()->IsShownOnScreen());
  EXPECT_EQ(Check(frame.frame, kIdMainRibbonBar), 1);
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"RibbonBar", -1), 1);

  EXPECT_TRUE(frame->Router().Route(kIdMainMenuBar));
  EXPECT_TRUE(frame->IsMenuBarShown());
  EXPECT_EQ(Check(frame.frame, kIdMainMenuBar), 1);
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"MenuBar", -1), 1);
  frame->ShowMenuBar(0);
  // The inert commands of the group are enabled and do nothing.
  EXPECT_TRUE(frame->Router().UpdateState(kIdFilePrintSetup).enabled);
  EXPECT_TRUE(frame->Router().Route(kIdFilePrintSetup));
  EXPECT_TRUE(frame->Router().Route(kIdMainUpdateCheckNone));
  EXPECT_EQ(frame.app.CommandState().result, kAppCmdNothing);
}

TEST(RibbonSwitchGui, StartingWithoutTheRibbonAndSwitchingItOnLaysOutAtOnce) {
  UI_REQUIRE_DISPLAY();
  KwWriteProfileInt(u"MainFrame", u"RibbonBar", 0);
  AppFrame frame("ribbon-off");
  ASSERT_NE(frame->Ribbon(), nullptr);
  EXPECT_FALSE(frame->IsRibbonBarShown());
  EXPECT_FALSE(frame->Ribbon()->IsShownOnScreen());
  // Without the ribbon the menu bar carries the commands.
  EXPECT_TRUE(frame->IsMenuBarShown());
  const int top = frame->GetSplitter()->GetPosition().y;
  EXPECT_EQ(frame->ShowRibbonBar(1), 1);
  // No event has been processed yet: the map area already sits below the ribbon.
  EXPECT_GT(frame->GetSplitter()->GetPosition().y, top);
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"RibbonBar", -1), 1);
}

TEST(RibbonSwitchGui, HidingCategoriesMovesTheActiveOneToTheRight) {
  UI_REQUIRE_DISPLAY();
  KwWriteProfileInt(u"MainFrame", u"RibbonBar", 1);
  AppFrame frame("categories");
  wxRibbonBar* ribbon = frame->Ribbon();
  ASSERT_NE(ribbon, nullptr);
  const int count = static_cast<int>(ribbon->GetPageCount());
  ASSERT_EQ(count, 8);
  struct Case {
    int active, hide, activeAfter;
  } cases[] = {{0, 0, 1}, {3, 3, 4}, {7, 7, 0}, {2, 5, 2}};
  for (const Case& c : cases) {
    for (int i = 0; i < count; ++i) frame->ShowRibbonCategory(i, 1);
    ribbon->SetActivePage(static_cast<size_t>(c.active));
    EXPECT_EQ(frame->ShowRibbonCategory(c.hide, 0), 1);
    EXPECT_FALSE(ribbon->IsPageShown(static_cast<size_t>(c.hide)));
    EXPECT_EQ(ribbon->GetActivePage(), c.activeAfter) << "active " << c.active << " hide " << c.hide;
  }
  // The next one to the right is skipped when it is hidden too.
  for (int i = 0; i < count; ++i) frame->ShowRibbonCategory(i, 1);
  frame->ShowRibbonCategory(2, 0);
  ribbon->SetActivePage(size_t(1));
  frame->ShowRibbonCategory(1, -1);
  EXPECT_EQ(ribbon->GetActivePage(), 3);
  EXPECT_EQ(frame->ShowRibbonCategory(1, -1), 1);
  EXPECT_TRUE(ribbon->IsPageShown(1));
  // Outside the categories: nothing.
  EXPECT_EQ(frame->ShowRibbonCategory(-1, 0), 0);
  EXPECT_EQ(frame->ShowRibbonCategory(count, 0), 0);
  // The test commands hide and show the category at index 2.
  frame->ShowRibbonCategory(2, 1);
  EXPECT_TRUE(frame->Router().Route(40900));
  EXPECT_FALSE(ribbon->IsPageShown(2));
  EXPECT_TRUE(frame->Router().Route(40901));
  EXPECT_TRUE(ribbon->IsPageShown(2));
}

TEST(RibbonSwitchGui, TheCustomisationSheetHasBothPagesAndAppliesOnOk) {
  UI_REQUIRE_DISPLAY();
  KwWriteProfileInt(u"MainFrame", u"RibbonBar", 1);
  AppFrame frame("customise");
  VltRibbonCustomizeSheet* sheet = CreateRibbonCustomizeSheet(frame.frame, 1);
  ASSERT_NE(sheet, nullptr);
  sheet->Show();
  ui_test::Settle(100);
  EXPECT_EQ(KwFromWx(sheet->GetTitle()), kRibbonSheetCaption);
  ASSERT_EQ(sheet->GetBookCtrl()->GetPageCount(), 2u);
  EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 1);
  EXPECT_EQ(sheet->FindWindow(wxID_APPLY), nullptr);
  wxWindow* help = sheet->FindWindow(wxID_HELP);
  EXPECT_TRUE(help == nullptr || !help->IsShown());
  EXPECT_NE(sheet->FindWindow(wxID_OK), nullptr);

  // The ribbon page's chooser: all commands, the separator, then the eight categories.
  wxChoice* groups = sheet->RibbonPage()->GroupChooser();
  const char* expected[] = {"----------", "ファイル", "インポート", "地理院地図", "表示", "データ", "編集", "計測", "他サイトへ"};
  ASSERT_EQ(groups->GetCount(), 10u);
  EXPECT_EQ(KwFromWx(groups->GetString(0)), kAllCommandsGroup);
  for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(groups->GetString(i + 1), wxString::FromUTF8(expected[i])) << i;
  // Choosing a category lists its commands only; the separator lists none.
  const unsigned all = sheet->RibbonPage()->CommandList()->GetCount();
  groups->SetSelection(2);
  sheet->RibbonPage()->OnGroupChosen();
  const unsigned file = sheet->RibbonPage()->CommandList()->GetCount();
  EXPECT_GT(file, 0u);
  EXPECT_LT(file, all);
  groups->SetSelection(1);
  sheet->RibbonPage()->OnGroupChosen();
  EXPECT_EQ(sheet->RibbonPage()->CommandList()->GetCount(), 0u);
  Shoot("ribbon-sheet");

  // Hiding a category and adding a quick-access command take effect on OK.
  sheet->RibbonPage()->Categories()->Check(5, false);
  VltRibbonCustomizeQATPage* qat = sheet->QatPage();
  const std::vector<uint32_t> before = frame->QuickAccessCommands();
  qat->CommandList()->SetSelection(0);
  qat->AddSelected();
  sheet->ApplyChanges();
  sheet->Destroy();
  ui_test::Settle(30);
  EXPECT_FALSE(frame->Ribbon()->IsPageShown(5));
  const std::vector<uint32_t> chosen = frame->QuickAccessCommands();
  EXPECT_EQ(chosen.size(), before.size() + 1);
}

TEST(RibbonSwitchGui, CustomisedCategoriesAndQuickAccessCommandsComeBackWithTheWorkspace) {
  UI_REQUIRE_DISPLAY();
  KwWriteProfileInt(u"MainFrame", u"RibbonBar", 1);
  std::vector<uint32_t> chosen;
  {
    AppFrame frame("workspace");
    VltRibbonCustomizeSheet* sheet = CreateRibbonCustomizeSheet(frame.frame, 0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 0);
    sheet->RibbonPage()->Categories()->Check(6, false);
    sheet->QatPage()->ChosenList()->SetSelection(0);
    sheet->QatPage()->RemoveSelected();
    chosen = sheet->QatPage()->Chosen();
    sheet->ApplyChanges();
    sheet->Destroy();
  }
  AppFrame again("workspace", false);
  EXPECT_FALSE(again->Ribbon()->IsPageShown(6));
  EXPECT_TRUE(again->Ribbon()->IsPageShown(5));
  EXPECT_EQ(again->QuickAccessCommands(), chosen);
}

}  // namespace
