#include "app/attrdb/wx/AttrDbDialogs.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/shell/AppGeodata.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CTrHound2App.h"
#include "platform/Runtime.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwResourceModules.h"
#include "foundation/KwTempFile.h"
#include "model/db/VltDb.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxPump.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/KwEditControlsWnd.h"

namespace {

wxChoice* ChoiceOf(KwTableDialog& d, int32_t id) { return dynamic_cast<wxChoice*>(d.Control(id)); }

void FillChoice(wxChoice* list, const std::vector<KwString>& items, int32_t selection) {
  if (!list) return;
  list->Clear();
  for (const KwString& item : items) list->Append(KwToWx(item));
  if (!items.empty()) list->SetSelection(std::max(0, std::min<int32_t>(selection, int32_t(items.size()) - 1)));
}

void SetControlLabel(KwTableDialog& d, int32_t id, const KwString& text) {
  if (wxWindow* w = d.Control(id)) w->SetLabel(KwToWx(text));
}

void ShowControl(KwTableDialog& d, int32_t id, bool shown) {
  if (wxWindow* w = d.Control(id)) w->Show(shown);
}

bool IsOkClick(const KwMessage& m) { return m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && m.id == IDOK; }

}  // namespace

// ---- loading a table

KwDialogTable DbLoadExcelDlgTable() {
  KwDialogTable t{1226, u"Excelデータの取り込み", {}};
  int row = 0;
  t.controls.push_back({IDC_STATIC, KwControlKind::Static,
                        u"xls/xlsxファイルはMS-Excelのオートメーション機能を使って、Excelデータを取り込みます。\nMS-Excel自体がインストールされていないと機能しません",
                        {}, 0, row++});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"データファイルパス(&F)", {}, 0, row++});
  t.controls.push_back({2101, KwControlKind::Edit, u"", {}, 0, row++, {260, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"パスワード（必要な場合）", {}, 0, row++});
  t.controls.push_back({2102, KwControlKind::Edit, u"", {}, 0, row++, {120, 0}});
  t.controls.push_back({2751, KwControlKind::Static, u"取り込むシートを選択して下さい", {}, kKwHidden, row++});
  t.controls.push_back({2501, KwControlKind::ListBox, u"", {}, 0, row++, {260, 60}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"ヘッダーは", {}, 0, row});
  t.controls.push_back({2103, KwControlKind::Edit, u"", {}, 0, row, {30, 0}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"行目", {}, 0, row++});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, row});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, row});
  return t;
}

CDbLoadExcelDlg::CDbLoadExcelDlg(wxWindow* parent) : KwDialogBase(parent, DbLoadExcelDlgTable()) {
  SetPositionMode(1, u"DbLoadExcelDlg");
  // The password never shows: the plain edit becomes a password edit in its place.
  if (wxWindow* old = Control(2102))
    ReplaceControl(2102, new wxTextCtrl(old->GetParent(), old->GetId(), wxString(), wxDefaultPosition, old->GetSize(),
                                        wxTE_PASSWORD));
}

KwString CDbLoadExcelDlg::PathText() const { return ControlText(2101); }

void CDbLoadExcelDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, 0);
  SubclassButton(IDCANCEL, 0);
  const KwString filter = logic.BrowseFilter(), title = logic.BrowseTitle();
  SubclassBrowseFileEdit(2101, filter.c_str(), title.c_str(), 1, nullptr, u"DbLoadExcelDlg");
  SetControlText(2101, logic.path);
  SetControlText(2103, KwFormat(u"%d", logic.header));
  OnPathChanged();
}

void CDbLoadExcelDlg::OnPathChanged() {
  bool enabled = true;
  m_sheets = logic.SheetsFor(PathText(), enabled);
  if (auto* list = dynamic_cast<wxListBox*>(Control(2501))) {
    const int old = list->GetSelection();
    list->Clear();
    for (const KwString& name : m_sheets) list->Append(KwToWx(name));
    const int32_t keep = KeepListSelection(old == wxNOT_FOUND ? -1 : old, int32_t(m_sheets.size()));
    if (keep >= 0) list->SetSelection(keep);
    list->Enable(enabled);
  }
  ShowControl(*this, 2751, !m_sheets.empty());
  Layout();
}

intptr_t CDbLoadExcelDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == EN_CHANGE && m.id == 2101) OnPathChanged();
  if (IsOkClick(m)) {
    logic.path = PathText();
    logic.password = ControlText(2102);
    logic.header = std::max(0, KwWtol(ControlText(2103)));
    logic.Save();
    logic.selectedSheets.clear();
    if (auto* list = dynamic_cast<wxListBox*>(Control(2501)); list && list->GetSelection() != wxNOT_FOUND)
      logic.selectedSheets.push_back(KwFromWx(list->GetString(list->GetSelection())));
  }
  return KwDialogBase::OnWindowMessage(m);
}

