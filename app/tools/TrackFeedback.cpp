#include "app/tools/TrackFeedback.h"

#include <algorithm>
#include <memory>

#include "platform/gfx/DC.h"

TrackFigure TrackFigure::Lines(std::vector<POINT> points, std::vector<int32_t> counts, uint32_t style,
                               int32_t width, COLORREF color) {
  TrackFigure f;
  f.kind = Kind::kLines;
  f.points = std::move(points);
  f.counts = std::move(counts);
  f.penStyle = style;
  f.penWidth = width;
  f.xorColor = color;
  return f;
}

TrackFigure TrackFigure::Polygon(std::vector<POINT> points, uint32_t style, int32_t width, COLORREF color) {
  TrackFigure f;
  f.kind = Kind::kPolygon;
  f.points = std::move(points);
  f.penStyle = style;
  f.penWidth = width;
  f.xorColor = color;
  return f;
}

TrackFigure TrackFigure::Outline(Kind kind, const RECT& box, uint32_t style, int32_t width, COLORREF color) {
  TrackFigure f;
  f.kind = kind;
  f.box = box;
  f.penStyle = style;
  f.penWidth = width;
  f.xorColor = color;
  return f;
}

TrackFigure TrackFigure::DragFrame(const RECT& box, int32_t frameWidth) {
  TrackFigure f;
  f.kind = Kind::kDragFrame;
  f.box = box;
  f.frameWidth = frameWidth;
  f.xorColor = 0xFFFFFF;
  return f;
}

bool TrackFeedback::Toggle(const TrackFigure& figure) {
  ++m_serial;
  auto it = std::find(m_figures.begin(), m_figures.end(), figure);
  if (it != m_figures.end()) {
    m_figures.erase(it);
    return false;
  }
  m_figures.push_back(figure);
  return true;
}

bool TrackFeedback::Contains(const TrackFigure& figure) const {
  return std::find(m_figures.begin(), m_figures.end(), figure) != m_figures.end();
}

void TrackFeedback::Clear() {
  ++m_serial;
  m_figures.clear();
}

void TrackFeedback::Restore(std::vector<TrackFigure> figures) {
  ++m_serial;
  m_figures = std::move(figures);
}

void TrackFeedback::XorOnto(gfx::Bitmap& picture) const {
  for (const TrackFigure& f : m_figures) TrackXorFigure(picture, f);
}

namespace {

// The pixels a figure may touch, before clamping to the picture.
RECT FigureBounds(const TrackFigure& f) {
  const int32_t m = std::max(1, f.penWidth) + 1;
  if (f.kind == TrackFigure::Kind::kLines || f.kind == TrackFigure::Kind::kPolygon) {
    if (f.points.empty()) return RECT{};
    RECT r{f.points[0].x, f.points[0].y, f.points[0].x, f.points[0].y};
    for (const POINT& p : f.points) {
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x);
      r.bottom = std::max(r.bottom, p.y);
    }
    return RECT{r.left - m, r.top - m, r.right + m + 1, r.bottom + m + 1};
  }
  if (f.kind == TrackFigure::Kind::kDragFrame) return f.box;
  return RECT{f.box.left - m, f.box.top - m, f.box.right + m, f.box.bottom + m};
}

// COLORREF 0x00BBGGRR as the 0x00RRGGBB of a Cairo pixel word.
uint32_t CairoRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

void TrackXorFigure(gfx::Bitmap& picture, const TrackFigure& f) {
  if (picture.IsNull() || picture.Format() == gfx::BitmapFormat::Mono) return;
  RECT b = FigureBounds(f);
  b.left = std::max<int32_t>(b.left, 0);
  b.top = std::max<int32_t>(b.top, 0);
  b.right = std::min<int32_t>(b.right, picture.Width());
  b.bottom = std::min<int32_t>(b.bottom, picture.Height());
  const int w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;

  // The figure's pixels: drawn in black on a white mask of its bounds with the device
  // context's own pens, so dots, widths and ellipses come out as every other drawing does.
  auto mask = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  mask->Fill(0xFFFFFF);
  {
    gfx::CairoDC dc(mask);
    dc.SelectObject(gfx::Pen::Create(f.penStyle, f.penWidth, 0));
    dc.SelectObject(gfx::Stock::NullBrush());
    const int dx = -b.left, dy = -b.top;
    std::vector<POINT> pts(f.points);
    for (POINT& p : pts) p = POINT{p.x + dx, p.y + dy};
    switch (f.kind) {
      case TrackFigure::Kind::kLines: {
        size_t at = 0;
        for (int32_t n : f.counts) {
          if (n <= 0 || at + size_t(n) > pts.size()) break;
          dc.Polyline(pts.data() + at, n);
          at += size_t(n);
        }
        break;
      }
      case TrackFigure::Kind::kPolygon:
        if (!pts.empty()) dc.Polygon(pts.data(), int(pts.size()));
        break;
      case TrackFigure::Kind::kEllipse:
        dc.Ellipse(f.box.left + dx, f.box.top + dy, f.box.right + dx, f.box.bottom + dy);
        break;
      case TrackFigure::Kind::kRectangle:
        dc.Rectangle(f.box.left + dx, f.box.top + dy, f.box.right + dx, f.box.bottom + dy);
        break;
      case TrackFigure::Kind::kDragFrame: {
        const RECT outer{f.box.left + dx, f.box.top + dy, f.box.right + dx, f.box.bottom + dy};
        const RECT inner{outer.left + f.frameWidth, outer.top + f.frameWidth, outer.right - f.frameWidth,
                         outer.bottom - f.frameWidth};
        gfx::Region frame = gfx::Region::FromRect(outer);
        if (inner.right > inner.left && inner.bottom > inner.top)
          frame.Combine(gfx::Region::Combined(gfx::Region::FromRect(inner), gfx::Region::FromRect(outer), gfx::RGN_AND),
                        gfx::RGN_XOR);
        dc.FillRgn(frame, gfx::Stock::BlackBrush());
        break;
      }
    }
  }
  mask->MarkDirty();
  cairo_surface_flush(mask->Surface());
  cairo_surface_flush(picture.Surface());
  const uint32_t rgb = CairoRgb(f.xorColor);
  const bool halftone = f.kind == TrackFigure::Kind::kDragFrame;
  const uint8_t* maskData = mask->Data();
  uint8_t* data = picture.Data();
  for (int y = 0; y < h; ++y) {
    const auto* m = reinterpret_cast<const uint32_t*>(maskData + size_t(y) * size_t(mask->Stride()));
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y + b.top) * size_t(picture.Stride()));
    for (int x = 0; x < w; ++x) {
      if ((m[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      // The halftone brush is a checkerboard anchored at the device origin: it inverts every
      // other pixel.
      if (halftone && ((x + b.left + y + b.top) & 1)) continue;
      row[x + b.left] ^= rgb;
    }
  }
  picture.MarkDirty();
}

gfx::Bitmap TrackComposePicture(const gfx::Bitmap& base, const TrackFeedback& feedback) {
  gfx::Bitmap picture = base.Clone();
  feedback.XorOnto(picture);
  return picture;
}
