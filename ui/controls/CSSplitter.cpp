#include "ui/controls/CSSplitter.h"

#include <algorithm>

namespace {
constexpr int w = CSSplitter::kBarWidth;
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
}  // namespace

void CSSplitter::Create(uint32_t style, int firstMinimum, int secondMinimum) {
  m_min[kLeft] = m_min[kTop] = firstMinimum;
  m_min[kRight] = m_min[kBottom] = secondMinimum;
  const RECT c = m_host.clientRect();
  if (style & kStacked) {
    m_stacked = true, m_sideBySide = false;
    LayoutStacked(c.bottom - m_bottomHeight - w / 2);
  } else if (style & kSideBySide) {
    m_sideBySide = true, m_stacked = false;
    const int half = (c.right - c.left) / 2;
    m_panes[kLeft] = RECT{c.left, c.top, half, c.bottom};
    LayoutSide(half + w / 2);
    m_leftWidth = m_panes[kLeft].right - m_panes[kLeft].left;
  }
}

int CSSplitter::GetSplitPosition() const { return m_sideBySide ? m_panes[kLeft].right : m_panes[kBottom].top; }

void CSSplitter::SetSplitPosition(int position) {
  const RECT c = m_host.clientRect();
  if (m_sideBySide) {
    m_panes[kLeft] = RECT{c.left, c.top, position, c.bottom};
    LayoutSide(position + w / 2);
    m_leftWidth = m_panes[kLeft].right - m_panes[kLeft].left;
  } else if (m_stacked) {
    m_panes[kBottom] = RECT{c.left, position, c.right, c.bottom};
    m_bottomHeight = m_panes[kBottom].bottom - m_panes[kBottom].top;
    LayoutStacked(position - w / 2);
  }
}

void CSSplitter::MovePane(Pane pane) {
  if (m_host.hasPane(pane)) m_host.movePane(pane, m_panes[pane]);
}

void CSSplitter::LayoutSide(int x) {
  const RECT c = m_host.clientRect();
  m_vBar = RECT{x - w, c.top, x + w, c.bottom};
  m_panes[kLeft] = RECT{c.left, c.top, x - w / 2, c.bottom};
  MovePane(kLeft);
  m_panes[kRight] = RECT{m_panes[kLeft].right + w, c.top, c.right, c.bottom};
  MovePane(kRight);
}

void CSSplitter::LayoutStacked(int y) {
  const RECT c = m_host.clientRect();
  m_hBar = RECT{0, y - w, c.right, y + w};
  m_panes[kBottom] = RECT{c.left, y + w / 2, c.right, c.bottom};
  MovePane(kBottom);
  m_panes[kTop] = RECT{c.left, c.top, c.right, m_panes[kBottom].top - w};
  MovePane(kTop);
}

int CSSplitter::Limit(POINT point) const {
  const RECT c = m_host.clientRect();
  // The upper limit first, then the lower: when they cross, the left or top minimum wins.
  if (m_sideBySide) return std::max(std::min(point.x, c.right - m_min[kRight]), c.left + m_min[kLeft]);
  return std::max(std::min(point.y, c.bottom - m_min[kBottom]), c.top + m_min[kTop]);
}

void CSSplitter::OnSize() {
  const RECT c = m_host.clientRect();
  if (m_sideBySide) {
    LayoutSide(w / 2 + m_leftWidth);
  } else if (m_stacked) {
    const int y = (c.bottom - c.top) - m_bottomHeight - w / 2;
    LayoutStacked(Limit(POINT{0, y}));
  }
}

RECT CSSplitter::Band() const {
  const RECT c = m_host.clientRect();
  const int shift = m_last - m_start;
  if (m_sideBySide) {
    const int left = m_vBar.left + w + shift;
    return RECT{left, c.top, left + w, c.bottom};
  }
  const int top = m_hBar.top + w / 2 + shift;
  return RECT{c.left, top, c.right, top + w};
}

void CSSplitter::OnLButtonDown(POINT point) {
  if (!m_sideBySide && !m_stacked) return;
  if (!Contains(BarRect(), point)) return;
  m_dragging = true;
  m_start = m_last = m_sideBySide ? point.x : point.y;
  m_host.showTracker(Band());
  m_host.capture(true);
  m_focusBefore = m_host.takeFocus();
  m_host.setCursor(m_sideBySide ? kSizeWE : kSizeNS);
  m_pressed = true;
}

void CSSplitter::OnMouseMove(POINT point) {
  if (!m_sideBySide && !m_stacked) return;
  if (Contains(BarRect(), point)) m_host.setCursor(m_sideBySide ? kSizeWE : kSizeNS);
  if (!m_dragging) return;
  m_last = Limit(point);
  m_host.showTracker(Band());
}

void CSSplitter::OnLButtonUp(POINT point) {
  if (!m_dragging || !m_pressed) return;
  const int at = Limit(point);
  m_host.showTracker(std::nullopt);
  if (m_sideBySide) {
    LayoutSide(at);
    m_leftWidth = m_panes[kLeft].right - m_panes[kLeft].left;
  } else {
    LayoutStacked(at);
    m_bottomHeight = m_panes[kBottom].bottom - m_panes[kBottom].top;
  }
  m_dragging = m_pressed = false;
  m_host.capture(false);
}

bool CSSplitter::OnEscape() {
  if (!m_dragging) return false;
  m_host.showTracker(std::nullopt);
  m_host.capture(false);
  m_host.restoreFocus(m_focusBefore);
  m_dragging = false;
  return true;
}
