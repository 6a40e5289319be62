#pragma once
// The program's picture buttons on wx (logic in ui/controls/KwShadeButton.h):
//  - KwShadeButtonWnd: a push button drawn by the program on a shaded face (KwShade), with a
//    picture left of its text; a second picture, when given, shows while the mouse is away.
//    A click sends wxEVT_BUTTON (BN_CLICKED to a table dialog) with its id; with menu entries
//    it drops a menu of them below itself instead and the chosen entry's id reaches the
//    dialog as WM_COMMAND. Space, Enter on the focused button and, for the default button,
//    Enter anywhere in its window press it.
//  - KwKitButtonWnd: the toolkit's push button with a tooltip and the kit options' frame and
//    image placement; Shift+Ctrl+click shows the dialog's and the button's ids instead of
//    pressing it (a support aid).
// Dialogs get them through KwDialogBase::SubclassButton, SubclassShadeButton,
// SubclassMenuButton and SubclassKitButton.
#include <wx/button.h>
#include <wx/control.h>

#include <vector>

#include "ui/controls/KwShadeButton.h"

class KwShadeButtonWnd : public wxControl {
 public:
  KwShadeButtonWnd(wxWindow* parent, wxWindowID id, const wxString& label);

  void SetShade(const KwShade& shade);
  const KwShade& Shade() const { return m_shade; }
  // `hot` shows under the mouse, `normal` (when valid) otherwise.
  void SetPictures(const wxBitmap& hot, const wxBitmap& normal = wxNullBitmap);
  wxBitmap GetBitmapLabel() const { return m_hot; }
  void SetMenuEntries(std::vector<KwMenuButtonEntry> entries) { m_entries = std::move(entries); }
  const std::vector<KwMenuButtonEntry>& MenuEntries() const { return m_entries; }
  // Enter anywhere in the button's window presses it (the old default button's role).
  void SetDefault();
  bool IsDefault() const { return m_default; }

  // What a click does: the menu when there are entries, else wxEVT_BUTTON.
  void Press();
  // The menu's choice, as if picked from the dropped menu: WM_COMMAND with `commandId` to the
  // parent; false for an id no entry has.
  bool Choose(uint32_t commandId);

  bool AcceptsFocus() const override { return IsEnabled() && IsShown(); }

 protected:
  wxSize DoGetBestClientSize() const override;

 private:
  void OnPaint();
  void SetState(bool hot, bool pressed);

  KwShade m_shade;
  wxBitmap m_hot, m_normal;
  std::vector<KwMenuButtonEntry> m_entries;
  bool m_hotState = false, m_pressed = false, m_default = false;
};

class KwKitButtonWnd : public wxButton {
 public:
  KwKitButtonWnd(wxWindow* parent, wxWindowID id, const wxString& label, uint32_t options);
  const KwKitButtonStyle& Style() const { return m_style; }
  // "text\ndescription", or either alone; nothing when both are empty.
  void SetTooltip(const KwString& text, const KwString& description);
  // The support aid's text for the dialog's caption and help id.
  KwString SupportText() const;

 private:
  KwKitButtonStyle m_style;
};
