#pragma once
// The bridge between the drawing layer and wx windows. Everything the program draws goes
// through gfx::DC (Cairo); a window's paint handler hands a function over, the function draws
// into a back buffer (a gfx::Bitmap of the client size, kept between paints), and the buffer
// is put on the screen through the paint DC's own cairo context in one paint. A print DC gives
// a CairoDC on its page at the printer's resolution.
//
// How later code uses it:
//   Bind(wxEVT_PAINT, [this](wxPaintEvent&) { m_bridge.Paint(this, [this](gfx::DC& dc) { Draw(dc); }); });
//   SetBackgroundStyle(wxBG_STYLE_PAINT);                        // the buffer covers every pixel
//   ... in wxPrintout::OnPrintPage: auto dc = KwPrintDC(*GetDC(), ppi, widthMm, heightMm); Draw(*dc);
#include <wx/dc.h>
#include <wx/window.h>

#include <functional>
#include <memory>

#include "platform/gfx/DC.h"

class KwPaintBridge {
 public:
  using DrawFn = std::function<void(gfx::DC&)>;
  KwPaintBridge() = default;
  ~KwPaintBridge();
  KwPaintBridge(const KwPaintBridge&) = delete;
  KwPaintBridge& operator=(const KwPaintBridge&) = delete;

  // Call from the window's paint handler only (it makes the paint DC). With `fn`, the buffer
  // is drawn anew (white first) at the client size; without, the last drawing is shown again.
  void Paint(wxWindow* window, const DrawFn& fn);
  // Puts the buffer on a DC. On a window of the X server the buffer is kept there between
  // shows and sent again only after it changed, so a repaint of an unchanged picture costs a
  // copy on the server. False when there is no buffer.
  bool Show(wxDC& dc);
  // Puts any buffer on a DC at (x, y), sending it every time: through the DC's cairo context
  // when it has one, else as a wx bitmap. False when the buffer is null.
  static bool Show(wxDC& dc, const gfx::Bitmap& buffer, int x = 0, int y = 0);
  // The buffer of the last paint (null before the first).
  const std::shared_ptr<gfx::Bitmap>& Buffer() const { return m_buffer; }
  // The buffer for a client size: the kept one when the size is unchanged. Drawing into it
  // directly must be followed by MarkChanged.
  std::shared_ptr<gfx::Bitmap> BufferFor(int width, int height);
  void MarkChanged() { m_changed = true; }

 private:
  void DropServerCopy();
  std::shared_ptr<gfx::Bitmap> m_buffer;
  cairo_surface_t* m_serverCopy = nullptr;  // the buffer on the display server
  bool m_changed = true;
};

// A one-off paint with its own buffer, for windows that paint rarely.
void PaintWith(wxWindow* window, const KwPaintBridge::DrawFn& fn);

// A device context that draws on a print DC's page (its surface in points, as print surfaces
// are) at `dpi` device pixels per inch; null when the DC draws through no cairo context.
std::unique_ptr<gfx::CairoDC> KwPrintDC(wxDC& dc, int dpi, double pageWidthMm, double pageHeightMm);
