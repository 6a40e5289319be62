#pragma once
// A context menu shown for a window. Build a wxMenu, make the popup menu on the heap, set its
// flags if needed and Show it; the menu then belongs to the popup, which deletes itself (and
// the menu) when it closes, so the caller neither keeps nor deletes either pointer:
//
//   auto* menu = new wxMenu;
//   menu->Append(KwMenuIdOf(ID_LAYER_PROPERTY), u8"プロパティ(&R)");
//   auto* popup = new KwPopupMenuWnd;
//   popup->m_keepItemStates = 1;          // the items keep the enabled and check states set here
//   popup->m_keepOwnerUnpainted = 1;      // no repaint of the owner on closing
//   popup->Show(this, KwCursorPos(), menu);
//
// A chosen command goes to the owner window as wxEVT_MENU and climbs from there to the main
// frame, whose router (ui/base/wx/KwWxCommands.h) hands it on; the same for the items' update
// queries before the menu shows, unless the states are kept. When the owner is gone by then,
// the command goes nowhere. The right button chooses an item as well as the left (the toolkit's
// own rule here). Show returns when the menu has closed.
#include <wx/menu.h>
#include <wx/window.h>

#include "platform/KwRecords.h"
#include "ui/controls/KwPopupMenu.h"

class KwPopupMenuWnd : public KwPopupMenu {
 public:
  // Shows `menu` (owned from here on) at a screen point for `parent`, waits until it closes,
  // then deletes itself. Answers 1, or 0 (and still deletes itself and the menu) when there is
  // no parent or menu.
  int Show(wxWindow* parent, POINT screen, wxMenu* menu);
};

// The pointer's position on the screen (where context menus open).
POINT KwCursorPos();
