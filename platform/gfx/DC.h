#pragma once
// The device context that the map drawing is written against, with the original platform's
// semantics: integer coordinates, selected pen, brush and font, text and background state,
// clipping by regions, raster operations and memory contexts. The base class keeps the
// state (save/restore, selections, clip); CairoDC draws on Cairo surfaces and RecordingDC
// logs every primitive.
#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/FontResolver.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/PixelSpans.h"
#include "platform/gfx/Region.h"

namespace gfx {

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Everything SaveDC keeps.
struct DcState {
  Pen pen = Stock::BlackPen();
  Brush brush = Stock::WhiteBrush();
  Font font = Stock::SystemFont();
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  BkMode bkMode = OPAQUE;
  uint32_t textAlign = TA_LEFT | TA_TOP;
  FillMode polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  Xform transform;
  POINT current;
  POINT brushOrg;
  std::optional<Region> clip;  // device pixels; none = the whole surface
};

class DC {
 public:
  explicit DC(int dpi = 96) : m_dpi(dpi) {}
  virtual ~DC() = default;
  DC(const DC&) = delete;
  DC& operator=(const DC&) = delete;

  // ---- device
  // LOGPIXELSX/Y give the context's resolution; BITSPIXEL is 32 (true colour) everywhere.
  int GetDeviceCaps(int index) const {
    return (index == LOGPIXELSX || index == LOGPIXELSY) ? m_dpi : index == BITSPIXEL ? 32 : 0;
  }
  int Dpi() const { return m_dpi; }
  virtual void SetDpi(int dpi) { m_dpi = dpi; }
  // True for contexts that print (PDF); the print preview is an image, so never preview.
  virtual bool IsPrinting() const { return false; }
  bool IsPrintPreview() const { return false; }
  // The surface size in pixels (0 when unknown).
  virtual SIZE SurfaceSize() const { return SIZE{}; }

  // ---- state
  virtual int SaveDC();
  // level > 0: back to that saved level; level < 0: that many levels back. False when the level is unknown.
  virtual bool RestoreDC(int level);
  virtual Pen SelectObject(const Pen& pen);
  virtual Brush SelectObject(const Brush& brush);
  virtual Font SelectObject(const Font& font);
  const Pen& GetPen() const { return m_state.pen; }
  const Brush& GetBrush() const { return m_state.brush; }
  const Font& GetFont() const { return m_state.font; }
  virtual COLORREF SetTextColor(COLORREF c);
  virtual COLORREF SetBkColor(COLORREF c);
  virtual BkMode SetBkMode(BkMode m);
  virtual uint32_t SetTextAlign(uint32_t align);
  virtual FillMode SetPolyFillMode(FillMode m);
  virtual int SetStretchBltMode(int m);
  virtual bool SetWorldTransform(const Xform& x);
  virtual POINT SetBrushOrg(int x, int y);
  COLORREF GetTextColor() const { return m_state.textColor; }
  COLORREF GetBkColor() const { return m_state.bkColor; }
  BkMode GetBkMode() const { return m_state.bkMode; }
  uint32_t GetTextAlign() const { return m_state.textAlign; }
  FillMode GetPolyFillMode() const { return m_state.polyFillMode; }
  int GetStretchBltMode() const { return m_state.stretchMode; }
  const Xform& GetWorldTransform() const { return m_state.transform; }
  POINT GetCurrentPosition() const { return m_state.current; }
  const DcState& State() const { return m_state; }

  // ---- clipping (device pixels)
  // Combines the clip with `rgn` by `mode`; a null region with RGN_COPY removes the clip.
  // Returns 0 for an error, 1 for an empty clip, 2 for a simple and 3 for a complex one.
  virtual int SelectClipRgn(const Region* rgn, RegionOp mode = RGN_COPY);
  virtual int IntersectClipRect(int left, int top, int right, int bottom);
  const std::optional<Region>& GetClipRegion() const { return m_state.clip; }
  RECT GetClipBox() const;

