#pragma once
// The check combo box on wx: a read-only combo whose drop-down list shows a check box per item
// (logic in ui/controls/CCheckComboBox.h). A click on an item or the space key toggles it and
// the list stays open; it closes with Escape, Return or a click outside. The parent receives
// WM_COMMAND with CBN_SELCHANGE as a typed message per toggle and reads the states with
// Logic().GetCheck.
//
//   auto* box = new CCheckComboBoxWnd(this, 2301);
//   box->Logic().AddString(u"標準地図");  ...  box->Logic().SetCheck(0, 1);  box->Sync();
#include <wx/combo.h>

#include "ui/controls/CCheckComboBox.h"

class CCheckListPopup;

class CCheckComboBoxWnd : public wxComboCtrl {
 public:
  CCheckComboBoxWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

  CCheckComboBox& Logic() { return m_logic; }
  // Shows the current items and the shown text (after items were added or changed from code).
  void Sync();
  // The open list's window (null while closed or never opened).
  wxWindow* ListWindow() const;
  // The height of one item of the list.
  int ItemHeight() const;

 private:
  CCheckComboBox m_logic;
  CCheckListPopup* m_popup;
};