// ---- coordinate field setup

KwDialogTable CoordSetupDlgTable() {
  KwDialogTable t{2005, u"座標データ", {}};
  int row = 0;
  t.controls.push_back({2401, KwControlKind::RadioButton,
                        u"座標データはありません　==>　住所から座標値を取得します（ジオコーディング）", {}, 0, row++});
  t.controls.push_back({2402, KwControlKind::RadioButton, u"\"緯度\"、\"経度\"　の座標データがあります", {}, 0, row++});
  t.controls.push_back({2403, KwControlKind::RadioButton, u"”X\" ,　\"Y\" ， \"系\"　の座標データがあります", {}, 0, row++});
  t.controls.push_back({2404, KwControlKind::RadioButton, u"\"X\" ，\"Y\"　の座標データがあります", {}, 0, row++});
  t.controls.push_back({2405, KwControlKind::RadioButton, u"\"X ，Y\"　の座標データがあります", {}, 0, row++});
  for (int32_t i = 0; i < 3; ++i) {
    t.controls.push_back({2751 + i, KwControlKind::Static, u"", {}, 0, row, {90, 0}});
    t.controls.push_back({2201 + i, KwControlKind::DropList, u"", {}, 0, row++, {150, 0}});
  }
  t.controls.push_back({2302, KwControlKind::Button, u"19座標系のヒント情報 >>", {}, 0, row++});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, row});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, row});
  return t;
}

CCoordSetupDlg::CCoordSetupDlg(wxWindow* parent, VltDb& db) : KwDialogBase(parent, CoordSetupDlgTable()) {
  SetPositionMode(1, u"CoordSetupDlg");
  logic.db = &db;
}

void CCoordSetupDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, 0);
  SubclassButton(IDCANCEL, 0);
  // The radio buttons form one group although each stands in a row of its own.
  for (int32_t id = 2401; id <= 2405; ++id)
    if (auto* radio = dynamic_cast<wxRadioButton*>(Control(id))) radio->SetValue(id - 2401 == logic.kind);
  OnModeChanged();
}

void CCoordSetupDlg::OnModeChanged() {
  int32_t kind = -1;
  for (int32_t id = 2401; id <= 2405 && kind < 0; ++id)
    if (auto* radio = dynamic_cast<wxRadioButton*>(Control(id)); radio && radio->GetValue()) kind = id - 2401;
  if (kind < 0) return;
  logic.kind = kind;
  const auto lists = CoordSetupLogic::ListsOfKind(kind);
  for (int32_t i = 0; i < 3; ++i) {
    const CoordSetupList& l = lists[size_t(i)];
    if (wxWindow* label = Control(2751 + i)) label->Enable(l.enabled);
    wxChoice* list = ChoiceOf(*this, 2201 + i);
    if (!list) continue;
    list->Enable(l.enabled);
    if (!l.enabled) continue;
    SetControlLabel(*this, 2751 + i, l.label);
    const std::vector<KwString> items = l.zones ? ZoneChoiceItems() : FieldChoiceItems(*logic.db);
    const int old = list->GetSelection();
    FillChoice(list, items, CoordSetupLogic::ClampChoice(old == wxNOT_FOUND ? 0 : old, int32_t(items.size())));
  }
}

intptr_t CCoordSetupDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id >= 2401 && m.id <= 2405) {
      // One group across the rows: the others are cleared here.
      for (int32_t id = 2401; id <= 2405; ++id)
        if (auto* radio = dynamic_cast<wxRadioButton*>(Control(id))) radio->SetValue(id == m.id);
      OnModeChanged();
      return 0;
    }
    if (m.id == 2302) {
      ShowCoordHintPdf();
      return 0;
    }
  }
  if (IsOkClick(m)) {
    for (int32_t i = 0; i < 3; ++i)
      if (wxChoice* list = ChoiceOf(*this, 2201 + i)) logic.choice[size_t(i)] = std::max(0, list->GetSelection());
    logic.Save();
  }
  return KwDialogBase::OnWindowMessage(m);
}

bool ShowCoordHintPdf() {
  Runtime* runtime = Runtime::Current();
  const KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
  const KwString path = KwFormat(u"%s座標系について.pdf", KwGetTempFolder());
  if (!modules || !modules->ExtractResource(u"CoordHint", u"PDF", path)) {
    AppMessageBox(u"座標系についての資料を用意できませんでした", MB_ICONWARNING, 0);
    return false;
  }
  if (CTrHound2App* app = GetTrHound2App()) app->AddTempFile(path);
  return KwGetUiServices().Launcher().Open(path);
}

