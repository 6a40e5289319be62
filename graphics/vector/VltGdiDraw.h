#pragma once
// The device-independent vector drawing context: drawing code written like device-context
// code (select a pen, brush or font, then draw polylines, polygons, ellipses and pie
// slices) produces vector primitives instead. The context keeps the current pen, brush and
// font as full style states (millimetre widths, a CMYK colour, a copy of the style record),
// clips polylines to a rectangle, turns ellipses and pie slices into polygons, and hands
// every finished primitive to the output operations of a concrete context.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/GfxTypes.h"

// Where a pen or brush state came from.
enum : int32_t { kStateFromGdi = 0, kStateFromStyle = 1, kStateFromSegment = 3 };

// The current pen: kept whole by charts as their outline style.
struct VltGdiPenState {
  int32_t style = gfx::PS_SOLID;  // pen style; 5 strokes nothing
  COLORREF color = 0;
  int32_t cmyk = 100;
  double width = 0;  // mm
  int32_t source = kStateFromGdi;
  ArcPen pen;
};
using VltPenState = VltGdiPenState;

struct VltGdiBrushState {
  int32_t style = gfx::BS_SOLID;  // brush style; BS_NULL fills nothing
  int32_t hatch = 0;
  COLORREF color = 0xFFFFFF;
  int32_t cmyk = 0;
  int32_t source = kStateFromGdi;
  PolBrush brush;
};

struct VltGdiFontState {
  double height = 0;  // mm
  double width = 0;   // mm
  std::array<char16_t, 32> face{};
  double escapement = 0;  // degrees
  int32_t valid = 0;
  LOGFONTW logFont;
};

// An object selected into the context (none, a pen, a brush or a font).
using VltGdiObject = std::variant<std::monostate, gfx::Pen, gfx::Brush, gfx::Font>;

class VltGdiDraw {
 public:
  // Stock object ids the context knows.
  enum : int { kWhiteBrush = 0, kNullBrush = 5, kBlackPen = 7, kNullPen = 8, kSystemFont = 13 };

  VltGdiDraw();
  virtual ~VltGdiDraw() = default;
  VltGdiDraw(const VltGdiDraw&) = delete;
  VltGdiDraw& operator=(const VltGdiDraw&) = delete;

  // ---- output operations of the concrete context; points are in its device units.
  // `data` is passed through unchanged (none, or a per-point attribute buffer).
  virtual void OutlinePolygon(const _FPOINT* points, int count, const void* data, const VltGdiPenState& pen) = 0;
  virtual void OutputPolyline(const _FPOINT* points, int count, const VltGdiPenState& pen) = 0;
  virtual void FillPolygon(const _FPOINT* points, int count, const void* data, const VltGdiBrushState& brush) = 0;
  virtual void OutlineCircle(const _FPOINT& centre, double radius, const VltGdiPenState& pen) = 0;
  virtual void FillCircle(const _FPOINT& centre, double radius, const VltGdiBrushState& brush) = 0;
  // Dots per inch of the device units, for turning device widths and heights into mm.
  virtual unsigned GetDpi() const = 0;
  // True when every point must reach the output (nothing may be thinned out), as for a
  // file export; screens and printers answer false.
  virtual bool IsExactOutput() const { return false; }
  // What the context writes to: 0 a device; other values name export kinds (32000 and
  // 32001 are outputs that clip filled shapes themselves).
  virtual int GetOutputKind() const { return 0; }

  // ---- styles
  void SetArcPen(const ArcPen* pen, std::optional<int32_t> cmyk = std::nullopt);
  void SetPolBrush(const PolBrush* brush, std::optional<int32_t> cmyk = std::nullopt);
  void SetPenState(const VltGdiPenState& state) { m_pen = state; }
  const VltGdiPenState& GetPenState() const { return m_pen; }
  const VltGdiBrushState& GetBrushState() const { return m_brush; }
  const VltGdiFontState& GetFontState() const { return m_font; }

  // Each returns the previously selected object; none (nullopt) changes nothing.
  std::optional<gfx::Pen> SelectPen(const std::optional<gfx::Pen>& pen);
  std::optional<gfx::Brush> SelectBrush(const std::optional<gfx::Brush>& brush);
  std::optional<gfx::Font> SelectFont(const std::optional<gfx::Font>& font);
  // The context's own object for a stock id; other ids select nothing and give none.
  VltGdiObject SelectStockObject(int id);
  VltGdiObject GetGdiObject(int id) { return SelectStockObject(id); }

  // ---- primitives
  void DrawPolyline(const _FPOINT* points, int count);
  void DrawPolyPolyline(const _FPOINT* points, const int* counts, int n);
  void DrawPolygon(const _FPOINT* points, int count, const void* data = nullptr);
  void DrawCircle(const _FPOINT& centre, double radius);
  void DrawEllipse(double x1, double y1, double x2, double y2);
  void DrawEllipseOnAxes(const _FPOINT& centre, const _FPOINT& axis1, const _FPOINT& axis2);
  // 1 draws the pie the other way round.
  void SetArcDirection(int direction) { m_pieDirection = direction; }
  int GetArcDirection() const { return m_pieDirection; }
  void DrawPie(const _FRECT& rect, const _FPOINT& start, const _FPOINT& end, const _FPOINT& middle);
  // Vector line patterns are not reproduced through this context: draws nothing, returns 1.
  int DrawPatternPolyline(const _FPOINT* points, int count, const ArcPen& pattern, double scaleX, double scaleY);

  static uint32_t RgbToCmyk(COLORREF color);

  // ---- clipping, set by the concrete context
  void SetClipRect(const _FRECT& rect) { m_clip = rect; }
  void SetClipping(bool on) { m_clipping = on ? 1 : 0; }
  const _FRECT& GetClipRect() const { return m_clip; }
  bool IsClipping() const { return m_clipping != 0; }

 protected:
  // The visible piece of segment a-b is added to the polyline being collected.
  void ClipSegment(const _FPOINT& a, const _FPOINT& b);
  void StartPolyline(const _FPOINT& p);
  void FlushPolyline();

 private:
  void AddPiece(const _FPOINT& a, const _FPOINT& b);
  // Dots per inch for unit conversions; a context that reports 0 counts as 96.
  double Dpi() const;

  VltGdiPenState m_pen;
  VltGdiBrushState m_brush;
  VltGdiFontState m_font;
  std::optional<gfx::Pen> m_penObject;
  std::optional<gfx::Brush> m_brushObject;
  std::optional<gfx::Font> m_fontObject;
  _FRECT m_clip;
  int32_t m_clipping = 0;
  int32_t m_pieDirection = 0;
  _FPOINT m_last;
  bool m_hasLast = false;
  std::vector<_FPOINT> m_buffer;
};
