// The point inquiry window, its list and the field value dialog under a display, and the
// alignment menu's painter. With TRH_ATTRINQ_SHOT set to a path prefix the screen is saved
// while each window is up.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "app/attrdb/AttrInqLogic.h"
#include "app/attrdb/wx/CAttrInqDlg.h"
#include "app/attrdb/wx/CAttrListCtrl.h"
#include "app/attrdb/wx/CSearchAllDlg.h"
#include "app/layers/SymbologyTestUtil.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/OnlineStartup.h"
#include "online/tiles/CJElevation.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "support/LoopbackTileServer.h"
#include "tests/ui/DialogTestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/KwPropListRules.h"
#include "ui/controls/wx/KwPropListWnd.h"

namespace {

void Shot(const char* suffix) {
  const char* base = std::getenv("TRH_ATTRINQ_SHOT");
  if (!base) return;
  const std::string file = std::string(base) + suffix + ".png";
  setenv("TRH_ATTRINQ_SHOT_FILE", file.c_str(), 1);
  ui_test::ShotIfAsked("TRH_ATTRINQ_SHOT_FILE");
}

wxPoint CellCentre(wxGrid* grid, int row, int col) {
  const wxRect r = grid->CellToRect(row, col);
  const wxPoint p = grid->CalcScrolledPosition(r.GetPosition());
  return grid->GetGridWindow()->ClientToScreen(p + wxPoint(r.width / 2, r.height / 2));
}

struct Project {
  Project() {
    EnsureModelStarted(ui_test::UiSession::Get().runtime());
    mgr = std::make_unique<VltMgr>(0);
    layer = new VltLayer();
    layer->SetName(u"駅");
    mgr->AddLayer(layer);
    auto* table = new VltDb();
    table->AddFieldNamed(kVltTypeString, u"名前", 0, 100);
    table->AddFieldNamed(kVltTypeString, u"URL", 0, 100);
    table->AddRecords(1, -1);
    table->SetValueText(0, 1, u"東京", 0);
    table->SetValueText(1, 1, u"https://example.org/", 0);
    layer->SetDb(kVltKindPnt, table, 1);
  }
  _ITEMID Item() const {
    _ITEMID ref{};
    _ITEMID::Init(ref, int32_t(layer->GetId()), kVltKindPnt, 1);
    return ref;
  }
  std::unique_ptr<VltMgr> mgr;
  VltLayer* layer = nullptr;
};

}  // namespace

TEST(AttrInqGui, WindowShowsAPositionReportAndAnItemWithItsLink) {
  UI_REQUIRE_DISPLAY();
  Project project;
  auto* window = new CAttrInqDlg(nullptr);
  window->logic.project = project.mgr.get();
  int elevationAsks = 0;
  window->startElevation = [&elevationAsks](wxWindow*, const double*) { return ++elevationAsks, 1; };
  window->Show();
  ui_test::Settle(100);
  CAttrListCtrl* list = window->List();
  ASSERT_TRUE(list);
  EXPECT_EQ(window->GetTitle(), wxString::FromUTF8("属性表示"));
  window->ShowPositionInfo2(_FPOINT(137.95, 36.1, 0));
  ASSERT_TRUE(ui_test::WaitFor([&] { return elevationAsks == 1; }));
  EXPECT_EQ(list->GetNumberRows(), int(window->logic.list.rows.size()));
  EXPECT_EQ(list->GetCellValue(0, 0), wxString::FromUTF8("緯度"));
  EXPECT_EQ(list->GetCellValue(0, 1), wxString::FromUTF8("36:06:00.0"));
  EXPECT_EQ(list->GetCellBackgroundColour(0, 0), wxColour(220, 255, 192));
  // The answer of the elevation query arrives as a message and fills the elevation row.
  CJElevationRecord record{137.95, 36.1, 712.34};
  window->GetEventHandler()->ProcessEvent(*std::make_unique<KwMessageEvent>(
      KwMessage{uint32_t(AttrInqLogic::kElevationMessage), 0, 1, reinterpret_cast<intptr_t>(&record)}));
  EXPECT_EQ(list->GetCellValue(5, 1), wxString::FromUTF8("712.3 m"));
  ui_test::Settle(100);
  Shot("-position");

  window->SetQueryPoint(project.Item(), false, true);
  ui_test::Settle(50);
  ASSERT_EQ(list->GetNumberRows(), 3);
  EXPECT_EQ(list->GetCellValue(2, 1), wxString::FromUTF8("https://example.org/"));
  EXPECT_TRUE(list->GetCellFont(2, 1).GetUnderlined());
  EXPECT_EQ(list->GetCellTextColour(2, 1), wxColour(0, 0, 255));
  // A click on the link row hands the address to the launcher (an argument list, no shell);
  // a plain row opens nothing.
  std::unique_ptr<KwLauncher> realLauncher = std::move(KwGetUiServices().launcher);
  auto& launcher = KwInstallFake<KwFakeLauncher>(KwGetUiServices().launcher);
  ui_test::ClickAt(CellCentre(list, 1, 1));
  ui_test::ClickAt(CellCentre(list, 2, 1));
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], (std::vector<KwString>{u"xdg-open", u"https://example.org/"}));
  KwGetUiServices().launcher = std::move(realLauncher);
  // Ctrl+C copies the values of the selected rows.
  KwString copied;
  window->copyText = [&copied](const KwString& text) { copied = text; };
  list->SelectRow(1);
  window->RunCommand(AttrInqLogic::kCopySelected);
  EXPECT_EQ(copied, u"東京\r\n");
  Shot("-item");
  window->Destroy();
  ui_test::Settle(30);
}

