#include "graphics/vector/VltGdiDraw.h"

#include <cmath>

#include "geometry/core/RectOutcode.h"
#include "geometry/curve/CurvePoints.h"
#include "graphics/style/VltCmyk.h"

using namespace gfx;

VltGdiDraw::VltGdiDraw() {
  // A fresh context draws with the black pen and the white brush, as a device context does.
  m_pen.color = 0;
  m_pen.cmyk = static_cast<int32_t>(VltRgbToCmyk(0));
  m_brush.color = 0xFFFFFF;
  m_brush.cmyk = static_cast<int32_t>(VltRgbToCmyk(0xFFFFFF));
}

uint32_t VltGdiDraw::RgbToCmyk(COLORREF color) { return VltRgbToCmyk(color); }

double VltGdiDraw::Dpi() const {
  const unsigned dpi = GetDpi();
  return dpi ? static_cast<double>(dpi) : 96.0;
}

// ---- styles

void VltGdiDraw::SetArcPen(const ArcPen* pen, std::optional<int32_t> cmyk) {
  if (!pen) return;
  m_pen.style = static_cast<int32_t>(pen->Style);
  m_pen.color = pen->Color;
  m_pen.width = pen->Width;
  m_pen.cmyk = cmyk ? *cmyk : static_cast<int32_t>(VltRgbToCmyk(pen->Color));
  m_pen.pen = *pen;
  m_pen.source = pen->SegmentFlag ? kStateFromSegment : kStateFromStyle;
}

void VltGdiDraw::SetPolBrush(const PolBrush* brush, std::optional<int32_t> cmyk) {
  if (!brush) return;
  // Only the kind of the device brush matters here: a bitmap pattern with a DIB header is a
  // DIB pattern, without decoding the picture.
  int style = BS_SOLID, hatch = 0;
  COLORREF color = brush->Color;
  if (brush->Pattern == PolBrush::kHollow) {
    style = BS_NULL, color = 0;
  } else if (brush->Pattern == PolBrush::kBitmap && BlobHeaderSize(brush->PatternImage) == 40) {
    style = BS_DIBPATTERNPT, color = 0;
  } else if (brush->Pattern >= 2 && brush->Pattern <= 7) {
    const LogBrush lb = brush->ToLogBrush();
    style = lb.style, hatch = lb.hatch;
  }
  m_brush.style = style;
  m_brush.hatch = hatch;
  m_brush.color = color;
  m_brush.cmyk = cmyk ? *cmyk : static_cast<int32_t>(VltRgbToCmyk(brush->Color));
  m_brush.brush = *brush;
  m_brush.source = brush->SegmentFlag ? kStateFromSegment : kStateFromStyle;
}

std::optional<Pen> VltGdiDraw::SelectPen(const std::optional<Pen>& pen) {
  if (!pen) return m_penObject;
  std::optional<Pen> previous = m_penObject;
  m_penObject = pen;
  const LogPen& log = pen->Log();
  m_pen.pen = ArcPen();
  m_pen.style = static_cast<int32_t>(log.style & PS_STYLE_MASK);
  m_pen.width = log.width / Dpi() * 25.4;
  m_pen.color = log.brush.color;
  m_pen.pen.Style = log.style;
  m_pen.pen.Color = log.brush.color;
  m_pen.pen.Width = static_cast<float>(m_pen.width);
  m_pen.cmyk = static_cast<int32_t>(VltRgbToCmyk(m_pen.color));
  m_pen.source = kStateFromGdi;
  return previous;
}

std::optional<Brush> VltGdiDraw::SelectBrush(const std::optional<Brush>& brush) {
  if (!brush) return m_brushObject;
  std::optional<Brush> previous = m_brushObject;
  m_brushObject = brush;
  const LogBrush& log = brush->Log();
  m_brush.style = log.style;
  m_brush.hatch = log.hatch;
  m_brush.color = log.color;
  m_brush.cmyk = static_cast<int32_t>(VltRgbToCmyk(log.color));
  m_brush.brush = PolBrush();
  m_brush.brush.Color = log.color;
  uint8_t pattern = PolBrush::kSolid;
  if (log.style == BS_NULL) {
    pattern = PolBrush::kHollow;
  } else if (log.style == BS_HATCHED) {
    switch (log.hatch) {
      case HS_HORIZONTAL:
        pattern = 6;
        break;
      case HS_VERTICAL:
        pattern = 7;
        break;
      case HS_FDIAGONAL:
        pattern = 5;
        break;
      case HS_BDIAGONAL:
        pattern = 2;
        break;
      case HS_CROSS:
        pattern = 3;
        break;
      case HS_DIAGCROSS:
        pattern = 4;
        break;
      default:
        break;
    }
  }
  m_brush.brush.Pattern = pattern;
  m_brush.source = kStateFromGdi;
  return previous;
}

