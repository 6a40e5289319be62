#include "ui/controls/CCtrlMessageBar.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"

void CCtrlMessageBar::SetMessageText(const KwString& text, int iconIndex, bool show) {
  m_message = text;
  m_icon = iconIndex;
  ShowMessageBar(show);
}

int CCtrlMessageBar::Measure() {
  m_height = 0;
  if (!m_host || !m_visible || m_message.empty()) return 0;
  int iconHeight = 0, indent = 2;
  if (m_icon != -1 && drawIcon) {
    iconHeight = m_iconSize.cy + 2;
    indent = 2 + m_iconSize.cx + 4;
  }
  if (m_closeButton && m_measurer) {
    const SIZE glyph = m_measurer->CloseGlyph();
    iconHeight = std::max(iconHeight, static_cast<int>(glyph.cy) + 2);
    indent += glyph.cx + 4;
  }
  int textHeight = 15;
  if (m_measurer && m_measurer->HasDC()) {
    const int width = std::max(0, m_host->clientWidth() - indent);
    textHeight = m_wordWrap ? m_measurer->WrappedHeight(m_message, width) : m_measurer->TextExtent(m_message).cy;
  }
  m_height = std::max(textHeight + 2, iconHeight) + 2;
  return m_height;
}

void CCtrlMessageBar::ShowMessageBar(bool show) {
  if (!m_host) return;
  if (m_resizeHost) {
    if (show && !m_visible) {
      m_visible = true;
      m_host->growHost(Measure());
    } else if (!show && m_visible) {
      const int height = m_height;
      m_visible = false;
      Measure();
      m_host->growHost(-height);
    }
  }
  m_visible = show;
  Measure();
  if (!m_visible) {
    m_highlighted = false;
    m_host->setTooltip(std::nullopt);
  }
  m_host->relayout();
  m_host->invalidate();
}

RECT CCtrlMessageBar::CloseButtonRect(RECT& bar) const {
  if (!m_closeButton || !m_measurer) return RECT{bar.right, bar.top, bar.right, bar.top};
  const SIZE glyph = m_measurer->CloseGlyph();
  const int width = glyph.cx + 4, height = glyph.cy + 2;
  const RECT button{bar.right - width, bar.top, bar.right, bar.top + height};
  bar.right = button.left - 2;
  return button;
}

int CCtrlMessageBar::HitTest(POINT point) const {
  if (m_height <= 0 || !m_host) return 0;
  RECT bar{0, 0, m_host->clientWidth(), m_height};
  const RECT whole = bar;
  const RECT button = CloseButtonRect(bar);
  auto inside = [](const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
  if (m_closeButton && inside(button, point)) return kBarCloseHit;
  return inside(whole, point) ? kBarHit : 0;
}

void CCtrlMessageBar::Paint(gfx::DC& dc) {
  if (!m_host || !m_visible || m_message.empty() || m_height <= 0) return;
  auto resolve = [](COLORREF c, int system) { return c == kBarSystemColor ? KwGetSysColor(system) : c; };
  const COLORREF background = m_highlighted ? resolve(m_highlightBackground, COLOR_HIGHLIGHT) : resolve(m_background, COLOR_INFOBK);
  const COLORREF text = m_highlighted ? resolve(m_highlightText, COLOR_HIGHLIGHTTEXT) : resolve(m_text, COLOR_INFOTEXT);
  const int saved = dc.SaveDC();
  RECT r{0, 0, m_host->clientWidth(), m_height};
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SelectObject(gfx::Brush::Solid(background));
  dc.Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
  dc.SetBkColor(background);
  dc.SetTextColor(text);
  dc.SelectObject(gfx::Stock::DefaultGuiFont());
  r.left += 2;
  r.right -= 1;
  if (m_icon != -1 && drawIcon) {
    r.top += 2;
    drawIcon(dc, m_icon, POINT{r.left, r.top});
    r.left += m_iconSize.cx + 2;
  }
  if (m_closeButton && m_measurer) {
    // The close button: a cross drawn in the glyph's box.
    const RECT button = CloseButtonRect(r);
    const int size = std::min(button.right - button.left, button.bottom - button.top) - 6;
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, text));
    const int h = std::max(1, size / 2);
    dc.MoveTo(cx - h, cy - h);
    dc.LineTo(cx + h + 1, cy + h + 1);
    dc.MoveTo(cx + h, cy - h);
    dc.LineTo(cx - h - 1, cy + h + 1);
  }
  dc.SetBkMode(gfx::TRANSPARENT);
  if (m_wordWrap) {
    dc.DrawText(m_message, r, gfx::DT_WORDBREAK);
    m_truncated = false;
  } else {
    const int width = r.right - r.left;
    m_truncated = m_measurer && m_measurer->TextExtent(m_message).cx > width;
    KwString shown = m_message;
    if (m_truncated && m_measurer) {
      // Cut from the end until the text and the ellipsis fit.
      while (!shown.empty() && m_measurer->TextExtent(shown + u"...").cx > width) shown.pop_back();
      shown += u"...";
    }
    dc.DrawText(shown, r, gfx::DT_SINGLELINE | gfx::DT_VCENTER);
  }
  dc.RestoreDC(saved);
  m_host->setTooltip(m_truncated ? std::optional<KwString>(m_message) : std::nullopt);
}

void CCtrlMessageBar::OnButtonDown(bool left, POINT point) {
  const int hit = HitTest(point);
  if (left && hit == kBarCloseHit) {
    ShowMessageBar(false);
    return;
  }
  if (hit == kBarHit || hit == kBarCloseHit)
    if (m_host->offerHide()) ShowMessageBar(false);
}

void CCtrlMessageBar::SetHighlighted(bool on) {
  if (on == m_highlighted) return;
  m_highlighted = on;
  if (m_host) m_host->invalidate();
}

void CCtrlMessageBar::OnMouseMove(POINT point) {
  if (m_hover) SetHighlighted(HitTest(point) == kBarHit);
}

void CCtrlMessageBar::OnMouseLeave() {
  if (m_hover) SetHighlighted(false);
}