// The inquiry tool's port: the first hit replaces the list and shows the window, a further
// hit is appended; a window the user closed no longer exists; the port takes its window along.
TEST(AttrInqGui, TheToolsPortDrivesTheWindow) {
  UI_REQUIRE_DISPLAY();
  Project project;
  std::unique_ptr<VltInquiryWindow> port = MakeAttrInqWindow(nullptr, *project.mgr, 0);
  ASSERT_EQ(CAttrInqDlg::OpenWindows().size(), 1u);
  CAttrInqDlg* window = CAttrInqDlg::OpenWindows().front();
  port->Show(false);
  EXPECT_FALSE(port->IsVisible());
  port->SetQueryPoint(project.Item(), _FPOINT(135, 35, 0), false, 0, true);
  port->SetQueryPoint(project.Item(), _FPOINT(135, 35, 0), false, 0, false);
  ui_test::Settle(50);
  EXPECT_TRUE(port->IsVisible());
  EXPECT_EQ(window->List()->GetNumberRows(), 7);  // two items of three rows and the empty row
  EXPECT_TRUE(port->Exists());
  port.reset();
  ui_test::Settle(50);
  EXPECT_TRUE(CAttrInqDlg::OpenWindows().empty());

  port = MakeAttrInqWindow(nullptr, *project.mgr, 0);
  CAttrInqDlg::OpenWindows().front()->Close();
  EXPECT_FALSE(port->Exists());
  port.reset();
  ui_test::Settle(50);
  EXPECT_TRUE(CAttrInqDlg::OpenWindows().empty());
}

TEST(AttrInqGui, ARightClickOnAnyRowReachesTheParentAs0x611) {
  UI_REQUIRE_DISPLAY();
  AttrListData data;
  data.Add(u"レイヤー名", u"駅", AttrRowClass::kLayerName);
  data.Add({}, {});
  data.Add(u"名前", u"東京", AttrRowClass::kOtherField);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(40, 40), wxSize(400, 300));
  auto* panel = new wxPanel(frame);
  auto* list = new CAttrListCtrl(panel, 2501, data);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list, 1, wxEXPAND);
  panel->SetSizer(sizer);
  std::vector<KwMessage> got;
  panel->Bind(KwEVT_MESSAGE, [&got](KwMessageEvent& e) { got.push_back(e.Message()); });
  list->Refill();
  frame->Show();
  frame->Layout();
  ui_test::Settle(150);
  wxUIActionSimulator sim;
  sim.MouseMove(CellCentre(list, 1, 1));
  ui_test::Settle(30);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(ui_test::WaitFor([&] { return !got.empty(); }));
  EXPECT_EQ(got[0].message, uint32_t(AttrInqLogic::kCellMenuMessage));
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[0].lParam, 0);
  frame->Destroy();
  ui_test::Settle(20);
}

TEST(AttrInqGui, FieldValueDialogHidesBrowseWhenAsked) {
  UI_REQUIRE_DISPLAY();
  for (int browse : {1, 0}) {
    auto* dialog = new CDbFieldValue(nullptr);
    dialog->currentText = u"東京";
    dialog->newText = u"東京";
    dialog->browse = browse;
    dialog->Show();
    ui_test::Settle(100);
    EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("フィールド値の編集"));
    ASSERT_TRUE(dialog->Control(2301));
    EXPECT_EQ(dialog->Control(2301)->IsShown(), browse == 1);
    EXPECT_EQ(dialog->ControlText(2101), u"東京");
    if (browse) Shot("-value");
    dialog->Destroy();
    ui_test::Settle(30);
  }
}

