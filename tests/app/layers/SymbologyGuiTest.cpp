// The symbology dialogs under a display: each opens with its controls and Japanese texts and
// answers what the user picked. With TRH_SYMBOLOGY_SHOT set to a PNG path the screen is saved
// there while each dialog is open, for a look by eye.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>

#include "app/layers/SymbologyTestUtil.h"
#include "app/layers/symbology/ColorSelLogic.h"
#include "app/layers/symbology/wx/CColorSelDlg.h"
#include "app/layers/symbology/wx/CMakeColorCDDlg.h"
#include "app/layers/symbology/wx/CMakeSymbolCDDlg.h"
#include "app/layers/symbology/wx/CRenderPatDlg.h"
#include "model/VltLayerTestUtil.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include <wx/choice.h>
#include <wx/timer.h>
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "app/layers/symbology/SymbolNames.h"
#include "app/layers/symbology/wx/CSymbolListDlg.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/wx/KwColorBarWnd.h"
#include "tests/ui/UiTestSession.h"

namespace {

void Shot(const char* suffix) {
  const char* base = std::getenv("TRH_SYMBOLOGY_SHOT");
  if (!base) return;
  const std::string file = std::string(base) + suffix + ".png";
  setenv("TRH_SYMBOLOGY_SHOT_FILE", file.c_str(), 1);
  ui_test::ShotIfAsked("TRH_SYMBOLOGY_SHOT_FILE");
}


template <class Dialog>
Dialog* OpenedDialog() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsShown()) return d;
  return nullptr;
}

// A project with one layer of `kind` whose table has "種別" (text) and "@アイコン" (integer).
struct LayerFixture {
  std::unique_ptr<VltMgr> project{VltMgr::NewPlain()};
  VltLayer* layer = new VltLayer();
  VltDb* table = new VltDb();
  LayerFixture(int32_t kind, std::vector<std::pair<const char16_t*, int32_t>> rows) {
    layer->SetName(u"施設");
    project->GetLayerRoot()->AddItem(layer);
    layer->SetOwner(project.get());
    for (size_t i = 0; i < rows.size(); ++i) {
      if (kind == 1)
        layer_test::AddArc(*layer, {{double(i), 0, 0}, {double(i), 1, 0}});
      else
        layer_test::AddPnt(*layer, {double(i), 0, 0});
    }
    table->AddFieldNamed(kVltTypeString, u"種別", 0, 16);
    table->AddFieldNamed(kVltTypeInteger, u"@アイコン", 0, 1);
    table->AddRecords(static_cast<int32_t>(rows.size()), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      table->SetValueText(0, int32_t(i + 1), rows[i].first, 0);
      table->SetInt(1, int32_t(i + 1), rows[i].second);
    }
    layer->SetDb(kind, table, 0);
  }
};

struct Session {
  Session() {
    EnsureModelStarted(ui_test::UiSession::Get().runtime());
    system = std::make_unique<SystemProjectScope>();
    RegisterSymbologyDialogs();
  }
  std::unique_ptr<SystemProjectScope> system;
};

}  // namespace

TEST(SymbologyGui, IconListShowsEveryStandardIconAndAnswersTheChosenCode) {
  UI_REQUIRE_DISPLAY();
  Session session;
  ASSERT_NE(session.system->Get(), nullptr);
  KwOpenedDialog opened = OpenDialogForTest(2011);
  ASSERT_NE(opened.dialog, nullptr);
  auto* dialog = dynamic_cast<CSymbolListDlg*>(opened.dialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(opened.probe.title, u"登録アイコン一覧");
  for (int32_t id : {2901, 2501, 2751, 2201, 2602, 2601, 1, 2}) {
    const KwControlProbe* control = opened.probe.Find(id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_TRUE(control->shown) << id;
  }
  EXPECT_EQ(opened.probe.Find(2751)->text, u"拡大率");
  EXPECT_EQ(opened.probe.Find(2602)->text, u"アイコンなし");
  EXPECT_EQ(opened.probe.Find(2201)->items, (std::vector<KwString>{u"0.5", u"1.0", u"1.5", u"2.0"}));
  // No selected records: the switch is cleared and disabled.
  EXPECT_FALSE(opened.probe.Find(2601)->enabled);
  EXPECT_FALSE(opened.probe.Find(2601)->checked);
  wxListView* list = dialog->List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemCount(), static_cast<int>(dialog->data.tabCodes[0].size()));
  EXPECT_EQ(list->GetFirstSelected(), 0);
  ui_test::Settle(100);
  Shot("-2011");

  // A double click on an icon ends the dialog with its code.
  list->Select(0, false);
  list->Select(4);
  wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
  activate.SetEventObject(list);
  activate.m_itemIndex = 4;
  list->GetEventHandler()->ProcessEvent(activate);
  EXPECT_EQ(opened.Result(), 1);
  EXPECT_EQ(dialog->data.iconId, 5);
}

TEST(SymbologyGui, IconListWithNoIconCheckedDisablesTheListAndStaysOpen) {
  UI_REQUIRE_DISPLAY();
  Session session;
  auto* dialog = new CSymbolListDlg(nullptr);
  dialog->data.showNoIcon = 1;
  dialog->data.showSelection = 1;
  dialog->data.selectedCount = 3;
  dialog->data.iconId = -1;
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(50);
  auto* noIcon = dynamic_cast<wxCheckBox*>(dialog->Control(2602));
  ASSERT_NE(noIcon, nullptr);
  EXPECT_TRUE(noIcon->GetValue());
  EXPECT_FALSE(dialog->List()->IsEnabled());
  EXPECT_TRUE(dialog->Control(2601)->IsEnabled());
  EXPECT_FALSE(dialog->Control(2751)->IsShown());  // no factor asked for
  wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, dialog->List()->GetId());
  dialog->List()->GetEventHandler()->ProcessEvent(activate);
  EXPECT_EQ(opened.Result(), 0);
  EXPECT_EQ(dialog->data.iconId, -1);
}

