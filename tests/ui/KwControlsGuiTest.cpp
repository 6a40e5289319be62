// Smoke tests of the shell's controls on the real toolkit: docking panes, context menus, the
// popup dialog, the backstage view and the quick-access bar.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/controls/wx/KwBackstageView.h"
#include "ui/controls/wx/KwDockingBarWnd.h"
#include "ui/controls/wx/KwPopupMenuDialog.h"
#include "ui/controls/wx/KwPopupMenuWnd.h"
#include "ui/controls/wx/KwQuickAccessBar.h"

namespace {

void HoldForInspection() {
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
}

// Runs `step` once, `ms` after now, from inside whatever loop is running then (a popup menu's).
void After(int ms, std::function<void()> step) {
  auto* timer = new wxTimer();
  timer->Bind(wxEVT_TIMER, [timer, step = std::move(step)](wxTimerEvent&) {
    step();
    timer->CallAfter([timer] { delete timer; });
  });
  timer->StartOnce(ms);
}

struct DockingSettingsScope {
  KwDockingBarSettings saved = KwGetDockingBarSettings();
  ~DockingSettingsScope() { KwSetDockingBarSettings(saved); }
};

}  // namespace

TEST(KwDockingBarGui, APaneStartsWithinItsLimitsAndItsCaptionButtonsFollowTheMask) {
  UI_REQUIRE_DISPLAY();
  DockingSettingsScope scope;
  KwSetDockingBarSettings({500, 16, ~kDockingCloseButton & ~kDockingMenuButton});
  auto* frame = new wxFrame(nullptr, wxID_ANY, "docking", wxPoint(50, 50), wxSize(1000, 600));
  wxAuiManager manager(frame);
  KwBindDockingPaneMenu(manager);
  auto* narrow = new KwDockingBarWnd(frame, wxSize(200, 300));
  auto* wide = new KwDockingBarWnd(frame, wxSize(3000, 300));
  EXPECT_EQ(narrow->GetSize(), wxSize(500, 300));
  EXPECT_EQ(wide->GetSize().x, 2048);
  const wxAuiPaneInfo info = narrow->PaneInfo("layers", wxString::FromUTF8("レイヤ"));
  EXPECT_EQ(info.min_size, wxSize(500, 16));
  EXPECT_EQ(info.max_size, wxSize(2048, 2048));
  EXPECT_FALSE(info.HasCloseButton());
  manager.AddPane(narrow, wxAuiPaneInfo(info).Left());
  manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().CenterPane());
  manager.Update();
  frame->Show();
  ui_test::Settle(150);
  EXPECT_GE(narrow->GetSize().x, 500);
  // The caption lies right above the pane's window.
  const wxRect r = narrow->GetRect();
  EXPECT_EQ(KwDockingCaptionAt(manager, wxPoint(r.x + 10, r.y - 3)), &manager.GetPane(narrow));
  EXPECT_EQ(KwDockingCaptionAt(manager, wxPoint(r.x + 10, r.y + 3)), nullptr);
  // Without the menu button a right click on the caption opens nothing and hides nothing.
  ui_test::ClickAt(frame->ClientToScreen(wxPoint(r.x + 10, r.y - 3)));
  wxUIActionSimulator().MouseClick(wxMOUSE_BTN_RIGHT);
  ui_test::Settle(100);
  EXPECT_TRUE(manager.GetPane(narrow).IsShown());
  HoldForInspection();
  manager.UnInit();
  wide->Destroy();
  frame->Destroy();
  ui_test::Settle(20);
}

namespace {
// An owner window with a handler for commands 100 and 101 and an update handler that enables
// both; the menu's items are built disabled.
struct MenuOwner {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "menu owner", wxPoint(100, 100), wxSize(300, 200));
  wxPanel* panel = new wxPanel(frame);
  std::vector<int> commands;
  int repaints = 0;
  MenuOwner() {
    panel->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    panel->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); });
    frame->Show();
    ui_test::Settle(100);
  }
  ~MenuOwner() {
    frame->Destroy();
    ui_test::Settle(20);
  }
  // Shows a menu of items 100 and 101 (both disabled when built) and reports whether item 101
  // was enabled while it showed; then chooses the first enabled item with the keyboard.
  bool ShowMenu(int keepStates, bool choose) {
    auto* menu = new wxMenu;
    menu->Append(100, "first")->Enable(!keepStates);
    menu->Append(101, "second")->Enable(false);
    bool secondEnabled = false;
    After(300, [menu, &secondEnabled, choose] {
      secondEnabled = menu->FindItem(101)->IsEnabled();
      wxUIActionSimulator sim;
      if (choose) {
        sim.Char(WXK_DOWN);
        sim.Char(WXK_RETURN);
      } else {
        sim.Char(WXK_ESCAPE);
      }
    });
    auto* popup = new KwPopupMenuWnd;
    popup->m_keepItemStates = keepStates;
    const wxPoint at = panel->GetScreenRect().GetPosition() + wxPoint(20, 20);
    EXPECT_EQ(popup->Show(panel, POINT{at.x, at.y}, menu), 1);
    ui_test::Settle(50);
    return secondEnabled;
  }
};
}  // namespace

TEST(KwPopupMenuGui, ACommandReachesTheOwnerAndKeptStatesStayDisabled) {
  UI_REQUIRE_DISPLAY();
  MenuOwner owner;
  // Without kept states the owner's update handler enables the items; Down, Return chooses 100.
  EXPECT_TRUE(owner.ShowMenu(0, true));
  EXPECT_EQ(owner.commands, std::vector<int>{100});
  // With kept states the disabled item stays disabled although a handler exists.
  EXPECT_FALSE(owner.ShowMenu(1, false));
  EXPECT_EQ(owner.commands, std::vector<int>{100});
}