std::optional<Font> VltGdiDraw::SelectFont(const std::optional<Font>& font) {
  if (!font) return m_fontObject;
  std::optional<Font> previous = m_fontObject;
  m_fontObject = font;
  const LOGFONTW& lf = font->Log();
  m_font.height = std::abs(static_cast<double>(lf.lfHeight)) * 25.4 / Dpi();
  m_font.width = lf.lfWidth > 0 ? lf.lfWidth * 25.4 / Dpi() : 0.7 * m_font.height;
  m_font.face = lf.lfFaceName;
  m_font.logFont = lf;
  m_font.escapement = lf.lfEscapement / 10.0;
  m_font.valid = 1;
  return previous;
}

VltGdiObject VltGdiDraw::SelectStockObject(int id) {
  auto wrap = [](auto previous) -> VltGdiObject {
    if (previous) return *previous;
    return std::monostate{};
  };
  switch (id) {
    case kWhiteBrush:
      return wrap(SelectBrush(Stock::WhiteBrush()));
    case kNullBrush:
      return wrap(SelectBrush(Stock::NullBrush()));
    case kBlackPen:
      return wrap(SelectPen(Stock::BlackPen()));
    case kNullPen:
      return wrap(SelectPen(Stock::NullPen()));
    case kSystemFont:
      return wrap(SelectFont(Stock::SystemFont()));
    default:
      return std::monostate{};
  }
}

// ---- polylines and clipping

void VltGdiDraw::DrawPolyline(const _FPOINT* points, int count) {
  if (m_pen.style == PS_NULL || !points || count <= 0) return;
  if (!m_clipping) {
    OutputPolyline(points, count, m_pen);
    return;
  }
  m_hasLast = false;
  m_buffer.clear();
  for (int i = 0; i + 1 < count; ++i) ClipSegment(points[i], points[i + 1]);
  FlushPolyline();
}

void VltGdiDraw::DrawPolyPolyline(const _FPOINT* points, const int* counts, int n) {
  if (!points || !counts) return;
  for (int i = 0; i < n; ++i) {
    if (counts[i] < 0) return;
    DrawPolyline(points, counts[i]);
    points += counts[i];
  }
}

void VltGdiDraw::StartPolyline(const _FPOINT& p) {
  FlushPolyline();
  m_buffer.push_back(p);
}

void VltGdiDraw::FlushPolyline() {
  if (m_buffer.size() >= 2) OutputPolyline(m_buffer.data(), static_cast<int>(m_buffer.size()), m_pen);
  m_buffer.clear();
}

void VltGdiDraw::AddPiece(const _FPOINT& a, const _FPOINT& b) {
  if (!m_hasLast || KwPointDiffers(a, m_last)) StartPolyline(a);
  m_buffer.push_back(b);
  m_last = b;
  m_hasLast = true;
}

void VltGdiDraw::ClipSegment(const _FPOINT& a, const _FPOINT& b) {
  if (KwPointEquals(a, b)) return;
  unsigned ca = PointRectOutcode(a, m_clip), cb = PointRectOutcode(b, m_clip);
  if (ca == 0 && cb == 0) {
    AddPiece(a, b);
    return;
  }
  if (ca & cb) return;
  _FPOINT p = a, q = b;
  unsigned cp = ca, cq = cb;
  int swaps = 0;
  if (cp == 0) {
    std::swap(p, q);
    std::swap(cp, cq);
    ++swaps;
  }
  const _FRECT& r = m_clip;
  for (int round = 0; round < 4; ++round) {
    // Move p onto the edge of its lowest outside bit.
    if (cp & kOutLeft) {
      if (q.x == p.x) return;
      p.y += (q.y - p.y) * (r.minx - p.x) / (q.x - p.x), p.x = r.minx;
    } else if (cp & kOutRight) {
      if (q.x == p.x) return;
      p.y += (q.y - p.y) * (r.maxx - p.x) / (q.x - p.x), p.x = r.maxx;
    } else if (cp & kOutBelow) {
      if (q.y == p.y) return;
      p.x += (q.x - p.x) * (r.miny - p.y) / (q.y - p.y), p.y = r.miny;
    } else if (cp & kOutAbove) {
      if (q.y == p.y) return;
      p.x += (q.x - p.x) * (r.maxy - p.y) / (q.y - p.y), p.y = r.maxy;
    }
    cp = PointRectOutcode(p, r);
    if (cp == 0 && cq == 0) {
      if (KwPointEquals(p, q)) return;
      if (swaps % 2 == 0)
        AddPiece(p, q);
      else
        AddPiece(q, p);
      return;
    }
    if (cp & cq) return;
    if (cp == 0) {
      std::swap(p, q);
      std::swap(cp, cq);
      ++swaps;
    }
  }
}

