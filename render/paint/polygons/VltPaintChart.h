#pragma once
// The chart painter of the decorations subsystem as the item painters see it: a pie or bar
// chart object built once per chart field, its values set per item, drawn at a device
// point with the placement of the item's chart record (104 bytes, kind 104, alignment
// bits in byte 87). The decorations subsystem makes them
// (`VltPaintDecorations::MakeChartPainter`).
#include <cstdint>

#include "platform/KwRecords.h"

class KwGdiContext;
class VltChartDef;
namespace gfx {
class DC;
}

class VltPaintChart {
 public:
  virtual ~VltPaintChart() = default;
  virtual void Build(const VltChartDef& def, int32_t dpi, double sizeFactor, double ratio, double rotationDeg,
                     const _LRECT* screen) = 0;
  virtual void SetValue(int32_t index, double value) = 0;
  // Non-zero when the chart is wider and taller than 3 pixels; the rectangle stays as it
  // was for a missing record or one that is not of kind 104.
  virtual int32_t GetBounds(RECT& out, POINT at, const uint8_t* record, uint8_t align) = 0;
  virtual void Draw(gfx::DC& dc, KwGdiContext* gdip, POINT at, const uint8_t* record, uint8_t align) = 0;
  virtual void FreeCharts() = 0;
};
