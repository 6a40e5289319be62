#pragma once
// The anti-aliased drawing context of the second drawing path: colours with alpha, float
// pen widths, dashes measured in pen widths, gradient, hatch and texture brushes, world
// transforms, clip combine modes and scaled image drawing, on the same Cairo surfaces as
// the device context.
#include <cairo.h>

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <string>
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

class GpBrush;

// A pen: colour 0xAARRGGBB, width (below 1 becomes 1), and the device-context pen style
// bits for dashes (low 4 bits), end caps (0x0F00) and joins (0xF000); style 5 (no line)
// gives a transparent pen. Custom dashes are in pen widths. A pen made from a brush
// strokes with the brush in place of the colour.
struct GpPen {
  uint32_t argb = 0xFF000000;
  double width = 1;
  uint32_t style = 0;
  std::vector<double> dashes;
  std::shared_ptr<const GpBrush> brush;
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
  // What the brush was made of: first and second colour, hatch style, texture and its
  // scale and key, gradient box, angle and centre.
  uint32_t GetColor1() const { return m_argb1; }
  uint32_t GetColor2() const { return m_argb2; }
  int GetHatchStyle() const { return m_hatch; }
  const std::shared_ptr<const Bitmap>& GetTexture() const { return m_texture; }
  double GetTextureScale() const { return m_scale; }
  uint32_t GetTextureKey() const { return m_key; }
  const RectF& GetBox() const { return m_box; }
  double GetAngle() const { return m_angle; }
  bool GetGamma() const { return m_gamma; }
  const std::optional<PointF>& GetCentre() const { return m_centre; }
  const std::vector<PointF>& GetOutline() const { return m_outline; }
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

// Colour adjustments of an image drawing: first a one-colour remap (0xAARRGGBB, exact
// match), then a 5 x 5 colour matrix on (red, green, blue, alpha, 1) as a row vector,
// entries row by row (row 3 column 3 scales alpha, row 4 adds to the channels).
struct ImageAttributes {
  std::optional<std::array<double, 25>> matrix;
  std::optional<std::pair<uint32_t, uint32_t>> remap;
  static std::array<double, 25> Identity();
  bool operator==(const ImageAttributes&) const = default;
};

class RecordingDC;

class GdiPlusContext {
 public:
  // On a device context's surface; the device context's own state is left untouched. On
  // a recording context every drawing call is logged there (context "gp"); without a
  // surface behind it the context only logs. Null for other contexts without a surface.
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
  // Each polyline (counts[i] points, those below 2 skipped) stroked on its own, exactly as
  // DrawLines one by one draws them, with the pen and state set up once; a large batch on
  // an image surface is drawn in horizontal bands side by side, which gives the same pixels
  // but for anti-aliasing rounding (a level or two) in the rows next to a band edge.
  // With `background`, banded drawing goes on after the return until the future is ready:
  // the points must live that long, and nothing may touch the surface meanwhile.
  bool DrawLinesBatch(const GpPen& pen, const PointF* pts, const int* counts, int n,
                      std::future<void>* background = nullptr);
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
  // The source part of a packed DIB (y counted from the top row) into dst; a 32-bit DIB's
  // fourth byte is its alpha, other depths are opaque.
  bool DrawDib(const DibView& dib, RectF dst, RectF src, const ImageAttributes& attributes = {});
  // Text with its cell's top-left corner at (x, y).
  bool DrawString(const LOGFONTW& font, const GpBrush& brush, double x, double y, KwStringView text);
  void Flush();
  // True when the context logs calls without drawing them.
  bool IsRecordOnly() const { return m_recordOnly; }
  // True when the context logs its calls on a recording context.
  bool IsRecording() const { return m_recorder != nullptr; }

 private:
  GdiPlusContext(cairo_t* cr, int dpi);
  class Scope;
  void CombineClip(Region r, CombineMode mode);
  Region TransformedPolygon(const PointF* pts, int count, FillMode fill) const;
  bool Stroke(const GpPen& pen);
  // Sets line width, caps, joins, dashes and source of `pen` on `cr`; false for a pen that
  // draws nothing.
  static bool SetStrokePen(cairo_t* cr, const GpPen& pen);
  // Thin round-ended anti-aliased lines of one colour straight into an image surface
  // (ThinStroke); false when the pen, transform or surface is not for it.
  bool DrawThinLines(const GpPen& pen, const PointF* pts, const int* counts, int n);
  bool DrawLinesBanded(const GpPen& pen, const PointF* pts, const int* counts, int n, std::future<void>* background);
  bool Fill(const GpBrush& brush, FillMode fill);
  // Logs a call on the recording context (true without one); false when it is set to fail.
  // Callers test m_recorder first, so that the texts are only formatted when recording.
  bool Note(const char* name, const std::string& args, const std::string& state = {});
  std::string StateText() const;
  // Paints an ARGB32 image's part src into dst with the interpolation mode and constant alpha.
  void PaintImage(const Bitmap& argb, RectF dst, RectF src, double alpha);
  // A solid fill without clip or transform on a Cairo context of our own on the same
  // target, whose state no one else changes, so that a map of many small polygons does
  // not save and restore the shared context's state for each; false when not for it.
  bool FillPlain(const GpBrush& brush, const PointF* pts, int count, FillMode fill);
  // The premultiplied ARGB32 window [x0, x1) x [y0, y1) (rows from the top) of a DIB, with
  // the attributes applied; the last small one is kept and given again for the same bytes.
  const Bitmap* DibWindow(const DibView& dib, int x0, int y0, int x1, int y1, const ImageAttributes& attributes);

  std::shared_ptr<Bitmap> m_bitmap;
  cairo_t* m_cr = nullptr;
  cairo_matrix_t m_base;
  int m_dpi = 96;
  TextLayoutCache m_layouts;
  int m_smoothing = SmoothingModeNone;
  int m_interpolation = InterpolationModeHighQualityBicubic;
  Xform m_transform;
  std::optional<Region> m_clip;
  RecordingDC* m_recorder = nullptr;
  bool m_recordOnly = false;
  // DibWindow's kept window: what it was made from (rectangle, header, colours, rows) and
  // the attributes applied. A symbol drawn at many points is converted once.
  std::vector<uint8_t> m_dibKey, m_dibKeyScratch;
  ImageAttributes m_dibAttributes;
  Bitmap m_dibWindow;
  // FillPlain's context and the target it draws on.
  cairo_t* m_plainCr = nullptr;
  cairo_surface_t* m_plainTarget = nullptr;
};

// Text forms of pens and brushes used in call logs.
std::string GpPenText(const GpPen& pen);
std::string GpBrushText(const GpBrush& brush);

}  // namespace gfx
