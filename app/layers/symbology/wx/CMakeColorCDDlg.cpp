#include "app/layers/symbology/wx/CMakeColorCDDlg.h"

#include <wx/choice.h>
#include <wx/utils.h>

#include "app/layers/symbology/SymbologyRows.h"
#include "app/shell/CMainProgress.h"
#include "app/layers/symbology/wx/CColorSelDlg.h"
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int32_t kKeyId = 2201, kListId = 2501, kTpId = 2202, kWidthId = 2203, kTpLabel = 2751, kWidthLabel = 2752,
                  kLoadId = 2301, kSaveId = 2302;

std::vector<KwString> TransparencyItems() {
  return {u"透過なし", u" 10 % ", u" 20 % ", u" 30 % ", u" 40 % ", u" 50 % ",
          u" 60 % ",  u" 70 % ", u" 80 % ", u" 90 %",  u" 100%"};
}

void SelectClamped(wxChoice* choice, int index) {
  if (!choice || choice->GetCount() == 0) return;
  choice->SetSelection(std::max(0, std::min(index, static_cast<int>(choice->GetCount()) - 1)));
}

void FillFieldChoice(wxChoice* choice, VltDb* table) {
  if (!choice) return;
  choice->Clear();
  for (int32_t f = 0; table && f < table->GetFieldCount(); ++f)
    choice->Append(KwToWx(KwFormat(u"[%2d] %s", f + 1, table->GetField(f)->Name)));
}

}  // namespace

KwDialogTable MakeColorCDDlgTable() {
  EnsureSymbologyControls();
  return {1837,
          u"コード分類によるカラー設定",
          {{IDC_STATIC, KwControlKind::Static, u"主キーフィールド", {}, 0, 0},
           {kKeyId, KwControlKind::DropList, u"", {}, 0, 0, {150, 0}},
           {kListId, KwControlKind::Custom, u"", {}, 0, 1, {230, 150}, 0, u"KwOwnerDrawList"},
           {kTpLabel, KwControlKind::Static, u"透過度", {}, 0, 2},
           {kTpId, KwControlKind::DropList, u"", TransparencyItems(), 0, 2},
           {kWidthLabel, KwControlKind::Static, u"線幅", {}, 0, 2},
           {kWidthId, KwControlKind::DropList, u"", {}, 0, 2},
           {kLoadId, KwControlKind::Button, u"設定呼出...", {}, 0, 3},
           {kSaveId, KwControlKind::Button, u"設定保存...", {}, 0, 3},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 4},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 4}}};
}

CMakeColorCDDlg::CMakeColorCDDlg(wxWindow* parent) : KwDialogBase(parent, MakeColorCDDlgTable()) {
  SetPositionMode(1, kColorByCodeSection);
}

KwOwnerDrawList* CMakeColorCDDlg::ClassList() const { return dynamic_cast<KwOwnerDrawList*>(Control(kListId)); }

void CMakeColorCDDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  if (!data.caption.empty()) SetTitle(KwToWx(data.caption));
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  SubclassButton(kLoadId, 0);
  SubclassButton(kSaveId, 0);
  if (KwOwnerDrawList* list = ClassList()) {
    list->rowHeight = 20;
    list->painter = [this](gfx::DC& dc, const RECT& row, size_t item, bool selected) {
      KwOwnerDrawList* l = ClassList();
      const size_t index = item < l->itemData.size() ? static_cast<size_t>(l->itemData[item]) : SIZE_MAX;
      if (index >= data.classColors.size()) return;
      DrawColorClassRow(dc, row, static_cast<COLORREF>(data.classColors[index]), data.classHidden[index] != 0,
                        data.classTexts[index], selected, !l->IsThisEnabled());
    };
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnDblclkClassList(); });
  }
  data.ReadColorBlob();
  FillFieldChoice(dynamic_cast<wxChoice*>(Control(kKeyId)), data.table);
  SelectClamped(dynamic_cast<wxChoice*>(Control(kKeyId)), data.keyField);
  SelectClamped(dynamic_cast<wxChoice*>(Control(kTpId)), data.transparencyIndex);
  if (data.table && data.table->GetItemKind() == 3) {
    Control(kWidthId)->Hide();
    Control(kWidthLabel)->Hide();
  } else if (auto* width = dynamic_cast<wxChoice*>(Control(kWidthId))) {
    width->Append(KwToWx(u"ヘアライン"));
    for (int j = 1; j <= 10; ++j) width->Append(KwToWx(KwFormat(u" %.1f mm", j / 5.0)));
    SelectClamped(width, data.lineWidthIndex);
  }
  OnSelchangeKeyField();
  Layout();
}

