#pragma once
// A concrete vector drawing context that records every primitive it is handed, with the
// pen or brush state it came with, so that vector drawing is tested by its output.
#include <string>
#include <vector>

#include "graphics/vector/VltGdiDraw.h"

class VltRecordingDraw : public VltGdiDraw {
 public:
  enum class Kind { OutlinePolygon, Polyline, FillPolygon, OutlineCircle, FillCircle };
  struct Primitive {
    Kind kind;
    std::vector<_FPOINT> points;  // the circle's centre for circles
    double radius = 0;
    const void* data = nullptr;
    VltGdiPenState pen;      // for outlines and polylines
    VltGdiBrushState brush;  // for fills
  };

  explicit VltRecordingDraw(unsigned dpi = 96) : m_dpi(dpi) {}

  // Clipping on with the rectangle, or off.
  void SetClip(const _FRECT& rect) {
    SetClipRect(rect);
    SetClipping(true);
  }

  const std::vector<Primitive>& Primitives() const { return m_out; }
  std::vector<Primitive> Primitives(Kind kind) const;
  void Clear() { m_out.clear(); }

  void OutlinePolygon(const _FPOINT* points, int count, const void* data, const VltGdiPenState& pen) override;
  void OutputPolyline(const _FPOINT* points, int count, const VltGdiPenState& pen) override;
  void FillPolygon(const _FPOINT* points, int count, const void* data, const VltGdiBrushState& brush) override;
  void OutlineCircle(const _FPOINT& centre, double radius, const VltGdiPenState& pen) override;
  void FillCircle(const _FPOINT& centre, double radius, const VltGdiBrushState& brush) override;
  unsigned GetDpi() const override { return m_dpi; }

 private:
  unsigned m_dpi;
  std::vector<Primitive> m_out;
};
