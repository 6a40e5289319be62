#include "platform/gfx/DC.h"

#include <utility>

namespace gfx {

int DC::SaveDC() {
  m_saved.push_back(m_state);
  return static_cast<int>(m_saved.size());
}

bool DC::RestoreDC(int level) {
  const int depth = static_cast<int>(m_saved.size());
  const int target = level < 0 ? depth + level + 1 : level;  // the saved level to return to
  if (target < 1 || target > depth) return false;
  m_state = m_saved[target - 1];
  m_saved.resize(target - 1);
  return true;
}

Pen DC::SelectObject(const Pen& pen) { return std::exchange(m_state.pen, pen); }
Brush DC::SelectObject(const Brush& brush) { return std::exchange(m_state.brush, brush); }
Font DC::SelectObject(const Font& font) { return std::exchange(m_state.font, font); }
COLORREF DC::SetTextColor(COLORREF c) { return std::exchange(m_state.textColor, c & 0xFFFFFF); }
COLORREF DC::SetBkColor(COLORREF c) { return std::exchange(m_state.bkColor, c & 0xFFFFFF); }
BkMode DC::SetBkMode(BkMode m) { return std::exchange(m_state.bkMode, m); }
uint32_t DC::SetTextAlign(uint32_t align) { return std::exchange(m_state.textAlign, align); }
FillMode DC::SetPolyFillMode(FillMode m) { return std::exchange(m_state.polyFillMode, m); }
int DC::SetStretchBltMode(int m) { return std::exchange(m_state.stretchMode, m); }
POINT DC::SetBrushOrg(int x, int y) { return std::exchange(m_state.brushOrg, POINT{x, y}); }
POINT DC::MoveTo(int x, int y) { return std::exchange(m_state.current, POINT{x, y}); }

bool DC::SetWorldTransform(const Xform& x) {
  if (x.m11 * x.m22 - x.m12 * x.m21 == 0) return false;  // not invertible
  m_state.transform = x;
  return true;
}

namespace {
int ClipComplexity(const std::optional<Region>& clip) {
  if (!clip) return 2;
  const size_t n = clip->Rects().size();
  return n == 0 ? 1 : n == 1 ? 2 : 3;
}
}  // namespace

int DC::SelectClipRgn(const Region* rgn, RegionOp mode) {
  if (!rgn) {
    if (mode != RGN_COPY) return 0;
    m_state.clip.reset();
    return 2;
  }
  if (mode == RGN_COPY || !m_state.clip) {
    // Combining with "no clip" means combining with the whole surface.
    if (mode == RGN_COPY || mode == RGN_AND) {
      m_state.clip = *rgn;
    } else {
      const SIZE s = SurfaceSize();
      Region all = Region::FromRect(0, 0, s.cx > 0 ? s.cx : 1 << 20, s.cy > 0 ? s.cy : 1 << 20);
      m_state.clip = all.Combine(*rgn, mode);
    }
  } else {
    m_state.clip->Combine(*rgn, mode);
  }
  return ClipComplexity(m_state.clip);
}

int DC::IntersectClipRect(int left, int top, int right, int bottom) {
  const Region r = Region::FromRect(left, top, right, bottom);
  return SelectClipRgn(&r, RGN_AND);
}

RECT DC::GetClipBox() const {
  if (m_state.clip) return m_state.clip->Bounds();
  const SIZE s = SurfaceSize();
  return RECT{0, 0, s.cx, s.cy};
}

std::shared_ptr<Bitmap> DC::CreateCompatibleBitmap(int w, int h) const {
  auto b = std::make_shared<Bitmap>(w, h, BitmapFormat::Rgb24);
  if (b->IsNull()) return nullptr;
  return b;
}

}  // namespace gfx