void CMakeColorCDDlg::FillClassList() {
  KwOwnerDrawList* list = ClassList();
  if (!list) return;
  std::vector<intptr_t> rows;
  for (size_t i = 0; i < data.classTexts.size(); ++i) rows.push_back(static_cast<intptr_t>(i));
  list->SetRows(std::move(rows));
  list->Enable(!data.classTexts.empty());
}

void CMakeColorCDDlg::OnSelchangeKeyField() {
  auto* key = dynamic_cast<wxChoice*>(Control(kKeyId));
  const int selection = key ? key->GetSelection() : wxNOT_FOUND;
  if (selection == wxNOT_FOUND) {
    data.classTexts.clear();
    data.RebuildColors();
  } else {
    data.keyField = selection;
    wxBusyCursor busy;
    // The count of a large table shows in the status bar while it is read.
    CMainProgress progress;
    progress.SetPane(3);
    progress.Begin(1, 1, -1, -1, -1);
    data.CollectClasses(&progress);
    progress.End();
  }
  FillClassList();
}

void CMakeColorCDDlg::OnDblclkClassList() {
  KwOwnerDrawList* list = ClassList();
  const int row = list ? list->GetSelection() : wxNOT_FOUND;
  if (row == wxNOT_FOUND || static_cast<size_t>(row) >= data.classColors.size()) return;
  CColorSelDlg select(this);
  select.color = static_cast<COLORREF>(data.classColors[size_t(row)]);
  select.hidden = data.classHidden[size_t(row)];
  select.cmykText = 1;
  select.placeAtPoint = 1;
  const wxPoint mouse = wxGetMousePosition();
  select.position = POINT{mouse.x, mouse.y};
  if (select.RunModal() != IDOK) return;
  data.classColors[size_t(row)] = static_cast<int32_t>(select.color & 0xFFFFFF);
  data.classHidden[size_t(row)] = select.hidden ? 1 : 0;
  list->Refresh();
}

void CMakeColorCDDlg::DoDataExchange(KwDataExchange& dx) {
  if (!dx.Saving()) return;
  if (auto* c = dynamic_cast<wxChoice*>(Control(kKeyId)); c && c->GetSelection() >= 0) data.keyField = c->GetSelection();
  if (auto* c = dynamic_cast<wxChoice*>(Control(kTpId)); c && c->GetSelection() >= 0)
    data.transparencyIndex = c->GetSelection();
  if (auto* c = dynamic_cast<wxChoice*>(Control(kWidthId)); c && c->GetSelection() >= 0)
    data.lineWidthIndex = c->GetSelection();
  data.SaveData();
}

void CMakeColorCDDlg::OnLoadSettings() {
  const KwString path = ChooseSymbologySettingsFile(true);
  if (path.empty()) return;
  data.LoadSettings(path);
  SelectClamped(dynamic_cast<wxChoice*>(Control(kTpId)), data.transparencyIndex);
  SelectClamped(dynamic_cast<wxChoice*>(Control(kWidthId)), data.lineWidthIndex);
  SelectClamped(dynamic_cast<wxChoice*>(Control(kKeyId)), data.keyField);
  OnSelchangeKeyField();
}

void CMakeColorCDDlg::OnSaveSettings() {
  const KwString path = ChooseSymbologySettingsFile(false);
  if (path.empty()) return;
  UpdateData(true);
  data.SaveSettings(path);
}

intptr_t CMakeColorCDDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand) {
    if (message.id == kKeyId && KwNotifyCode(message) == CBN_SELCHANGE) {
      OnSelchangeKeyField();
      return 0;
    }
    if (message.id == kLoadId && KwNotifyCode(message) == BN_CLICKED) {
      OnLoadSettings();
      return 0;
    }
    if (message.id == kSaveId && KwNotifyCode(message) == BN_CLICKED) {
      OnSaveSettings();
      return 0;
    }
  }
  return KwDialogBase::OnWindowMessage(message);
}

int RunColorByCodeDialog(VltLayer* layer, int32_t kind, wxWindow* parent) {
  if (!layer) return 0;
  CMakeColorCDDlg dialog(parent);
  if (!PrepareColorByCode(dialog.data, *layer, kind)) return 0;
  if (dialog.RunModal() != IDOK) return 0;
  return FinishColorByCode(dialog.data, *layer);
}
