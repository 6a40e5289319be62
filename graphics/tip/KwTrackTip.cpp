#include "graphics/tip/KwTrackTip.h"

#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

using namespace gfx;

POINT FitRectToMonitor(POINT pt, int w, int h, int ox, int oy, const RECT& monitor) {
  const int x = pt.x, y = pt.y;
  const bool fitsRight = x + w < monitor.right, fitsBelow = y + h < monitor.bottom;
  // A box that fits right of and below the point is never moved, not even onto the monitor.
  if (fitsRight && fitsBelow) return POINT{x + ox, y - oy};
  POINT out;
  if (fitsRight && y + h > monitor.bottom)
    out = {x, y - h - oy};
  else if (x + w > monitor.right && fitsBelow)
    out = {x - w - ox, y};
  else
    out = {x - w - ox, y - h - oy};
  if (out.x < monitor.left) out.x = monitor.left;
  if (out.y < monitor.top) out.y = monitor.top;
  return out;
}

KwTrackTip::KwTrackTip(std::unique_ptr<KwTipWindow> window, const LOGFONTW& font) : m_window(std::move(window)) {
  SetFont(font);
}

void KwTrackTip::SetFont(const LOGFONTW& spec) {
  m_fontSpec = spec;
  m_bigFontSpec = spec;
  m_bigFontSpec.lfHeight = spec.lfHeight * 2;
  m_bigFontSpec.lfWidth = 0;
  m_font = Font(m_fontSpec);
  m_bigFont = Font(m_bigFontSpec);
}

void KwTrackTip::Hide() {
  if (m_window && m_window->Exists()) m_window->SetAlpha(0);
  m_lastText.clear();
}

KwTrackTipBox KwTrackTip::Layout(int d, int e, int n, int x, int y, const RECT& monitor, bool multiLine) {
  KwTrackTipBox box;
  box.textWidth = d;
  box.textHeight = e;
  box.multiLine = multiLine;
  // One average character of extra room.
  box.width = d + 6 + (n > 0 ? d / n : 0) + 8;
  box.height = e + 6 + 8;
  const POINT at = FitRectToMonitor(POINT{x, y - e - 6}, d, e, 8, 8, monitor);
  box.x = at.x;
  box.y = at.y - 8;
  return box;
}

void KwTrackTip::Show(int x, int y, const char16_t* text) {
  if (!text || !m_window) return;
  m_lastX = x, m_lastY = y;
  Hide();
  const KwStringView view(text);
  // An empty text has no size to show; the tip stays hidden.
  if (view.empty()) return;
  if (!m_window->Exists()) {
    if (!m_window->Create()) return;
    m_window->SetAlpha(0);
  }
  DC* measure = m_window->MeasureDC();
  if (!measure) return;
  const Font oldFont = measure->SelectObject(m_font);
  const bool multiLine = view.find(u'\n') != KwStringView::npos;
  int d, e;
  if (multiLine) {
    RECT rc{};
    measure->DrawText(view, rc, DT_CALCRECT);
    d = rc.right - rc.left, e = rc.bottom - rc.top;
  } else {
    const SIZE s = measure->GetTextExtent(view);
    d = s.cx, e = s.cy;
  }
  measure->SelectObject(oldFont);
  m_box = Layout(d, e, static_cast<int>(view.size()), x, y, m_window->MonitorAt(x, y), multiLine);
  m_window->MoveShow(m_box.x, m_box.y, m_box.width, m_box.height);
  m_window->SetAlpha(255);
  if (DC* dc = m_window->BeginPaint()) {
    Paint(*dc, m_box, view);
    m_window->EndPaint();
  }
  m_lastText.assign(view);
}

void KwTrackTip::Paint(DC& dc, const KwTrackTipBox& box, KwStringView text) const {
  const int w = box.width, h = box.height, d = box.textWidth, e = box.textHeight;
  const Font oldFont = dc.SelectObject(m_font);
  const Pen oldPen = dc.GetPen();
  const Brush oldBrush = dc.SelectObject(Brush::Solid(m_backColour));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_textColour);
  dc.PatBlt(0, 0, w, h, PATCOPY);
  dc.SelectObject(Stock::NullBrush());

  std::unique_ptr<GdiPlusContext> gdip = m_antiAlias ? GdiPlusContext::OnDC(dc) : nullptr;
  if (gdip) {
    // Drawn at twice the size and scaled down, which smooths the glyphs.
    std::unique_ptr<DC> mem = dc.CreateCompatibleDC();
    std::shared_ptr<Bitmap> bitmap = dc.CreateCompatibleBitmap(2 * w, 2 * h);
    if (mem && bitmap) {
      mem->SelectBitmap(bitmap);
      mem->SelectObject(Brush::Solid(m_backColour));
      mem->PatBlt(0, 0, 2 * w, 2 * h, PATCOPY);
      mem->SelectObject(m_bigFont);
      mem->SetTextColor(m_textColour);
      mem->SetBkMode(TRANSPARENT);
      RECT rc{0, 0, 2 * w, 2 * h};
      mem->DrawText(text, rc, box.multiLine ? 0 : DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      const RectF dst = box.multiLine ? RectF{double((w - d) / 2), double((h - e) / 2), double(w), double(h)}
                                      : RectF{0, 0, double(w), double(h)};
      gdip->DrawImage(*bitmap, dst, RectF{0, 0, 2.0 * w, 2.0 * h}, 255);
    }
  } else {
    RECT rc{(w - d) / 2, (h - e) / 2, w - (w - d) / 2, h - (h - e) / 2};
    dc.DrawText(text, rc, 0);
  }

  dc.SelectObject(Pen::Create(PS_SOLID, 1, kFrameLight));
  const int light[4][4] = {{0, 0, 0, h}, {0, 0, w, 0}, {0, h - 2, w, h - 2}, {w - 2, 0, w - 2, h}};
  for (const auto& l : light) dc.MoveTo(l[0], l[1]), dc.LineTo(l[2], l[3]);
  dc.SelectObject(Pen::Create(PS_SOLID, 1, kFrameDark));
  const int dark[2][4] = {{0, h - 1, w, h - 1}, {w - 1, 0, w - 1, h}};
  for (const auto& l : dark) dc.MoveTo(l[0], l[1]), dc.LineTo(l[2], l[3]);
  dc.SelectObject(Stock::NullPen());
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}