// ---- coordinate conversion

KwDialogTable CoordConvDlgTable() {
  const std::vector<KwString> kinds = {u"緯度経度 (BL)", u"直角座標 (XY)", u"UTM座標 (EN)", u"UTMポイント"};
  std::vector<KwString> targets = kinds;
  targets.push_back(u"住所（逆ジオコーディング）");
  targets.push_back(u"標高値");
  KwDialogTable t{2066, u"座標変換ツール", {}};
  int row = 0;
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"変換元", {}, 0, row});
  t.controls.push_back({2201, KwControlKind::DropList, u"", kinds, 0, row});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"変換先", {}, 0, row});
  t.controls.push_back({2202, KwControlKind::DropList, u"", targets, 0, row++});
  for (int32_t i = 0; i < 3; ++i) {
    t.controls.push_back({2751 + i, KwControlKind::Static, u"", {}, 0, row, {90, 0}});
    t.controls.push_back({2203 + i, KwControlKind::DropList, u"", {}, 0, row, {130, 0}});
    t.controls.push_back({2754 + i, KwControlKind::Static, u"", {}, 0, row, {90, 0}});
    t.controls.push_back({2206 + i, KwControlKind::DropList, u"", {}, 0, row++, {130, 0}});
  }
  t.controls.push_back({2209, KwControlKind::DropList, u"", {}, 0, row++, {90, 0}});
  t.controls.push_back({2601, KwControlKind::CheckBox, u"選択レコード\r\nのみ対象", {}, 0, row++});
  t.controls.push_back({2401, KwControlKind::RadioButton,
                        u"地理院地図のAPIのサービスを利用する（インターネット接続が必要）", {}, 0, row++});
  t.controls.push_back({2402, KwControlKind::RadioButton, u"ローカルデータベースを使用する（DAVER.pgcファイルが必要）", {}, 0,
                        row++});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, row});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, row});
  return t;
}

CCoordConvDlg::CCoordConvDlg(wxWindow* parent, VltDb& db) : KwDialogBase(parent, CoordConvDlgTable()) {
  SetPositionMode(1, u"CoordConvDlg");
  logic.db = &db;
}

void CCoordConvDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, 0);
  SubclassButton(IDCANCEL, 0);
  std::vector<KwString> fields;
  for (int32_t i = 0; i < logic.db->GetFieldCount(); ++i)
    fields.push_back(KwFormat(u"[%02d] %s", i + 1, logic.db->GetField(i)->Name));
  auto with = [&](std::vector<KwString> head) {
    head.insert(head.end(), fields.begin(), fields.end());
    return head;
  };
  FillChoice(ChoiceOf(*this, 2203), fields, logic.srcField[0]);
  FillChoice(ChoiceOf(*this, 2204), fields, logic.srcField[1]);
  FillChoice(ChoiceOf(*this, 2205), with({u"直接指定"}), logic.srcField[2]);
  FillChoice(ChoiceOf(*this, 2206), with({u"新規フィールド作成"}), logic.destField[0]);
  FillChoice(ChoiceOf(*this, 2207), with({u"新規フィールド作成"}), logic.destField[1]);
  FillChoice(ChoiceOf(*this, 2208), with({u"転記しない", u"新規フィールド作成"}), logic.destField[2]);
  if (wxChoice* c = ChoiceOf(*this, 2201)) c->SetSelection(std::clamp(logic.src, 0, 3));
  if (wxChoice* c = ChoiceOf(*this, 2202)) c->SetSelection(std::clamp(logic.dest, 0, 5));
  OnSourceKind();
  OnTargetKind();
  auto* sel = dynamic_cast<wxCheckBox*>(Control(2601));
  if (sel) sel->SetValue(logic.selectedOnly != 0);
  if (sel && logic.db->CountSelected() < 1) {
    sel->SetValue(false);
    sel->Disable();
  }
  if (auto* radio = dynamic_cast<wxRadioButton*>(Control(logic.mode == 1 ? 2402 : 2401))) radio->SetValue(true);
  if (!GetGeocodeDb(0)) {
    if (auto* online = dynamic_cast<wxRadioButton*>(Control(2401))) online->SetValue(true);
    if (wxWindow* local = Control(2402)) local->Disable();
  }
}

