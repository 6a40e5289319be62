#include "ui/controls/KwToolTip.h"

#include "ui/base/KwUiServices.h"

bool KwPointOnMonitor(POINT screen) {
  for (const KwMonitorInfo& m : KwGetUiServices().Monitors().Monitors())
    if (screen.x >= m.rect.left && screen.x < m.rect.right && screen.y >= m.rect.top && screen.y < m.rect.bottom)
      return true;
  return false;
}

KwToolTip::KwToolTip(std::unique_ptr<CPPToolTipWindow> window) : CPPToolTip(std::move(window)) {
  SetBreakOnControlChars(false);
}

void KwToolTip::ShowAt(POINT screen, const KwString& html, std::shared_ptr<const KwIcon> icon) {
  if (!KwPointOnMonitor(screen)) return;
  m_text = html;
  m_anchor = screen;
  m_icon = std::move(icon);
  Show();
}

void KwToolTip::Show() {
  if (m_text.empty() || !KwPointOnMonitor(m_anchor)) return;
  ShowTextAt(m_anchor, m_text, m_icon);
}

void KwToolTip::Hide() {
  BeginHide();
  m_text.clear();
}
