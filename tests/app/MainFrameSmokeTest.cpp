#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/aui/framemanager.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/CMainFrame.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/CTrSplitterWnd.h"
#include "app/shell/VltStatusBar.h"
#include "ui/controls/wx/KwBackstageView.h"
#include "foundation/KwProfile.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxText.h"
#include "xml/KwRegistry.h"

namespace {

// A frame with its workspace and ribbon override in a folder of the test's own.
class Frame {
 public:
  explicit Frame(const std::filesystem::path& folder, int shiftCtrl = 0, const std::string& ribbonXml = {}) {
    CMainFrameOptions options;
    options.workspacePath = KwUtf8ToUtf16((folder / "TrHound2.wks").string());
    options.ribbonXmlPath = KwUtf8ToUtf16((folder / "ribbon.xml").string());
    std::filesystem::remove(folder / "ribbon.xml");
    if (!ribbonXml.empty()) std::ofstream(folder / "ribbon.xml") << ribbonXml;
    options.shiftAndControl = shiftCtrl;
    frame = new CMainFrame(options);
    frame->Show();
    ui_test::Settle(100);
  }
  ~Frame() {
    if (frame) Close();
  }
  void Close() {
    frame->Close(true);
    frame->Destroy();
    frame = nullptr;
    ui_test::Settle(30);
  }
  CMainFrame* operator->() { return frame; }
  CMainFrame* frame;
};

std::filesystem::path Folder(const char* name) {
  const auto folder = ui_test::UiSession::Get().Folder() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

TEST(MainFrameGui, ShowsTheRibbonPagesInOrderPanesLayerTreeAndSplitter) {
  UI_REQUIRE_DISPLAY();
  Frame frame(Folder("layout"));
  ASSERT_NE(frame->Ribbon(), nullptr);
  EXPECT_FALSE(frame->RibbonFromOverride());
  const char* expected[] = {"ファイル", "インポート", "地理院地図", "表示", "データ", "編集", "計測", "他サイトへ"};
  ASSERT_EQ(frame->Ribbon()->GetPageCount(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(frame->Ribbon()->GetPage(i)->GetLabel(), wxString::FromUTF8(expected[i])) << i;
  ASSERT_NE(frame->StatusBarWindow(), nullptr);
  EXPECT_EQ(frame->StatusBarWindow()->GetFieldsCount(), 6);
  ASSERT_NE(frame->GetLayersBar(), nullptr);
  EXPECT_TRUE(frame->GetLayersBar()->IsShownOnScreen());
  const wxAuiPaneInfo& pane = frame->Aui().GetPane(frame->GetLayersBar());
  EXPECT_EQ(pane.caption, wxString::FromUTF8("レイヤーツリー"));
  EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_LEFT);
  EXPECT_EQ(frame->GetLayersBar()->GetId(), 129);
  ASSERT_NE(frame->GetSplitter(), nullptr);
  EXPECT_NE(frame->MapArea(), nullptr);
  EXPECT_LT(frame->GetLayersBar()->GetScreenPosition().x, frame->GetSplitter()->GetScreenPosition().x);
  // Split and join.
  frame->GetSplitter()->SetSplit(1);
  EXPECT_EQ(frame->GetSplitter()->GetColumnCount(), 2);
  frame->GetSplitter()->SetSplit(-1);
  EXPECT_EQ(frame->GetSplitter()->GetColumnCount(), 1);
  // Status texts through the 1-based panes.
  EXPECT_EQ(frame->SetPaneTextEx(5, u"表示"), 1);
  EXPECT_EQ(frame->StatusBarWindow()->GetStatusText(4), wxString::FromUTF8("表示"));
  EXPECT_EQ(frame->SetPaneTextEx(7, u"x"), 0);
  EXPECT_EQ(frame->SetPaneTextEx(1, nullptr), 0);
}

TEST(MainFrameGui, BrokenRibbonOverrideFallsBackToTheBuiltInRibbonAndAGoodOneIsUsed) {
  UI_REQUIRE_DISPLAY();
  {
    Frame broken(Folder("broken"), 0, "<resource><object class=\"wxRibbonBar\" name=\"x\"><object class=\"wxRibbonControl\"/>");
    ASSERT_NE(broken->Ribbon(), nullptr);
    EXPECT_FALSE(broken->RibbonFromOverride());
    EXPECT_EQ(broken->Ribbon()->GetPageCount(), 8u);
    EXPECT_NE(broken->StatusBarWindow(), nullptr);
  }
  Frame custom(Folder("custom"), 0,
               "<?xml version=\"1.0\"?><resource><object class=\"wxRibbonBar\" name=\"mine\"><object class=\"page\">"
               "<label>自分</label><object class=\"panel\"><label>一般</label><object class=\"wxRibbonButtonBar\">"
               "<object class=\"button\" name=\"41282\"><label>シェープ</label><bitmap>memory:trh_cmd_41282.png</bitmap>"
               "</object></object></object></object></object></resource>");
  ASSERT_NE(custom->Ribbon(), nullptr);
  EXPECT_TRUE(custom->RibbonFromOverride());
  EXPECT_EQ(custom->Ribbon()->GetPageCount(), 1u);
}

TEST(MainFrameGui, WorkspaceRoundTripSerialAndResets) {
  UI_REQUIRE_DISPLAY();
  const auto folder = Folder("workspace");
  const auto wks = folder / "TrHound2.wks";
  std::filesystem::remove(wks);
  KwWriteProfileInt(u"MainFrame", u"WksSerial", 0);
  {
    Frame frame(folder);
    EXPECT_EQ(frame->WorkspaceReset(), 1);  // no serial yet: the built-in workspace
    // Dock the layer tree on the right; the layout must come back so.
    frame->Aui().GetPane(frame->GetLayersBar()).Right();
    frame->Aui().Update();
  }
  EXPECT_TRUE(std::filesystem::exists(wks));
  EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"WksSerial", 0), 29);
  {
    Frame frame(folder);
    EXPECT_EQ(frame->WorkspaceReset(), 0);
    EXPECT_EQ(frame->Aui().GetPane(frame->GetLayersBar()).dock_direction, wxAUI_DOCK_RIGHT);
  }
  {
    Frame frame(folder, 1);  // Shift and Control held: the built-in layout again
    EXPECT_EQ(frame->WorkspaceReset(), 1);
    EXPECT_EQ(frame->Aui().GetPane(frame->GetLayersBar()).dock_direction, wxAUI_DOCK_LEFT);
  }
  KwWriteProfileInt(u"MainFrame", u"ResetWks", 2);
  {
    Frame frame(folder);
    EXPECT_EQ(frame->WorkspaceReset(), 2);
    EXPECT_EQ(KwRegRoot().GetChildCount(), 0u);  // the tree stays empty
    EXPECT_EQ(KwGetProfileInt(u"MainFrame", u"ResetWks", -1), 0);
  }
}

TEST(MainFrameGui, ClickOnACoordinatePaneReachesTheFrame) {
  UI_REQUIRE_DISPLAY();
  Frame frame(Folder("click"));
  frame->Raise();
  ui_test::Settle(100);
  wxRect rect;
  ASSERT_TRUE(frame->StatusBarWindow()->GetFieldRect(1, rect));
  ui_test::ClickAt(frame->StatusBarWindow()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
  EXPECT_TRUE(ui_test::WaitFor([&] { return frame->LastCoordFormatCommand() == 33301; }, 3000));
}

TEST(MainFrameGui, ProgressShowsInTheStatusBarAndTheWaitStripMoves) {
  UI_REQUIRE_DISPLAY();
  const auto image = trh_test::TestDataDir() / ".." / ".." / "resources" / "ribbon" / "TrHound.png";
  KwWriteProfileString(u"VltStatusBar", u"ImageFn", KwUtf8ToUtf16(image.string()).c_str());
  Frame frame(Folder("progress"));
  VltStatusBar* bar = frame->StatusBarWindow();
  EXPECT_TRUE(bar->HasStatusImage());
  {
    CMainProgress progress;
    ASSERT_EQ(progress.Begin(0x11, 1, -1, -1, -1), 1);
    EXPECT_EQ(progress.StepTo(50, 100), 0);
    progress.End();
  }
  {
    CMainWaitProgress wait(3, nullptr, 0);
    EXPECT_TRUE(ui_test::WaitFor([&] { return bar->WaitFirstColumn(3) >= 0; }, 3000));
  }
  EXPECT_EQ(bar->WaitFirstColumn(3), -1);
  // Without the image the progress pane holds a gauge.
  KwWriteProfileString(u"VltStatusBar", u"ImageFn", u"no such picture.png");
  bar->LoadImages();
  EXPECT_FALSE(bar->HasStatusImage());
  {
    CMainProgress progress;
    ASSERT_EQ(progress.Begin(1, 1, -1, -1, -1), 1);
    ASSERT_NE(bar->PaneGauge(1), nullptr);
    EXPECT_EQ(bar->PaneGauge(1)->GetId(), 1101);
    progress.StepTo(40, 100);
    EXPECT_EQ(bar->PaneGauge(1)->GetValue(), 40);
  }
  EXPECT_EQ(bar->PaneGauge(1), nullptr);
}

TEST(MainFrameGui, RecentFilesButtonOpensTheBackstageOnItsPage) {
  UI_REQUIRE_DISPLAY();
  Frame frame(Folder("backstage"));
  ASSERT_NE(frame->Backstage(), nullptr);
  EXPECT_FALSE(frame->Backstage()->IsOpen());
  wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, 40801);
  click.SetEventObject(frame->Ribbon());
  frame->Ribbon()->ProcessWindowEvent(click);
  ui_test::Settle(50);
  EXPECT_TRUE(frame->Backstage()->IsOpen());
  const auto& entries = frame->Backstage()->Model().Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].label, u"ファイル");
  EXPECT_GE(entries[0].page, 0);
  std::vector<uint32_t> commands;
  for (const auto& entry : entries)
    if (entry.command) commands.push_back(entry.command);
  EXPECT_EQ(commands, (std::vector<uint32_t>{57600, 57601, 57603, 57604, 40105}));
  if (const char* shot = std::getenv("TRH_SHOT")) {
    ui_test::Settle(300);
    std::system((std::string("xwd -root | convert xwd:- ") + shot).c_str());
  }
  frame->Backstage()->Close();
}