void CCoordConvDlg::OnSourceKind() {
  wxChoice* kind = ChoiceOf(*this, 2201);
  const int32_t k = kind ? std::max(0, kind->GetSelection()) : 0;
  static const char16_t* const kLabels[4][3] = {{u"緯度(B)", u"経度(L)", nullptr},
                                                {u"直角座標(X)", u"直角座標(Y)", u"直角座標(系)"},
                                                {u"UTM座標(Easting)", u"UTM座標(Northing)", u"UTMゾーン"},
                                                {u"UTMポイント", nullptr, nullptr}};
  for (int32_t i = 0; i < 3; ++i) {
    const char16_t* label = kLabels[k][i];
    if (label) SetControlLabel(*this, 2751 + i, label);
    ShowControl(*this, 2751 + i, label != nullptr);
    ShowControl(*this, 2203 + i, label != nullptr);
  }
  ShowControl(*this, 2209, k == 1 || k == 2);
  if (k == 1 || k == 2) {
    std::vector<KwString> zones;
    if (k == 1)
      for (int32_t z = 1; z <= 19; ++z) zones.push_back(KwFormat(u"%2d系", z));
    else
      for (int32_t z = 51; z <= 55; ++z) zones.push_back(KwFormat(u"ゾーン %2d", z));
    FillChoice(ChoiceOf(*this, 2209), zones, std::max(0, logic.srcField[3]));
  }
  OnZoneSource();
  Layout();
}

void CCoordConvDlg::OnTargetKind() {
  wxChoice* kind = ChoiceOf(*this, 2202);
  const int32_t k = kind ? std::max(0, kind->GetSelection()) : 0;
  static const char16_t* const kLabels[6][3] = {{u"緯度(B)", u"経度(L)", nullptr},
                                                {u"直角座標(X)", u"直角座標(Y)", u"直角座標(系)"},
                                                {u"UTM座標(Easting)", u"UTM座標(Northing)", u"UTMゾーン"},
                                                {u"UTMポイント", nullptr, nullptr},
                                                {u"住所", nullptr, nullptr},
                                                {u"標高値", nullptr, nullptr}};
  for (int32_t i = 0; i < 3; ++i) {
    const char16_t* label = kLabels[k][i];
    if (label) SetControlLabel(*this, 2754 + i, label);
    ShowControl(*this, 2754 + i, label != nullptr);
    ShowControl(*this, 2206 + i, label != nullptr);
  }
  ShowControl(*this, 2401, k == 4);
  ShowControl(*this, 2402, k == 4);
  Layout();
}

void CCoordConvDlg::OnZoneSource() {
  const int32_t k = ChoiceOf(*this, 2201) ? ChoiceOf(*this, 2201)->GetSelection() : 0;
  const int32_t zoneSource = ChoiceOf(*this, 2205) ? ChoiceOf(*this, 2205)->GetSelection() : 0;
  if (wxWindow* zone = Control(2209)) zone->Enable((k == 1 || k == 2) && zoneSource == 0);
}

void CCoordConvDlg::ReadBack() {
  auto sel = [&](int32_t id) { return ChoiceOf(*this, id) ? std::max(0, ChoiceOf(*this, id)->GetSelection()) : 0; };
  logic.src = sel(2201);
  logic.dest = sel(2202);
  for (int32_t i = 0; i < 3; ++i) logic.srcField[size_t(i)] = sel(2203 + i);
  logic.srcField[3] = sel(2209);
  for (int32_t i = 0; i < 3; ++i) logic.destField[size_t(i)] = sel(2206 + i);
  auto* check = dynamic_cast<wxCheckBox*>(Control(2601));
  logic.selectedOnly = check && check->GetValue() ? 1 : 0;
  auto* local = dynamic_cast<wxRadioButton*>(Control(2402));
  logic.mode = local && local->GetValue() ? 1 : 0;
}

intptr_t CCoordConvDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == CBN_SELCHANGE) {
    if (m.id == 2201) OnSourceKind();
    if (m.id == 2202) OnTargetKind();
    if (m.id == 2205) OnZoneSource();
  }
  if (IsOkClick(m)) {
    ReadBack();
    logic.Save();
    const KwString problems = logic.Validate();
    if (!problems.empty()) {
      AppMessageBox(problems, MB_ICONINFORMATION, 0);
      return 0;
    }
  }
  return KwDialogBase::OnWindowMessage(m);
}

// ---- geocoding

