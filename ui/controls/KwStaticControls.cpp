#include "ui/controls/KwStaticControls.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwTypes.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"

void KwFillRect(gfx::DC& dc, const RECT& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(color));
  // A rectangle without outline fills one pixel less on the right and bottom.
  dc.Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

// ---- KwStaticText

KwStaticText::KwStaticText() : m_fillColor(KwGetSysColor(COLOR_BTNFACE)) { KwGetMessageFont(m_font); }

void KwStaticText::SetFont(const LOGFONTW& font, COLORREF textColor) {
  m_font = font;
  SetTextColor(textColor);
}

void KwStaticText::ScaleFont(double factor, const LOGFONTW* current) {
  if (factor <= 0) return;
  LOGFONTW lf = current ? *current : m_font;
  lf.lfHeight = KwRound(lf.lfHeight * factor);
  lf.lfWidth = KwRound(lf.lfWidth * factor);
  SetFont(lf, m_textColor);
}

void KwStaticText::SetTextColor(COLORREF color) {
  if (color != 0xFFFFFFFF) m_textColor = color;
}

void KwStaticText::SetBackground(int fill, COLORREF color) {
  m_fill = fill;
  m_fillColor = color;
}

int KwStaticText::GetText(char16_t* buffer, int count) const {
  if (!buffer || count <= 0) return 0;
  const int copied = std::min(count - 1, static_cast<int>(m_text.size()));
  std::memcpy(buffer, m_text.data(), sizeof(char16_t) * static_cast<size_t>(copied));
  buffer[copied] = 0;
  return copied;
}

void KwStaticText::Erase(gfx::DC& dc, const RECT& client) const {
  if (!m_fill) KwFillRect(dc, client, KwGetSysColor(COLOR_BTNFACE));
}

void KwStaticText::Draw(gfx::DC& dc, const RECT& rect) const {
  if (m_fill) KwFillRect(dc, rect, m_fillColor);
  dc.SetTextColor(m_textColor);
  dc.SetBkMode(gfx::TRANSPARENT);
  const gfx::Font old = dc.SelectObject(gfx::Font(m_font));
  RECT r = rect;
  dc.DrawText(m_text, r, m_format);
  dc.SelectObject(old);
}

// ---- KwImageStatic

void KwImageStatic::SetImageList(const gfx::Bitmap* bitmap, int imageWidth, int index, COLORREF mask,
                                 int bitsPerPixel) {
  if (!bitmap || bitmap->IsNull()) return;
  Clear();
  m_list = std::make_unique<KwImageList>();
  const uint32_t flags = (mask != 0xFFFFFFFF ? ILC_MASK : 0) | KwImageListColorFlag(bitsPerPixel);
  m_list->Create(imageWidth > 0 ? imageWidth : bitmap->Width(), bitmap->Height(), flags);
  m_list->AddStrip(*bitmap, mask);
  m_index = index;
}

void KwImageStatic::SetDib(const PackedDib* dib, int fitting) {
  Clear();
  m_dib = dib;
  m_fitting = fitting;
}

void KwImageStatic::SetIcon(gfx::Bitmap icon) {
  Clear();
  m_icon = std::move(icon);
}

void KwImageStatic::Clear() {
  m_dib = nullptr;
  m_icon = gfx::Bitmap();
  if (m_list) m_list = std::make_unique<KwImageList>();
}

RECT KwImageStatic::FitRect(int fitting, SIZE client, SIZE image) {
  const int w = client.cx, h = client.cy;
  if (fitting == 3) fitting = (w < image.cx || h < image.cy) ? 2 : 0;
  if (fitting == 1) return RECT{0, 0, w, h};
  if (fitting == 2 && image.cx > 0 && image.cy > 0) {
    const double aspect = static_cast<double>(image.cx) / image.cy;
    int dw, dh;
    if (h > 0 && static_cast<double>(w) / h > aspect) {
      dh = h - 4;
      dw = static_cast<int>((h - 4) * aspect);
    } else {
      dw = w - 4;
      dh = static_cast<int>((w - 4) / aspect);
    }
    const int x = (w - dw) / 2, y = (h - dh) / 2;
    return RECT{x, y, x + dw, y + dh};
  }
  const int x = (w - image.cx) / 2, y = (h - image.cy) / 2;
  return RECT{x, y, x + image.cx, y + image.cy};
}

