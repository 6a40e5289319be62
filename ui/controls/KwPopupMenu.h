#pragma once
// The program's context menus: what a popup menu adds to the toolkit's menu. Its commands and
// their update queries go to the window it was shown for while that window lives; the caller
// can keep the enabled states and check marks it gave the items (no update pass then); and the
// owner is repainted when the menu closes unless the caller asks not to. The window side is
// ui/controls/wx/KwPopupMenuWnd.h; both classes are known to the class registry.
//
// How later code uses it: through KwPopupMenuWnd (see there). This header is the logic the
// window binds, tested without a display.
#include <functional>

#include "foundation/KwClassRegistry.h"
#include "ui/base/KwCommandRouter.h"

// The window a menu was shown for, as the menu sees it.
struct KwPopupMenuOwner {
  std::function<bool()> alive;                  // the window still exists
  std::function<bool(uint32_t id)> command;     // runs the command; true when handled
  std::function<void()> invalidate;             // repaints it, background included
};

// The menu's item bar: it refreshes the items' command states on idle unless told to skip.
class KwPopupMenuBar : public KwObject {
 public:
  static const KwRuntimeClass& ClassKwPopupMenuBar();
  int m_skipIdleUpdate = 0;
  // Whether an idle update refreshes the items now: not while the bar is busy, told to skip,
  // or hidden.
  bool ShouldUpdateItems(bool busy, bool visible) const { return !busy && !m_skipIdleUpdate && visible; }
};

class KwPopupMenu : public KwObject {
 public:
  static const KwRuntimeClass& ClassKwPopupMenu();

  // While set, the items keep the states the caller built them with.
  int m_keepItemStates = 0;
  // While set, closing the menu does not repaint the owner.
  int m_keepOwnerUnpainted = 0;

  void SetOwner(KwPopupMenuOwner owner) { m_owner = std::move(owner); }
  // The menu's own routing handles nothing; a command then goes to the owner when it lives.
  bool RouteCommand(uint32_t id) const;
  // Whether the toolkit's update pass may refresh the items (not while the states are kept).
  bool RefreshesItems() const { return !m_keepItemStates; }
  // The menu has closed: repaints the owner unless told not to (and only while it lives).
  void OnClose() const;
  // The item bar, with the keep-item-states flag copied into it.
  KwPopupMenuBar& GetMenuBar();

 private:
  bool OwnerAlive() const { return m_owner.alive && m_owner.alive(); }
  KwPopupMenuOwner m_owner;
  KwPopupMenuBar m_bar;
};
