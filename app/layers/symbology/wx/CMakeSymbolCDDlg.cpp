#include "app/layers/symbology/wx/CMakeSymbolCDDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include "app/layers/symbology/SymbologyRows.h"
#include "app/shell/CMainProgress.h"
#include "app/layers/symbology/wx/CSymbolListDlg.h"
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int32_t kKeyId = 2201, kListId = 2501, kFactorId = 2202, kFactorLabel = 2753, kLoadId = 2301,
                  kSaveId = 2302, kGroupId = 2751, kCheckId = 2601, kSizeId = 2101, kUnitId = 2752;

void SelectClamped(wxChoice* choice, int index) {
  if (!choice || choice->GetCount() == 0) return;
  choice->SetSelection(std::max(0, std::min(index, static_cast<int>(choice->GetCount()) - 1)));
}

}  // namespace

KwDialogTable MakeSymbolCDDlgTable() {
  EnsureSymbologyControls();
  return {2068,
          u"コード分類によるアイコンパターン設定",
          {{IDC_STATIC, KwControlKind::Static, u"主キーフィールド", {}, 0, 0},
           {kKeyId, KwControlKind::DropList, u"", {}, 0, 0, {150, 0}},
           {kListId, KwControlKind::Custom, u"", {}, 0, 1, {230, 170}, 0, u"KwOwnerDrawList"},
           {kFactorLabel, KwControlKind::Static, u"拡大率", {}, 0, 2},
           {kFactorId, KwControlKind::DropList, u"", {u"0.5", u"1.0", u"1.5", u"2.0"}, 0, 2},
           {kGroupId, KwControlKind::GroupBox, u"アイコンサイズ", {}, kKwHidden, 3},
           {kCheckId, KwControlKind::CheckBox, u"規定値", {}, kKwHidden, 0, {}, kGroupId},
           {kSizeId, KwControlKind::Edit, u"", {}, kKwHidden, 0, {40, 0}, kGroupId},
           {kUnitId, KwControlKind::Static, u"（mm）", {}, kKwHidden, 0, {}, kGroupId},
           {kLoadId, KwControlKind::Button, u"設定呼出...", {}, 0, 4},
           {kSaveId, KwControlKind::Button, u"設定保存...", {}, 0, 4},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 5},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 5}}};
}

CMakeSymbolCDDlg::CMakeSymbolCDDlg(wxWindow* parent) : KwDialogBase(parent, MakeSymbolCDDlgTable()) {
  SetPositionMode(1, kIconByCodeSection);
}

KwOwnerDrawList* CMakeSymbolCDDlg::RowList() const { return dynamic_cast<KwOwnerDrawList*>(Control(kListId)); }

void CMakeSymbolCDDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  if (!data.caption.empty()) SetTitle(KwToWx(data.caption));
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  SubclassButton(kLoadId, 0);
  SubclassButton(kSaveId, 0);
  if (KwOwnerDrawList* list = RowList()) {
    wxClientDC measure(list);
    list->rowHeight = 2 * measure.GetCharHeight();
    list->painter = [this](gfx::DC& dc, const RECT& row, size_t item, bool selected) {
      if (item >= data.rowIcons.size() || item >= data.rowTexts.size()) return;
      const int32_t id = data.rowIcons[item];
      const PntPat* pat = data.rules && id >= 0 ? data.rules->GetPntPat(id, 1, nullptr) : nullptr;
      const KwString text = pat ? data.rowTexts[item] : u"アイコンなし " + data.rowTexts[item];
      DrawIconRow(dc, row, pat, text, selected, true);
    };
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnDblclkClassList(); });
  }
  if (auto* key = dynamic_cast<wxChoice*>(Control(kKeyId))) {
    for (int32_t f = 0; data.table && f < data.table->GetFieldCount(); ++f)
      key->Append(KwToWx(KwFormat(u"[%2d] %s", f + 1, data.table->GetField(f)->Name)));
  }
  data.TakeRenderMainKey();
  data.ReadSymbolBlob();
  SelectClamped(dynamic_cast<wxChoice*>(Control(kFactorId)), data.factorIndex);
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kCheckId))) check->SetValue(data.sizeCheck != 0);
  if (wxWindow* size = Control(kSizeId)) size->SetLabel(KwToWx(KwFormat(u"%g", data.iconSize)));
  SelectClamped(dynamic_cast<wxChoice*>(Control(kKeyId)), data.keyField);
  OnSelchangeKeyField();
  Layout();
}

