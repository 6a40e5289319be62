#include "app/attrdb/wx/CFindByAttrMDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>

#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int32_t kFieldId = 2211, kCompareId = 2221, kKeyId = 2201, kAndId = 2401, kOrId = 2402, kNarrowId = 2601,
                  kRegExId = 2602;

std::vector<KwString> Comparisons() { return {u"部分一致", u"厳密一致", u" ＞ 大きい", u" ＜ 小さい"}; }

}  // namespace

KwDialogTable FindByAttrMDlgTable() {
  KwDialogTable t{2069, u"属性検索", {}};
  for (int32_t r = 0; r < kFindRows; ++r) {
    t.controls.push_back({kFieldId + r, KwControlKind::DropList, u"", {}, 0, r, {110, 0}});
    t.controls.push_back({kCompareId + r, KwControlKind::DropList, u"", Comparisons(), 0, r, {70, 0}});
    t.controls.push_back({kKeyId + r, KwControlKind::ComboBox, u"", {}, 0, r, {130, 0}});
  }
  // Both radio buttons share a row: the buttons of one row form one group.
  t.controls.push_back({kAndId, KwControlKind::RadioButton, u"すべての条件を満たすものを検索する", {}, kKwChecked, 10});
  t.controls.push_back({kOrId, KwControlKind::RadioButton, u"いずれか一つでも条件を満たすものを検索する", {}, 0, 10});
  t.controls.push_back({kNarrowId, KwControlKind::CheckBox, u"絞り込み（現在選択されている中でさらに検索して絞り込む）", {}, 0, 12});
  t.controls.push_back({kRegExId, KwControlKind::CheckBox, u"正規表現で検索", {}, kKwHidden | kKwDisabled, 13});
  t.controls.push_back({IDOK, KwControlKind::Button, u"検索", {}, kKwDefault, 14});
  t.controls.push_back({IDCANCEL, KwControlKind::Button, u"閉じる", {}, 0, 14});
  return t;
}

CFindByAttrMDlg::CFindByAttrMDlg(wxWindow* parent) : KwDialogBase(parent, FindByAttrMDlgTable()) {
  SetPositionMode(1, u"FindByAttrMDlg");
  logic.Load();
}

void CFindByAttrMDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, 0);
  SubclassButton(IDCANCEL, 0);
  logic.selectionPresent = logic.table && logic.table->CountSelected() >= 1;
  if (auto* narrow = dynamic_cast<wxCheckBox*>(Control(kNarrowId))) {
    narrow->SetValue(logic.narrowing != 0 && logic.selectionPresent);
    if (!logic.selectionPresent) {
      narrow->SetValue(false);
      narrow->Disable();
    }
  }
  if (auto* radio = dynamic_cast<wxRadioButton*>(Control(logic.combination ? kOrId : kAndId))) radio->SetValue(true);
  logic.BuildFieldMap();
  const std::vector<KwString> items = logic.FieldListItems();
  for (int32_t r = 0; r < kFindRows; ++r) {
    FindByAttrRow& row = logic.rows[size_t(r)];
    if (auto* list = dynamic_cast<wxChoice*>(Control(kFieldId + r))) {
      list->Clear();
      for (const KwString& item : items) list->Append(KwToWx(item));
      row.fieldChoice = std::max(0, std::min(row.fieldChoice, static_cast<int32_t>(items.size()) - 1));
      list->SetSelection(row.fieldChoice);
    }
    if (auto* compare = dynamic_cast<wxChoice*>(Control(kCompareId + r)))
      compare->SetSelection(std::max(0, std::min(row.comparison, 3)));
    if (auto* key = dynamic_cast<wxComboBox*>(Control(kKeyId + r))) {
      key->Clear();
      for (const KwString& h : row.history)
        if (!h.empty()) key->Append(KwToWx(h));
      key->SetValue(KwToWx(row.key));
    }
    OnFieldChange(r);
  }
  const int32_t shown = logic.ClampedRows();
  for (int32_t r = shown; r < kFindRows; ++r)
    for (int32_t id : {kFieldId + r, kCompareId + r, kKeyId + r})
      if (wxWindow* w = Control(id)) w->Hide();
  if (shown == 1)
    for (int32_t id : {kAndId, kOrId})
      if (wxWindow* w = Control(id)) w->Hide();
  Layout();
  Fit();
}

void CFindByAttrMDlg::OnFieldChange(int32_t r) {
  auto* list = dynamic_cast<wxChoice*>(Control(kFieldId + r));
  auto* key = dynamic_cast<wxComboBox*>(Control(kKeyId + r));
  if (!list || !key) return;
  const int32_t choice = list->GetSelection() < 0 ? 0 : list->GetSelection();
  logic.rows[size_t(r)].fieldChoice = choice;
  key->Enable(choice >= 1);
  if (wxWindow* compare = Control(kCompareId + r)) compare->Enable(choice >= 1);
  if (choice < 1) return;
  std::vector<KwString> values;
  if (!logic.BuildKeyList(r, SelectedKeys(), values)) return;
  key->Clear();
  key->SetValue(wxString());
  for (const KwString& v : values) key->Append(KwToWx(v));
}

void CFindByAttrMDlg::OnKeyChange(int32_t r) {
  if (m_guard) return;
  m_guard = true;
  for (int32_t later = r + 1; later < kFindRows; ++later) OnFieldChange(later);
  m_guard = false;
}

std::array<KwString, kFindRows> CFindByAttrMDlg::SelectedKeys() const {
  std::array<KwString, kFindRows> keys;
  for (int32_t r = 0; r < kFindRows; ++r)
    if (auto* key = dynamic_cast<wxComboBox*>(Control(kKeyId + r)); key && key->GetSelection() != wxNOT_FOUND)
      keys[size_t(r)] = KwFromWx(key->GetString(key->GetSelection()));
  return keys;
}

void CFindByAttrMDlg::ReadBack() {
  for (int32_t r = 0; r < kFindRows; ++r) {
    FindByAttrRow& row = logic.rows[size_t(r)];
    if (auto* list = dynamic_cast<wxChoice*>(Control(kFieldId + r))) row.fieldChoice = std::max(0, list->GetSelection());
    if (auto* compare = dynamic_cast<wxChoice*>(Control(kCompareId + r)))
      row.comparison = std::max(0, compare->GetSelection());
    if (auto* key = dynamic_cast<wxComboBox*>(Control(kKeyId + r))) row.key = KwFromWx(key->GetValue());
  }
  if (auto* radio = dynamic_cast<wxRadioButton*>(Control(kOrId))) logic.combination = radio->GetValue() ? 1 : 0;
  if (auto* narrow = dynamic_cast<wxCheckBox*>(Control(kNarrowId))) logic.narrowing = narrow->GetValue() ? 1 : 0;
}

intptr_t CFindByAttrMDlg::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == CBN_SELCHANGE) {
    if (m.id >= kFieldId && m.id < kFieldId + kFindRows) {
      OnFieldChange(m.id - kFieldId);
      return 1;
    }
    if (m.id >= kKeyId && m.id < kKeyId + kFindRows) {
      OnKeyChange(m.id - kKeyId);
      return 1;
    }
  }
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED && m.id == IDOK) {
    ReadBack();
    logic.Save();
  }
  return KwDialogBase::OnWindowMessage(m);
}

void RegisterFindByAttrDialog() {
  KwDialogTables::Get().Register(2069, FindByAttrMDlgTable);
  KwDialogFactories::Get().Register(2069, [](wxWindow* parent) { return new CFindByAttrMDlg(parent); });
}
