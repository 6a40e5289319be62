#include "ui/dialogs/KwScrollHelper.h"

#include <algorithm>

RECT KwScrollHelper::ViewRect() const {
  RECT view = m_site->ClientRect();
  const RECT frame = m_site->WindowRectInClient();
  view.right = std::min<int>(view.right + m_site->VScrollWidth(), std::max<int>(view.right, frame.right));
  view.bottom = std::min<int>(view.bottom + m_site->HScrollHeight(), std::max<int>(view.bottom, frame.bottom));
  return view;
}

void KwScrollHelper::SetDisplaySize(int width, int height) {
  m_displayW = width;
  m_displayH = height;
  if (m_site && m_site->Exists()) UpdateBars();
}

void KwScrollHelper::UpdateBars() {
  if (!m_site || !m_site->Exists()) return;
  const RECT view = ViewRect();
  int change[2] = {0, 0};
  const int views[2] = {view.right - view.left, view.bottom - view.top};
  const int displays[2] = {m_displayW, m_displayH};
  int* pages[2] = {&m_pageW, &m_pageH};
  int* positions[2] = {&m_posX, &m_posY};
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    const int v = views[bar], n = displays[bar];
    int& p = *pages[bar];
    int& q = *positions[bar];
    int maximum = 0;
    if (v < n) {
      if (p > 0 && q > 0) q = static_cast<int>(static_cast<int64_t>(q) * v / p);
      p = v;
      q = std::min(q, n - v - 1);
      maximum = n - 1;
    } else {
      p = 0;
      q = 0;
    }
    change[bar] = m_site->BarPosition(bar) - q;
    m_site->SetBar(bar, 0, maximum, p, q);
  }
  if (change[0] != 0 || change[1] != 0) m_site->ScrollContent(change[0], change[1]);
}

int KwScrollHelper::OnScroll(int bar, int code) {
  if (!m_site || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  int& position = bar == SB_HORZ ? m_posX : m_posY;
  const int page = bar == SB_HORZ ? m_pageW : m_pageH;
  const int display = bar == SB_HORZ ? m_displayW : m_displayH;
  int change = 0;
  switch (code) {
    case SB_LINEUP: change = -kLine; break;
    case SB_LINEDOWN: change = kLine; break;
    case SB_PAGEUP: change = -page; break;
    case SB_PAGEDOWN: change = page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: change = m_site->TrackPosition(bar) - position; break;
    default: return 0;
  }
  if (position + change < 0) change = -position;
  if (position + change > display - page) change = display - page - position;
  if (change == 0) return 0;
  position += change;
  m_site->SetBar(bar, 0, display > 0 ? display - 1 : 0, page, position);
  if (bar == SB_HORZ)
    m_site->ScrollContent(-change, 0);
  else
    m_site->ScrollContent(0, -change);
  return change;
}
