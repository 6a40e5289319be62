#pragma once
// Pieces the grid drawers share: the view's coordinate system, the resolution and the grid
// pen held for the lines of one drawer.
#include <cmath>
#include <memory>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/StyleRecords.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "platform/gfx/DC.h"
#include "render/engine/EngineSupport.h"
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

// The pen selected for the grid's lines, put back (with the batched lines drawn) on every
// path: an anti-aliased pen on the painter's anti-aliased context when lines are drawn
// through it, else a device pen.
class GridPenScope {
 public:
  GridPenScope(VltPaint& paint, const ArcPen& pen) : m_paint(paint), m_dc(paint.GetDC()) {
    KwGdiContext* gdip = paint.GetGdiContext();
    if (engine::DrawsLines(gdip)) {
      m_gdip = gdip;
      m_gpPen = pen.CreateGdipPen(PaintDpi(paint), true);
      m_oldGpPen = m_gdip->SelectPen(m_gpPen.get());
      paint.LineBuffer().useGdiPlus = 1;
    } else {
      m_old = m_dc->SelectObject(pen.CreateGdiPen(PaintDpi(paint)));
      m_dc->SetBkMode(gfx::TRANSPARENT);
    }
    paint.ClearLineBuffer();
  }
  ~GridPenScope() {
    m_paint.FlushLineBuffer();
    if (m_gdip) {
      // The collected lines are stroked before their pen goes and labels are written over them.
      m_gdip->EndLineBatch();
      m_gdip->SelectPen(m_oldGpPen);
      m_paint.LineBuffer().useGdiPlus = 0;
    } else {
      m_dc->SelectObject(gfx::Stock::BlackPen());
    }
  }
  GridPenScope(const GridPenScope&) = delete;
  GridPenScope& operator=(const GridPenScope&) = delete;

 private:
  VltPaint& m_paint;
  gfx::DC* m_dc;
  gfx::Pen m_old;
  KwGdiContext* m_gdip = nullptr;
  std::unique_ptr<gfx::GpPen> m_gpPen;
  const gfx::GpPen* m_oldGpPen = nullptr;
};

}  // namespace grid_detail
