#pragma once
// Small pieces the drawing-engine routines share: which path a context takes, the
// context's smoothing mode kept for the length of a call, the device pen and brush kept
// for the length of a call, and rounding of mapped symbol points.
#include <vector>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

namespace engine {

// A context that lines, or fills, go through (the manager's switches).
inline bool DrawsLines(const KwGdiContext* ctx) { return ctx && KwGdiLib::GetInstance()->UseForLines(); }
inline bool DrawsFills(const KwGdiContext* ctx) { return ctx && KwGdiLib::GetInstance()->UseForPolygons(); }

// Restores the context's smoothing mode at the end of a scope.
class SmoothingScope {
 public:
  explicit SmoothingScope(KwGdiContext* ctx) : m_ctx(ctx), m_mode(ctx ? ctx->GetSmoothingMode() : 0) {}
  ~SmoothingScope() {
    if (m_ctx) m_ctx->SetSmoothingMode(m_mode);
  }
  int Saved() const { return m_mode; }
  void Restore() const {
    if (m_ctx) m_ctx->SetSmoothingMode(m_mode);
  }
  void None() const {
    if (m_ctx) m_ctx->SetSmoothingMode(gfx::SmoothingModeNone);
  }

 private:
  KwGdiContext* m_ctx;
  int m_mode;
};

// Puts the dc's pen and brush back at the end of a scope.
class PenBrushScope {
 public:
  explicit PenBrushScope(gfx::DC& dc) : m_dc(dc), m_pen(dc.GetPen()), m_brush(dc.GetBrush()) {}
  ~PenBrushScope() {
    m_dc.SelectObject(m_pen);
    m_dc.SelectObject(m_brush);
  }

 private:
  gfx::DC& m_dc;
  gfx::Pen m_pen;
  gfx::Brush m_brush;
};

// Rounded points; a point equal (|dx| + |dy| = 0) to the last kept one is dropped, the first
// is always kept and, with keepLast, the last too.
std::vector<POINT> RoundKept(const std::vector<gfx::PointF>& pts, bool keepLast);

}  // namespace engine
