#include "graphics/mask/PolyMaskBuf.h"

#include <algorithm>
#include <cmath>

int PolyMaskBuf::Rasterize(const POINT* points, const uint8_t* flags, int32_t n, int32_t width, int32_t height,
                           int32_t rowStride, uint8_t* mask, _FPOINT* label, const RECT* clip) {
  if (!points || n <= 2) return 0;
  // A row narrower than its pixels would be written past: nothing is drawn into it.
  if (!mask || width <= 0 || height <= 0 || int64_t(rowStride) * 8 < width) return 0;
  m_width = width;
  m_height = height;
  m_rowStride = rowStride;
  m_mask = mask;
  m_labelWanted = label != nullptr;
  if (m_labelWanted) ResetTrapezoids(n);
  m_clip = clip ? *clip : RECT{0, 0, width, height};
  m_drawn = 0;
  m_clipped = 0;
  ScanTrapezoids(points, flags, n);
  if (!m_labelWanted) return m_drawn;
  if (ChooseLabelPoint(*label) <= 0) return 0;
  MoveOffVertex(*label, points, flags, n);
  return m_drawn;
}

int PolyMaskBuf::OnTrapezoid(int32_t top, int32_t bottom, double xlT, double xrT, double xlB, double xrB) {
  if (top < bottom && m_mask) {
    // Widened to whole pixels; the interpolation is exact integer arithmetic in 64 bits,
    // so no extent overflows it.
    const int64_t lt = TruncToInt32(std::floor(xlT));
    const int64_t rt = TruncToInt32(std::ceil(xrT));
    const int64_t lb = TruncToInt32(std::floor(xlB));
    const int64_t rb = TruncToInt32(std::ceil(xrB));
    const int64_t h = int64_t(bottom) - top;
    const int64_t last = std::min<int64_t>(bottom, m_height);
    for (int64_t i = std::max<int64_t>(top, 0); i < last; ++i) {
      int64_t l = lt + (lb - lt) * (i - top) / h;
      int64_t r = rt + (rb - rt) * (i - top) / h;
      if (l >= r || l >= m_width || r < 0) continue;
      l = std::max<int64_t>(l, 0);
      r = std::min<int64_t>(r, m_width - 1);
      m_drawn = 1;
      SetMaskPixels(m_mask + i * m_rowStride, static_cast<int32_t>(l), static_cast<int32_t>(r));
    }
  }
  if (m_labelWanted) PolyMaskToPnt::OnTrapezoid(top, bottom, xlT, xrT, xlB, xrB);
  return 0;
}