namespace {
class ZoomLikeDialog : public KwPopupMenuDialog {
 public:
  explicit ZoomLikeDialog(wxWindow* parent)
      : KwPopupMenuDialog(parent, KwDialogTable{2950, u"", {{2400, KwControlKind::Static, u"縮尺", {}, 0, 0},
                                                             {2301, KwControlKind::Button, u"1/25000", {}, 0, 1}}}) {}
  std::vector<int> forwarded;

 protected:
  void OnInitDialog() override {
    KwPopupMenuDialog::OnInitDialog();
    Logic().m_position = {300, 300};
  }
  bool IsForwardedControl(int32_t id) override {
    forwarded.push_back(id);
    return id >= 2301 && id <= 2319;
  }
};
}  // namespace

TEST(KwPopupMenuDialogGui, AClickOutsideEndsWithThreeAndARightReleaseWithTwo) {
  UI_REQUIRE_DISPLAY();
  struct Case {
    const char* what;
    bool right;
    int result;
  } cases[] = {{"left click outside", false, kPopupResultOutside}, {"right click", true, kPopupResultCancel}};
  for (const Case& c : cases) {
    ZoomLikeDialog dialog(nullptr);
    wxPoint shownAt;
    After(400, [&] {
      shownAt = dialog.GetPosition();
      wxUIActionSimulator sim;
      sim.MouseMove(wxPoint(900, 900));
      ui_test::Settle(50);
      sim.MouseClick(c.right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
    });
    // A watchdog ends a dialog the click did not end, so a failure cannot hang the run.
    wxWeakRef<KwTableDialog> alive(&dialog);
    After(4000, [alive] {
      if (alive && alive->IsModal()) alive->EndWith(99);
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
    EXPECT_EQ(shownAt, wxPoint(300, 300)) << c.what;
  }
}

TEST(KwBackstageGui, AnEntryAndAQuickAccessButtonReachTheRouter) {
  UI_REQUIRE_DISPLAY();
  KwCommandTable table;
  std::vector<uint32_t> ran;
  table.OnRange(57600, 57610, [&](uint32_t id) { ran.push_back(id); });
  KwCommandRouter router;
  router.Set(KwCommandRouter::kFrame, &table);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "backstage", wxPoint(40, 40), wxSize(800, 500));
  auto* top = new wxPanel(frame);
  auto* bar = new KwQuickAccessBar(top, router);
  bar->SetItems({{57603, u"上書き保存", wxBitmap()}, {40999, u"未実装", wxBitmap()}});
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(bar, 0);
  top->SetSizer(sizer);
  // The view lies over the frame's client area outside its layout.
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(top, 1, wxEXPAND);
  frame->SetSizer(frameSizer);
  auto* backstage = new KwBackstageView(frame, router);
  const int info = backstage->AddPage(u"情報(&I)");
  backstage->AddCommand(u"開く(&O)", 57601);
  backstage->AddCommand(u"未実装の項目", 40999);
  auto* page = new wxPanel(backstage->PageParent());
  page->SetBackgroundColour(wxColour(240, 240, 240));
  backstage->SetPage(info, page);
  frame->Show();
  ui_test::Settle(150);

  // The quick-access button of a handled command routes it; an unhandled one is disabled.
  EXPECT_TRUE(bar->GetToolEnabled(bar->ToolIdAt(0)));
  EXPECT_FALSE(bar->GetToolEnabled(bar->ToolIdAt(1)));
  const wxPoint tool = bar->ClientToScreen(wxPoint(bar->GetToolSize().x / 2 + 2, bar->GetSize().y / 2));
  ui_test::ClickAt(tool);
  EXPECT_TRUE(ui_test::WaitFor([&] { return ran == std::vector<uint32_t>{57603}; }));

  backstage->Open();
  ui_test::Settle(150);
  EXPECT_EQ(backstage->GetSize(), frame->GetClientSize());
  EXPECT_TRUE(page->IsShown());
  if (const char* shot = std::getenv("TRH_UI_SHOT")) wxExecute(wxString::Format("sh -c 'xwd -root -display %s | convert xwd:- %s'", std::getenv("DISPLAY"), shot), wxEXEC_SYNC);
  HoldForInspection();
  // A disabled entry does nothing; a command entry closes the view and routes its command.
  const wxRect disabled = backstage->EntryRect(2);
  ui_test::ClickAt(backstage->ClientToScreen(disabled.GetPosition() + wxPoint(30, 10)));
  EXPECT_TRUE(backstage->IsOpen());
  const wxRect open = backstage->EntryRect(1);
  ui_test::ClickAt(backstage->ClientToScreen(open.GetPosition() + wxPoint(30, 10)));
  EXPECT_TRUE(ui_test::WaitFor([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran.back(), 57601u);
  EXPECT_FALSE(backstage->IsOpen());
  // Escape closes an open view without running anything.
  backstage->Open();
  ui_test::Settle(50);
  ui_test::PressKey(WXK_ESCAPE);
  EXPECT_TRUE(ui_test::WaitFor([&] { return !backstage->IsOpen(); }));
  EXPECT_EQ(ran.size(), 2u);
  frame->Destroy();
  ui_test::Settle(20);
}
