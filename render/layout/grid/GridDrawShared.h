#pragma once
// Pieces the grid drawers share: the view's coordinate system, the resolution and the grid
// pen held for the lines of one drawer.
#include <cmath>

#include "graphics/style/StyleRecords.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace grid_detail {

inline int32_t PaintDpi(VltPaint& paint) { return paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96; }

// The view's coordinate system: that of the layer being drawn, else the project's current.
inline CoordInfo* ViewCoords(VltPaint& paint) {
  if (VltLayer* l = paint.GetCurrentDrawLayer()) return l;
  VltPaintProject* project = paint.GetProject();
  return project ? project->GetCurrentLayer() : nullptr;
}

inline COLORREF KeyColor(VltPaint& paint, const char16_t* key, COLORREF def) {
  const KwString text = paint.GetProject()->GetKeyText(key);
  uint32_t colour = 0;
  if (text.empty() || !VltParseRgbText(text.c_str(), colour)) return def;
  return colour;
}

inline int32_t RoundHalfAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The pen selected for the grid's lines, put back (with the batched lines drawn) on every path.
class GridPenScope {
 public:
  GridPenScope(VltPaint& paint, const ArcPen& pen) : m_paint(paint), m_dc(paint.GetDC()) {
    m_old = m_dc->SelectObject(pen.CreateGdiPen(PaintDpi(paint)));
    m_dc->SetBkMode(gfx::TRANSPARENT);
    paint.ClearLineBuffer();
  }
  ~GridPenScope() {
    m_paint.FlushLineBuffer();
    m_dc->SelectObject(gfx::Stock::BlackPen());
  }

 private:
  VltPaint& m_paint;
  gfx::DC* m_dc;
  gfx::Pen m_old;
};

}  // namespace grid_detail
