#pragma once
// The anti-aliased drawing context of one drawing pass, in the program's own conventions:
// integer device coordinates, rectangles as x, y, width, height, a current pen and brush,
// packed DIBs drawn in bands and pre-reduced, 1-bit DIBs drawn as coloured stencils, and
// the status of the last call.
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/GdiPlusContext.h"

// Call statuses.
enum : int { kGpOk = 0, kGpGenericError = 1, kGpInvalidParameter = 2, kGpOutOfMemory = 3 };

// A path of figures (lines and elliptic arcs, flattened) with its fill mode.
class KwGdipPath {
 public:
  explicit KwGdipPath(gfx::FillMode mode = gfx::ALTERNATE) : m_mode(mode) {}
  struct Figure {
    std::vector<gfx::PointF> points;
    bool closed = false;
  };
  bool AddLines(const POINT* pts, int count);
  bool AddArc(int x, int y, int w, int h, float startDeg, float sweepDeg);
  bool CloseFigure();
  const std::vector<Figure>& Figures() const { return m_figures; }
  gfx::FillMode Mode() const { return m_mode; }

 private:
  Figure& Open();
  std::vector<Figure> m_figures;
  gfx::FillMode m_mode;
};

std::unique_ptr<KwGdipPath> CreateGdipPath(gfx::FillMode mode);
bool GdipPathCloseFigure(KwGdipPath* path);
bool GdipPathAddLines(KwGdipPath* path, const POINT* pts, int count);
bool GdipPathAddArc(KwGdipPath* path, int x, int y, int w, int h, float startDeg, float sweepDeg);

class KwGdiContext {
 public:
  // Takes the graphics; `target` is the bitmap it draws into (contexts on bitmaps).
  explicit KwGdiContext(std::unique_ptr<gfx::GdiPlusContext> graphics, std::shared_ptr<gfx::Bitmap> target = {});
  ~KwGdiContext();
  KwGdiContext(const KwGdiContext&) = delete;
  KwGdiContext& operator=(const KwGdiContext&) = delete;

  // Collected lines are drawn first, so that drawing through it keeps its place.
  gfx::GdiPlusContext* Graphics() const;
  const std::shared_ptr<gfx::Bitmap>& TargetBitmap() const { return m_target; }
  int GetLastStatus() const { return m_lastStatus; }
  void Release();
  void Flush();

  bool SetSmoothingMode(int mode);
  bool SetCompositingQuality(int quality);
  bool SetTextRenderingHint(int hint);
  // Also becomes the process-wide default that the bitmap drawer reads.
  bool SetInterpolationMode(int mode);
  int GetSmoothingMode() const;
  int GetInterpolationMode() const;
  int GetCompositingQuality() const { return m_compositing; }
  int GetTextRenderingHint() const { return m_textHint; }

  // Borrowed; return the previous one.
  const gfx::GpPen* SelectPen(const gfx::GpPen* pen);
  const gfx::GpBrush* SelectBrush(const gfx::GpBrush* brush);

  // Between these, polylines drawn with the selected pen are collected and stroked
  // together (each still on its own) when the pen changes, any other call comes, the batch
  // grows large (then on another thread while collecting goes on) or it ends. The caller
  // promises that nothing else draws on or reads the surface meanwhile.
  void BeginLineBatch() { m_batching = true; }
  void EndLineBatch();

