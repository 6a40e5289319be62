#include "ui/base/wx/KwCairoBridge.h"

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

std::shared_ptr<gfx::Bitmap> KwPaintBridge::BufferFor(int width, int height) {
  width = std::max(width, 1), height = std::max(height, 1);
  if (!m_buffer || m_buffer->Width() != width || m_buffer->Height() != height)
    m_buffer = std::make_shared<gfx::Bitmap>(width, height, gfx::BitmapFormat::Rgb24);
  return m_buffer;
}

void KwPaintBridge::Paint(wxWindow* window, const DrawFn& fn) {
  wxPaintDC paint(window);
  const wxSize client = window->GetClientSize();
  std::shared_ptr<gfx::Bitmap> buffer = BufferFor(client.x, client.y);
  if (buffer->IsNull()) return;
  buffer->Fill(RGB(255, 255, 255));
  {
    gfx::CairoDC dc(buffer);
    if (fn) fn(dc);
  }
  Show(paint, *buffer);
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
