#include "app/layers/symbology/wx/CColorSelDlg.h"

#include <wx/stattext.h>

#include "app/layers/symbology/ColorSelLogic.h"
#include "foundation/KwProfile.h"
#include "ui/colour/wx/KwColorBarWnd.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr int32_t kFrameId = 2751, kPaletteId = 2752, kSwatchId = 3903, kHiddenId = 2601;

}  // namespace

KwDialogTable ColorSelDlgTable() {
  KwColorBarWnd::EnsureWindowClass();
  return {1105,
          u"カラー選択",
          {{kFrameId, KwControlKind::GroupBox, u"", {}, 0, 0},
           {kPaletteId, KwControlKind::Custom, u"", {}, 0, 0, {}, kFrameId, KwColorBarWnd::kClassName},
           {kSwatchId, KwControlKind::Static, u"RGB", {}, 0, 1, {90, 14}},
           {kHiddenId, KwControlKind::CheckBox, u"非表示", {}, 0, 1},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 2},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 2}}};
}

CColorSelDlg::CColorSelDlg(wxWindow* parent) : KwDialogBase(parent, ColorSelDlgTable()) {}

KwColorBarWnd* CColorSelDlg::Palette() const { return dynamic_cast<KwColorBarWnd*>(Control(kPaletteId)); }

void CColorSelDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 3003)));
  SubclassButton(IDCANCEL, static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 3004)));
  // The swatch centres its text (the table's static is left-aligned).
  if (wxWindow* old = Control(kSwatchId))
    ReplaceControl(kSwatchId, new wxStaticText(old->GetParent(), old->GetId(), old->GetLabel(), wxDefaultPosition,
                                               old->GetSize(), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE));
  if (KwColorBarWnd* palette = Palette()) palette->SetColor(color);
  OnColorChosen();
  Fit();
}

bool CColorSelDlg::Show(bool show) {
  const bool changed = KwDialogBase::Show(show);
  // After the saved place is restored: the cursor's place wins.
  if (show && placeAtPoint) {
    const wxSize size = GetSize();
    const POINT corner = PlaceDialogAtPoint(position, SIZE{size.x, size.y});
    Move(corner.x, corner.y);
  }
  return changed;
}

void CColorSelDlg::OnColorChosen() {
  if (KwColorBarWnd* palette = Palette(); palette && palette->GetColor() != kKwNoColor) color = palette->GetColor();
  auto* swatch = dynamic_cast<wxStaticText*>(Control(kSwatchId));
  if (!swatch) return;
  const COLORREF c = color & 0xFFFFFF;
  swatch->SetBackgroundColour(wxColour(GetRValue(c), GetGValue(c), GetBValue(c)));
  // Readable on any swatch.
  const int luma = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
  swatch->SetForegroundColour(luma < 12800 ? *wxWHITE : *wxBLACK);
  swatch->SetLabel(KwToWx(ColorComponentsText(c, cmykText != 0)));
  swatch->Refresh();
}

intptr_t CColorSelDlg::OnWindowMessage(const KwMessage& message) {
  if (message.message == kWmCommand && message.id == kPaletteId) {
    OnColorChosen();
    return 0;
  }
  return KwDialogBase::OnWindowMessage(message);
}

void CColorSelDlg::DoDataExchange(KwDataExchange& dx) {
  KwDdxInt(dx, kHiddenId, hidden);
  if (dx.Saving())
    if (KwColorBarWnd* palette = Palette(); palette && palette->GetColor() != kKwNoColor) color = palette->GetColor();
}
