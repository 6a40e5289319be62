// Playback of the zoom transition: the snapshot of the view before the change stretched,
// frame by frame, from the rectangle it filled to the one the same ground fills after it,
// while the tile downloads of the new view run.
#include <chrono>
#include <thread>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "render/background/tiles/VltDrawEffect.h"
#include "render/paint/VltPaint.h"

RECT DrawEffectFrame(const RECT& start, const RECT& end, int32_t i) {
  const double t = double(i) / kDrawEffectFrames;
  const double w0 = start.right - start.left, h0 = start.bottom - start.top;
  const double w1 = end.right - end.left, h1 = end.bottom - end.top;
  RECT r;
  r.left = int32_t(start.left * (1 - t) + end.left * t);
  r.top = int32_t(start.top * (1 - t) + end.top * t);
  r.right = r.left + int32_t(w0 * (1 - t) + w1 * t);
  r.bottom = r.top + int32_t(h0 * (1 - t) + h1 * t);
  return r;
}

void VltPaint::Pause(uint32_t ms) {
  if (m_sleeper) {
    m_sleeper(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void VltPaint::PlayDrawEffect() {
  if (!m_effectDC) return;
  const uint32_t kind = m_effectMode & 0xFF;
  if (m_effectSnapshot && (kind == kDrawEffectStretch || kind == kDrawEffectStretchOnWhite)) {
    gfx::CairoDC memory(m_effectSnapshot);
    gfx::DC& target = *m_effectDC;
    const int w0 = m_effectStart.right - m_effectStart.left, h0 = m_effectStart.bottom - m_effectStart.top;
    const gfx::Region view = gfx::Region::FromRect(0, 0, m_effectStart.right - 1, m_effectStart.bottom - 1);
    uint32_t previous = Ticks();
    for (int32_t i = 1; i < kDrawEffectFrames; ++i) {
      const RECT f = DrawEffectFrame(m_effectStart, m_effectEnd, i);
      if (kind == kDrawEffectStretchOnWhite) {
        // Everything outside the frame but inside the view turns white.
        const gfx::Region frame = gfx::Region::FromRect(f.left, f.top, f.right - 1, f.bottom - 1);
        const gfx::Region ring = gfx::Region::Combined(frame, view, gfx::RGN_XOR);
        target.SelectClipRgn(&ring);
        target.PatBlt(0, 0, w0, h0, gfx::WHITENESS);
        target.SelectClipRgn(nullptr);
      }
      target.StretchBlt(f.left, f.top, f.right - f.left, f.bottom - f.top, memory, 0, 0, w0, h0, gfx::SRCCOPY);
      if (m_framePresenter) m_framePresenter->ShowFrame(target);
      // At most 40 frames a second: the ends of consecutive frames lie 25 ms apart.
      const uint32_t spent = Ticks() - previous;
      if (spent < kDrawEffectFrameMs) Pause(kDrawEffectFrameMs - spent);
      previous = Ticks();
    }
  }
  m_effectOwnedDC.reset();
  m_effectDC = nullptr;
  m_effectSnapshot.reset();
}
