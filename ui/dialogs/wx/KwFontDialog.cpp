#include "ui/dialogs/wx/KwFontDialog.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/wx/KwColorButtonWnd.h"

namespace {

struct NamedColor {
  COLORREF color;
  const char16_t* name;
};
constexpr NamedColor kColors[16] = {
    {RGB(0, 0, 0), u"黒"},          {RGB(128, 0, 0), u"茶"},       {RGB(0, 128, 0), u"緑"},
    {RGB(128, 128, 0), u"オリーブ"}, {RGB(0, 0, 128), u"濃紺"},     {RGB(128, 0, 128), u"紫"},
    {RGB(0, 128, 128), u"青緑"},     {RGB(128, 128, 128), u"灰色"}, {RGB(192, 192, 192), u"銀色"},
    {RGB(255, 0, 0), u"赤"},         {RGB(0, 255, 0), u"ライム"},   {RGB(255, 255, 0), u"黄"},
    {RGB(0, 0, 255), u"青"},         {RGB(255, 0, 255), u"赤紫"},   {RGB(0, 255, 255), u"水色"},
    {RGB(255, 255, 255), u"白"},
};
constexpr char16_t kCustomColor[] = u"カスタム";
constexpr const char16_t* kStyles[4] = {u"標準", u"斜体", u"太字", u"太字 斜体"};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

KwDialogTable FontDialogTable(uint32_t flags) {
  using K = KwControlKind;
  std::vector<KwString> faces;
  for (const wxString& face : wxFontEnumerator::GetFacenames()) faces.push_back(KwFromWx(face));
  std::sort(faces.begin(), faces.end());
  std::vector<KwString> colors;
  for (const NamedColor& c : kColors) colors.emplace_back(c.name);
  std::vector<KwString> sizes;
  for (int s : kSizes) sizes.push_back(KwUtf8ToUtf16(std::to_string(s)));
  const uint32_t effects = flags & CF_EFFECTS ? 0 : kKwHidden;
  KwDialogTable table{kKwFontDialogId, u"フォント", {
      {IDC_STATIC, K::Static, u"フォント名(&F):", {}, 0, 0},
      {kKwFontFaceId, K::ComboBox, u"", faces, 0, 0, {160, 0}},
      {IDC_STATIC, K::Static, u"スタイル(&Y):", {}, 0, 1},
      {kKwFontStyleId, K::DropList, u"", {kStyles[0], kStyles[1], kStyles[2], kStyles[3]}, 0, 1, {60, 0}},
      {IDC_STATIC, K::Static, u"サイズ(&S):", {}, 0, 1},
      {kKwFontSizeId, K::ComboBox, u"", sizes, 0, 1, {36, 0}},
      {1072, K::GroupBox, u"文字飾り", {}, effects, 2},
      {kKwFontStrikeOutId, K::CheckBox, u"取り消し線(&K)", {}, effects, 0, {}, 1072},
      {kKwFontUnderlineId, K::CheckBox, u"下線(&U)", {}, effects, 1, {}, 1072},
      {IDC_STATIC, K::Static, u"色(&C):", {}, effects, 2, {}, 1072},
      {kKwFontColorListId, K::DropList, u"", colors, effects, 2, {60, 0}, 1072},
      {1073, K::GroupBox, u"サンプル", {}, 0, 2},
      {kKwFontSampleId, K::Static, u"Aaあぁアァ亜宇", {}, 0, 0, {120, 36}, 1073},
      {IDOK, K::Button, u"OK", {}, kKwDefault, 3},
      {IDCANCEL, K::Button, u"キャンセル", {}, 0, 3},
  }};
  return table;
}

// Points of a screen-scale height (cell heights count as character heights here).
int PointsOf(int32_t height, int dpi) {
  if (height == 0 || dpi <= 0) return 0;
  return static_cast<int>(std::lround(std::abs(static_cast<double>(height)) * 72.0 / dpi));
}

}  // namespace

KwFontDialog::KwFontDialog(LOGFONTW* font, uint32_t flags, wxWindow* parent)
    : KwDialogBase(parent, FontDialogTable(flags)), m_font(font), m_flags(flags | CF_NOSCRIPTSEL), m_dpi(KwGetDpi()) {
  if (m_font) KwFontToScreen(*m_font, m_dpi);
  m_colorExtension = KwGetProfileInt(u"FontDialog", u"ExColor", 0);
}

