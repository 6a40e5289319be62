#pragma once
// The anti-aliased drawing context of the second drawing path: colours with alpha, float
// pen widths, dashes measured in pen widths, gradient, hatch and texture brushes, world
// transforms, clip combine modes and scaled image drawing, on the same Cairo surfaces as
// the device context.
#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"

namespace gfx {

struct PointF {
  double x = 0, y = 0;
};
struct RectF {
  double x = 0, y = 0, w = 0, h = 0;
};

// A pen: colour 0xAARRGGBB, width (below 1 becomes 1), and the device-context pen style
// bits for dashes (low 4 bits), end caps (0x0F00) and joins (0xF000); style 5 (no line)
// gives a transparent pen. Custom dashes are in pen widths.
struct GpPen {
  uint32_t argb = 0xFF000000;
  double width = 1;
  uint32_t style = 0;
  std::vector<double> dashes;
  static GpPen Make(uint32_t argb, double width, uint32_t gdiStyle);
};

class GpBrush {
 public:
  enum class Kind { Solid, Hatch, Texture, Linear, PathEllipse, PathOutline };
  static GpBrush Solid(uint32_t argb);
  // One of the 53 hatch styles (0-52), fore and back colours.
  static GpBrush Hatch(int style, uint32_t foreArgb, uint32_t backArgb);
  // A repeated bitmap scaled by `scale`; pixels of keyArgb's colour (when keyArgb is not 0) are transparent.
  static GpBrush Texture(std::shared_ptr<const Bitmap> bitmap, double scale = 1, uint32_t keyArgb = 0);
  // From color1 to color2 along angleDeg (clockwise from the x axis) across the box.
  static GpBrush LinearGradient(RectF box, double angleDeg, uint32_t argb1, uint32_t argb2, bool gamma = false);
  // Centre colour at the centre point (the box centre when none), surround colour on the ellipse round the box.
  static GpBrush PathGradientEllipse(RectF box, std::optional<PointF> centre, uint32_t centreArgb,
                                     uint32_t surroundArgb);
  // The same along a polygon outline (centre defaults to the mean of the points).
  static GpBrush PathGradientOutline(std::vector<PointF> outline, std::optional<PointF> centre, uint32_t centreArgb,
                                     uint32_t surroundArgb);
  // Preset blend of a linear gradient: colours at positions 0..1 (ascending, first 0, last 1).
  bool SetBlend(const std::vector<uint32_t>& argb, const std::vector<double>& positions);

  Kind GetKind() const { return m_kind; }
  // A new Cairo pattern for the brush (the caller destroys it).
  cairo_pattern_t* CreatePattern() const;

 private:
  Kind m_kind = Kind::Solid;
  uint32_t m_argb1 = 0xFF000000, m_argb2 = 0xFF000000;
  int m_hatch = 0;
  std::shared_ptr<const Bitmap> m_texture;
  double m_scale = 1;
  uint32_t m_key = 0;
  RectF m_box;
  double m_angle = 0;
  bool m_gamma = false;
  std::optional<PointF> m_centre;
  std::vector<PointF> m_outline;
  std::vector<std::pair<double, uint32_t>> m_blend;
};

enum : int { SmoothingModeHighQuality = 2, SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
enum : int {
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
enum CombineMode : int {
  CombineModeReplace = 0,
  CombineModeIntersect = 1,
  CombineModeUnion = 2,
  CombineModeXor = 3,
  CombineModeExclude = 4,
  CombineModeComplement = 5,
};

class GdiPlusContext {
 public:
  // On a device context's surface (null when the context has none, as a recording one
  // without a target); the device context's own state is left untouched.
  static std::unique_ptr<GdiPlusContext> OnDC(DC& dc);
  // On a bitmap, which the context keeps alive.
  explicit GdiPlusContext(std::shared_ptr<Bitmap> bitmap);
  ~GdiPlusContext();
  GdiPlusContext(const GdiPlusContext&) = delete;
  GdiPlusContext& operator=(const GdiPlusContext&) = delete;

  int GetSmoothingMode() const { return m_smoothing; }
  void SetSmoothingMode(int mode) { m_smoothing = mode; }
  int GetInterpolationMode() const { return m_interpolation; }
  void SetInterpolationMode(int mode) { m_interpolation = mode; }

  void RotateAt(double degrees, double x, double y);  // clockwise on the screen
  void TranslateTransform(double dx, double dy);
  void ScaleTransform(double sx, double sy);
  void SetTransform(const Xform& x) { m_transform = x; }
  const Xform& GetTransform() const { return m_transform; }
  void ResetTransform() { m_transform = Xform{}; }

  void SetClipRect(RectF r, CombineMode mode);
  void SetClipPolygon(const PointF* pts, int count, CombineMode mode, FillMode fill = ALTERNATE);
  void SetClipRegion(const Region& rgn, CombineMode mode);  // device pixels
  void ResetClip() { m_clip.reset(); }
  const std::optional<Region>& GetClip() const { return m_clip; }

  bool DrawLine(const GpPen& pen, double x1, double y1, double x2, double y2);
  bool DrawLines(const GpPen& pen, const PointF* pts, int count);
  bool DrawPolygon(const GpPen& pen, const PointF* pts, int count);
  bool DrawRectangle(const GpPen& pen, RectF r);
  bool DrawEllipse(const GpPen& pen, RectF r);
  bool DrawPie(const GpPen& pen, RectF r, double startDeg, double sweepDeg);
  bool DrawArc(const GpPen& pen, RectF r, double startDeg, double sweepDeg);
  bool FillPolygon(const GpBrush& brush, const PointF* pts, int count, FillMode fill = ALTERNATE);
  bool FillRectangle(const GpBrush& brush, RectF r);
  bool FillEllipse(const GpBrush& brush, RectF r);
  bool FillPie(const GpBrush& brush, RectF r, double startDeg, double sweepDeg);
  // Draws the source part of the bitmap into dst with constant alpha (255 opaque); pixels
  // of keyArgb's colour are left out when keyArgb is not 0.
  bool DrawImage(const Bitmap& bitmap, RectF dst, RectF src, uint8_t alpha = 255, uint32_t keyArgb = 0);
  // Text with its cell's top-left corner at (x, y).
  bool DrawString(const LOGFONTW& font, const GpBrush& brush, double x, double y, KwStringView text);
  void Flush();

 private:
  GdiPlusContext(cairo_t* cr, int dpi);
  class Scope;
  void CombineClip(Region r, CombineMode mode);
  Region TransformedPolygon(const PointF* pts, int count, FillMode fill) const;
  bool Stroke(const GpPen& pen);
  bool Fill(const GpBrush& brush, FillMode fill);

  std::shared_ptr<Bitmap> m_bitmap;
  cairo_t* m_cr = nullptr;
  cairo_matrix_t m_base;
  int m_dpi = 96;
  int m_smoothing = SmoothingModeNone;
  int m_interpolation = InterpolationModeHighQualityBicubic;
  Xform m_transform;
  std::optional<Region> m_clip;
};

}  // namespace gfx