TEST(AttrInqGui, AlignmentMenuPopsUpAndAClickChoosesAnEntry) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "align", wxPoint(40, 40), wxSize(300, 200));
  frame->Show();
  ui_test::Settle(100);
  const SIZE item = AttrAlignMenuItemSize(96);
  int chosen = -1;
  const wxPoint at(100, 100);
  KwShowAlignMenu(frame, at, 4, [&chosen](int index) { chosen = index; }, item, DrawAttrAlignMenuItem);
  ui_test::Settle(150);
  Shot("-align");
  // The eighth entry ("中下"), in the middle of its row.
  ui_test::ClickAt(at + wxPoint(item.cx / 2, item.cy * 7 + item.cy / 2 + 1));
  EXPECT_TRUE(ui_test::WaitFor([&] { return chosen >= 0; }));
  EXPECT_EQ(chosen, 7);
  frame->Destroy();
  ui_test::Settle(30);
}

TEST(AttrAlignMenu, ItemsFollowTheDpiAndTheHiddenEntryHasAGreyDotAtTheCentre) {
  const SIZE size = AttrAlignMenuItemSize(144);
  EXPECT_EQ(size.cx, 168);
  EXPECT_EQ(size.cy, 36);
  const RECT item{0, 0, size.cx, size.cy};
  const RECT frame = AttrAlignMenuFrame(item);
  EXPECT_EQ(frame.right - frame.left, (36 - 8) * 5 / 2);
  struct Case {
    KwAlignMenuItem state;
    POINT at;
    COLORREF dot;
  } cases[] = {
      {{9, false, false}, {frame.left + (frame.right - frame.left) / 2, frame.top + (frame.bottom - frame.top) / 2}, RGB(128, 128, 128)},
      {{9, true, true}, {frame.left + (frame.right - frame.left) / 2, frame.top + (frame.bottom - frame.top) / 2}, RGB(128, 128, 128)},
      {{0, false, false}, {frame.left + 1, frame.top + 1}, RGB(255, 0, 0)},
      {{8, true, false}, {frame.right - 1, frame.bottom - 1}, RGB(255, 128, 128)},
  };
  for (const Case& c : cases) {
    auto bitmap = std::make_shared<gfx::Bitmap>(size.cx, size.cy, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(bitmap);
    DrawAttrAlignMenuItem(dc, item, c.state);
    EXPECT_EQ(bitmap->GetPixel(c.at.x, c.at.y), c.dot) << c.state.index;
    EXPECT_EQ(bitmap->GetPixel(1, 1), c.state.selected ? RGB(207, 206, 227) : RGB(249, 248, 247));
  }
}

TEST(SearchAllGui, ALargeSearchStopsWithinOneStepAndTheWindowStaysOpen) {
  UI_REQUIRE_DISPLAY();
  EnsureModelStarted(ui_test::UiSession::Get().runtime());
  auto mgr = std::make_unique<VltMgr>(0);
  constexpr int32_t kPoints = 10000, kLayers = 8;
  for (int l = 0; l < kLayers; ++l) {
    auto* layer = new VltLayer();
    layer->SetName(KwFormat(u"層%d", l).c_str());
    mgr->AddLayer(layer);
    auto* table = new VltDb();
    table->AddFieldNamed(kVltTypeString, u"名前", 0, 40);
    table->AddFieldNamed(kVltTypeString, u"別名", 0, 40);
    layer->SetDb(kVltKindPnt, table, 1);
    for (int32_t i = 0; i < kPoints; ++i) {
      _FPOINT p(i, l, 0);
      layer->AddPnt(1, &p, -999);
    }
    if (table->GetRecordCount() < kPoints) table->AddRecords(kPoints - table->GetRecordCount(), -1);
    for (int32_t i = 1; i <= kPoints; ++i) {
      table->SetValueText(0, i, KwFormat(u"東京%d", i).c_str(), 0);
      table->SetValueText(1, i, i % 1000 == 0 ? u"東京駅" : u"駅", 0);
    }
  }
  auto* dialog = new CSearchAllDlg(nullptr);
  dialog->project = mgr.get();
  dialog->Show();
  ui_test::Settle(150);
  EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8("全ての表示対象データから検索"));
  dynamic_cast<wxRadioButton*>(dialog->Control(2401))->SetValue(true);  // partial match
  dialog->TextBox()->SetValue(wxString::FromUTF8("東京駅"));
  ui_test::Click(dialog->Control(2301));
  const bool finished = ui_test::WaitFor([&] { return !dialog->Searching() && dialog->Results()->GetItemCount() > 0; }, 20000);
  if (!finished) dialog->search.Stop();
  ASSERT_TRUE(finished);
  EXPECT_EQ(dialog->Results()->GetItemCount(), kLayers * kPoints / 1000);
  EXPECT_EQ(dialog->Results()->GetItemText(0, 1), wxString::FromUTF8("東京駅"));
  EXPECT_EQ(dialog->Results()->GetItemText(0, 2), wxString::FromUTF8("層0"));
  for (int32_t id : {2201, 2401, 2302, 2501}) EXPECT_TRUE(dialog->Control(id)->IsThisEnabled()) << id;
  Shot("-search");

  // Every value matches this one. The test plays the user as soon as the first hits are
  // listed, between two steps of the search (in the list's insert event, as the toolkit's
  // yield in tests runs the search's timer ahead of queued calls): closing is refused, and the search button
  // (reading "検索中止") stops the search, which ends at its very next step.
  dialog->TextBox()->SetValue(wxString::FromUTF8("東京"));
  size_t atStop = 0;
  bool sawRunning = false, stayedOpen = false, acted = false;
  wxString label;
  dialog->Results()->Bind(wxEVT_LIST_INSERT_ITEM, [&](wxListEvent& e) {
    e.Skip();
    if (acted || dialog->Results()->GetItemCount() < 100) return;
    acted = true;
    sawRunning = dialog->Searching();
    label = dialog->Control(2301)->GetLabel();
    dialog->Close();
    stayedOpen = dialog->IsShown() && !dialog->IsBeingDeleted();
    atStop = dialog->search.hits.size();
    dialog->OnSearchButton();
  });
  dialog->OnSearchButton();
  const bool ended = ui_test::WaitFor([&] { return !dialog->Searching(); }, 20000);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(sawRunning);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(label, wxString::FromUTF8("検索中止"));
  EXPECT_EQ(dialog->search.hits.size(), atStop);
  EXPECT_LT(dialog->search.hits.size(), AllLayersSearch::kMaxHits);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->Control(2301)->GetLabel(), wxString::FromUTF8("検索"));
  dialog->Destroy();
  ui_test::Settle(30);
}