  bool DrawLine(int x1, int y1, int x2, int y2);
  bool DrawPolyline(const POINT* pts, int count);
  bool DrawPolyPolyline(const POINT* pts, const int* counts, int n);
  bool DrawRectangle(int x, int y, int w, int h);
  bool DrawEllipse(int x, int y, int w, int h);
  bool FillPolygon(const POINT* pts, int count);
  bool FillRectangle(int x, int y, int w, int h);
  bool FillEllipse(int x, int y, int w, int h);
  bool DrawLineWith(const gfx::GpPen* pen, int x1, int y1, int x2, int y2);
  bool DrawPolylineWith(const gfx::GpPen* pen, const POINT* pts, int count);
  bool DrawRectangleWith(const gfx::GpPen* pen, int x, int y, int w, int h);
  bool DrawEllipseWith(const gfx::GpPen* pen, int x, int y, int w, int h);
  bool DrawPieWith(const gfx::GpPen* pen, int x, int y, int w, int h, float start, float sweep);
  bool FillPolygonWith(const gfx::GpBrush* brush, const POINT* pts, int count);
  // fillMode 0 alternate, 1 winding.
  bool FillPolygonWithMode(const gfx::GpBrush* brush, const POINT* pts, int count, int fillMode);
  bool FillRectangleWith(const gfx::GpBrush* brush, int x, int y, int w, int h);
  bool FillEllipseWith(const gfx::GpBrush* brush, int x, int y, int w, int h);
  bool FillPieWith(const gfx::GpBrush* brush, int x, int y, int w, int h, float start, float sweep);
  bool FillPath(const gfx::GpBrush* brush, const KwGdipPath* path);
  bool DrawPath(const gfx::GpPen* pen, const KwGdipPath* path);
  // The polyline shifted sideways (positive offset: to the left of its direction), or the
  // polyline itself where the shift is unusable.
  bool DrawPolylineOffset(const gfx::GpPen* pen, const POINT* pts, int count, int offset);
  // flags 1: the +offset side, 2: the -offset side.
  bool DrawPolylineOffsetSides(const gfx::GpPen* pen, const POINT* pts, int count, int offset, int flags);

  bool DrawImage(const gfx::Bitmap* image, float x, float y, float w, float h);
  // Alpha 1-254 is a constant opacity (0 and 255 opaque); a transparent value with a top
  // byte names the colour (0xRRGGBB in its low bits) left out.
  bool DrawImageRect(const gfx::Bitmap* bitmap, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                     uint8_t alpha, uint32_t transparent);
  // The source rectangle of a DIB (y from the top) into the destination; `color` is the ink
  // of 1-bit DIBs (COLORREF).
  bool DrawDib(const PackedDib* dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint8_t alpha,
               uint32_t transparent, COLORREF color);
  bool DrawDibWhole(const PackedDib* dib, int x, int y, int w, int h, uint8_t alpha, uint32_t transparent);
  bool DrawText(const LOGFONTW& font, const gfx::GpBrush* brush, float x, float y, KwStringView text);

  // Combine modes: 0 replace, 1 intersect, 2 union, 3 xor, 4 exclude, 5 complement.
  bool SetClipRegion(const gfx::Region* region, int combineMode);
  bool SetClipPolygon(const POINT* pts, int count, int combineMode);
  bool SetClipRect(int x, int y, int w, int h, int combineMode);
  bool ResetClip();
  bool RotateAt(float degrees, float x, float y, int order = 0);
  bool SetTransform(float m11, float m12, float m21, float m22, float dx, float dy);
  bool ResetTransform();

 private:
  bool Done(bool ok);
  // Strokes the collected polylines after those in flight; `inBackground` lets a full
  // batch be stroked on another thread while more is collected.
  void FlushLineBatch(bool inBackground = false) const;
  // Collects a polyline of the selected pen; false when no batch is open.
  bool Collect(const POINT* pts, int count);
  bool Polyline(const gfx::GpPen& pen, const POINT* pts, int count);
  // Device size of a destination rectangle under the world transform.
  void DeviceSize(int x, int y, int w, int h, int& dw, int& dh) const;
  bool DrawBanded(const gfx::DibView& dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint8_t alpha,
                  uint32_t transparent, COLORREF color);
  bool DrawSingle(const gfx::DibView& dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint8_t alpha,
                  uint32_t transparent, COLORREF color);
  bool DrawStencil(const gfx::DibView& dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint8_t alpha,
                   bool transparent, COLORREF color);

  std::unique_ptr<gfx::GdiPlusContext> m_graphics;
  std::shared_ptr<gfx::Bitmap> m_target;
  const gfx::GpPen* m_pen = nullptr;
  const gfx::GpBrush* m_brush = nullptr;
  int m_lastStatus = kGpOk;
  int m_textHint = 0;
  int m_compositing = 0;
  bool m_batching = false;
  mutable std::optional<gfx::GpPen> m_batchPen;
  mutable std::vector<gfx::PointF> m_batchPoints;
  mutable std::vector<int> m_batchCounts;
  // The batch being stroked in the background and its drawing.
  mutable std::vector<gfx::PointF> m_flightPoints;
  mutable std::vector<int> m_flightCounts;
  mutable std::future<void> m_inFlight;
};