void KwImageStatic::Paint(gfx::DC& dc, SIZE client) const {
  KwFillRect(dc, RECT{0, 0, client.cx, client.cy}, kGround);
  if (m_list && m_index >= 0 && m_index < m_list->Count()) {
    const gfx::Bitmap& image = m_list->Image(m_index);
    auto src = dc.CreateCompatibleDC();
    auto copy = std::make_shared<gfx::Bitmap>(image.Clone());
    src->SelectBitmap(copy);
    const int x = (client.cx - image.Width()) / 2, y = (client.cy - image.Height()) / 2;
    dc.AlphaBlend(x, y, image.Width(), image.Height(), *src, 0, 0, image.Width(), image.Height(), 255, true);
    return;
  }
  if (m_dib) {
    const std::optional<gfx::DibView> view = ViewDib(m_dib);
    if (!view) return;
    dc.SaveDC();
    dc.IntersectClipRect(0, 0, client.cx - 1, client.cy - 1);
    const SIZE image{view->Width(), view->Height()};
    int fitting = m_fitting;
    if (fitting == 3) fitting = (client.cx < image.cx || client.cy < image.cy) ? 2 : 0;
    const RECT r = FitRect(fitting, client, image);
    if (fitting == 2) {
      const int oldMode = dc.SetStretchBltMode(gfx::COLORONCOLOR);
      dc.StretchDIBits(r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, image.cx, image.cy, *view, gfx::SRCCOPY);
      dc.SetStretchBltMode(oldMode);
    } else if (fitting == 1) {
      DrawDibStretched(&dc, RECT{0, 0, client.cx, client.cy}, m_dib);
    } else {
      DrawDibCentered(&dc, RECT{0, 0, client.cx, client.cy}, m_dib);
    }
    dc.RestoreDC(-1);
    return;
  }
  if (!m_icon.IsNull()) {
    auto src = dc.CreateCompatibleDC();
    src->SelectBitmap(std::make_shared<gfx::Bitmap>(m_icon.Clone()));
    dc.AlphaBlend(0, 0, m_icon.Width(), m_icon.Height(), *src, 0, 0, m_icon.Width(), m_icon.Height(), 255, true);
  }
}

// ---- KwURLLinkButton

void KwURLLinkButton::SetURL(const char16_t* url) {
  if (url) {
    m_url = url;
    m_notify = 0;
  } else {
    m_url.clear();
    if (m_notify == 0) m_notify = kWmCommand;
  }
}

bool KwURLLinkButton::OnClicked(bool enabled) {
  if (!enabled) return false;
  if (m_notify != 0) {
    if (post) post(m_notify == kWmCommand ? KwCommandMessage(m_id, BN_CLICKED)
                                          : KwMessage{m_notify, m_id, static_cast<uintptr_t>(static_cast<uint32_t>(m_id)), 0});
    return true;
  }
  return !m_url.empty() && KwGetUiServices().Launcher().Open(m_url);
}

COLORREF KwURLLinkButton::TextColor(bool enabled, bool hover) const {
  if (!enabled) return RGB(128, 128, 128);
  return hover ? hoverColor : normalColor;
}

RECT KwURLLinkButton::Resized(const RECT& old, SIZE size, bool verticalCentre, bool horizontalCentre) {
  RECT r{old.left, old.top, old.left + size.cx, old.top + size.cy};
  const int dx = horizontalCentre ? ((old.right - old.left) - size.cx) / 2 : 0;
  const int dy = verticalCentre ? ((old.bottom - old.top) - size.cy) / 2 : 0;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}
