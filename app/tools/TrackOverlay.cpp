#include "app/tools/TrackOverlay.h"

#include <vector>

#include "app/tools/TrackFeedback.h"
#include "app/tools/VltTrackView.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/GfxTypes.h"

namespace {

// Copies every pixel of `from` onto `to` (same size).
void CopyPixels(const gfx::Bitmap& from, gfx::Bitmap& to) {
  cairo_t* cr = cairo_create(to.Surface());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, from.Surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(to.Surface());
}

}  // namespace

TrackOverlay::TrackOverlay() = default;

TrackOverlay::~TrackOverlay() { Close(); }

bool TrackOverlay::OpenXor(VltTrackView& view, int32_t width, COLORREF color) {
  m_view = &view;
  m_penWidth = width;
  m_penColor = color;
  return true;
}

void TrackOverlay::CloseXor() noexcept { m_view = nullptr; }

void TrackOverlay::Polyline(const POINT* points, int32_t count) {
  if (!m_view || !points || count < 2) return;
  m_view->Feedback().Toggle(TrackFigure::Lines(std::vector<POINT>(points, points + count), {count}, gfx::PS_DOT,
                                               m_penWidth, m_penColor));
  m_view->UpdateFeedback();
}

bool TrackOverlay::Open(VltTrackView& view, int32_t width, COLORREF color) {
  Close();
  OpenXor(view, width, color);
  std::shared_ptr<const gfx::Bitmap> picture = view.GetBackBuffer();
  if (!picture || picture->IsNull()) {
    CloseXor();
    return false;
  }
  m_background = std::make_shared<gfx::Bitmap>(picture->Width(), picture->Height(), gfx::BitmapFormat::Rgb24);
  m_work = std::make_shared<gfx::Bitmap>(picture->Width(), picture->Height(), gfx::BitmapFormat::Rgb24);
  CaptureView();
  m_gdi = KwGdiLib::CreateContextOnBitmap(m_work);
  return true;
}

void TrackOverlay::Close() noexcept {
  m_gdi.reset();
  m_work.reset();
  m_background.reset();
  CloseXor();
}

void TrackOverlay::CaptureView() {
  if (!m_view || !m_background) return;
  std::shared_ptr<const gfx::Bitmap> picture = m_view->GetBackBuffer();
  if (picture && picture->Width() == m_background->Width() && picture->Height() == m_background->Height())
    CopyPixels(*picture, *m_background);
}

void TrackOverlay::RestoreView() {
  if (m_view) m_view->SetOverlayImage(nullptr);
}

void TrackOverlay::BeginFrame() {
  if (!m_work || !m_background) return;
  if (m_gdi) m_gdi->Flush();
  CopyPixels(*m_background, *m_work);
}

void TrackOverlay::PresentFrame() {
  if (!m_view || !m_work) return;
  if (m_gdi) m_gdi->Flush();
  cairo_surface_flush(m_work->Surface());
  m_view->SetOverlayImage(std::make_shared<gfx::Bitmap>(m_work->Clone()));
}
