#pragma once
// Fills 1-bit masks from the exact trapezoids of a polygon, widened to whole pixels, and
// can choose a label point from the same trapezoids in the same pass. Rows are the
// caller's (the painter passes 16-bit aligned rows); the most significant bit is the
// leftmost pixel.
#include <cstdint>

#include "graphics/mask/PolyMaskToPnt.h"

class PolyMaskBuf : public PolyMaskToPnt {
 public:
  // Sets the polygon's pixels in a mask of width x height pixels, rowStride bytes per row
  // (the caller clears it). With a label, the label point is searched in the clip (or in
  // the mask's rectangle). 1 when bits were set and, with a label, a label point found.
  int Rasterize(const POINT* points, const uint8_t* flags, int32_t n, int32_t width, int32_t height, int32_t rowStride,
                uint8_t* mask, _FPOINT* label, const RECT* clip);

  // Sets the trapezoid's pixels row by row; always 0, so the scan covers the whole polygon.
  int OnTrapezoid(int32_t top, int32_t bottom, double xlT, double xrT, double xlB, double xrB) override;

  bool Drawn() const { return m_drawn != 0; }

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_rowStride = 0;
  uint8_t* m_mask = nullptr;  // the caller's, bound by the last Rasterize
  int32_t m_labelWanted = 0;
  int32_t m_drawn = 0;
};
