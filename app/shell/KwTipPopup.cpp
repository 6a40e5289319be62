#include "app/shell/KwTipPopup.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/image.h>

#include <algorithm>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

KwTipPopup::KwTipPopup(wxWindow* parent) : m_parent(parent) {}

KwTipPopup::~KwTipPopup() {
  m_paintDC.reset();
  m_measureDC.reset();
  if (m_popup) m_popup->Destroy();
}

bool KwTipPopup::Create() {
  if (m_popup) return true;
  auto* popup = new wxPopupWindow();
  if (!popup->Create(m_parent, wxBORDER_NONE)) {
    delete popup;
    return false;
  }
  // The whole area is painted from the back buffer: no background erase, no flicker.
  popup->SetBackgroundStyle(wxBG_STYLE_PAINT);
  popup->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  m_popup = popup;
  return true;
}

void KwTipPopup::SetAlpha(uint8_t alpha) {
  m_alpha = alpha;
  if (!m_popup) return;
  if (m_popup->CanSetTransparent()) {
    m_popup->SetTransparent(alpha);
    return;
  }
  // Without a compositor a window cannot fade: fully transparent means hidden.
  if (alpha == 0)
    m_popup->Hide();
  else if (m_width > 0 && m_height > 0)
    m_popup->Show();
}

void KwTipPopup::MoveShow(int x, int y, int w, int h) {
  if (!m_popup) return;
  m_width = std::max(w, 0), m_height = std::max(h, 0);
  m_popup->SetSize(x, y, m_width, m_height);
  // A popup shows without activating and floats above the other windows.
  if (!m_popup->IsShown() && (m_alpha > 0 || m_popup->CanSetTransparent())) m_popup->Show();
  m_popup->Raise();
}

RECT KwTipPopup::MonitorAt(int x, int y) const {
  wxRect r;
  const int index = wxDisplay::GetFromPoint(wxPoint(x, y));
  if (index != wxNOT_FOUND) {
    r = wxDisplay(static_cast<unsigned>(index)).GetGeometry();
  } else {
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) r.Union(wxDisplay(i).GetGeometry());
  }
  return RECT{r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
}

gfx::DC* KwTipPopup::MeasureDC() {
  if (!m_measureDC) {
    m_measureBitmap = std::make_shared<gfx::Bitmap>(1, 1, gfx::BitmapFormat::Rgb24);
    m_measureDC = std::make_unique<gfx::CairoDC>(m_measureBitmap);
  }
  return m_measureDC.get();
}

gfx::DC* KwTipPopup::BeginPaint() {
  if (!m_popup || m_width <= 0 || m_height <= 0) return nullptr;
  m_paintDC.reset();
  if (!m_backBuffer || m_backBuffer->Width() != m_width || m_backBuffer->Height() != m_height)
    m_backBuffer = std::make_shared<gfx::Bitmap>(m_width, m_height, gfx::BitmapFormat::Rgb24);
  if (m_backBuffer->IsNull()) return nullptr;
  m_paintDC = std::make_unique<gfx::CairoDC>(m_backBuffer);
  return m_paintDC.get();
}

void KwTipPopup::EndPaint() {
  if (!m_paintDC) return;
  m_paintDC.reset();  // finishes the drawing on the buffer
  const int w = m_backBuffer->Width(), h = m_backBuffer->Height();
  wxImage image(w, h, false);
  unsigned char* rgb = image.GetData();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, rgb += 3) {
      const uint32_t argb = m_backBuffer->GetArgb(x, y);
      rgb[0] = static_cast<unsigned char>(argb >> 16);
      rgb[1] = static_cast<unsigned char>(argb >> 8);
      rgb[2] = static_cast<unsigned char>(argb);
    }
  }
  m_shown = wxBitmap(image);
  if (m_popup) {
    m_popup->Refresh(false);
    m_popup->Update();
  }
}

void KwTipPopup::OnPaint() {
  wxPaintDC dc(m_popup);
  if (m_shown.IsOk()) dc.DrawBitmap(m_shown, 0, 0, false);
}
