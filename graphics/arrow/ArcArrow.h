#pragma once
// One decoration at the end of a line segment (arrowheads, bar, dot, half-disc, arcs,
// squares, circles, break mark, slash), chosen by a numeric style code. Painters create
// one on the stack per decorated line end and draw it on a device context (or, when they
// hand it an anti-aliased context, through that) or through the vector drawing context.
// Coordinates are device pixels; the segment runs from the tail (x1, y1) to the tip
// (x2, y2), where the decoration sits.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

namespace gfx {
class DC;
class GdiPlusContext;
}  // namespace gfx
class VltGdiDraw;

class ArcArrow {
 public:
  // style is kept modulo 100 (a negative code stays negative and draws nothing); the top
  // byte of colour is the alpha of the anti-aliased path (0 = opaque).
  ArcArrow(int style, unsigned colour, double width);

  // The anti-aliased context to draw with (not owned). Callers hand one over only when
  // lines are to be drawn anti-aliased; without one the device context is used.
  void SetGdiContext(gfx::GdiPlusContext* context) { m_gdiContext = context; }
  // Whether the raw code (no modulo) is one of the built-in styles; 0 counts, 101 does not.
  static int IsBuiltinStyle(int code);
  static int IsOutlineStyle(int code) { return IsBuiltinStyle(code); }

  // size: the decoration's length in pixels; offset moves it back along the segment
  // (negative: beyond the tip). variant is not used on this path.
  virtual void Draw(gfx::DC* dc, double size, double x1, double y1, double x2, double y2, int variant, double offset);
  // The same catalogue through the vector context's pen and brush records, unrounded.
  virtual void DrawVector(VltGdiDraw* engine, double size, double x1, double y1, double x2, double y2, int variant,
                          double offset);

  int Style() const { return m_style; }
  int Alpha() const { return m_alpha; }
  uint32_t Colour() const { return m_colour; }
  int PenWidth() const { return m_penWidth; }
  double Width() const { return m_width; }

 private:
  // The device-context primitives; each restores the selected pen and brush.
  void FillPolygon(gfx::DC* dc, const std::vector<POINT>& pts) const;
  void WhitePolygon(gfx::DC* dc, const std::vector<POINT>& pts) const;
  void StrokePolyline(gfx::DC* dc, const std::vector<POINT>& pts) const;
  void StrokeTwo(gfx::DC* dc, POINT t, POINT a, POINT b) const;
  void Circle(gfx::DC* dc, POINT c, int r, int kind) const;
  void Dot(gfx::DC* dc, double x2, double y2, double r) const;
  void DrawCode(gfx::DC* dc, int code, double size, double x1, double y1, double x2, double y2) const;
  void DrawCodeVector(VltGdiDraw* engine, int code, double size, double x1, double y1, double x2, double y2,
                      int variant) const;
  bool UseGdip() const { return m_gdiContext != nullptr; }

  int32_t m_style;
  int32_t m_alpha;
  uint32_t m_colour;
  int32_t m_penWidth;
  double m_width;
  gfx::GdiPlusContext* m_gdiContext = nullptr;
};