void CMakeSymbolCDDlg::FillRows() {
  KwOwnerDrawList* list = RowList();
  if (!list) return;
  std::vector<intptr_t> rows(data.rowIcons.begin(), data.rowIcons.end());
  list->SetRows(std::move(rows));
  list->Enable(!data.rowIcons.empty());
}

void CMakeSymbolCDDlg::OnSelchangeKeyField() {
  auto* key = dynamic_cast<wxChoice*>(Control(kKeyId));
  const int selection = key ? key->GetSelection() : wxNOT_FOUND;
  if (selection == wxNOT_FOUND) {
    data.rowIcons.clear();
    data.rowCodes.clear();
    data.rowTexts.clear();
  } else {
    data.keyField = selection;
    wxBusyCursor busy;
    // The count of a large table shows in the status bar while it is read.
    CMainProgress progress;
    progress.SetPane(3);
    progress.Begin(1, 1, -1, -1, -1);
    data.BuildRows(&progress);
    progress.End();
  }
  FillRows();
}

void CMakeSymbolCDDlg::OnDblclkClassList() {
  KwOwnerDrawList* list = RowList();
  const int row = list ? list->GetSelection() : wxNOT_FOUND;
  if (row == wxNOT_FOUND || static_cast<size_t>(row) >= data.rowIcons.size()) return;
  CSymbolListDlg icons(this);
  icons.data.iconId = data.rowIcons[size_t(row)];
  icons.data.listBackground = 0xFFFFFF;
  icons.data.showNoIcon = 1;
  if (icons.RunModal() != IDOK) return;
  data.rowIcons[size_t(row)] = icons.data.iconId;
  FillRows();
  list->SetSelection(row);
}

void CMakeSymbolCDDlg::DoDataExchange(KwDataExchange& dx) {
  if (!dx.Saving()) return;
  if (auto* c = dynamic_cast<wxChoice*>(Control(kKeyId)); c && c->GetSelection() >= 0) data.keyField = c->GetSelection();
  if (auto* c = dynamic_cast<wxChoice*>(Control(kFactorId)); c && c->GetSelection() >= 0)
    data.factorIndex = c->GetSelection();
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kCheckId))) data.sizeCheck = check->GetValue() ? 1 : 0;
  KwDdxDouble(dx, kSizeId, data.iconSize);
  data.SaveData();
}

void CMakeSymbolCDDlg::OnLoadSettings() {
  const KwString path = ChooseSymbologySettingsFile(true);
  if (path.empty()) return;
  data.LoadSettings(path);
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kCheckId))) check->SetValue(data.sizeCheck != 0);
  SelectClamped(dynamic_cast<wxChoice*>(Control(kKeyId)), data.keyField);
  OnSelchangeKeyField();
}

void CMakeSymbolCDDlg::OnSaveSettings() {
  const KwString path = ChooseSymbologySettingsFile(false);
  if (path.empty()) return;
  UpdateData(true);
  data.SaveSettings(path);
}

intptr_t CMakeSymbolCDDlg::OnWindowMessage(const KwMessage& message) {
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

int RunIconByCodeDialog(VltLayer* layer, int32_t kind, wxWindow* parent) {
  IconByCodeRun run;
  run.layer = layer;
  run.kind = kind;
  if (!PrepareIconByCode(run)) return 0;
  CMakeSymbolCDDlg dialog(parent);
  dialog.data.table = run.table;
  dialog.data.rules = run.rules;
  dialog.data.factorIndex = run.factorIndex;
  if (dialog.RunModal() != IDOK) return 0;
  FinishIconByCode(run, dialog.data);
  return 1;
}