TEST(SymbologyGui, ColourSelectionShowsTheColourAndTakesAPick) {
  UI_REQUIRE_DISPLAY();
  Session session;
  auto* dialog = new CColorSelDlg(nullptr);
  dialog->color = RGB(255, 128, 0);
  dialog->cmykText = 1;
  dialog->hidden = 1;
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(80);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"カラー選択");
  for (int32_t id : {2751, 2752, 3903, 2601, 1, 2}) EXPECT_NE(probe.Find(id), nullptr) << id;
  EXPECT_EQ(probe.Find(3903)->text, u"0,50,100,0");
  EXPECT_EQ(probe.Find(2601)->text, u"非表示");
  EXPECT_TRUE(probe.Find(2601)->checked);
  Shot("-1105");
  // A pick in the palette shows at once; OK answers it.
  dialog->Palette()->SetColor(RGB(0, 0, 0));
  KwSendToParent(dialog->Palette(), KwCommandMessage(2752, BN_CLICKED));
  EXPECT_EQ(KwFromWx(dialog->Control(3903)->GetLabel()), u"0,0,0,100");
  dialog->Palette()->SetColor(RGB(0, 0, 255));
  KwSendToParent(dialog->Palette(), KwCommandMessage(2752, BN_CLICKED));
  KwSendToParent(dialog->Control(1), KwCommandMessage(1, BN_CLICKED));
  EXPECT_EQ(opened.Result(), 1);
  EXPECT_EQ(dialog->color, RGB(0, 0, 255));
  EXPECT_EQ(dialog->hidden, 1);
}

// Opened at a point near a monitor's right edge, the dialog lies wholly on that monitor.
TEST(SymbologyGui, ColourSelectionAtTheCursorStaysOnItsMonitor) {
  UI_REQUIRE_DISPLAY();
  Session session;
  ui_test::ScopedFake<KwFakeMonitors, KwMonitorService> monitors(ui_test::Services().monitors);
  monitors->monitors = {{RECT{0, 0, 1000, 1000}, RECT{0, 0, 1000, 1000}, true},
                        {RECT{1000, 0, 2000, 1000}, RECT{1000, 0, 2000, 1000}, false}};
  const POINT corner = PlaceDialogAtPoint(POINT{990, 400}, SIZE{300, 200});
  EXPECT_GE(corner.x, 0);
  EXPECT_LE(corner.x + 300, 1000);
  const POINT right = PlaceDialogAtPoint(POINT{1990, 400}, SIZE{300, 200});
  EXPECT_GE(right.x, 1000);
  EXPECT_LE(right.x + 300, 2000);
}

TEST(SymbologyGui, IconSelectionListsThePatternsAndAnswersCodeAndSize) {
  UI_REQUIRE_DISPLAY();
  Session session;
  auto* dialog = new CRenderPatDlg(nullptr);
  dialog->data.rules = FindStandardIconSet();
  dialog->data.code = 12;
  dialog->data.showSize = 1;
  dialog->data.size = 0;
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(80);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"表示アイコンの選択");
  for (int32_t id : {2201, 2751, 2601, 2101, 2752, 1, 2}) {
    ASSERT_NE(probe.Find(id), nullptr) << id;
    EXPECT_TRUE(probe.Find(id)->shown) << id;
  }
  EXPECT_EQ(probe.Find(2751)->text, u"アイコンサイズ");
  EXPECT_EQ(probe.Find(2601)->text, u"規定値");
  EXPECT_EQ(probe.Find(2752)->text, u"（mm）");
  EXPECT_TRUE(probe.Find(2601)->checked);   // size 0: the pattern's own
  EXPECT_FALSE(probe.Find(2101)->enabled);
  KwOwnerDrawCombo* combo = dialog->Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(static_cast<int>(combo->GetCount()), FindStandardIconSet()->GetPntPatCount());
  EXPECT_EQ(combo->GetSelection(), 11);
  combo->Popup();
  ui_test::Settle(150);
  Shot("-2002");
  combo->Dismiss();
  ui_test::Settle(50);
  combo->SetSelection(2);
  KwSendToParent(dialog->Control(1), KwCommandMessage(1, BN_CLICKED));
  EXPECT_EQ(opened.Result(), 1);
  EXPECT_EQ(dialog->data.code, 3);
  EXPECT_EQ(dialog->data.size, 0);
}