KwDialogTable GCoordDlgTable() {
  KwDialogTable t{1029, u"住所から緯度経度算出（ジオコーディング）", {}};
  int row = 0;
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"住所として使うフィールドを選択して下さい", {}, 0, row++});
  t.controls.push_back({2501, KwControlKind::ListBox, u"", {}, 0, row++, {220, 90}});
  t.controls.push_back({IDC_STATIC, KwControlKind::Static, u"都道府県・市区町村名（省略時）", {}, 0, row++});
  t.controls.push_back({2101, KwControlKind::Edit, u"", {}, 0, row++, {220, 0}});
  t.controls.push_back({2601, KwControlKind::CheckBox, u"既に座標データのあるものは、そのデータを保持する", {}, 0, row++});
  t.controls.push_back({2862, KwControlKind::Progress, u"", {}, kKwHidden, row});
  t.controls.push_back({2303, KwControlKind::Button, u"キャンセル", {}, kKwHidden, row++});
  t.controls.push_back({IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, row});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, row});
  return t;
}

CGCoordDlg::CGCoordDlg(wxWindow* parent, VltDb& db) : KwDialogBase(parent, GCoordDlgTable()) {
  SetPositionMode(1, u"GCoordDlg");
  logic.db = &db;
  if (wxWindow* old = Control(2501))
    ReplaceControl(2501, new wxCheckListBox(old->GetParent(), old->GetId(), wxDefaultPosition, old->GetSize()));
}

int CGCoordDlg::RunModal() {
  // Without the geocoding database (the user may first be offered its download) nothing runs.
  if (logic.source == 1 && !GetGeocodeDb(1)) return 0;
  return KwDialogBase::RunModal();
}

void CGCoordDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, 0);
  SubclassButton(IDCANCEL, 0);
  if (auto* list = dynamic_cast<wxCheckListBox*>(Control(2501)))
    for (int32_t i = 0; i < logic.db->GetFieldCount(); ++i) list->Append(KwToWx(logic.db->GetField(i)->Name));
  SetControlText(2101, logic.prefix);
  if (auto* keep = dynamic_cast<wxCheckBox*>(Control(2601))) keep->SetValue(logic.keep != 0);
}

void CGCoordDlg::Run() {
  auto* gauge = dynamic_cast<wxGauge*>(Control(2862));
  wxWindow* cancel = Control(2303);
  std::vector<std::pair<wxWindow*, bool>> enabled;
  for (wxWindow* child : GetChildren()) {
    if (child == gauge || child == cancel) continue;
    enabled.emplace_back(child, child->IsEnabled());
    child->Disable();
  }
  if (gauge) {
    gauge->SetRange(100);
    gauge->SetValue(0);
    gauge->Show();
  }
  if (cancel) {
    cancel->Show();
    KwAllowInputDuringPump(cancel, true);
  }
  Layout();
  m_cancel = false;
  m_running = true;
  GeocodeRunServices services;
  services.step = [&](int32_t done, int32_t total) {
    if (gauge) gauge->SetValue(int(std::lround(100.0 * done / std::max(total, 1))));
    KwPumpMessages();
    return m_cancel;
  };
  services.report = [](const KwString& text) { AppMessageBox(text, MB_ICONINFORMATION, 0); };
  logic.Run(services);
  m_running = false;
  if (cancel) {
    KwAllowInputDuringPump(cancel, false);
    cancel->Hide();
  }
  if (gauge) gauge->Hide();
  for (auto& [child, was] : enabled) child->Enable(was);
  Layout();
}

intptr_t CGCoordDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && m.id == 2303) {
    if (!m_cancel && AppMessageBox(u"処理をキャンセルしますか？", MB_YESNO, 0) == IDYES) m_cancel = true;
    return 0;
  }
  if (IsOkClick(m)) {
    if (m_running) return 0;
    logic.prefix = ControlText(2101);
    auto* keep = dynamic_cast<wxCheckBox*>(Control(2601));
    logic.keep = keep && keep->GetValue() ? 1 : 0;
    logic.fields.clear();
    if (auto* list = dynamic_cast<wxCheckListBox*>(Control(2501)))
      for (unsigned i = 0; i < list->GetCount(); ++i)
        if (list->IsChecked(i)) logic.fields.push_back(int32_t(i));
    logic.Save();
    if (logic.fields.empty()) {
      AppMessageBox(u"住所フィールドを指定して下さい", MB_ICONINFORMATION, 0);
      return 0;
    }
    Run();
  }
  return KwDialogBase::OnWindowMessage(m);
}

void RegisterAttrDbDialogs() {
  KwDialogTables::Get().Register(1226, DbLoadExcelDlgTable);
  KwDialogTables::Get().Register(2005, CoordSetupDlgTable);
  KwDialogTables::Get().Register(2066, CoordConvDlgTable);
  KwDialogTables::Get().Register(1029, GCoordDlgTable);
}
