#include "app/layers/grid/wx/CDispGridDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

#include <functional>

#include "app/doc/DocViewDialogs.h"
#include "app/layers/grid/GridPenRows.h"
#include "model/project/VltMgr.h"
#include "app/layers/symbology/wx/SymbologyControls.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/colour/wx/KwColorButtonWnd.h"

namespace {

constexpr int32_t kTypeBoxId = 2400;
constexpr int32_t kRadioIds[kGridRadioCount] = {2401, 2402, 2403, 2404, 2405, 2406, 2407, 2408,
                                                2409, 2410, 2411, 2412, 2413, 2415, 2416};
constexpr int32_t kZoneId = 2201, kUtmZoneId = 2202, kPenStyleId = 2203, kPenWidthId = 2204, kLabelPosId = 2205,
                  kDegSpanId = 2206, kRectSpanId = 2207, kUtmSpanId = 2208;
constexpr int32_t kColorIds[4] = {2301, 2302, 2303, 2304};
constexpr int32_t kLabelsId = 2601, kSmallFontId = 2602;

std::vector<KwString> ZoneItems() {
  std::vector<KwString> items{u"　自動"};
  for (int z = 1; z <= 19; ++z) items.push_back(KwFormat(u" %2d系", z));
  return items;
}

std::vector<KwString> UtmZoneItems() {
  std::vector<KwString> items{u"　自動"};
  for (int z = 51; z <= 55; ++z) items.push_back(KwFormat(u"zone %2d", z));
  return items;
}

// The pen lists: rows painted with their samples, told whether they stand in the drop-down
// list or in the selection field; the chosen position is the list's selection.
class GridPenCombo : public KwOwnerDrawCombo {
 public:
  using KwOwnerDrawCombo::KwOwnerDrawCombo;
  GridPenRowDrawer draw = nullptr;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override {
    if (item < 0 || !draw) return;
    const bool inList = !(flags & wxODCB_PAINTING_CONTROL);
    const bool highlighted = inList && (flags & wxODCB_PAINTING_SELECTED);
    const int32_t chosen = GetSelection();
    const GridPenRowDrawer drawRow = draw;
    KwPaintRowThroughBitmap(dc, rect, static_cast<size_t>(item), highlighted,
                            [&](gfx::DC& memory, const RECT& row, size_t i, bool lit) {
                              drawRow(memory, row, int32_t(i), chosen, lit, inList);
                            });
  }
};

constexpr const char16_t* kPenComboClass = u"KwGridPenCombo";

void SetUpPenList(wxWindow* control, int32_t count, int32_t selected, GridPenRowDrawer draw) {
  auto* combo = dynamic_cast<GridPenCombo*>(control);
  if (!combo) return;
  combo->rowHeight = 26;
  combo->draw = draw;
  std::vector<intptr_t> rows(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) rows[size_t(i)] = i;
  combo->SetRows(std::move(rows));
  combo->SetSelection(selected >= 0 && selected < count ? selected : 0);
}

}  // namespace