// ---- areas

void VltGdiDraw::DrawPolygon(const _FPOINT* points, int count, const void* data) {
  if (!points || count <= 0) return;
  if (m_clipping) {
    // Drop only a polygon whose bounds miss the clip rectangle: one that surrounds the
    // rectangle with every vertex outside still covers it.
    _FRECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) box.Union(_FRECT{points[i].x, points[i].y, points[i].x, points[i].y});
    if (RectOutsideRect(box, m_clip)) return;
  }
  if (m_brush.style != BS_NULL) FillPolygon(points, count, data, m_brush);
  if (m_pen.style != PS_NULL) OutlinePolygon(points, count, data, m_pen);
}

void VltGdiDraw::DrawCircle(const _FPOINT& centre, double radius) {
  if (m_brush.style != BS_NULL) FillCircle(centre, radius, m_brush);
  if (m_pen.style != PS_NULL) OutlineCircle(centre, radius, m_pen);
}

void VltGdiDraw::DrawEllipse(double x1, double y1, double x2, double y2) {
  if (m_clipping && (RectOutcode(x1, y1, m_clip) & RectOutcode(x2, y2, m_clip))) return;
  const _FPOINT c((x1 + x2) / 2, (y1 + y2) / 2);
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  if (std::fabs(w - h) > 1e-6) {
    KwArray<_FPOINT> pts;
    const _FPOINT a(x2, c.y), b(c.x, y2);
    EllipsePoints(c, a, b, a, 0, 0, pts);
    DrawPolygon(pts.GetData(), static_cast<int>(pts.GetSize()));
    return;
  }
  const double d = std::hypot(x2 - x1, y2 - y1);
  DrawCircle(c, d / std::sqrt(2.0) / 2);
}

void VltGdiDraw::DrawEllipseOnAxes(const _FPOINT& c, const _FPOINT& p1, const _FPOINT& p2) {
  const double r1 = KwDistance2D(c, p2), r2 = KwDistance2D(c, p1);
  if (std::fabs(r1 - r2) > 1e-6) {
    KwArray<_FPOINT> pts;
    EllipsePoints(c, p1, p2, p1, 0, 0, pts);
    DrawPolygon(pts.GetData(), static_cast<int>(pts.GetSize()));
    return;
  }
  DrawCircle(c, r2);
}

void VltGdiDraw::DrawPie(const _FRECT& rect, const _FPOINT& start, const _FPOINT& end, const _FPOINT& middle) {
  const _FPOINT c = rect.GetCenter();
  const double width = rect.maxx - rect.minx, height = rect.maxy - rect.miny;
  const _FPOINT a(c.x + width / 2, c.y), b(c.x, c.y + height / 2);
  int direction = m_pieDirection == 1 ? -1 : 1;
  KwArray<_FPOINT> arc;
  EllipseArcPoints3(c, a, b, start, end, middle, 0, arc, &direction);
  std::vector<_FPOINT> pts;
  pts.reserve(static_cast<size_t>(arc.GetSize()) + 2);
  pts.push_back(c);
  for (intptr_t i = 0; i < arc.GetSize(); ++i) pts.push_back(arc[i]);
  pts.push_back(c);
  DrawPolygon(pts.data(), static_cast<int>(pts.size()));
}

int VltGdiDraw::DrawPatternPolyline(const _FPOINT*, int, const ArcPen&, double, double) { return 1; }
