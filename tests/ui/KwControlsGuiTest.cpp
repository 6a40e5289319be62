// Smoke tests of the shell's controls on the real toolkit: docking panes, context menus, the
// popup dialog, the backstage view and the quick-access bar.
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "tests/ui/DialogTestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/wx/KwWxCommands.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/controls/wx/CCheckComboBoxWnd.h"
#include "ui/controls/wx/CCtrlMessageBarWnd.h"
#include "ui/controls/wx/CSSplitterWnd.h"
#include "ui/controls/wx/KwBackstageView.h"
#include "ui/controls/wx/KwDockingBarWnd.h"
#include "ui/controls/wx/KwPopupMenuDialog.h"
#include "ui/controls/wx/KwPopupMenuWnd.h"
#include "ui/colour/KwColorButton.h"
#include "ui/controls/wx/KwPropListWnd.h"
#include "ui/controls/wx/KwQuickAccessBar.h"

namespace {

void HoldForInspection() {
  if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
}

// Closes a menu that is still open after a while (the keys meant for it went astray on a busy
// machine), so that a failure cannot hang the run; does nothing once `closed` is set.
void EscapeIfStillOpen(std::shared_ptr<bool> closed) {
  ui_test::RunAfter(4000, [closed] {
    if (!*closed) wxUIActionSimulator().Char(WXK_ESCAPE);
  });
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
  // Wide enough for both panes' minimums beside the centre pane.
  auto* frame = new wxFrame(nullptr, wxID_ANY, "docking", wxPoint(50, 50), wxSize(1400, 600));
  wxAuiManager manager(frame);
  KwBindDockingPaneMenu(manager);
  auto* narrow = new KwDockingBarWnd(frame, wxSize(200, 300));
  auto* wide = new KwDockingBarWnd(frame, wxSize(3000, 300));
  EXPECT_EQ(narrow->GetSize(), wxSize(500, 300));
  EXPECT_EQ(wide->GetSize().x, 2048);
  wide->Destroy();  // not docked: it would lie over the frame's docks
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
  // A right click on a caption (the docks are drawn on the frame).
  auto rightClickAt = [frame](wxPoint at) {
    wxUIActionSimulator sim;
    sim.MouseMove(frame->ClientToScreen(at));
    ui_test::Settle(100);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
  };
  // Without the menu button a right click on the caption opens nothing and hides nothing.
  rightClickAt(wxPoint(r.x + 10, r.y - 3));
  ui_test::Settle(100);
  EXPECT_TRUE(manager.GetPane(narrow).IsShown());
  // With both buttons allowed the caption's menu offers floating and hiding; "Hide" hides.
  KwSetDockingBarSettings({500, 16, ~0u});
  auto* closable = new KwDockingBarWnd(frame, wxSize(200, 300));
  manager.AddPane(closable, closable->PaneInfo("second", "second").Right());
  manager.Update();
  ui_test::Settle(100);
  const wxRect c = closable->GetRect();
  auto closed = std::make_shared<bool>(false);
  ui_test::RunAfter(400, [closed] {
    if (*closed) return;
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
  });
  EscapeIfStillOpen(closed);
  rightClickAt(wxPoint(c.x + 10, c.y - 3));  // the menu opens when the click arrives, below
  EXPECT_TRUE(ui_test::WaitFor([&] { return !manager.GetPane(closable).IsShown(); }));
  *closed = true;
  HoldForInspection();
  manager.UnInit();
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
    auto secondEnabled = std::make_shared<bool>(false);
    auto closed = std::make_shared<bool>(false);
    ui_test::RunAfter(300, [menu, secondEnabled, closed, choose] {
      if (*closed) return;  // the menu never opened: nothing to look at
      *secondEnabled = menu->FindItem(101)->IsEnabled();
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
    EscapeIfStillOpen(closed);
    EXPECT_EQ(popup->Show(panel, POINT{at.x, at.y}, menu), 1);
    *closed = true;
    ui_test::Settle(50);
    return *secondEnabled;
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
    ui_test::RunAfter(400, [&] {
      shownAt = dialog.GetPosition();
      wxUIActionSimulator sim;
      sim.MouseMove(wxPoint(900, 900));
      ui_test::Settle(50);
      sim.MouseClick(c.right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
    });
    // A watchdog ends a dialog the click did not end, so a failure cannot hang the run.
    wxWeakRef<KwTableDialog> alive(&dialog);
    ui_test::RunAfter(4000, [alive] {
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
  ui_test::ShotIfAsked("TRH_UI_SHOT");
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

TEST(KwPropListGui, TheNameColumnKeepsItsShareAndTheButtonsAct) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "properties", wxPoint(60, 60), wxSize(700, 300));
  auto* panel = new wxPanel(frame);
  auto* list = new KwPropList(panel, 2201, wxPoint(0, 0), wxSize(400, 250));
  auto* owner = new KwPropText(wxString::FromUTF8("計算"), "", KwPropText::kOwner);
  list->Append(new KwPropText(wxString::FromUTF8("名前"), "a"));
  list->Append(owner);
  auto* align = new KwTextAlignProp(wxString::FromUTF8("配置"), 32);  // a special code
  list->Append(align);
  auto* color = new KwColorProp(wxString::FromUTF8("色"), RGB(255, 0, 0));
  list->Append(color);
  std::vector<KwMessage> got;
  panel->Bind(KwEVT_MESSAGE, [&](KwMessageEvent& e) { got.push_back(e.Message()); });
  frame->Show();
  ui_test::Settle(150);
  list->SetNameColumnWidth(120);
  EXPECT_DOUBLE_EQ(list->Ratio().Ratio(), 120.0 / list->GetClientSize().x);
  list->SetSize(wxSize(600, 250));
  ui_test::Settle(50);
  EXPECT_EQ(list->GetSplitterPosition(), static_cast<int>(list->GetClientSize().x * list->Ratio().Ratio()));
  EXPECT_EQ(align->GetValueAsString(), wxString::FromUTF8("特殊整列4"));
  EXPECT_EQ(color->GetValueAsString(), "255, 0, 0");

  // The owner-action button posts 0x610 to the list's parent.
  list->SelectProperty(owner, true);
  ui_test::Settle(50);
  wxWindow* button = list->GetEditorControlSecondary();
  ASSERT_NE(button, nullptr);
  ui_test::Click(button);
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got[0].message, kPropOwnerActionMessage);
  EXPECT_EQ(got[0].id, 2201);
  EXPECT_EQ(got[0].wParam, static_cast<uintptr_t>(-1));
  EXPECT_EQ(got[0].lParam, 0);

  // The anchor menu opens below the row; choosing "右下" (index 8) replaces the special code.
  list->SelectProperty(align, true);
  ui_test::Settle(50);
  ui_test::Click(list->GetEditorControlSecondary());
  ui_test::Settle(150);
  ui_test::ShotIfAsked("TRH_UI_SHOT");
  const wxPoint at = list->PopupPointOf(align);
  wxScreenDC screen;
  screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const SIZE item = KwAlignMenuItemSize(screen.GetCharHeight(), screen.GetCharWidth());
  ui_test::ClickAt(at + wxPoint(20, item.cy * 8 + item.cy / 2));
  EXPECT_TRUE(ui_test::WaitFor([&] { return align->Code() == 10; }));
  // The colour popup shows the default palette; its second cell is dark red.
  list->SelectProperty(color, true);
  ui_test::Settle(50);
  ui_test::Click(list->GetEditorControlSecondary());
  ui_test::Settle(300);
  ui_test::ShotIfAsked("TRH_UI_SHOT2");
  KwColorPopupModel model;
  model.colors.assign(KwDefaultPaletteColors().begin(), KwDefaultPaletteColors().end());
  model.other = true;
  model.otherText = u"その他";
  model.Layout(18, 16);  // the grid's cells at 96 dpi
  const RECT cell = model.Items()[1].rect;
  ui_test::ClickAt(list->PopupPointOf(color) + wxPoint((cell.left + cell.right) / 2 + 1, (cell.top + cell.bottom) / 2 + 1));
  EXPECT_TRUE(ui_test::WaitFor([&] { return color->Color() == RGB(128, 0, 0); }));
  HoldForInspection();
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(CCheckComboBoxGui, AClickTicksAnItemAndKeepsTheListOpen) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "check combo", wxPoint(80, 80), wxSize(300, 300));
  auto* panel = new wxPanel(frame);
  auto* box = new CCheckComboBoxWnd(panel, 2301, wxPoint(10, 10), wxSize(200, -1));
  for (const char16_t* text : {u"標準地図", u"淡色地図", u"写真"}) box->Logic().AddString(text);
  box->Sync();
  std::vector<KwMessage> got;
  panel->Bind(KwEVT_MESSAGE, [&](KwMessageEvent& e) { got.push_back(e.Message()); });
  frame->Show();
  ui_test::Settle(150);
  box->Popup();
  ui_test::Settle(150);
  wxWindow* list = box->ListWindow();
  ASSERT_NE(list, nullptr);
  const int h = box->ItemHeight();
  ui_test::ClickAt(list->ClientToScreen(wxPoint(20, 2 * h + h / 2)));
  ASSERT_TRUE(ui_test::WaitFor([&] { return got.size() == 1; }));
  EXPECT_EQ(got[0].wParam, (static_cast<uintptr_t>(CBN_SELCHANGE) << 16) | 2301u);
  EXPECT_TRUE(box->IsPopupShown());
  EXPECT_EQ(box->GetValue(), wxString::FromUTF8("写真"));
  ui_test::ShotIfAsked("TRH_UI_SHOT");
  HoldForInspection();
  box->Dismiss();
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(CSSplitterGui, DraggingTheBarMovesThePanes) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "splitter", wxPoint(100, 100), wxSize(300, 400));
  auto* splitter = new CSSplitterWnd(frame, 1001);
  auto* top = new wxPanel(frame);
  auto* bottom = new wxPanel(frame);
  top->SetBackgroundColour(*wxWHITE);
  bottom->SetBackgroundColour(wxColour(200, 220, 255));
  frame->Show();
  ui_test::Settle(100);
  splitter->SetSize(frame->GetClientSize());
  splitter->Create(CSSplitter::kStacked, top, bottom, 100, 0);
  splitter->Logic().SetSplitPosition(300);
  ui_test::Settle(100);
  const int height = bottom->GetSize().y;
  EXPECT_EQ(bottom->GetPosition().y, 300);
  wxUIActionSimulator sim;
  sim.MouseMove(splitter->ClientToScreen(wxPoint(50, 299)));
  ui_test::Settle(30);
  sim.MouseDown();
  ui_test::Settle(30);
  sim.MouseMove(splitter->ClientToScreen(wxPoint(50, 200)));
  ui_test::Settle(60);
  EXPECT_NE(splitter->Tracker(), nullptr);
  ui_test::ShotIfAsked("TRH_UI_SHOT");
  sim.MouseUp();
  ui_test::Settle(60);
  EXPECT_EQ(splitter->Tracker(), nullptr);
  EXPECT_EQ(bottom->GetPosition().y, 200 + CSSplitter::kBarWidth / 2);  // the division at the release
  EXPECT_EQ(bottom->GetSize().y, height + 98);
  HoldForInspection();
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(CCtrlMessageBarGui, TheStripSitsAboveTheContentAndABarGoneFirstUnhooksTheHost) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "message bar", wxPoint(120, 120), wxSize(360, 200));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* content = new wxPanel(frame);
  content->SetBackgroundColour(*wxWHITE);
  sizer->Add(content, 1, wxEXPAND);
  frame->SetSizer(sizer);
  frame->Show();
  ui_test::Settle(100);
  const wxSize contentSize = content->GetSize();
  const wxSize hostSize = frame->GetClientSize();
  auto bar = std::make_unique<CCtrlMessageBarWnd>();
  ASSERT_TRUE(bar->AttachToWindow(frame));
  EXPECT_FALSE(bar->AttachToWindow(frame));
  bar->Bar().m_resizeHost = 1;
  bar->Bar().SetMessageText(u"制御点を3点以上指定してください。", -1, true);
  bar->Bar().ShowMessageBar(true);
  ui_test::Settle(100);
  const int height = bar->Bar().Height();
  EXPECT_GT(height, 0);
  EXPECT_EQ(KwMessageBarHeightOf(frame), height);
  EXPECT_EQ(content->GetPosition().y, height);
  EXPECT_EQ(content->GetSize(), contentSize);  // the host grew by the strip, once
  ui_test::ShotIfAsked("TRH_UI_SHOT");
  HoldForInspection();
  bar.reset();
  ui_test::Settle(50);
  EXPECT_EQ(KwMessageBarHeightOf(frame), 0);
  EXPECT_EQ(content->GetPosition().y, 0);
  EXPECT_EQ(frame->GetClientSize(), hostSize);
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(KwPropListGui, FileAndFolderButtonsSetTheChosenPathAndACancelKeepsTheValue) {
  UI_REQUIRE_DISPLAY();
  ui_test::ScopedFake<KwFakeFileDialogs, KwFileDialogService> files{ui_test::Services().fileDialogs};
  auto* frame = new wxFrame(nullptr, wxID_ANY, "paths", wxPoint(60, 60), wxSize(500, 200));
  auto* list = new KwPropList(frame, 2202);
  auto* file = new KwPropText(wxString::FromUTF8("ファイル"), "/data/old.shp", KwPropText::kFile);
  auto* folder = new KwPropText(wxString::FromUTF8("フォルダー"), "/data", KwPropText::kFolder);
  list->Append(file);
  list->Append(folder);
  frame->Show();
  ui_test::Settle(150);
  struct Case {
    KwPropText* property;
    bool answer;
    const char* value;
  } cases[] = {{file, false, "/data/old.shp"}, {file, true, "/data/行政区域.shp"}, {folder, true, "/data/maps/"}};
  for (const Case& c : cases) {
    if (c.property == file) files->answers.push_back(KwFileDialogResult{c.answer, {u"/data/行政区域.shp"}, 1});
    else files->folderAnswers.push_back(u"/data/maps");
    list->SelectProperty(c.property, true);
    ui_test::Settle(50);
    ui_test::Click(list->GetEditorControlSecondary());
    EXPECT_TRUE(ui_test::WaitFor([&] { return c.property->GetValueAsString() == wxString::FromUTF8(c.value); }, 1500))
        << c.value << " got " << c.property->GetValueAsString();
  }
  ASSERT_FALSE(files->requests.empty());
  EXPECT_FALSE(files->requests.front().save);
  EXPECT_NE(files->requests.front().filter.find(u"全てのファイル"), KwString::npos);
  frame->Destroy();
  ui_test::Settle(20);
}
