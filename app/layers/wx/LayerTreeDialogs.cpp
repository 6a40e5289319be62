#include "app/layers/wx/LayerTreeDialogs.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "foundation/KwProfile.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/wx/KwFontDialog.h"

namespace {

constexpr int32_t kListIds[3] = {2501, 2502, 2503};
constexpr int32_t kLabelIds[3] = {2751, 2752, 2753};
constexpr int32_t kDynamicIds[3] = {2601, 2602, 2603};
constexpr int32_t kFontButtonIds[3] = {2301, 2302, 2303};
constexpr int32_t kSectionBoxIds[3] = {2901, 2902, 2903};
constexpr const char16_t* kHeadings[3] = {u"ポイント", u"ライン", u"ポリゴン"};
constexpr int32_t kDPlaceIds[3] = {2601, 2602, 2603};

// The check list the field lists use (several entries can be selected).
void EnsureCheckList() {
  KwCustomControls& controls = KwCustomControls::Get();
  if (!controls.Has(u"KwCheckListBox"))
    controls.Register(u"KwCheckListBox", [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new wxCheckListBox(parent, id, wxDefaultPosition, size, 0, nullptr, wxLB_EXTENDED);
    });
}

uint32_t ButtonImage(const char16_t* key, int32_t fallback) {
  return static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", key, fallback));
}

void SetChecked(wxWindow* control, bool on) {
  if (auto* box = dynamic_cast<wxCheckBox*>(control)) box->SetValue(on);
}
bool IsChecked(wxWindow* control) {
  auto* box = dynamic_cast<wxCheckBox*>(control);
  return box && box->GetValue();
}

}  // namespace

// ---- label font dialog ------------------------------------------------------------------------

KwDialogTable LayerFontDlgTable() {
  EnsureCheckList();
  using K = KwControlKind;
  KwDialogTable t{2013, u"外部データ名称等表示設定", {}};
  auto& c = t.controls;
  // The sections stand one under the other, so that the size box's long text shows whole.
  for (int s = 0; s < 3; ++s) {
    const int32_t box = kSectionBoxIds[s];
    c.push_back({box, K::GroupBox, kHeadings[s], {}, 0, s});
    c.push_back({IDC_STATIC, K::Static, u"文字列表示対象フィールド", {}, 0, 0, {}, box});
    c.push_back({kListIds[s], K::Custom, u"", {}, 0, 1, {200, 44}, box, u"KwCheckListBox"});
    c.push_back({IDC_STATIC, K::Static, u"表示フォント(&F)", {}, 0, 2, {}, box});
    c.push_back({kLabelIds[s], K::Static, u"", {}, 0, 2, {120, 0}, box});
    c.push_back({kFontButtonIds[s], K::Button, u"参照...", {}, 0, 2, {}, box});
    c.push_back({kDynamicIds[s], K::CheckBox, u"「動的サイズ」（表示縮尺に連動してサイズが変化します）", {}, 0, 3, {}, box});
  }
  c.push_back({IDOK, K::Button, u"OK", {}, kKwDefault, 3});
  c.push_back({IDCANCEL, K::Button, u"キャンセル", {}, 0, 3});
  return t;
}

CLayerFontDlg::CLayerFontDlg(wxWindow* parent, LayerFontData& data)
    : KwDialogBase(parent, LayerFontDlgTable()), m_data(data) {
  SetPositionMode(1, u"LayerFontDlg");
}

void CLayerFontDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
  for (int32_t id : kFontButtonIds) SubclassButton(id, 0);
  UpdateFontLabels();
  for (size_t s = 0; s < 3; ++s) {
    const LayerFontSection& section = m_data.sections[s];
    m_lists[s] = LayerFontList(section);
    if (auto* list = dynamic_cast<wxCheckListBox*>(Control(kListIds[s]))) {
      list->Clear();
      for (size_t i = 0; i < m_lists[s].size(); ++i) {
        list->Append(KwToWx(m_lists[s][i].name));
        list->Check(unsigned(i), m_lists[s][i].ticked);
      }
    }
    SetChecked(Control(kDynamicIds[s]), section.dynamicSize != 0);
    const bool usable = LayerFontSectionUsable(section);
    for (int32_t id : {kDynamicIds[s], kFontButtonIds[s], kLabelIds[s], kListIds[s]})
      if (wxWindow* control = Control(id)) control->Enable(usable);
  }
}

