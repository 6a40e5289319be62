#include "ui/controls/KwPopupMenu.h"

#include <memory>

const KwRuntimeClass& KwPopupMenuBar::ClassKwPopupMenuBar() {
  static const KwRuntimeClass info{u"KwPopupMenuBar", 1, false, [] { return std::unique_ptr<KwObject>(new KwPopupMenuBar()); }};
  return info;
}

const KwRuntimeClass& KwPopupMenu::ClassKwPopupMenu() {
  static const KwRuntimeClass info{u"KwPopupMenu", 1, true, [] { return std::unique_ptr<KwObject>(new KwPopupMenu()); }};
  return info;
}

bool KwPopupMenu::RouteCommand(uint32_t id) const {
  if (!OwnerAlive() || !m_owner.command) return false;
  return m_owner.command(id);
}

void KwPopupMenu::OnClose() const {
  if (!m_keepOwnerUnpainted && OwnerAlive() && m_owner.invalidate) m_owner.invalidate();
}

KwPopupMenuBar& KwPopupMenu::GetMenuBar() {
  m_bar.m_skipIdleUpdate = m_keepItemStates;
  return m_bar;
}
