#include "app/layers/symbology/wx/CRenderPatDlg.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>

#include "app/layers/symbology/SymbolNames.h"
#include "app/layers/symbology/SymbologyRows.h"
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "foundation/KwProfile.h"

namespace {

constexpr int32_t kComboId = 2201, kGroupId = 2751, kDefaultId = 2601, kSizeId = 2101, kUnitId = 2752;

}  // namespace

KwDialogTable RenderPatDlgTable() {
  EnsureSymbologyControls();
  return {2002,
          u"表示アイコンの選択",
          {{kComboId, KwControlKind::Custom, u"", {}, 0, 0, {180, 0}, 0, u"KwOwnerDrawCombo"},
           {kGroupId, KwControlKind::GroupBox, u"アイコンサイズ", {}, 0, 1},
           {kDefaultId, KwControlKind::CheckBox, u"規定値", {}, 0, 0, {}, kGroupId},
           {kSizeId, KwControlKind::Edit, u"", {}, 0, 0, {50, 0}, kGroupId},
           {kUnitId, KwControlKind::Static, u"（mm）", {}, 0, 0, {}, kGroupId},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 2},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 2}}};
}

CRenderPatDlg::CRenderPatDlg(wxWindow* parent) : KwDialogBase(parent, RenderPatDlgTable()) {}

KwOwnerDrawCombo* CRenderPatDlg::Combo() const { return dynamic_cast<KwOwnerDrawCombo*>(Control(kComboId)); }

void CRenderPatDlg::OnInitDialog() {
  m_defaultSize = data.size <= 0 ? 1 : 0;
  data.ReadIconNames(FindIconTable());
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  SubclassCalcEdit(kSizeId, 0);
  if (KwOwnerDrawCombo* combo = Combo()) {
    // Rows twice the text height.
    wxClientDC measure(combo);
    combo->rowHeight = std::max(32, 2 * measure.GetCharHeight());
    combo->painter = [this](gfx::DC& dc, const RECT& row, size_t item, bool selected) {
      const int index = item < Combo()->itemData.size() ? static_cast<int>(Combo()->itemData[item]) : -1;
      const PntPat* pat = data.rules && index >= 0 ? data.rules->GetPntPat(index, 0, nullptr) : nullptr;
      DrawIconRow(dc, row, pat, data.RowText(index), selected);
    };
    std::vector<intptr_t> rows;
    for (int i = 0; i < data.RowCount(); ++i) rows.push_back(i);
    combo->SetRows(std::move(rows));
    if (data.RowCount() > 0) combo->SetSelection(data.RowOfCode(data.code));
  }
  if (auto* check = dynamic_cast<wxCheckBox*>(Control(kDefaultId))) check->SetValue(m_defaultSize != 0);
  if (data.showSize) {
    OnDefaultSizeClicked();
  } else {
    for (int32_t id : {kDefaultId, kSizeId}) Control(id)->Disable();
    for (int32_t id : {kDefaultId, kSizeId, kGroupId, kUnitId}) Control(id)->Hide();
  }
  Layout();
  Fit();
}

void CRenderPatDlg::OnDefaultSizeClicked() {
  auto* check = dynamic_cast<wxCheckBox*>(Control(kDefaultId));
  if (wxWindow* edit = Control(kSizeId)) edit->Enable(check && !check->GetValue() && data.showSize);
}

intptr_t CRenderPatDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand && message.id == kDefaultId && KwNotifyCode(message) == BN_CLICKED) {
    OnDefaultSizeClicked();
    return 0;
  }
  return KwDialogBase::OnWindowMessage(message);
}

void CRenderPatDlg::DoDataExchange(KwDataExchange& dx) {
  KwDdxDouble(dx, kSizeId, data.size);
  KwDdxInt(dx, kDefaultId, m_defaultSize);
  if (dx.Saving()) {
    KwOwnerDrawCombo* combo = Combo();
    const int row = combo ? combo->GetSelection() : -1;
    data.Save(row >= 0 && row < static_cast<int>(combo->itemData.size()) ? static_cast<int>(combo->itemData[row]) : -1,
              m_defaultSize != 0);
  }
}