KwDialogTable DispGridDlgTable() {
  KwColorButtonWnd::EnsureWindowClass();
  EnsureSymbologyControls();
  KwCustomControls& custom = KwCustomControls::Get();
  if (!custom.Has(kPenComboClass))
    custom.Register(kPenComboClass, [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new GridPenCombo(parent, id, size);
    });
  using K = KwControlKind;
  const std::vector<KwString> metres{u"自動", u"100m", u"200m", u"500m", u"1Km", u"2Km",
                                     u"5Km",  u"10Km", u"20Km", u"50Km", u"100Km"};
  KwDialogTable t{2012, u"グリッド表示設定", {}};
  auto& c = t.controls;
  c.push_back({kTypeBoxId, K::GroupBox, u"グリッドの種類", {}, 0, 0});
  c.push_back({2401, K::RadioButton, u"表示しない", {}, 0, 0, {}, kTypeBoxId});
  c.push_back({2402, K::RadioButton, u"経緯度座標", {}, 0, 1, {}, kTypeBoxId});
  c.push_back({IDC_STATIC, K::Static, u"間隔", {}, 0, 1, {}, kTypeBoxId});
  c.push_back({kDegSpanId, K::DropList, u"",
               {u"自動", u"10秒", u"15秒", u"30秒", u"1分", u"2分", u"3分", u"10分", u"15分", u"30分", u"1度"},
               0, 1, {}, kTypeBoxId});
  c.push_back({2403, K::RadioButton, u"直角座標", {}, 0, 2, {}, kTypeBoxId});
  c.push_back({IDC_STATIC, K::Static, u"系", {}, 0, 2, {}, kTypeBoxId});
  c.push_back({kZoneId, K::DropList, u"", ZoneItems(), 0, 2, {}, kTypeBoxId});
  c.push_back({IDC_STATIC, K::Static, u"間隔", {}, 0, 2, {}, kTypeBoxId});
  c.push_back({kRectSpanId, K::DropList, u"", metres, 0, 2, {}, kTypeBoxId});
  c.push_back({2404, K::RadioButton, u"UTM座標", {}, 0, 3, {}, kTypeBoxId});
  c.push_back({IDC_STATIC, K::Static, u"zone", {}, 0, 3, {}, kTypeBoxId});
  c.push_back({kUtmZoneId, K::DropList, u"", UtmZoneItems(), 0, 3, {}, kTypeBoxId});
  c.push_back({IDC_STATIC, K::Static, u"間隔", {}, 0, 3, {}, kTypeBoxId});
  c.push_back({kUtmSpanId, K::DropList, u"", metres, 0, 3, {}, kTypeBoxId});
  c.push_back({2405, K::RadioButton, u"1次メッシュ枠", {}, 0, 4, {}, kTypeBoxId});
  c.push_back({2406, K::RadioButton, u"2次メッシュ枠", {}, 0, 4, {}, kTypeBoxId});
  c.push_back({2407, K::RadioButton, u"3次メッシュ枠", {}, 0, 4, {}, kTypeBoxId});
  c.push_back({2408, K::RadioButton, u"DM2500図郭", {}, 0, 5, {}, kTypeBoxId});
  c.push_back({2409, K::RadioButton, u"DM1000図郭", {}, 0, 5, {}, kTypeBoxId});
  c.push_back({2410, K::RadioButton, u"DM500図郭", {}, 0, 5, {}, kTypeBoxId});
  c.push_back({2411, K::RadioButton, u"UTMグリッド自動", {}, 0, 6, {}, kTypeBoxId});
  c.push_back({2412, K::RadioButton, u"UTMグリッド100Km", {}, 0, 6, {}, kTypeBoxId});
  c.push_back({2413, K::RadioButton, u"UTMグリッド10Km", {}, 0, 6, {}, kTypeBoxId});
  c.push_back({2415, K::RadioButton, u"UTMグリッド1Km", {}, 0, 7, {}, kTypeBoxId});
  c.push_back({2416, K::RadioButton, u"UTMグリッド100m", {}, 0, 7, {}, kTypeBoxId});
  c.push_back({IDC_STATIC, K::Static, u"ペンの設定", {}, 0, 1});
  c.push_back({kPenStyleId, K::Custom, u"", {}, 0, 1, {64, 0}, 0, kPenComboClass});
  c.push_back({kPenWidthId, K::Custom, u"", {}, 0, 1, {75, 0}, 0, kPenComboClass});
  c.push_back({kColorIds[0], K::Button, u"", {}, 0, 2});
  c.push_back({kColorIds[2], K::Button, u"", {}, 0, 2});
  c.push_back({IDC_STATIC, K::Static, u"(UTM 第2ゾーン)", {}, 0, 3});
  c.push_back({kColorIds[1], K::Button, u"", {}, 0, 3});
  c.push_back({kColorIds[3], K::Button, u"", {}, 0, 3});
  c.push_back({kLabelsId, K::CheckBox, u"座標値等を併記する", {}, 0, 4});
  c.push_back({kSmallFontId, K::CheckBox, u"小さめフォントを使用", {}, 0, 4});
  c.push_back({IDC_STATIC, K::Static, u"表記位置", {}, 0, 5});
  c.push_back({kLabelPosId, K::DropList, u"", {u"左下", u"左上", u"右上", u"右下", u"中央"}, 0, 5});
  c.push_back({IDOK, K::Button, u"OK", {}, kKwDefault, 6});
  c.push_back({IDCANCEL, K::Button, u"キャンセル", {}, 0, 6});
  c.push_back({ID_HELP, K::Button, u"ヘルプ", {}, 0, 6});
  return t;
}

CDispGridDlg::CDispGridDlg(wxWindow* parent) : KwDialogBase(parent, DispGridDlgTable()) {
  // The type radios stand on several rows; they still form one group.
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
    for (int32_t id : kRadioIds)
      if (id != e.GetId())
        if (auto* r = dynamic_cast<wxRadioButton*>(Control(id))) r->SetValue(false);
    e.Skip();
  });
}

void CDispGridDlg::SetChoice(int32_t id, int32_t position) {
  if (auto* c = dynamic_cast<wxChoice*>(Control(id)))
    c->SetSelection(position >= 0 && position < int32_t(c->GetCount()) ? position : 0);
}