void KwFontDialog::OnInitDialog() {
  ShowFont();
  if (m_colorExtension)
    if (wxWindow* list = Control(kKwFontColorListId)) {
      // The list gives way to a colour button in its place that offers any colour.
      auto* button = new KwColorButtonWnd(list->GetParent(), kKwFontColorButtonId, wxDefaultPosition, list->GetSize());
      button->Button().colorMessage = 0;
      button->Button().SetOtherEntry(1);
      button->SetColor(rgbColors);
      list->Disable();
      list->Hide();
      if (wxSizer* sizer = list->GetContainingSizer())
        for (size_t i = 0; i < sizer->GetItemCount(); ++i)
          if (sizer->GetItem(i)->GetWindow() == list) {
            sizer->Insert(i + 1, button, 0, wxALIGN_CENTER_VERTICAL);
            break;
          }
      m_colorButton = button;
    }
  KwDialogBase::OnInitDialog();
  Layout();
  Fit();
  UpdateSample();
}

void KwFontDialog::ShowFont() {
  LOGFONTW lf;
  if (m_font) {
    lf = *m_font;
  } else {
    KwGetMessageFont(lf);
    KwFontToScreen(lf, m_dpi);
  }
  if (auto* face = static_cast<wxComboBox*>(Control(kKwFontFaceId))) face->SetValue(KwToWx(lf.FaceName()));
  if (auto* style = static_cast<wxChoice*>(Control(kKwFontStyleId)))
    style->SetSelection((lf.lfWeight >= 600 ? 2 : 0) + (lf.lfItalic ? 1 : 0));
  if (auto* size = static_cast<wxComboBox*>(Control(kKwFontSizeId))) {
    const int points = PointsOf(lf.lfHeight, m_dpi);
    size->SetValue(points > 0 ? wxString::Format("%d", points) : wxString());
  }
  if (auto* strike = static_cast<wxCheckBox*>(Control(kKwFontStrikeOutId))) strike->SetValue(lf.lfStrikeOut != 0);
  if (auto* under = static_cast<wxCheckBox*>(Control(kKwFontUnderlineId))) under->SetValue(lf.lfUnderline != 0);
  if (auto* colors = static_cast<wxChoice*>(Control(kKwFontColorListId))) {
    int index = -1;
    for (int i = 0; i < 16; ++i)
      if (kColors[i].color == (rgbColors & 0xFFFFFF)) index = i;
    if (index < 0) {
      // A colour outside the list is offered as it is, so that OK does not lose it.
      index = colors->Append(KwToWx(kCustomColor));
    }
    colors->SetSelection(index);
  }
}

LOGFONTW KwFontDialog::FontFromControls() const {
  LOGFONTW lf = m_font ? *m_font : LOGFONTW();
  if (auto* face = static_cast<wxComboBox*>(Control(kKwFontFaceId))) lf.SetFaceName(KwFromWx(face->GetValue()).c_str());
  if (auto* style = static_cast<wxChoice*>(Control(kKwFontStyleId))) {
    const int s = std::max(0, style->GetSelection());
    lf.lfWeight = s >= 2 ? 700 : 400;
    lf.lfItalic = (s & 1) != 0;
  }
  if (auto* size = static_cast<wxComboBox*>(Control(kKwFontSizeId))) {
    long points = 0;
    // A size that is no number keeps the font's height.
    if (size->GetValue().ToLong(&points) && points > 0 && points <= 1638) {
      const int32_t height = -static_cast<int32_t>(std::lround(points * static_cast<double>(m_dpi) / 72.0));
      if (PointsOf(lf.lfHeight, m_dpi) != points) {
        lf.lfHeight = height;
        lf.lfWidth = 0;
      }
    }
  }
  if (auto* strike = static_cast<wxCheckBox*>(Control(kKwFontStrikeOutId))) lf.lfStrikeOut = strike->GetValue();
  if (auto* under = static_cast<wxCheckBox*>(Control(kKwFontUnderlineId))) lf.lfUnderline = under->GetValue();
  return lf;
}

COLORREF KwFontDialog::ColorFromControls() const {
  if (m_colorButton) return m_colorButton->GetColor();
  if (auto* colors = static_cast<wxChoice*>(Control(kKwFontColorListId))) {
    const int index = colors->GetSelection();
    if (index >= 0 && index < 16) return kColors[index].color;
  }
  return rgbColors;
}

void KwFontDialog::UpdateSample() {
  wxWindow* sample = Control(kKwFontSampleId);
  if (!sample) return;
  sample->SetFont(KwWxPointFont(FontFromControls()));
  sample->SetForegroundColour(KwToWxColour(ColorFromControls()));
  sample->Refresh();
}

intptr_t KwFontDialog::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && m.id != IDOK && m.id != IDCANCEL) UpdateSample();
  if (m.message == kKwColorChosenMessage || (m.message == kWmCommand && m.id == kKwFontColorButtonId)) UpdateSample();
  return KwDialogBase::OnWindowMessage(m);
}

int KwFontDialog::DoModal() {
  m_flags &= ~CF_SHOWHELP;
  const int result = RunModal();
  if (result != IDOK) return result;
  if (m_font) {
    *m_font = FontFromControls();
    KwFontFromScreen(*m_font, m_dpi);
  }
  rgbColors = ColorFromControls();
  return IDOK;
}
