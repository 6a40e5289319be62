#pragma once
// The colour button on wx: a push button painted with its colour swatch that drops down a
// popup of colours (ui/colour/KwColorButton.h lays it out). A pick in the popup sets the colour
// and tells the parent with typed messages (KwEVT_MESSAGE): WM_COMMAND (BN_CLICKED), then the
// colour message with the id and the colour. The "other" entry opens the full colour dialog
// (KwChooseColor) on the button's colour.
//
// Dialog tables place it as a Custom control of class "KwColorButton" (EnsureWindowClass first);
// KwDialogBase::SubclassColorButton swaps a table button for one.
#include <wx/popupwin.h>
#include <wx/longlong.h>
#include <wx/window.h>

#include <functional>

#include "ui/colour/KwColorButton.h"

class KwColorPopupWnd;

class KwColorButtonWnd : public wxWindow {
 public:
  static constexpr char16_t kClassName[] = u"KwColorButton";

  KwColorButtonWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
  ~KwColorButtonWnd() override;
  static bool EnsureWindowClass();

  KwColorButton& Button() { return m_button; }
  // Sets the colour without telling anyone.
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_button.GetColor(); }

  // Drops the popup down below the button (as a click does).
  void OpenPopup();
  void ClosePopup();
  // The popup while it is open, else null.
  KwColorPopupWnd* Popup() const { return m_popup; }

  wxSize DoGetBestClientSize() const override;

 private:
  friend class KwColorPopupWnd;
  void OnPicked(const KwColorPopupItem& item);
  void OnPaint();

  KwColorButton m_button;
  KwColorPopupWnd* m_popup = nullptr;
  wxLongLong m_dismissedAt = 0;
};

// A grid of colour cells (the popup's body, the colour dialog's palette and the colour bar):
// the model's items painted; a click picks the item under the pointer.
class KwColorGridWnd : public wxWindow {
 public:
  KwColorGridWnd(wxWindow* parent, wxWindowID id, KwColorPopupModel model);
  const KwColorPopupModel& Model() const { return m_model; }
  void SetSelected(COLORREF color);
  // The screen point of an item's middle (for tests driving the mouse).
  wxPoint ScreenPointOf(const KwColorPopupItem& item) const;
  // Called with a copy of the picked item; may destroy the grid.
  std::function<void(const KwColorPopupItem&)> onPick;

 private:
  void OnPaint();

  KwColorPopupModel m_model;
  const KwColorPopupItem* m_hot = nullptr;
};

// The popup's window: a grid that closes when a colour is picked or the user clicks elsewhere.
class KwColorPopupWnd : public wxPopupTransientWindow {
 public:
  KwColorPopupWnd(KwColorButtonWnd* owner, KwColorPopupModel model);
  KwColorGridWnd* Grid() const { return m_grid; }

 protected:
  void OnDismiss() override;

 private:
  KwColorButtonWnd* m_owner;
  KwColorGridWnd* m_grid;
};