int32_t CDispGridDlg::GetChoice(int32_t id) const {
  if (auto* c = dynamic_cast<wxItemContainer*>(Control(id)))
    return c->GetSelection() != wxNOT_FOUND ? c->GetSelection() : 0;
  return 0;
}

void CDispGridDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  SubclassButton(ID_HELP, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBHELP", 3005)));
  for (int i = 0; i < 4; ++i)
    if (KwColorButtonWnd* b = SubclassColorButton(kColorIds[i], 1, values.colors[size_t(i)]))
      b->SetColor(values.colors[size_t(i)]);
  for (int r = 0; r < kGridRadioCount; ++r)
    if (auto* radio = dynamic_cast<wxRadioButton*>(Control(kRadioIds[r]))) radio->SetValue(r == values.typeChoice);
  if (auto* c = dynamic_cast<wxCheckBox*>(Control(kLabelsId))) c->SetValue(values.labels != 0);
  if (auto* c = dynamic_cast<wxCheckBox*>(Control(kSmallFontId))) c->SetValue(values.smallFont != 0);
  SetChoice(kZoneId, values.zone);
  SetChoice(kUtmZoneId, values.utmZonePos);
  SetChoice(kLabelPosId, values.labelPos);
  SetChoice(kDegSpanId, values.degSpan);
  SetChoice(kRectSpanId, values.rectSpan);
  SetChoice(kUtmSpanId, values.utmSpan);
  SetUpPenList(Control(kPenStyleId), kGridPenStyleCount, values.penStyle, DrawGridPenStyleRow);
  SetUpPenList(Control(kPenWidthId), kGridPenWidthCount, values.penWidth, DrawGridPenWidthRow);
  if (!values.havePen)
    for (int32_t id : {kPenStyleId, kPenWidthId, kColorIds[0], kColorIds[1], kColorIds[2], kColorIds[3]})
      if (wxWindow* w = Control(id)) w->Enable(false);
  Fit();
}

void CDispGridDlg::DoDataExchange(KwDataExchange& dx) {
  if (!dx.Saving()) return;
  for (int r = 0; r < kGridRadioCount; ++r)
    if (auto* radio = dynamic_cast<wxRadioButton*>(Control(kRadioIds[r])); radio && radio->GetValue())
      values.typeChoice = r;
  if (auto* c = dynamic_cast<wxCheckBox*>(Control(kLabelsId))) values.labels = c->GetValue() ? 1 : 0;
  if (auto* c = dynamic_cast<wxCheckBox*>(Control(kSmallFontId))) values.smallFont = c->GetValue() ? 1 : 0;
  values.zone = GetChoice(kZoneId);
  values.utmZonePos = GetChoice(kUtmZoneId);
  values.labelPos = GetChoice(kLabelPosId);
  values.degSpan = GetChoice(kDegSpanId);
  values.rectSpan = GetChoice(kRectSpanId);
  values.utmSpan = GetChoice(kUtmSpanId);
  values.penStyle = GetChoice(kPenStyleId);
  values.penWidth = GetChoice(kPenWidthId);
  for (int i = 0; i < 4; ++i)
    if (auto* b = dynamic_cast<KwColorButtonWnd*>(Control(kColorIds[i]))) values.colors[size_t(i)] = b->GetColor();
}

int32_t RunGridSettingsDialog(wxWindow* parent, VltMgr* project, VltMgr* system) {
  if (!project) return -2;
  CDispGridDlg dialog(parent);
  dialog.values = GridSettingsExchange::Load(*project);
  if (dialog.RunModal() == IDOK) GridSettingsExchange::Store(*project, system, dialog.values);
  return 1;
}

bool RunGridDialogForCommand(GridDialogData& data) {
  if (!data.project) return false;
  CDispGridDlg dialog(nullptr);
  dialog.values = GridSettingsExchange::Load(*data.project);
  dialog.values.typeChoice = dialog.values.openedChoice = data.choice;
  if (dialog.RunModal() != IDOK) return false;
  const GridDialogValues& v = dialog.values;
  data.choice = v.typeChoice;
  data.showCoord = v.labels;
  data.smallFont = uint8_t(v.smallFont != 0);
  data.planeZone = uint8_t(v.zone);
  data.utmZone = uint8_t(v.utmZonePos > 0 ? v.utmZonePos + 50 : 0);
  data.labelPos = uint8_t(v.labelPos);
  data.degSpan = v.degSpan, data.rectSpan = v.rectSpan, data.utmSpan = v.utmSpan;
  GridSettingsExchange::StorePenSettings(*data.project, v);
  if (VltMgr* system = VltMgr::GetSystemProject(); system && system != data.project)
    GridSettingsExchange::StorePenSettings(*system, v);
  return true;
}