// The elevation row filled by the tile layer's real query, answered by the loopback server;
// the answer is posted to the window as the program's notifier does it.
TEST(AttrInqGui, ElevationFromTheServiceThroughTheLoopbackServer) {
  UI_REQUIRE_DISPLAY();
  Project project;
  Runtime& runtime = ui_test::UiSession::Get().runtime();
  VltOnlineStartup(runtime);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy"})
    unsetenv(name);
  trh_test::LoopbackTileServer server;
  KwWriteProfileString(u"CJBK", kCJElevationUrlKey, KwUtf8ToUtf16(server.Url("/elev")).c_str());
  CJElevationSetNotify([](void* window, int message, intptr_t result, CJElevationRecord* record) {
    wxTheApp->CallAfter([window, message, result, record] {
      auto* event = new KwMessageEvent(KwMessage{uint32_t(message), 0, uintptr_t(result), reinterpret_cast<intptr_t>(record)});
      static_cast<wxWindow*>(window)->GetEventHandler()->QueueEvent(event);
    });
  });
  VltCJBK tiles;
  auto* window = new CAttrInqDlg(nullptr);
  window->logic.project = project.mgr.get();
  int asked = 0;
  window->startElevation = [&](wxWindow* w, const double point[3]) {
    ++asked;
    return tiles.StartElevationQuery(w, AttrInqLogic::kElevationMessage, point);
  };
  window->Show();
  ui_test::Settle(50);
  struct Case {
    std::string answer;
    bool fail;
    double lon;
    const char* shown;
  } cases[] = {{R"({"elevation":712.34})", false, 138.1, "712.3 m"},
               {R"({"elevation":"-----","hsrc":"-----"})", false, 138.2, "*****"},
               {"", true, 138.3, "*****"}};
  for (const Case& c : cases) {
    if (c.fail) server.Script("/elev", {trh_test::LoopbackTileServer::Fault::ServerError});
    else server.SetAnswer("/elev", c.answer, "application/json");
    window->ShowPositionInfo2(_FPOINT(c.lon, 36.1, 0));
    EXPECT_TRUE(ui_test::WaitFor([&] { return !window->logic.elevationPending; }, 10000)) << c.shown;
    EXPECT_EQ(window->List()->GetCellValue(5, 1), wxString::FromUTF8(c.shown));
  }
  // Outside the service's area nothing is asked and the row stays empty.
  const int before = asked;
  window->ShowPositionInfo2(_FPOINT(100.0, 36.1, 0));
  ui_test::Settle(300);
  EXPECT_EQ(asked, before);
  EXPECT_EQ(window->List()->GetCellValue(5, 1), wxString());
  window->Destroy();
  ui_test::Settle(30);
  CJElevationSetNotify({});
}
