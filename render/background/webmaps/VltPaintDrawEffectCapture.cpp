// The capture of the zoom transition: the kind, the two rectangles and the picture of the
// view before the change, held by the painter until its tile drawing plays them.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/background/tiles/VltDrawEffect.h"
#include "render/paint/VltPaint.h"

void VltPaint::SetDrawEffect(std::unique_ptr<gfx::DC> dc, std::shared_ptr<gfx::Bitmap> snapshot, int32_t mode,
                             const RECT& start, const RECT& end, int32_t extra) {
  m_effectMode = uint32_t(mode);
  m_effectStart = start;
  m_effectEnd = end;
  m_effectExtra = extra;
  if (mode <= 0) {
    m_effectSnapshot.reset();
    m_effectOwnedDC.reset();
    m_effectDC = nullptr;
    return;
  }
  if (dc && snapshot) {
    m_effectOwnedDC = std::move(dc);
    m_effectDC = m_effectOwnedDC.get();
    m_effectSnapshot = std::move(snapshot);
    return;
  }
  if (!m_dc) return;
  if (snapshot) {
    // The caller kept the picture of the view before the change: the painter's own
    // context is the target.
    m_effectOwnedDC.reset();
    m_effectDC = m_dc;
    m_effectSnapshot = std::move(snapshot);
    m_effectMode |= kDrawEffectOwnDC;
    return;
  }
  const int w = start.right - start.left, h = start.bottom - start.top;
  if (w <= 0 || h <= 0) return;
  // The snapshot is a copy of the target surface: frames drawn later must not change it.
  auto copy = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  {
    gfx::CairoDC memory(copy);
    memory.BitBlt(0, 0, w, h, *m_dc, start.left, start.top, gfx::SRCCOPY);
  }
  m_effectOwnedDC.reset();
  m_effectDC = m_dc;
  m_effectSnapshot = std::move(copy);
  m_effectMode |= kDrawEffectOwnDC;
}
