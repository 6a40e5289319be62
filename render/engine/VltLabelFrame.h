#pragma once
// The frame drawn round a label or a chart: an underline, a box, a circle, a box with
// round or pointed ends (each optionally doubled by a second outline at a gap), or a
// `TextBox` style whose vector symbol is stretched over the label. Instead of drawing,
// the frame can collect the region it covers, so that a leader line can be kept out of it.
//
// The label quadrilateral is given as four device points: top-left P0, top-right P1,
// bottom-right P2, bottom-left P3 (P0 -> P1 runs along the text; the label may be turned).
#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"

class KwGdiContext;
class RenderParams;

// The box, frame and leader settings of a framed label (104 bytes when stored). The
// frame drawer reads the frame fields; the label drawer reads the leader fields.
struct LabelBoxStyle {
  static constexpr int32_t kSize = 104;

  int32_t size = 0;           // must be kSize
  int32_t frameKind = 0;      // 0 none, 1-10 built-in shapes, other values a TextBox code
  int32_t framePenStyle = 0;  // any of the top 8 bits set: no outline
  COLORREF framePenColor = 0;
  float framePenWidth = 0;          // mm
  int32_t frameFillColor = 0;       // negative: no fill
  float outlineGap = 0;             // mm; TextBox frames: the inset outline distance
  int32_t pointCount = 0;           // leader offsets in use, 0-4
  float offsetX[4] = {0, 0, 0, 0};  // mm
  float offsetY[4] = {0, 0, 0, 0};  // mm, positive upward
  int32_t leaderPenStyle = 0;
  COLORREF leaderColor = 0;
  float leaderWidth = 0;  // mm
  uint8_t fixedSize = 0;
  uint8_t noMove = 0;
  uint8_t square = 0;  // TextBox frames: width and height both the larger
  float margin = 0;    // mm
  uint8_t fillAlpha = 0;
  uint8_t arrowCode = 0;
  uint8_t arrowAtAnchor = 0;
  float arrowSize = 0;  // mm
  float gap = 0;        // mm
  int32_t extra[2] = {0, 0};
};

// A stored box record (104 bytes, kind 104) field by field.
LabelBoxStyle ReadLabelBoxStyle(const uint8_t* record);

// What a TextBox frame needs from the rendering-parameter set and from the vector-symbol
// drawer. The render library installs them at start-up; until then a TextBox frame
// draws nothing and collects no region.
struct VltTextBoxFrameHooks {
  // The TextBox of a code (looked up by code, no scale), or null.
  std::function<const TextBox*(const RenderParams* params, int32_t code)> findTextBox;
  // Draws the record's vector symbol centred on the point: width and height in mm, angle
  // in radians, optional pen and brush overrides, the resolution and the pen-width factor.
  std::function<void(KwGdiContext* context, gfx::DC& dc, const TextBox& tb, POINT centre, double widthMm, double angle,
                     const ArcPen* penOverride, const PolBrush* brushOverride, int dpi, double heightMm,
                     double outlineMm, double penFactor)>
      drawVSymbolAt;
  // The region the same symbol covers, or none.
  std::function<std::optional<gfx::Region>(const TextBox& tb, POINT centre, double widthMm, double angle, int dpi,
                                           double heightMm, double outlineMm)>
      vsymbolRegion;
};

class VltLabelFrame {
 public:
  VltLabelFrame();
  ~VltLabelFrame();
  VltLabelFrame(const VltLabelFrame&) = delete;
  VltLabelFrame& operator=(const VltLabelFrame&) = delete;

  // A style of another size than 104 changes nothing.
  void SetBoxStyle(const RenderParams* params, const LabelBoxStyle& style);
  void ApplyBoxStyle(const LabelBoxStyle& style);
  void SetFrame(int32_t kind, int32_t penStyle, double widthMm, COLORREF color, int32_t fillColor, uint8_t fillAlpha,
                double gapMm);
  void SetGdiContext(KwGdiContext* context) { m_context = context; }
  void SetCollectRegion(int32_t collect) { m_collect = collect; }
  void SetScale(double scale) { m_scale = scale; }

  // Draws the frame round the corners, or only collects its region; dpi 0 means the
  // context's own resolution.
  void Draw(gfx::DC& dc, const POINT corners[4], double dpi);
  // Hands the collected region over (none when nothing was collected).
  std::optional<gfx::Region> TakeRegion();
  void DeleteRegion() { m_region.reset(); }

  int32_t GetKind() const { return m_kind; }
  const ArcPen& GetPen() const { return m_pen; }
  int32_t GetFillColor() const { return m_fillColor; }
  uint8_t GetFillAlpha() const { return m_fillAlpha; }
  double GetDpi() const { return m_dpi; }
  double GetGap() const { return m_gap; }
  double GetScale() const { return m_scale; }
  int32_t GetCollectRegion() const { return m_collect; }
  const LabelBoxStyle& GetStyle() const { return m_style; }
  const RenderParams* GetRenderParams() const { return m_params; }
  bool HasRegion() const { return m_region.has_value(); }

  static void SetTextBoxHooks(VltTextBoxFrameHooks hooks);
  static const VltTextBoxFrameHooks& GetTextBoxHooks();

 private:
  struct Tools;
  void DrawTextBox(gfx::DC& dc, const POINT* p, double dpi);
  void DrawBuiltin(gfx::DC& dc, const POINT* p, Tools& tools);
  void DrawUnderline(gfx::DC& dc, const POINT* p, bool doubled, double g);
  // A closed outline (the four corners or the hexagon), doubled by an outer outline.
  void DrawShape(gfx::DC& dc, const POINT* pts, int count, bool doubled, double g, const Tools& tools);
  void DrawCircle(gfx::DC& dc, const POINT* p, bool doubled, double g, const Tools& tools);
  void DrawRounded(gfx::DC& dc, const POINT* p, bool doubled, double g, const Tools& tools);
  void DrawPointed(gfx::DC& dc, const POINT* p, bool doubled, double g, const Tools& tools);
  void DrawCircleOf(gfx::DC& dc, POINT c, int radius, const Tools& tools);

  int32_t m_kind = 0;
  ArcPen m_pen;
  int32_t m_fillColor = 0;
  double m_dpi = 96;
  double m_gap = 1.5;
  uint8_t m_fillAlpha = 0;
  double m_scale = 1.0;
  const RenderParams* m_params = nullptr;
  LabelBoxStyle m_style;
  KwGdiContext* m_context = nullptr;
  std::optional<gfx::Region> m_region;
  int32_t m_collect = 0;
};

// True for the built-in frame kinds 0-10.
bool IsBuiltinFrameKind(int32_t kind);
