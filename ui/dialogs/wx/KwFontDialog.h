#pragma once
// The font dialog of the label, text and symbology settings, built from a control table: the
// families Pango knows, style, size, strike-out and underline, a sample, and the colour as a
// list of 16 colours or, with "FontDialog"/"ExColor" on, a colour button (9001) that offers
// any colour. Sizes are kept in 96-dpi units: the caller's font is shown at the screen's
// resolution and comes back at 96 dpi after OK (ui/dialogs/KwFontScale.h). There is no script
// list.
//
// How later code uses it (a copy of the font it edits, and its colour):
//   LOGFONTW font = m_font;
//   KwFontDialog dialog(&font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS, parent);
//   dialog.rgbColors = m_color;
//   if (dialog.DoModal() == IDOK) { m_font = font; m_color = dialog.rgbColors; }
#include "ui/dialogs/KwFontScale.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class KwColorButtonWnd;

inline constexpr int32_t kKwFontDialogId = 1543;
inline constexpr int32_t kKwFontFaceId = 1136;
inline constexpr int32_t kKwFontStyleId = 1137;
inline constexpr int32_t kKwFontSizeId = 1138;
inline constexpr int32_t kKwFontColorListId = 1139;
inline constexpr int32_t kKwFontStrikeOutId = 1040;
inline constexpr int32_t kKwFontUnderlineId = 1041;
inline constexpr int32_t kKwFontSampleId = 1092;
inline constexpr int32_t kKwFontColorButtonId = 9001;

class KwFontDialog : public KwDialogBase {
 public:
  // `font` (may be null) is scaled to the screen now and edited in place.
  KwFontDialog(LOGFONTW* font, uint32_t flags, wxWindow* parent = nullptr);
  // 1 (OK: the font back at 96-dpi scale, rgbColors the chosen colour) or 2.
  int DoModal();

  COLORREF rgbColors = 0;
  uint32_t Flags() const { return m_flags; }
  int Dpi() const { return m_dpi; }
  bool ColorExtension() const { return m_colorExtension != 0; }
  // The colour button (null without the colour extension or before the dialog is shown).
  KwColorButtonWnd* ColorButton() const { return m_colorButton; }
  // The font the controls describe now, at screen scale.
  LOGFONTW FontFromControls() const;

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void ShowFont();
  void UpdateSample();
  COLORREF ColorFromControls() const;

  LOGFONTW* m_font;
  uint32_t m_flags;
  int m_dpi;
  int m_colorExtension;
  KwColorButtonWnd* m_colorButton = nullptr;
};
