#include "graphics/gdiplus/KwGdiContext.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwArray.h"
#include "geometry/fit/PolylineOffset.h"
#include "graphics/GdiPolylineOffset.h"
#include "graphics/gdiplus/KwGdiLib.h"

using gfx::GpBrush;
using gfx::GpPen;
using gfx::PointF;
using gfx::RectF;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<PointF> ToF(const POINT* pts, int count) {
  std::vector<PointF> out(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) out[i] = PointF{static_cast<double>(pts[i].x), static_cast<double>(pts[i].y)};
  return out;
}

RectF R(int x, int y, int w, int h) { return RectF{double(x), double(y), double(w), double(h)}; }

// The attributes of an image drawn with a constant alpha (1-254) and an optional colour
// left out (top byte set: the low 24 bits as 0xRRGGBB).
gfx::ImageAttributes AlphaAndKey(uint8_t alpha, uint32_t transparent) {
  gfx::ImageAttributes a;
  if (alpha >= 1 && alpha <= 254) {
    a.matrix = gfx::ImageAttributes::Identity();
    (*a.matrix)[18] = alpha / 255.0;
  }
  if (transparent >> 24) {
    if (!a.matrix) a.matrix = gfx::ImageAttributes::Identity();
    a.remap = std::make_pair(0xFF000000u | (transparent & 0xFFFFFF), 0u);
  }
  return a;
}

}  // namespace

// ---- paths

KwGdipPath::Figure& KwGdipPath::Open() {
  if (m_figures.empty() || m_figures.back().closed) m_figures.emplace_back();
  return m_figures.back();
}

bool KwGdipPath::AddLines(const POINT* pts, int count) {
  if (!pts || count <= 0) return false;
  Figure& f = Open();
  for (const PointF& p : ToF(pts, count)) f.points.push_back(p);
  return true;
}