void CLayerFontDlg::UpdateFontLabels() {
  wxClientDC dc(this);
  const int dpi = dc.GetPPI().x > 0 ? dc.GetPPI().x : 96;
  for (size_t s = 0; s < 3; ++s) SetControlText(kLabelIds[s], LayerFontLabel(m_data.sections[s], dpi));
}

void CLayerFontDlg::OnFontButton(int32_t s) {
  if (s < 0 || s > 2) return;
  LayerFontSection& section = m_data.sections[size_t(s)];
  LOGFONTW font = section.font;
  KwFontDialog dialog(&font, (CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY) & ~CF_SHOWHELP,
                      this);
  dialog.rgbColors = section.color;
  if (dialog.DoModal() != IDOK) return;
  section.font = font;
  section.color = dialog.rgbColors;
  UpdateFontLabels();
}

intptr_t CLayerFontDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand && KwNotifyCode(message) == BN_CLICKED)
    for (int32_t s = 0; s < 3; ++s)
      if (message.id == kFontButtonIds[s]) {
        OnFontButton(s);
        return 0;
      }
  return KwDialogBase::OnWindowMessage(message);
}

void CLayerFontDlg::DoDataExchange(KwDataExchange& dx) {
  if (!dx.Saving()) return;
  for (size_t s = 0; s < 3; ++s) {
    LayerFontSection& section = m_data.sections[s];
    section.dynamicSize = IsChecked(Control(kDynamicIds[s])) ? 1 : 0;
    if (!section.table) continue;
    if (auto* list = dynamic_cast<wxCheckListBox*>(Control(kListIds[s])))
      for (size_t i = 0; i < m_lists[s].size() && i < list->GetCount(); ++i) m_lists[s][i].ticked = list->IsChecked(unsigned(i));
    LayerFontStoreTicks(section, m_lists[s]);
  }
}

int32_t RunLayerFontDialogWx(VltLayer* layer, wxWindow* parent) {
  return RunLayerFontDialog(layer, [parent](LayerFontData& data) {
    // Nothing can be chosen in a dialog whose sections are all unusable.
    bool usable = false;
    for (const LayerFontSection& section : data.sections) usable = usable || LayerFontSectionUsable(section);
    if (!usable) return false;
    CLayerFontDlg dialog(parent, data);
    return dialog.RunModal() == IDOK;
  });
}

// ---- displacement display dialog ----------------------------------------------------------------

KwDialogTable DPlaceDlgTable() {
  using K = KwControlKind;
  KwDialogTable t{2048, u"転位表示設定", {}};
  auto& c = t.controls;
  c.push_back({kDPlaceIds[0], K::CheckBox, u"非転位", {}, 0, 0});
  c.push_back({kDPlaceIds[1], K::CheckBox, u"転位元", {}, 0, 1});
  c.push_back({kDPlaceIds[2], K::CheckBox, u"転位後", {}, 0, 2});
  c.push_back({IDOK, K::Button, u"OK", {}, kKwDefault, 3});
  c.push_back({IDCANCEL, K::Button, u"キャンセル", {}, 0, 3});
  return t;
}

CDPlaceDlg::CDPlaceDlg(wxWindow* parent, DisplacementChoice& choice)
    : KwDialogBase(parent, DPlaceDlgTable()), m_choice(choice) {
  SetPositionMode(1, u"DPlaceDlg");
}

void CDPlaceDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
  for (size_t i = 0; i < 3; ++i) SetChecked(Control(kDPlaceIds[i]), m_choice.shown[i] != 0);
}

void CDPlaceDlg::DoDataExchange(KwDataExchange& dx) {
  if (!dx.Saving()) return;
  for (size_t i = 0; i < 3; ++i) m_choice.shown[i] = IsChecked(Control(kDPlaceIds[i])) ? 1 : 0;
}

void RegisterDisplacementCommand() {
  RegisterDocCommandHandler(u"OnDisplacementDisplay", [](CTrHoundDoc& doc, DocCommandCall&) {
    return RunDisplacementDisplay(
        doc.GetMgr(),
        [](DisplacementChoice& choice) {
          CDPlaceDlg dialog(nullptr, choice);
          return dialog.RunModal() == IDOK;
        },
        [&doc] { doc.RedrawViews(0); });
  });
}
