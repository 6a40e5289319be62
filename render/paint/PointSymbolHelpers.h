#pragma once
// Helpers the node and point painters share: which attribute fields modify a symbol, the
// project's symbol size limits, a near-duplicate test of device points, the overlay order
// of several patterns of one code and the corner points of a selection frame.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class VltDb;
struct PntPat;
namespace gfx {
class DC;
}
class KwGdiContext;

// Seven field indexes (-1 absent): render key, size (mm), rotation (degrees), switch,
// colour, text size, alpha (percent).
struct RenderSubKeyFields {
  enum Slot { kKey, kSize, kRotation, kSwitch, kColor, kTextSize, kAlpha, kSlotCount };
  std::array<int32_t, kSlotCount> field{-1, -1, -1, -1, -1, -1, -1};
};

// `flags`: per field, bit 0 render key, bit 1 render sub-key.
void FindRenderSubKeyFields(VltDb& db, const std::vector<uint8_t>& flags, RenderSubKeyFields& out);

// Sort order of several patterns of one code: ascending overlay order; of equal orders the
// one later in the table first. Patterns must be members of one table.
bool ComparePntPatOverlay(const PntPat* a, const PntPat* b);

// The project's symbol size limits: a tag that must be 96, sizes in mm (0 or less none)
// and a mode word for each (0 resize, otherwise hide).
struct SymbolSizeLimits {
  int32_t tag = 0;
  double minMm = 0, maxMm = 0;
  int32_t minHide = 0, maxHide = 0;
};

class SymbolSizeControl {
 public:
  // `measure` 1: a symbol is measured by its diagonal / sqrt 2, otherwise by width and height.
  SymbolSizeControl(const SymbolSizeLimits& limits, int32_t dpi, int32_t measure);
  // -1 hide, 0 unchanged, 1 enlarged to the minimum, 2 shrunk to the maximum. A resize
  // changes the rectangle about its centre and multiplies the scale and the pattern's
  // factors.
  int32_t FitRect(RECT& rect, double& scale, PntPat& pattern) const;
  int32_t FitExtent(double& width, double& height, double& scale) const;

  int32_t minMode = -1, maxMode = -1;
  double minPixels = 0, maxPixels = 0;
  double root2 = 1.4142135623730951;
  int32_t measure = 0;

 private:
  // The factor that brings (w, h) to the limit, or 0 when the limit does not act.
  double Factor(double w, double h, double limit, bool isMin) const;
};

// Stops symbols from being drawn again at almost the same device point.
class PointDupCheck {
 public:
  static constexpr int32_t kCells = 4096;
  // Disabled: holds no table and never reports a duplicate. `range` in pixels (the sum of
  // the x and y distances).
  explicit PointDupCheck(bool enabled, int32_t range = 4);
  void Reset();
  // True when a near duplicate is already stored (the point is not stored then).
  bool TestAndAdd(POINT p);
  static int32_t CellIndex(POINT p);

 private:
  std::vector<std::vector<POINT>> m_cells;
  int32_t m_range = 4;
};

// The frame corners (left-top, left-bottom, right-bottom, right-top) turned by the angle
// about the centre.
std::array<POINT, 4> SymbolFrameCorners(POINT centre, const RECT& rect, double angleDeg);
// The three points of each corner bracket: a quarter of each side long.
std::array<std::array<POINT, 3>, 4> SymbolFrameBrackets(const std::array<POINT, 4>& corners);
// Draws the frame through the GDI+ context when given, else through the DC: brackets, or
// a closed outline when `brackets` is 0.
void DrawSymbolFrameOn(KwGdiContext* gdip, gfx::DC& dc, POINT centre, const RECT& rect, double angleDeg,
                       int32_t brackets);
