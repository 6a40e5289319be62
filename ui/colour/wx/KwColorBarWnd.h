#pragma once
// The colour bar as a control of dialogs (window class "KwColorBar", EnsureWindowClass first):
// the standard colours in ten columns, the document colours (ui/colour/KwColorBar.h) and an
// entry that opens the colour dialog on the bar's page. A pick selects the colour and tells the
// parent (WM_COMMAND, BN_CLICKED, with the bar's id); GetColor reads it.
#include "ui/colour/KwColorBar.h"
#include "ui/colour/wx/KwColorButtonWnd.h"

class KwColorBarWnd : public KwColorGridWnd {
 public:
  static constexpr char16_t kClassName[] = u"KwColorBar";
  KwColorBarWnd(wxWindow* parent, wxWindowID id, int dialogPage = 0);
  static bool EnsureWindowClass();

  KwColorBar& Bar() { return m_bar; }
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color);

 private:
  void OnPick(const KwColorPopupItem& item);

  KwColorBar m_bar;
  COLORREF m_color = kKwNoColor;
};
