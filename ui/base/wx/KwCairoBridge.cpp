#include "ui/base/wx/KwCairoBridge.h"

#include <cairo-xlib.h>
#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <cmath>

namespace {

cairo_t* CairoOf(wxDC& dc) {
  if (wxGraphicsContext* gc = dc.GetGraphicsContext()) return static_cast<cairo_t*>(gc->GetNativeContext());
  return static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext());
}

}  // namespace

KwPaintBridge::~KwPaintBridge() { DropServerCopy(); }

void KwPaintBridge::DropServerCopy() {
  if (m_serverCopy) cairo_surface_destroy(m_serverCopy);
  m_serverCopy = nullptr;
}

std::shared_ptr<gfx::Bitmap> KwPaintBridge::BufferFor(int width, int height) {
  width = std::max(width, 1), height = std::max(height, 1);
  if (!m_buffer || m_buffer->Width() != width || m_buffer->Height() != height) {
    m_buffer = std::make_shared<gfx::Bitmap>(width, height, gfx::BitmapFormat::Rgb24);
    m_changed = true;
  }
  return m_buffer;
}

void KwPaintBridge::Paint(wxWindow* window, const DrawFn& fn) {
  wxPaintDC paint(window);
  if (fn) {
    const wxSize client = window->GetClientSize();
    std::shared_ptr<gfx::Bitmap> buffer = BufferFor(client.x, client.y);
    if (buffer->IsNull()) return;
    buffer->Fill(RGB(255, 255, 255));
    {
      gfx::CairoDC dc(buffer);
      fn(dc);
    }
    m_changed = true;
  }
  Show(paint);
}

bool KwPaintBridge::Show(wxDC& dc) {
  if (!m_buffer || m_buffer->IsNull()) return false;
  cairo_t* cr = CairoOf(dc);
  cairo_surface_t* target = cr ? cairo_get_target(cr) : nullptr;
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB) {
    DropServerCopy();
    return Show(dc, *m_buffer);
  }
  const int w = m_buffer->Width(), h = m_buffer->Height();
  if (m_serverCopy && (cairo_surface_get_device(m_serverCopy) != cairo_surface_get_device(target) ||
                       cairo_xlib_surface_get_width(m_serverCopy) != w || cairo_xlib_surface_get_height(m_serverCopy) != h))
    DropServerCopy();
  if (!m_serverCopy) {
    m_serverCopy = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, w, h);
    m_changed = true;
  }
  if (m_changed) {
    cairo_surface_flush(m_buffer->Surface());
    cairo_t* upload = cairo_create(m_serverCopy);
    cairo_set_operator(upload, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(upload, m_buffer->Surface(), 0, 0);
    cairo_paint(upload);
    cairo_destroy(upload);
    m_changed = false;
  }
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, m_serverCopy, 0, 0);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  return true;
}

bool KwPaintBridge::Show(wxDC& dc, const gfx::Bitmap& buffer, int x, int y) {
  if (buffer.IsNull()) return false;
  cairo_surface_flush(buffer.Surface());
  if (cairo_t* cr = CairoOf(dc)) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, buffer.Surface(), x, y);
    cairo_rectangle(cr, x, y, buffer.Width(), buffer.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
  }
  // A DC without cairo (none on GTK 3, but the API allows it): copy the pixels.
  wxImage image(buffer.Width(), buffer.Height(), false);
  unsigned char* rgb = image.GetData();
  for (int row = 0; row < buffer.Height(); ++row)
    for (int col = 0; col < buffer.Width(); ++col, rgb += 3) {
      const uint32_t argb = buffer.GetArgb(col, row);
      rgb[0] = static_cast<unsigned char>(argb >> 16), rgb[1] = static_cast<unsigned char>(argb >> 8),
      rgb[2] = static_cast<unsigned char>(argb);
    }
  dc.DrawBitmap(wxBitmap(image), x, y, false);
  return true;
}

void PaintWith(wxWindow* window, const KwPaintBridge::DrawFn& fn) {
  KwPaintBridge bridge;
  bridge.Paint(window, fn);
}

std::unique_ptr<gfx::CairoDC> KwPrintDC(wxDC& dc, int dpi, double pageWidthMm, double pageHeightMm) {
  cairo_t* cr = CairoOf(dc);
  if (!cr || dpi <= 0) return nullptr;
  const int w = static_cast<int>(std::lround(pageWidthMm / 25.4 * dpi));
  const int h = static_cast<int>(std::lround(pageHeightMm / 25.4 * dpi));
  return std::make_unique<gfx::CairoDC>(cairo_get_target(cr), w, h, dpi);
}
