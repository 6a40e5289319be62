#pragma once
// The common base of the map's pie and bar charts: the items (one per value) with their
// colours, the outline pen for the device path and for the vector path, the value transform
// and factor that turn a value into a drawing size, and the sort mode. The chart painter
// fills one chart per map item, asks its size and draws it.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/vector/VltGdiDraw.h"
#include "platform/KwRecords.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {
class DC;
class GdiPlusContext;
}  // namespace gfx

struct KwChartItem {
  double size = 0;              // drawing size: transformedValue x valueFactor when the factor > 0
  double value = 0;             // as set
  double scaledValue = 0;       // value x valueFactor
  double transformedValue = 0;  // value after the transform
  uint32_t color = 0;           // 0x00BBGGRR with an alpha byte on top (anti-aliased path only)
};

// Anchor flags of both drawing paths.
enum : unsigned {
  ChartAnchorCenterX = 1,
  ChartAnchorRight = 2,
  ChartAnchorCenterY = 4,
  ChartAnchorBottom = 8,
};

// Value transforms.
enum : int {
  kChartTransformOffset = 0,
  kChartTransformInverse = 1,
  kChartTransformSqrt = 2,
  kChartTransformLn = 3,
  kChartTransformLog10 = 4,
};

class KwBaseChart {
 public:
  KwBaseChart();
  virtual ~KwBaseChart() = default;

  // Sizes; the base answers 0 and writes nothing.
  virtual int GetSizeF(_FPOINT& size) {
    _FPOINT extra;
    return GetSizeExF(size, extra);
  }
  virtual int GetSize(SIZE& size) {
    SIZE extra;
    return GetSizeEx(size, extra);
  }
  virtual int GetSizeExF(_FPOINT& size, _FPOINT& extra) { return (void)size, (void)extra, 0; }
  virtual int GetSizeEx(SIZE& size, SIZE& extra) { return (void)size, (void)extra, 0; }
  // Through the vector context, y up; pos is the anchor point.
  virtual int DrawVector(VltGdiDraw* draw, const _FPOINT& pos, unsigned anchor) {
    return (void)draw, (void)pos, (void)anchor, 0;
  }
  // On a device context, or through `gdip` (anti-aliased, gradients, alpha) when it is given.
  virtual int Draw(gfx::DC* dc, gfx::GdiPlusContext* gdip, POINT pos, unsigned anchor) {
    return (void)dc, (void)gdip, (void)pos, (void)anchor, 0;
  }

  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  void SetItemCount(int n);
  const KwChartItem& GetItem(int i) const { return m_items[static_cast<size_t>(i)]; }
  // Style 5 (the initial one) draws no outline on either path.
  void SetOutlinePen(const gfx::LogPen& pen) { m_outlinePen = pen; }
  void SetVectorPen(const VltPenState& pen) { m_vectorPen = pen; }
  void SetStyleRecord(const VltPenState& pen) { SetVectorPen(pen); }
  const gfx::LogPen& GetOutlinePen() const { return m_outlinePen; }
  const VltPenState& GetVectorPen() const { return m_vectorPen; }
  void SetValueFactor(double factor) { m_valueFactor = factor; }
  void SetValueTransform(int mode, double param) { m_transformMode = mode, m_transformParam = param; }
  void SetSortMode(int mode) { m_sortMode = mode; }
  // Evaluates factor and transform now; an index outside the items is ignored.
  void SetItemValue(int index, double value);
  // An index outside the items colours every item.
  void SetItemColor(int index, unsigned color);
  // Sum of column 0 size, 1 value, 2 scaledValue or 3 transformedValue; 0 for others.
  double GetTotal(int column) const;

 protected:
  bool OutlineWanted() const { return (m_outlinePen.style & gfx::PS_STYLE_MASK) != gfx::PS_NULL; }

  std::vector<KwChartItem> m_items;
  gfx::LogPen m_outlinePen;
  VltPenState m_vectorPen;
  int32_t m_transformMode = 0;
  double m_transformParam = 0;
  double m_valueFactor = 0;
  int32_t m_sortMode = 0;
};

// The box's top-left corner on the device path (y down) for a chart of w x h anchored at pos.
POINT ChartDeviceOrigin(POINT pos, int w, int h, unsigned anchor);
// The box's lower-left corner on the vector path (y up).
_FPOINT ChartVectorOrigin(const _FPOINT& pos, double w, double h, unsigned anchor);