  // ---- primitives
  virtual POINT MoveTo(int x, int y);
  virtual bool LineTo(int x, int y) = 0;
  virtual bool Polyline(const POINT* pts, int count) = 0;
  virtual bool PolyPolyline(const POINT* pts, const int* counts, int polylines) = 0;
  virtual bool Polygon(const POINT* pts, int count) = 0;
  virtual bool PolyPolygon(const POINT* pts, const int* counts, int polygons) = 0;
  virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
  virtual bool Ellipse(int left, int top, int right, int bottom) = 0;
  virtual bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
  virtual COLORREF SetPixel(int x, int y, COLORREF c) = 0;
  virtual COLORREF GetPixel(int x, int y) const { (void)x; (void)y; return CLR_INVALID; }
  virtual bool FillRgn(const Region& rgn, const Brush& brush) = 0;
  virtual bool PatBlt(int x, int y, int w, int h, uint32_t rop) = 0;

  // ---- text
  virtual bool TextOut(int x, int y, KwStringView text) = 0;
  virtual SIZE GetTextExtent(KwStringView text) const = 0;
  virtual TextMetrics GetTextMetrics() const = 0;
  // Returns the text height; DT_CALCRECT sets the rectangle's right and bottom and draws nothing.
  virtual int DrawText(KwStringView text, RECT& rc, uint32_t format) = 0;

  // ---- bitmaps and raster operations
  virtual bool BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop) = 0;
  virtual bool StretchBlt(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint32_t rop) = 0;
  // Mask bits of 1 take the foreground operation (low three bytes of rop4), 0 the background
  // one (its top byte); 0xAACC0020 copies where the mask is 1 and keeps the rest.
  virtual bool MaskBlt(int x, int y, int w, int h, DC& src, int sx, int sy, const Bitmap& mask, int mx, int my,
                       uint32_t rop4) = 0;
  // perPixel: the source carries premultiplied alpha (its ARGB alpha, or the fourth byte
  // of a 32-bit DIB), scaled by constAlpha; otherwise constAlpha alone.
  virtual bool AlphaBlend(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint8_t constAlpha,
                          bool perPixel) = 0;
  // Draws DIB rows (source y counts stored rows from the bottom row); returns the number
  // of source rows drawn, 0 on failure.
  virtual int StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibView& dib,
                            uint32_t rop) = 0;
  // Copies the source rectangle onto the parallelogram whose upper-left, upper-right and
  // lower-left corners are `points` (logical units), taking the nearest source pixel.
  virtual bool PlgBlt(const POINT points[3], DC& src, int sx, int sy, int w, int h) = 0;

  // ---- memory contexts
  virtual std::unique_ptr<DC> CreateCompatibleDC() const = 0;
  virtual std::shared_ptr<Bitmap> CreateCompatibleBitmap(int w, int h) const;
  // Selects a bitmap into a memory context; returns the previous one.
  virtual std::shared_ptr<Bitmap> SelectBitmap(std::shared_ptr<Bitmap> bitmap) = 0;
  virtual Bitmap* SelectedBitmap() const = 0;

  // The Cairo context for the anti-aliased drawing path (null when there is none). Its
  // outer state may carry the device context's clip: drawing on it resets the clip.
  virtual cairo_t* Native() { return nullptr; }

 protected:
  DcState m_state;
  std::vector<DcState> m_saved;
  int m_dpi;
};

// A device context on a Cairo surface: an image (memory context over a Bitmap) or a PDF page.
class CairoDC : public DC {
 public:
  // A memory context over `bitmap` (null: a 1 x 1 mono bitmap, as a new memory context has).
  explicit CairoDC(std::shared_ptr<Bitmap> bitmap, int dpi = 96);
  // A context on another surface (a PDF page); the surface is referenced, not taken over.
  CairoDC(cairo_surface_t* surface, int widthPx, int heightPx, int dpi);
  ~CairoDC() override;

  bool IsPrinting() const override { return m_bitmap == nullptr; }
  SIZE SurfaceSize() const override { return SIZE{m_width, m_height}; }