TEST(SymbologyGui, ColourByCodeListsClassesAndADoubleClickOpensTheColourSelection) {
  UI_REQUIRE_DISPLAY();
  Session session;
  LayerFixture fixture(1, {{u"国道", 1}, {u"県道", 2}, {u"市道", 3}});
  auto* dialog = new CMakeColorCDDlg(nullptr);
  dialog->data.table = fixture.table;
  dialog->data.keyField = 0;
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(80);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"コード分類によるカラー設定");
  for (int32_t id : {2201, 2501, 2202, 2203, 2751, 2752, 2301, 2302, 1, 2}) {
    ASSERT_NE(probe.Find(id), nullptr) << id;
    EXPECT_TRUE(probe.Find(id)->shown) << id;
  }
  EXPECT_EQ(probe.Find(2201)->items, (std::vector<KwString>{u"[ 1] 種別", u"[ 2] @アイコン"}));
  EXPECT_EQ(probe.Find(2202)->items.size(), 11u);
  EXPECT_EQ(probe.Find(2202)->items[10], u" 100%");
  EXPECT_EQ(probe.Find(2203)->items.size(), 11u);
  EXPECT_EQ(probe.Find(2203)->items[0], u"ヘアライン");
  EXPECT_EQ(probe.Find(2203)->items[10], u" 2.0 mm");
  EXPECT_EQ(KwFromWx(dialog->Control(2301)->GetLabel()), u"設定呼出...");
  KwOwnerDrawList* list = dialog->ClassList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetItemCount(), 3u);
  Shot("-1837");

  bool opened2 = false;
  ui_test::RunAfter(300, [&] {
    if (CColorSelDlg* select = OpenedDialog<CColorSelDlg>()) {
      opened2 = true;
      Shot("-1837-1105");
      select->Palette()->SetColor(RGB(0, 128, 0));
      KwSendToParent(select->Control(1), KwCommandMessage(1, BN_CLICKED));
    }
  });
  list->SetSelection(1);
  dialog->OnDblclkClassList();
  EXPECT_TRUE(opened2);
  EXPECT_EQ(dialog->data.classColors[1], int32_t(RGB(0, 128, 0)));
  // OK applies nothing by itself (the command does); it stores the blob and settings.
  KwSendToParent(dialog->Control(1), KwCommandMessage(1, BN_CLICKED));
  EXPECT_EQ(opened.Result(), 1);
  EXPECT_NE(fixture.table->GetNamedBlob(u"COLORCD"), nullptr);
}

TEST(SymbologyGui, IconsByCodeShowsRowsWithIconsAndHidesTheSizeGroup) {
  UI_REQUIRE_DISPLAY();
  Session session;
  LayerFixture fixture(4, {{u"学校", 1}, {u"病院", 26}, {u"公園", 33}, {u"駅", 99}});
  auto* dialog = new CMakeSymbolCDDlg(nullptr);
  dialog->data.table = fixture.table;
  dialog->data.rules = FindStandardIconSet();
  KwOpenedDialog opened(dialog);
  dialog->Show();
  ui_test::Settle(80);
  const KwDialogProbe probe = dialog->Probe();
  EXPECT_EQ(probe.title, u"コード分類によるアイコンパターン設定");
  for (int32_t id : {2201, 2501, 2202, 2753, 2301, 2302, 1, 2}) {
    ASSERT_NE(probe.Find(id), nullptr) << id;
    EXPECT_TRUE(probe.Find(id)->shown) << id;
  }
  for (int32_t id : {2751, 2601, 2101, 2752}) {
    ASSERT_NE(probe.Find(id), nullptr) << id;
    EXPECT_FALSE(probe.Find(id)->shown) << id;
  }
  EXPECT_EQ(probe.Find(2753)->text, u"拡大率");
  EXPECT_EQ(probe.Find(2202)->items, (std::vector<KwString>{u"0.5", u"1.0", u"1.5", u"2.0"}));
  // "@アイコン" holds codes: code mode, one row per code.
  dynamic_cast<wxChoice*>(dialog->Control(2201))->SetSelection(1);
  dialog->OnSelchangeKeyField();
  EXPECT_EQ(dialog->data.codeMode, 1);
  EXPECT_EQ(dialog->RowList()->GetItemCount(), 4u);
  dialog->RowList()->Refresh();
  ui_test::Settle(80);
  Shot("-2068");
  bool listed = false;
  ui_test::RunAfter(300, [&] {
    if (CSymbolListDlg* icons = OpenedDialog<CSymbolListDlg>()) {
      listed = true;
      icons->data.noIcon = 1;
      dynamic_cast<wxCheckBox*>(icons->Control(2602))->SetValue(true);
      KwSendToParent(icons->Control(1), KwCommandMessage(1, BN_CLICKED));
    }
  });
  dialog->RowList()->SetSelection(0);
  dialog->OnDblclkClassList();
  EXPECT_TRUE(listed);
  EXPECT_EQ(dialog->data.rowIcons[0], -1);
}