bool KwGdipPath::AddArc(int x, int y, int w, int h, float startDeg, float sweepDeg) {
  if (w <= 0 || h <= 0) return false;
  Figure& f = Open();
  const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
  const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweepDeg) / 5)));
  for (int i = 0; i <= steps; ++i) {
    const double a = (startDeg + sweepDeg * i / steps) * kPi / 180;
    f.points.push_back(PointF{cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return true;
}

bool KwGdipPath::CloseFigure() {
  if (m_figures.empty() || m_figures.back().closed) return true;
  m_figures.back().closed = true;
  return true;
}

std::unique_ptr<KwGdipPath> CreateGdipPath(gfx::FillMode mode) { return std::make_unique<KwGdipPath>(mode); }
bool GdipPathCloseFigure(KwGdipPath* path) { return path && path->CloseFigure(); }
bool GdipPathAddLines(KwGdipPath* path, const POINT* pts, int count) { return path && path->AddLines(pts, count); }
bool GdipPathAddArc(KwGdipPath* path, int x, int y, int w, int h, float startDeg, float sweepDeg) {
  return path && path->AddArc(x, y, w, h, startDeg, sweepDeg);
}

// ---- context

KwGdiContext::KwGdiContext(std::unique_ptr<gfx::GdiPlusContext> graphics, std::shared_ptr<gfx::Bitmap> target)
    : m_graphics(std::move(graphics)), m_target(std::move(target)) {}

KwGdiContext::~KwGdiContext() { Release(); }

void KwGdiContext::Release() {
  FlushLineBatch();
  m_batching = false;
  m_graphics.reset();
  m_target.reset();
}

gfx::GdiPlusContext* KwGdiContext::Graphics() const {
  FlushLineBatch();
  return m_graphics.get();
}

void KwGdiContext::Flush() {
  FlushLineBatch();
  if (m_graphics) m_graphics->Flush();
}

bool KwGdiContext::Done(bool ok) {
  m_lastStatus = ok ? kGpOk : kGpGenericError;
  return ok;
}

bool KwGdiContext::SetSmoothingMode(int mode) {
  if (!m_graphics) return false;
  if (m_graphics->GetSmoothingMode() != mode) FlushLineBatch();  // collected lines keep theirs
  m_graphics->SetSmoothingMode(mode);
  return Done(true);
}

bool KwGdiContext::SetCompositingQuality(int quality) {
  FlushLineBatch();
  if (!m_graphics) return false;
  m_compositing = quality;
  return Done(true);
}

bool KwGdiContext::SetTextRenderingHint(int hint) {
  FlushLineBatch();
  if (!m_graphics) return false;
  m_textHint = hint;
  return Done(true);
}

bool KwGdiContext::SetInterpolationMode(int mode) {
  FlushLineBatch();
  if (!m_graphics) return false;
  m_graphics->SetInterpolationMode(mode);
  KwGdiLib::SetDefaultInterpolationMode(mode);
  return Done(true);
}

int KwGdiContext::GetSmoothingMode() const {
  return m_graphics ? m_graphics->GetSmoothingMode() : KwGdiLib::GetDefaultSmoothingMode();
}

int KwGdiContext::GetInterpolationMode() const {
  return m_graphics ? m_graphics->GetInterpolationMode() : KwGdiLib::GetDefaultInterpolationMode();
}

const GpPen* KwGdiContext::SelectPen(const GpPen* pen) { return std::exchange(m_pen, pen); }
const GpBrush* KwGdiContext::SelectBrush(const GpBrush* brush) { return std::exchange(m_brush, brush); }

// ---- lines and shapes

bool KwGdiContext::Polyline(const GpPen& pen, const POINT* pts, int count) {
  if (!pts || count < 2) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  if (count == 2) return Done(m_graphics->DrawLine(pen, pts[0].x, pts[0].y, pts[1].x, pts[1].y));
  const auto f = ToF(pts, count);
  return Done(m_graphics->DrawLines(pen, f.data(), count));
}

bool KwGdiContext::DrawLine(int x1, int y1, int x2, int y2) { return DrawLineWith(m_pen, x1, y1, x2, y2); }
bool KwGdiContext::DrawPolyline(const POINT* pts, int count) {
  if (m_graphics && m_pen && pts && count >= 2 && Collect(pts, count)) return Done(true);
  FlushLineBatch();
  return DrawPolylineWith(m_pen, pts, count);
}
bool KwGdiContext::DrawRectangle(int x, int y, int w, int h) { return DrawRectangleWith(m_pen, x, y, w, h); }
bool KwGdiContext::DrawEllipse(int x, int y, int w, int h) { return DrawEllipseWith(m_pen, x, y, w, h); }
bool KwGdiContext::FillPolygon(const POINT* pts, int count) { return FillPolygonWith(m_brush, pts, count); }
bool KwGdiContext::FillRectangle(int x, int y, int w, int h) { return FillRectangleWith(m_brush, x, y, w, h); }
bool KwGdiContext::FillEllipse(int x, int y, int w, int h) { return FillEllipseWith(m_brush, x, y, w, h); }

bool KwGdiContext::DrawPolyPolyline(const POINT* pts, const int* counts, int n) {
  if (!m_graphics || !m_pen) return false;
  if (!pts || !counts) return true;
  const POINT* at = pts;
  for (int i = 0; i < n; ++i) {
    if (counts[i] >= 2) Collect(at, counts[i]);
    at += std::max(counts[i], 0);
  }
  if (m_batching) return true;
  std::vector<PointF> f;
  f.reserve(static_cast<size_t>(at - pts));
  for (const POINT* p = pts; p != at; ++p) f.push_back(PointF{double(p->x), double(p->y)});
  m_graphics->DrawLinesBatch(*m_pen, f.data(), counts, n);
  return true;
}

namespace {

constexpr size_t kBatchPoints = size_t(1) << 18;

bool SamePen(const GpPen& a, const GpPen& b) {
  return a.argb == b.argb && a.width == b.width && a.style == b.style && a.dashes == b.dashes && a.brush == b.brush;
}

}  // namespace

bool KwGdiContext::Collect(const POINT* pts, int count) {
  if (!m_batching) return false;
  if (m_batchPen && !SamePen(*m_batchPen, *m_pen)) FlushLineBatch();
  if (!m_batchPen) m_batchPen = *m_pen;
  for (int i = 0; i < count; ++i) m_batchPoints.push_back(PointF{double(pts[i].x), double(pts[i].y)});
  m_batchCounts.push_back(count);
  if (m_batchPoints.size() >= kBatchPoints) FlushLineBatch(true);
  return true;
}

void KwGdiContext::FlushLineBatch(bool inBackground) const {
  if (m_inFlight.valid()) m_inFlight.get();
  if (!m_batchCounts.empty() && m_graphics && m_batchPen) {
    // Stroked on other threads while more is collected (the recording context logs at once).
    if (inBackground) {
      m_flightPoints.swap(m_batchPoints);
      m_flightCounts.swap(m_batchCounts);
      m_graphics->DrawLinesBatch(*m_batchPen, m_flightPoints.data(), m_flightCounts.data(), int(m_flightCounts.size()),
                                 &m_inFlight);
    } else {
      m_graphics->DrawLinesBatch(*m_batchPen, m_batchPoints.data(), m_batchCounts.data(), int(m_batchCounts.size()));
    }
  }
  m_batchPoints.clear();
  m_batchCounts.clear();
  m_batchPen.reset();
}

void KwGdiContext::EndLineBatch() {
  FlushLineBatch();
  m_batching = false;
}

bool KwGdiContext::DrawLineWith(const GpPen* pen, int x1, int y1, int x2, int y2) {
  FlushLineBatch();
  if (!m_graphics || !pen) return false;
  return Done(m_graphics->DrawLine(*pen, x1, y1, x2, y2));
}

bool KwGdiContext::DrawPolylineWith(const GpPen* pen, const POINT* pts, int count) {
  FlushLineBatch();
  if (!m_graphics || !pen) return false;
  return Polyline(*pen, pts, count);
}

bool KwGdiContext::DrawRectangleWith(const GpPen* pen, int x, int y, int w, int h) {
  FlushLineBatch();
  if (!m_graphics || !pen) return false;
  return Done(m_graphics->DrawRectangle(*pen, R(x, y, w, h)));
}

bool KwGdiContext::DrawEllipseWith(const GpPen* pen, int x, int y, int w, int h) {
  FlushLineBatch();
  if (!m_graphics || !pen) return false;
  return Done(m_graphics->DrawEllipse(*pen, R(x, y, w, h)));
}

bool KwGdiContext::DrawPieWith(const GpPen* pen, int x, int y, int w, int h, float start, float sweep) {
  FlushLineBatch();
  if (!m_graphics || !pen) return false;
  return Done(m_graphics->DrawPie(*pen, R(x, y, w, h), start, sweep));
}

bool KwGdiContext::FillPolygonWith(const GpBrush* brush, const POINT* pts, int count) {
  return FillPolygonWithMode(brush, pts, count, 0);
}

bool KwGdiContext::FillPolygonWithMode(const GpBrush* brush, const POINT* pts, int count, int fillMode) {
  FlushLineBatch();
  if (!m_graphics || !brush) return false;
  if (!pts || count < 3) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  const auto f = ToF(pts, count);
  return Done(m_graphics->FillPolygon(*brush, f.data(), count, fillMode == 1 ? gfx::WINDING : gfx::ALTERNATE));
}

bool KwGdiContext::FillRectangleWith(const GpBrush* brush, int x, int y, int w, int h) {
  FlushLineBatch();
  if (!m_graphics || !brush) return false;
  return Done(m_graphics->FillRectangle(*brush, R(x, y, w, h)));
}

bool KwGdiContext::FillEllipseWith(const GpBrush* brush, int x, int y, int w, int h) {
  FlushLineBatch();
  if (!m_graphics || !brush) return false;
  return Done(m_graphics->FillEllipse(*brush, R(x, y, w, h)));
}

bool KwGdiContext::FillPieWith(const GpBrush* brush, int x, int y, int w, int h, float start, float sweep) {
  FlushLineBatch();
  if (!m_graphics || !brush) return false;
  return Done(m_graphics->FillPie(*brush, R(x, y, w, h), start, sweep));
}

bool KwGdiContext::FillPath(const GpBrush* brush, const KwGdipPath* path) {
  FlushLineBatch();
  if (!m_graphics) return false;
  if (!brush || !path) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  // All figures in one fill: each figure returns to its start and the walk returns to the
  // first figure's start, so the joining edges run both ways and cancel in either rule.
  std::vector<PointF> all;
  for (const KwGdipPath::Figure& f : path->Figures()) {
    if (f.points.empty()) continue;
    all.insert(all.end(), f.points.begin(), f.points.end());
    all.push_back(f.points.front());
  }
  if (all.size() < 3) return Done(true);
  const auto& figures = path->Figures();
  if (figures.size() > 1) all.push_back(all.front());
  return Done(m_graphics->FillPolygon(*brush, all.data(), static_cast<int>(all.size()), path->Mode()));
}

bool KwGdiContext::DrawPath(const GpPen* pen, const KwGdipPath* path) {
  FlushLineBatch();
  if (!m_graphics) return false;
  if (!pen || !path) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  bool ok = true;
  for (const KwGdipPath::Figure& f : path->Figures()) {
    const int n = static_cast<int>(f.points.size());
    if (n < 2) continue;
    ok = (f.closed ? m_graphics->DrawPolygon(*pen, f.points.data(), n)
                   : m_graphics->DrawLines(*pen, f.points.data(), n)) &&
         ok;
  }
  return Done(ok);
}

bool KwGdiContext::DrawPolylineOffset(const GpPen* pen, const POINT* pts, int count, int offset) {
  FlushLineBatch();
  if (!m_graphics || !pen || !pts || count < 2) return false;
  if (offset == 0) return Polyline(*pen, pts, count);
  KwArray<POINT> shifted;
  if (!UsableOffset(pts, count, -static_cast<double>(offset), kOffsetNoLoopRemoval, true, shifted))
    return Polyline(*pen, pts, count);
  return Polyline(*pen, shifted.GetData(), static_cast<int>(shifted.GetSize()));
}

bool KwGdiContext::DrawPolylineOffsetSides(const GpPen* pen, const POINT* pts, int count, int offset, int flags) {
  FlushLineBatch();
  if (!m_graphics || !pen || !pts || count < 2) return false;
  offset = std::abs(offset);
  if (offset == 0) return Polyline(*pen, pts, count);
  bool result = m_lastStatus == kGpOk;
  for (int side = 0; side < 2; ++side) {
    if (!(flags & (side == 0 ? kOffsetSidePlus : kOffsetSideMinus))) continue;
    KwArray<POINT> shifted;
    if (!UsableOffset(pts, count, side == 0 ? offset : -offset, kOffsetNoLoopRemoval, true, shifted))
      return Polyline(*pen, pts, count);  // a side already drawn stays drawn
    result = Polyline(*pen, shifted.GetData(), static_cast<int>(shifted.GetSize()));
  }
  return result;
}

// ---- images

bool KwGdiContext::DrawImage(const gfx::Bitmap* image, float x, float y, float w, float h) {
  FlushLineBatch();
  if (!m_graphics || !image || image->IsNull() || w <= 0 || h <= 0) return false;
  return Done(
      m_graphics->DrawImage(*image, RectF{x, y, w, h}, RectF{0, 0, double(image->Width()), double(image->Height())}));
}

bool KwGdiContext::DrawImageRect(const gfx::Bitmap* bitmap, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                                 uint8_t alpha, uint32_t transparent) {
  FlushLineBatch();
  if (!m_graphics || !bitmap || bitmap->IsNull()) return false;
  const uint8_t a = (alpha == 0) ? 255 : alpha;
  const uint32_t key = (transparent >> 24) ? (0xFF000000u | (transparent & 0xFFFFFF)) : 0;
  return Done(m_graphics->DrawImage(*bitmap, R(x, y, w, h), R(sx, sy, sw, sh), a, key));
}

bool KwGdiContext::DrawDibWhole(const PackedDib* dib, int x, int y, int w, int h, uint8_t alpha, uint32_t transparent) {
  FlushLineBatch();
  if (!m_graphics || !dib || w <= 0 || h <= 0) return false;
  auto v = ViewDib(dib);
  if (!v) return false;
  return DrawDib(dib, x, y, w, h, 0, 0, v->Width(), v->Height(), alpha, transparent, 0);
}

void KwGdiContext::DeviceSize(int x, int y, int w, int h, int& dw, int& dh) const {
  const gfx::Xform& t = m_graphics->GetTransform();
  if (t.IsIdentity()) {
    dw = w;
    dh = h;
    return;
  }
  auto apply = [&t](double px, double py) {
    return PointF{px * t.m11 + py * t.m21 + t.dx, px * t.m12 + py * t.m22 + t.dy};
  };
  const PointF p1 = apply(x, y), p2 = apply(x, double(y) + h), p3 = apply(double(x) + w, double(y) + h);
  dw = static_cast<int>(std::hypot(p3.x - p2.x, p3.y - p2.y));
  dh = static_cast<int>(std::hypot(p1.x - p2.x, p1.y - p2.y));
}

bool KwGdiContext::DrawDib(const PackedDib* dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                           uint8_t alpha, uint32_t transparent, COLORREF color) {
  FlushLineBatch();
  if (!m_graphics || !dib || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  auto v = ViewDib(dib);
  if (!v) return false;
  int dw = 0, dh = 0;
  DeviceSize(x, y, w, h, dw, dh);

  if (dw > sw || dh > sh) {  // enlargement: the region cut out first
    const PackedDib cut = DibCopyRect(dib, sx, sy, sw, sh);
    auto cv = ViewDib(&cut);
    if (!cv) return false;
    return DrawBanded(*cv, x, y, w, h, 0, 0, sw, sh, alpha, transparent, color);
  }

  // Strong reductions are pre-reduced to about k times the device size; the smoother
  // interpolation finishes the rest.
  const double ratio = std::max(double(sw) / std::max(dw, 1), double(sh) / std::max(dh, 1));
  const int k = KwGdiLib::GetDefaultInterpolationMode() == gfx::InterpolationModeHighQualityBicubic ? 3 : 2;
  if (ratio >= k + 1) {
    const int nw = static_cast<int>(1 + sw * k / ratio), nh = static_cast<int>(1 + sh * k / ratio);
    const PackedDib reduced = ResampleDibRegion(nw, nh, sx, sy, sw, sh, dib);
    if (auto rv = ViewDib(&reduced)) {
      if (DrawBanded(*rv, x, y, w, h, 0, 0, nw, nh, alpha, transparent, color)) return true;
    }
  }

  int copy = KwGdiLib::GetCopyRegionFlag();
  if ((v->Width() > 2000 || v->Height() > 2000) && (sw < v->Width() || sh < v->Height())) copy = 1;
  if (sx == 0 && sy == 0 && sw == v->Width() && sh == v->Height()) copy = 0;
  if (!copy && DrawBanded(*v, x, y, w, h, sx, sy, sw, sh, alpha, transparent, color)) return true;
  const PackedDib cut = DibCopyRect(dib, sx, sy, sw, sh);
  auto cv = ViewDib(&cut);
  if (!cv) return false;
  return DrawBanded(*cv, x, y, w, h, 0, 0, sw, sh, alpha, transparent, color);
}

bool KwGdiContext::DrawBanded(const gfx::DibView& dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              uint8_t alpha, uint32_t transparent, COLORREF color) {
  // About 44.7 million pixels a band, each band overlapping its neighbours by a row.
  const uint64_t n64 = ((3ull * static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh)) >> 27) + 1;
  if (n64 == 1) return DrawSingle(dib, x, y, w, h, sx, sy, sw, sh, alpha, transparent, color);
  const int n = static_cast<int>(n64);
  const int dh = h / n + 1, bh = sh / n + 1, overlap = sh / h;
  const bool topDown = dib.header.biHeight < 0;
  bool result = false;
  for (int i = 0; i < n; ++i) {
    const bool last = i == n - 1;
    int by = y + dh * i, rows = last ? h - (n - 1) * dh : dh;
    int srow = sy + bh * i, srows = last ? sh - (n - 1) * bh : bh;
    if (i > 0) {
      srow -= overlap;
      srows += overlap;
      --by;
      ++rows;
    }
    if (!last) {
      srows += overlap;
      ++rows;
    }
    srow = std::max(srow, 0);
    srows = std::min(srows, dib.Height() - srow);
    if (rows <= 0 || srows <= 0) continue;
    gfx::DibView band = dib;
    band.header.biHeight = topDown ? -srows : srows;
    band.header.biSizeImage = dib.Stride() * static_cast<uint32_t>(srows);
    // Stored rows: the band's bottom row is picture row srow + srows - 1.
    const int bottom = topDown ? srow : dib.Height() - (srow + srows);
    band.bits = dib.bits + static_cast<size_t>(dib.Stride()) * std::max(bottom, 0);
    band.bitsSize = static_cast<size_t>(dib.Stride()) * srows;
    result = DrawSingle(band, x, by, w, rows, sx, 0, sw, srows, alpha, transparent, color);
  }
  return result;
}

bool KwGdiContext::DrawSingle(const gfx::DibView& dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              uint8_t alpha, uint32_t transparent, COLORREF color) {
  if (dib.BitCount() == 1) return DrawStencil(dib, x, y, w, h, sx, sy, sw, sh, alpha, (transparent >> 24) != 0, color);
  return Done(m_graphics->DrawDib(dib, R(x, y, w, h), R(sx, sy, sw, sh), AlphaAndKey(alpha, transparent)));
}

bool KwGdiContext::DrawStencil(const gfx::DibView& dib, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                               uint8_t alpha, bool transparent, COLORREF color) {
  const double a = alpha ? alpha / 255.0 : 1.0;
  auto inked = [&]() {
    auto m = gfx::ImageAttributes::Identity();
    m[20] = GetRValue(color) / 255.0;
    m[21] = GetGValue(color) / 255.0;
    m[22] = GetBValue(color) / 255.0;
    return m;
  };
  if (transparent && m_graphics->GetInterpolationMode() > 5) {
    int dw = 0, dh = 0;
    DeviceSize(x, y, w, h, dw, dh);
    if ((dw < sw || dh < sh) && dw > 0 && dh > 0) {
      // Reduced stencils are smoothed on white first, so that thin ink keeps its weight;
      // the white is then left out.
      auto buffer = std::make_shared<gfx::Bitmap>(dw, dh, gfx::BitmapFormat::Rgb24);
      if (buffer->IsNull()) return Done(false);
      {
        gfx::GdiPlusContext g(buffer);
        g.SetInterpolationMode(m_graphics->GetInterpolationMode());
        g.FillRectangle(GpBrush::Solid(0xFFFFFFFF), R(0, 0, dw, dh));
        gfx::ImageAttributes ink;
        ink.matrix = inked();
        g.DrawDib(dib, R(0, 0, dw, dh), R(sx, sy, sw, sh), ink);
      }
      return Done(m_graphics->DrawImage(*buffer, R(x, y, w, h), R(0, 0, dw, dh),
                                        static_cast<uint8_t>(std::lround(a * 255)), 0xFFFFFFFF));
    }
  }
  gfx::ImageAttributes attributes;
  if ((alpha >= 1 && alpha <= 254) || transparent || color != 0) {
    attributes.matrix = inked();
    (*attributes.matrix)[18] = a;
    if (transparent) (*attributes.matrix)[3] = -a;  // white ink-free pixels get alpha 0
  }
  return Done(m_graphics->DrawDib(dib, R(x, y, w, h), R(sx, sy, sw, sh), attributes));
}

bool KwGdiContext::DrawText(const LOGFONTW& font, const GpBrush* brush, float x, float y, KwStringView text) {
  FlushLineBatch();
  if (!m_graphics || !brush || text.empty()) return false;
  return Done(m_graphics->DrawString(font, *brush, x, y, text));
}

// ---- clip and transform

bool KwGdiContext::SetClipRegion(const gfx::Region* region, int combineMode) {
  FlushLineBatch();
  if (!m_graphics) return false;
  if (!region || combineMode < 0 || combineMode > 5) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  m_graphics->SetClipRegion(*region, static_cast<gfx::CombineMode>(combineMode));
  return Done(true);
}

bool KwGdiContext::SetClipPolygon(const POINT* pts, int count, int combineMode) {
  FlushLineBatch();
  if (!m_graphics) return false;
  if (!pts || count < 3 || combineMode < 0 || combineMode > 5) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  const auto f = ToF(pts, count);
  m_graphics->SetClipPolygon(f.data(), count, static_cast<gfx::CombineMode>(combineMode), gfx::ALTERNATE);
  return Done(true);
}

bool KwGdiContext::SetClipRect(int x, int y, int w, int h, int combineMode) {
  FlushLineBatch();
  if (!m_graphics) return false;
  if (combineMode < 0 || combineMode > 5) {
    m_lastStatus = kGpInvalidParameter;
    return false;
  }
  m_graphics->SetClipRect(R(x, y, w, h), static_cast<gfx::CombineMode>(combineMode));
  return Done(true);
}

bool KwGdiContext::ResetClip() {
  FlushLineBatch();
  if (!m_graphics) return false;
  m_graphics->ResetClip();
  return Done(true);
}

bool KwGdiContext::RotateAt(float degrees, float x, float y, int order) {
  FlushLineBatch();
  (void)order;  // the rotation replaces the transform, so the order cannot matter
  if (!m_graphics) return false;
  m_graphics->ResetTransform();
  m_graphics->RotateAt(degrees, x, y);
  return Done(true);
}

bool KwGdiContext::SetTransform(float m11, float m12, float m21, float m22, float dx, float dy) {
  FlushLineBatch();
  if (!m_graphics) return false;
  m_graphics->SetTransform(gfx::Xform{m11, m12, m21, m22, dx, dy});
  return Done(true);
}

bool KwGdiContext::ResetTransform() {
  FlushLineBatch();
  if (!m_graphics) return false;
  m_graphics->ResetTransform();
  return Done(true);
}