  bool LineTo(int x, int y) override;
  bool Polyline(const POINT* pts, int count) override;
  bool PolyPolyline(const POINT* pts, const int* counts, int polylines) override;
  bool Polygon(const POINT* pts, int count) override;
  bool PolyPolygon(const POINT* pts, const int* counts, int polygons) override;
  bool Rectangle(int left, int top, int right, int bottom) override;
  bool Ellipse(int left, int top, int right, int bottom) override;
  bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
  COLORREF SetPixel(int x, int y, COLORREF c) override;
  COLORREF GetPixel(int x, int y) const override;
  bool FillRgn(const Region& rgn, const Brush& brush) override;
  bool PatBlt(int x, int y, int w, int h, uint32_t rop) override;
  bool TextOut(int x, int y, KwStringView text) override;
  SIZE GetTextExtent(KwStringView text) const override;
  TextMetrics GetTextMetrics() const override;
  int DrawText(KwStringView text, RECT& rc, uint32_t format) override;
  bool BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop) override;
  bool StretchBlt(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint32_t rop) override;
  bool MaskBlt(int x, int y, int w, int h, DC& src, int sx, int sy, const Bitmap& mask, int mx, int my,
               uint32_t rop4) override;
  bool AlphaBlend(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint8_t constAlpha,
                  bool perPixel) override;
  int StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibView& dib,
                    uint32_t rop) override;
  bool PlgBlt(const POINT points[3], DC& src, int sx, int sy, int w, int h) override;
  std::unique_ptr<DC> CreateCompatibleDC() const override;
  std::shared_ptr<Bitmap> SelectBitmap(std::shared_ptr<Bitmap> bitmap) override;
  Bitmap* SelectedBitmap() const override { return m_bitmap.get(); }
  cairo_t* Native() override { return m_cr; }

 private:
  class Scope;
  void Attach(cairo_surface_t* surface, int w, int h);
  void InstallClip();  // makes the Cairo clip match the selected one
  bool IsMono() const { return m_bitmap && m_bitmap->Format() == BitmapFormat::Mono; }
  void SetColor(COLORREF c);
  bool SetBrushSource(const LogBrush& b);
  bool StrokeCurrentPath();
  void FillAndStroke(bool fill, bool stroke);
  // Per-pixel raster operation on an image destination; `source` gives the source colour
  // of each destination pixel (or nothing for operations without a source).
  template <class SourceFn>
  bool RasterLoop(int x, int y, int w, int h, uint32_t rop, SourceFn source, const Bitmap* mask = nullptr,
                  int mx = 0, int my = 0, uint32_t backRop = 0);
  // The destination rectangles of a raster operation: within the surface and the clip.
  const std::vector<RECT>& RasterArea(int x, int y, int w, int h);
  void StretchDibRows(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const DibView& dib,
                      uint8_t code);
  COLORREF BrushPixel(int x, int y) const;
  // Device rectangle of a logical one under an axis-aligned transform; false otherwise.
  bool DeviceRect(int& x, int& y, int& w, int& h) const;
  // Source colour with the colour/mono conversions between the two contexts.
  COLORREF SourceColor(const Bitmap& bmp, const DC& src, int sx, int sy) const;
  bool CompositeSurface(int x, int y, int w, int h, cairo_surface_t* s, double sx, double sy, double sw, double sh,
                        double alpha, cairo_operator_t op);
  // Aliased solid shapes on a colour bitmap are written straight into its pixels: Cairo's
  // set-up of one fill or stroke costs far more than the few pixels of a small polygon or
  // line. The box the pixels may go to, or false where the state needs Cairo (a world
  // transform, a clip of more than one rectangle, a one-bit bitmap, a PDF page).
  bool DirectArea(RECT& box) const;
  // Whether the pen is one solid device pixel wide (or null), as direct strokes draw.
  static bool IsThinSolid(const Pen& pen);
  // Writes the pixels of m_spans in the colour.
  void FillSpans(FillMode mode, COLORREF colour, const RECT& box);

  std::shared_ptr<Bitmap> m_bitmap;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
  cairo_matrix_t m_base;  // device pixels to surface units
  int m_width = 0, m_height = 0;
  mutable TextLayoutCache m_layouts;
  std::optional<Region> m_installedClip;  // the clip in the Cairo context's outer state
  std::vector<RECT> m_area;               // scratch of RasterArea
  std::vector<int> m_columns;             // scratch of StretchDibRows: source column per destination column
  PixelSpans m_spans;                     // scratch of the direct fills and strokes
};

// A context that prints to a PDF file: each page is a CairoDC at the given resolution
// (points are converted so that one device pixel is 72/dpi points).
class PdfDocument {
 public:
  PdfDocument(const std::string& path, double widthMm, double heightMm, int dpi);
  ~PdfDocument();
  bool Ok() const { return m_dc != nullptr; }
  CairoDC& Page() { return *m_dc; }
  void NextPage();
  bool Finish();  // completes the file; false when writing failed

 private:
  std::unique_ptr<KwReplaceFile> m_output;  // the PDF goes to its sibling until Finish
  cairo_surface_t* m_surface = nullptr;
  std::unique_ptr<CairoDC> m_dc;
  bool m_finished = false;
};

}  // namespace gfx
