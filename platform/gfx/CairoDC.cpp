#include <cairo-pdf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/gfx/DC.h"

namespace gfx {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool IsWhiteish(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128; }

// A ternary raster operation on 24-bit colours, bit by bit: the operation code's bit
// (p << 2 | s << 1 | d) gives the result for each combination of pattern, source and
// destination bits.
uint32_t ApplyRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {  // the common codes directly: the same bits as the general form below
    case 0xCC: return s & 0xFFFFFF;
    case 0x88: return s & d & 0xFFFFFF;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x33: return ~s & 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0xF0: return p & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    case 0xC0: return p & s & 0xFFFFFF;
    case 0xAA: return d & 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    const uint32_t mp = (i & 4) ? p : ~p, ms = (i & 2) ? s : ~s, md = (i & 1) ? d : ~d;
    r |= mp & ms & md;
  }
  return r & 0xFFFFFF;
}

uint8_t RopCode(uint32_t rop) { return static_cast<uint8_t>(rop >> 16); }
bool RopUsesSource(uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }
bool RopUsesPattern(uint8_t c) { return ((c >> 4) & 0x0F) != (c & 0x0F); }

COLORREF FromRaw(uint32_t raw) { return RGB((raw >> 16) & 255, (raw >> 8) & 255, raw & 255); }
uint32_t ToRaw(COLORREF c) { return 0xFF000000 | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

COLORREF ReadDest(const Bitmap& b, int x, int y) {
  if (b.Format() == BitmapFormat::Mono) return b.GetBit(x, y) ? 0xFFFFFF : 0;
  return FromRaw(b.RawPixel(x, y));
}

void WriteDest(Bitmap& b, int x, int y, COLORREF c) {
  if (b.Format() == BitmapFormat::Mono) b.SetBit(x, y, c == 0xFFFFFF);
  else b.SetRawPixel(x, y, ToRaw(c));
}

// Fixed pixel dash arrays of the cosmetic styles, and the geometric ones in pen widths.
std::vector<double> DashesFor(const LogPen& p, double width, bool cosmetic) {
  switch (p.style & PS_STYLE_MASK) {
    case PS_DASH: return cosmetic ? std::vector<double>{18, 6} : std::vector<double>{3 * width, width};
    case PS_DOT: return cosmetic ? std::vector<double>{3, 3} : std::vector<double>{width, width};
    case PS_DASHDOT:
      return cosmetic ? std::vector<double>{9, 6, 3, 6} : std::vector<double>{3 * width, width, width, width};
    case PS_DASHDOTDOT:
      return cosmetic ? std::vector<double>{9, 3, 3, 3, 3, 3}
                      : std::vector<double>{3 * width, width, width, width, width, width};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
      std::vector<double> d(p.dashes.begin(), p.dashes.end());
      double sum = 0;
      for (double v : d) sum += v;
      if (sum <= 0) return {};
      if (d.size() % 2) d.insert(d.end(), d.begin(), d.end());
      return d;
    }
    default: return {};
  }
}

}  // namespace

// Sets up one primitive: saves the Cairo state, applies the device scale, the clip and
// the world transform, and restores everything when it goes.
class CairoDC::Scope {
 public:
  explicit Scope(CairoDC& dc, bool transform = true) : m_cr(dc.m_cr) {
    dc.InstallClip();
    cairo_save(m_cr);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    if (dc.m_state.clip) cairo_new_path(m_cr);
    cairo_get_matrix(m_cr, &m_device);
    if (transform && !dc.m_state.transform.IsIdentity()) {
      const Xform& x = dc.m_state.transform;
      cairo_matrix_t m;
      cairo_matrix_init(&m, x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
      cairo_transform(m_cr, &m);
    }
  }
  ~Scope() { cairo_restore(m_cr); }
  // Back to device pixels (cosmetic pens are one device pixel whatever the transform).
  void DeviceSpace() { cairo_set_matrix(m_cr, &m_device); }

 private:
  cairo_t* m_cr;
  cairo_matrix_t m_device;
};

// Setting up a clip of many rectangles costs Cairo more than most primitives drawn inside
// it, so the clip stays installed in the context's outer state until the selected clip
// changes; each primitive's own state is saved on top of it.
void CairoDC::InstallClip() {
  const std::optional<Region>& want = m_state.clip;
  if (want.has_value() == m_installedClip.has_value() && (!want || *want == *m_installedClip)) return;
  cairo_reset_clip(m_cr);
  if (want) {
    const cairo_antialias_t aa = cairo_get_antialias(m_cr);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(m_cr);
    for (const RECT& r : want->Rects()) cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(m_cr);
    cairo_set_antialias(m_cr, aa);
  }
  m_installedClip = want;
}

CairoDC::CairoDC(std::shared_ptr<Bitmap> bitmap, int dpi) : DC(dpi) {
  if (!bitmap) bitmap = std::make_shared<Bitmap>(1, 1, BitmapFormat::Mono);
  m_bitmap = std::move(bitmap);
  Attach(m_bitmap->Surface(), m_bitmap->Width(), m_bitmap->Height());
}

CairoDC::CairoDC(cairo_surface_t* surface, int widthPx, int heightPx, int dpi) : DC(dpi) {
  Attach(surface, widthPx, heightPx);
  cairo_scale(m_cr, 72.0 / dpi, 72.0 / dpi);
  cairo_get_matrix(m_cr, &m_base);
}

CairoDC::~CairoDC() {
  if (m_cr) cairo_destroy(m_cr);
}

void CairoDC::Attach(cairo_surface_t* surface, int w, int h) {
  m_layouts.Clear();
  m_installedClip.reset();
  if (m_cr) cairo_destroy(m_cr);
  m_surface = surface;
  m_cr = cairo_create(surface);
  cairo_matrix_init_identity(&m_base);
  m_width = w;
  m_height = h;
}

std::shared_ptr<Bitmap> CairoDC::SelectBitmap(std::shared_ptr<Bitmap> bitmap) {
  if (!m_bitmap || !bitmap || bitmap->IsNull()) return nullptr;  // only memory contexts select bitmaps
  auto previous = std::move(m_bitmap);
  m_bitmap = std::move(bitmap);
  Attach(m_bitmap->Surface(), m_bitmap->Width(), m_bitmap->Height());
  return previous;
}

std::unique_ptr<DC> CairoDC::CreateCompatibleDC() const { return std::make_unique<CairoDC>(nullptr, m_dpi); }

void CairoDC::SetColor(COLORREF c) {
  if (IsMono()) {
    // A one-bit surface holds only coverage: white sets bits, everything else clears them.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(m_cr, 0, 0, 0, IsWhiteish(c) ? 1 : 0);
    return;
  }
  cairo_set_source_rgb(m_cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Tiles of hatch and pattern brushes are anchored to the device origin (plus the brush
// origin), whatever the transform.
bool CairoDC::SetBrushSource(const LogBrush& b) {
  if (b.style == BS_NULL) return false;
  if (b.style == BS_SOLID || IsMono()) {
    SetColor(b.color);
    return true;
  }
  Bitmap tile;
  if (b.style == BS_HATCHED) {
    tile = Bitmap(8, 8, BitmapFormat::Argb32);
    const uint8_t* rows = HatchTile(b.hatch);
    const uint32_t bk = m_state.bkMode == OPAQUE ? ToRaw(m_state.bkColor) : 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tile.SetRawPixel(x, y, ((rows[y] >> (7 - x)) & 1) ? ToRaw(b.color) : bk);
  } else if (b.pattern && b.pattern->Format() == BitmapFormat::Mono) {
    const Bitmap& p = *b.pattern;
    tile = Bitmap(p.Width(), p.Height(), BitmapFormat::Rgb24);
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x)
        tile.SetRawPixel(x, y, ToRaw(p.GetBit(x, y) ? m_state.bkColor : m_state.textColor));
  } else if (b.pattern) {
    tile = b.pattern->Clone();
  } else {
    return false;
  }
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile.Surface());
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -m_state.brushOrg.x, -m_state.brushOrg.y);
  cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(m_cr, pat);
  cairo_pattern_destroy(pat);
  return true;
}

COLORREF CairoDC::BrushPixel(int x, int y) const {
  const LogBrush& b = m_state.brush.Log();
  const int tx = x - m_state.brushOrg.x, ty = y - m_state.brushOrg.y;
  if (b.style == BS_HATCHED) {
    const uint8_t* rows = HatchTile(b.hatch);
    const bool ink = (rows[((ty % 8) + 8) % 8] >> (7 - ((tx % 8) + 8) % 8)) & 1;
    return ink ? b.color : m_state.bkColor;
  }
  if ((b.style == BS_PATTERN || b.style == BS_DIBPATTERNPT) && b.pattern && !b.pattern->IsNull()) {
    const Bitmap& p = *b.pattern;
    const int px = ((tx % p.Width()) + p.Width()) % p.Width(), py = ((ty % p.Height()) + p.Height()) % p.Height();
    if (p.Format() == BitmapFormat::Mono) return p.GetBit(px, py) ? m_state.bkColor : m_state.textColor;
    return p.GetPixel(px, py);
  }
  return b.style == BS_NULL ? 0 : b.color;
}

// Strokes the current path with the selected pen; the path is cleared either way.
bool CairoDC::StrokeCurrentPath() {
  const Pen& pen = m_state.pen;
  if (pen.IsNull()) {
    cairo_new_path(m_cr);
    return true;
  }
  const LogPen& lp = pen.Log();
  const bool geometric = pen.IsGeometric();
  if (!geometric) {
    // One device pixel wide, whatever the transform (Cairo keeps the path in device space).
    cairo_set_matrix(m_cr, &m_base);
    cairo_set_line_width(m_cr, 1);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
  } else {
    cairo_set_line_width(m_cr, std::max(1, lp.width));
    SetCapsAndJoins(m_cr, lp.style);
    cairo_set_miter_limit(m_cr, 10);
  }
  const std::vector<double> dashes = DashesFor(lp, std::max(1, lp.width), !geometric);
  if (!dashes.empty()) cairo_set_dash(m_cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  if (!dashes.empty() && m_state.bkMode == OPAQUE && !geometric) {
    // Opaque mode fills the gaps of styled lines with the background colour.
    cairo_path_t* path = cairo_copy_path(m_cr);
    cairo_save(m_cr);
    cairo_set_dash(m_cr, nullptr, 0, 0);
    SetColor(m_state.bkColor);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
    cairo_append_path(m_cr, path);
    cairo_path_destroy(path);
  }
  LogBrush b = lp.brush;
  if (!geometric) b.style = BS_SOLID;
  if (!SetBrushSource(b)) SetColor(b.color);
  cairo_stroke(m_cr);
  return true;
}

namespace {
void AddPoly(cairo_t* cr, const POINT* pts, int n, double off, bool close) {
  if (n <= 0) return;
  cairo_move_to(cr, pts[0].x + off, pts[0].y + off);
  for (int i = 1; i < n; ++i) cairo_line_to(cr, pts[i].x + off, pts[i].y + off);
  if (close) cairo_close_path(cr);
}

double StrokeOffset(const Pen& pen) {
  const int w = pen.IsGeometric() ? pen.Log().width : 1;
  return (w % 2) ? 0.5 : 0.0;
}

}  // namespace

bool CairoDC::LineTo(int x, int y) {
  POINT pts[2] = {m_state.current, POINT{x, y}};
  m_state.current = POINT{x, y};
  return Polyline(pts, 2);
}

bool CairoDC::DirectArea(RECT& box) const {
  if (!m_bitmap || m_bitmap->Format() == BitmapFormat::Mono || m_bitmap->Surface() != m_surface ||
      !m_state.transform.IsIdentity())
    return false;
  box = RECT{0, 0, m_width, m_height};
  if (m_state.clip) {
    auto* clip = const_cast<pixman_region32_t*>(m_state.clip->Native());
    if (pixman_region32_n_rects(clip) > 1) return false;
    const pixman_box32_t* e = pixman_region32_extents(clip);
    box = RECT{std::max(box.left, e->x1), std::max(box.top, e->y1), std::min(box.right, e->x2),
               std::min(box.bottom, e->y2)};
  }
  return true;
}

bool CairoDC::IsThinSolid(const Pen& pen) {
  return pen.IsNull() || (!pen.IsGeometric() && (pen.Log().style & PS_STYLE_MASK) == PS_SOLID);
}

void CairoDC::FillSpans(FillMode mode, COLORREF colour, const RECT& box) {
  if (m_spans.Empty() || box.left >= box.right || box.top >= box.bottom) return;
  uint8_t* data = m_bitmap->Data();  // flushes what Cairo has pending
  const size_t stride = static_cast<size_t>(m_bitmap->Stride());
  const uint32_t raw = ToRaw(colour);
  int left = box.right, top = box.bottom, right = box.left, bottom = box.top;
  m_spans.Sweep(mode, box.left, box.top, box.right, box.bottom, [&](int y, int x0, int x1) {
    auto* row = reinterpret_cast<uint32_t*>(data + stride * static_cast<size_t>(y));
    std::fill(row + x0, row + x1, raw);
    left = std::min(left, x0), right = std::max(right, x1);
    top = std::min(top, y), bottom = std::max(bottom, y + 1);
  });
  if (right > left) cairo_surface_mark_dirty_rectangle(m_surface, left, top, right - left, bottom - top);
}

bool CairoDC::Polyline(const POINT* pts, int count) {
  if (!pts || count < 2) return false;
  return PolyPolyline(pts, &count, 1);
}

bool CairoDC::PolyPolyline(const POINT* pts, const int* counts, int polylines) {
  if (!pts || !counts || polylines <= 0) return false;
  RECT box;
  if (IsThinSolid(m_state.pen) && DirectArea(box)) {
    if (m_state.pen.IsNull()) return true;
    m_spans.Clear();
    const POINT* p = pts;
    for (int i = 0; i < polylines; ++i) {
      if (counts[i] >= 2) m_spans.AddThinPolyline(p, counts[i], false);
      p += std::max(0, counts[i]);
    }
    FillSpans(WINDING, m_state.pen.Log().brush.color, box);
    return true;
  }
  Scope s(*this);
  const double off = StrokeOffset(m_state.pen);
  const POINT* p = pts;
  for (int i = 0; i < polylines; ++i) {
    if (counts[i] >= 2) AddPoly(m_cr, p, counts[i], off, false);
    p += std::max(0, counts[i]);
  }
  return StrokeCurrentPath();
}

// Fills the current path with the brush, then strokes the stroke path built by `outline`.
template <class Outline>
static bool FillThenStroke(CairoDC& dc, cairo_t* cr, bool fill, const std::function<bool()>& setBrush, FillMode mode,
                           const Pen& pen, Outline outline) {
  (void)dc;
  if (fill && setBrush()) {
    cairo_set_fill_rule(cr, mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  if (pen.IsNull()) return true;
  outline(StrokeOffset(pen));
  return true;
}

bool CairoDC::Polygon(const POINT* pts, int count) {
  if (!pts || count < 2) return false;
  return PolyPolygon(pts, &count, 1);
}

bool CairoDC::PolyPolygon(const POINT* pts, const int* counts, int polygons) {
  if (!pts || !counts || polygons <= 0) return false;
  RECT box;
  const LogBrush& brush = m_state.brush.Log();
  if ((brush.style == BS_SOLID || brush.style == BS_NULL) && IsThinSolid(m_state.pen) && DirectArea(box)) {
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0 ? brush.style == BS_NULL : m_state.pen.IsNull()) continue;
      m_spans.Clear();
      const POINT* p = pts;
      for (int i = 0; i < polygons; ++i) {
        if (counts[i] >= 2) {
          if (pass == 0)
            m_spans.AddPolygon(p, counts[i]);
          else
            m_spans.AddThinPolyline(p, counts[i], true);
        }
        p += std::max(0, counts[i]);
      }
      if (pass == 0)
        FillSpans(m_state.polyFillMode == WINDING ? WINDING : ALTERNATE, brush.color, box);
      else
        FillSpans(WINDING, m_state.pen.Log().brush.color, box);
    }
    return true;
  }
  Scope s(*this);
  auto build = [&](double off) {
    const POINT* p = pts;
    for (int i = 0; i < polygons; ++i) {
      if (counts[i] >= 2) AddPoly(m_cr, p, counts[i], off, true);
      p += std::max(0, counts[i]);
    }
  };
  build(0);
  FillThenStroke(*this, m_cr, true, [&] { return SetBrushSource(m_state.brush.Log()); }, m_state.polyFillMode,
                 m_state.pen, build);
  return StrokeCurrentPath();
}

bool CairoDC::Rectangle(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Scope s(*this);
  // Without a pen the filled area is one pixel smaller, as the original platform draws it.
  // Sizes in doubles: the corners may lie at the ends of the int range.
  const double w = double(right) - left, h = double(bottom) - top;
  const int shrink = m_state.pen.IsNull() ? 1 : 0;
  cairo_rectangle(m_cr, left, top, w - shrink, h - shrink);
  FillThenStroke(*this, m_cr, true, [&] { return SetBrushSource(m_state.brush.Log()); }, ALTERNATE, m_state.pen,
                 [&](double off) { cairo_rectangle(m_cr, left + off, top + off, w - 1, h - 1); });
  return StrokeCurrentPath();
}

namespace {
void EllipsePath(cairo_t* cr, double l, double t, double r, double b) {
  if (r - l <= 0 || b - t <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, (l + r) / 2, (t + b) / 2);
  cairo_scale(cr, (r - l) / 2, (b - t) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}
}  // namespace

bool CairoDC::Ellipse(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Scope s(*this);
  EllipsePath(m_cr, left, top, right, bottom);
  FillThenStroke(*this, m_cr, true, [&] { return SetBrushSource(m_state.brush.Log()); }, ALTERNATE, m_state.pen,
                 [&](double off) {
                   const double in = m_state.pen.IsGeometric() ? m_state.pen.Log().width / 2.0 : off;
                   EllipsePath(m_cr, left + in, top + in, right - in, bottom - in);
                 });
  return StrokeCurrentPath();
}

bool CairoDC::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 2 || bottom - top < 2) return false;
  Scope s(*this);
  auto path = [&](double in) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0 - in, ry = (bottom - top) / 2.0 - in;
    if (rx <= 0 || ry <= 0) return;
    // Counter-clockwise on the screen (y down) from the radial through (x1, y1) to (x2, y2).
    const double a1 = std::atan2((y1 - cy) / ry, (x1 - cx) / rx), a2 = std::atan2((y2 - cy) / ry, (x2 - cx) / rx);
    cairo_save(m_cr);
    cairo_translate(m_cr, cx, cy);
    cairo_scale(m_cr, rx, ry);
    cairo_move_to(m_cr, 0, 0);
    cairo_arc_negative(m_cr, 0, 0, 1, a1, a2 >= a1 ? a2 - 2 * kPi : a2);
    cairo_close_path(m_cr);
    cairo_restore(m_cr);
  };
  path(0);
  FillThenStroke(*this, m_cr, true, [&] { return SetBrushSource(m_state.brush.Log()); }, ALTERNATE, m_state.pen,
                 [&](double off) { path(m_state.pen.IsGeometric() ? m_state.pen.Log().width / 2.0 : off); });
  return StrokeCurrentPath();
}

COLORREF CairoDC::SetPixel(int x, int y, COLORREF c) {
  c &= 0xFFFFFF;
  Scope s(*this);
  cairo_rectangle(m_cr, x, y, 1, 1);
  SetColor(c);
  cairo_fill(m_cr);
  return IsMono() ? (IsWhiteish(c) ? 0xFFFFFF : 0) : c;
}

COLORREF CairoDC::GetPixel(int x, int y) const {
  if (!m_bitmap || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  if (!m_state.transform.IsIdentity()) {
    const Xform& t = m_state.transform;
    const double dx = x * t.m11 + y * t.m21 + t.dx, dy = x * t.m12 + y * t.m22 + t.dy;
    x = static_cast<int>(std::floor(dx));
    y = static_cast<int>(std::floor(dy));
  }
  cairo_surface_flush(m_surface);
  return ReadDest(*m_bitmap, x, y);
}

bool CairoDC::FillRgn(const Region& rgn, const Brush& brush) {
  Scope s(*this, false);
  for (const RECT& r : rgn.Rects()) cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (!SetBrushSource(brush.Log())) {
    cairo_new_path(m_cr);
    return true;
  }
  cairo_fill(m_cr);
  return true;
}

bool CairoDC::DeviceRect(int& x, int& y, int& w, int& h) const {
  const Xform& t = m_state.transform;
  if (t.IsIdentity()) return true;
  if (t.m12 != 0 || t.m21 != 0) return false;
  const double x0 = x * t.m11 + t.dx, y0 = y * t.m22 + t.dy;
  const double x1 = (static_cast<double>(x) + w) * t.m11 + t.dx, y1 = (static_cast<double>(y) + h) * t.m22 + t.dy;
  // A device rectangle the int range cannot hold is not drawn pixel by pixel.
  constexpr double kLimit = 1 << 30;
  for (double v : {x0, x1, y0, y1})
    if (!(std::fabs(v) < kLimit)) return false;
  x = static_cast<int>(std::lround(std::min(x0, x1)));
  y = static_cast<int>(std::lround(std::min(y0, y1)));
  w = static_cast<int>(std::lround(std::max(x0, x1))) - x;
  h = static_cast<int>(std::lround(std::max(y0, y1))) - y;
  return true;
}

const std::vector<RECT>& CairoDC::RasterArea(int x, int y, int w, int h) {
  m_area.clear();
  const RECT r{std::max(x, 0), std::max(y, 0), std::min(x + w, m_width), std::min(y + h, m_height)};
  if (r.left >= r.right || r.top >= r.bottom) return m_area;
  if (!m_state.clip) {
    m_area.push_back(r);
    return m_area;
  }
  Region area = Region::FromRect(r.left, r.top, r.right, r.bottom);
  area.Combine(*m_state.clip, RGN_AND);
  m_area = area.Rects();
  return m_area;
}

template <class SourceFn>
bool CairoDC::RasterLoop(int x, int y, int w, int h, uint32_t rop, SourceFn source, const Bitmap* mask, int mx, int my,
                         uint32_t backRop) {
  if (!m_bitmap || w <= 0 || h <= 0) return false;
  const std::vector<RECT>& area = RasterArea(x, y, w, h);
  Bitmap& dst = *m_bitmap;
  const bool mono = IsMono();
  // Colour destinations are read and written in place; the surface is marked dirty once.
  uint8_t* data = dst.Data();
  const size_t stride = static_cast<size_t>(dst.Stride());
  const uint8_t fore = RopCode(rop), back = RopCode(backRop);
  for (const RECT& r : area) {
    for (int py = r.top; py < r.bottom; ++py) {
      uint32_t* row = mono ? nullptr : reinterpret_cast<uint32_t*>(data + stride * py);
      for (int px = r.left; px < r.right; ++px) {
        const uint8_t code = (mask && !mask->GetBit(px - x + mx, py - y + my)) ? back : fore;
        const COLORREF s = RopUsesSource(code) ? source(px - x, py - y) : 0;
        if (s == CLR_INVALID) continue;  // outside the source: left as it is
        const COLORREF p = RopUsesPattern(code) ? BrushPixel(px, py) : 0;
        if (row) row[px] = ToRaw(ApplyRop3(code, p, s, FromRaw(row[px])));
        else WriteDest(dst, px, py, ApplyRop3(code, p, s, ReadDest(dst, px, py)));
      }
    }
  }
  cairo_surface_mark_dirty(m_surface);
  return true;
}

bool CairoDC::PatBlt(int x, int y, int w, int h, uint32_t rop) {
  if (w < 0) { x += w; w = -w; }
  if (h < 0) { y += h; h = -h; }
  if (!DeviceRect(x, y, w, h)) return false;
  if (m_bitmap) return RasterLoop(x, y, w, h, rop, [](int, int) { return COLORREF{0}; });
  Scope s(*this, false);
  cairo_rectangle(m_cr, x, y, w, h);
  switch (rop) {
    case PATCOPY:
      if (!SetBrushSource(m_state.brush.Log())) return true;
      break;
    case WHITENESS: SetColor(0xFFFFFF); break;
    case BLACKNESS: SetColor(0); break;
    default: cairo_new_path(m_cr); return false;  // a print surface cannot read its pixels back
  }
  cairo_fill(m_cr);
  return true;
}

COLORREF CairoDC::SourceColor(const Bitmap& bmp, const DC& src, int sx, int sy) const {
  if (sx < 0 || sy < 0 || sx >= bmp.Width() || sy >= bmp.Height()) return CLR_INVALID;
  const bool dstMono = IsMono();
  if (bmp.Format() == BitmapFormat::Mono) {
    const bool bit = bmp.GetBit(sx, sy);
    if (dstMono) return bit ? 0xFFFFFF : 0;
    // One-bit sources take the destination's text colour for 0 and background colour for 1.
    return bit ? m_state.bkColor : m_state.textColor;
  }
  // Block transfers copy colour bytes as they are; a fourth byte plays no part.
  const COLORREF c = FromRaw(bmp.RawPixel(sx, sy));
  if (dstMono) return c == src.GetBkColor() ? 0xFFFFFF : 0;  // the source's background colour becomes white
  return c;
}

bool CairoDC::CompositeSurface(int x, int y, int w, int h, cairo_surface_t* surf, double sx, double sy, double sw,
                               double sh, double alpha, cairo_operator_t op) {
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return false;
  Scope s(*this);
  cairo_rectangle(m_cr, x, y, w, h);
  cairo_clip(m_cr);
  cairo_translate(m_cr, x, y);
  cairo_scale(m_cr, w / sw, h / sh);
  cairo_set_source_surface(m_cr, surf, -sx, -sy);
  cairo_pattern_set_filter(cairo_get_source(m_cr),
                           m_state.stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_set_operator(m_cr, op);
  cairo_paint_with_alpha(m_cr, alpha);
  return true;
}

bool CairoDC::BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop) {
  return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {
// Nearest source index for destination index i of n over a source span of sn from s0.
// Computed wide and brought back into the int range: a source rectangle near the integer
// limits gives an index outside every bitmap, never an overflow.
inline int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
inline int NearestSource(int s0, int i, int n, int sn) {
  return ClampToInt(int64_t{s0} + static_cast<int64_t>(std::floor((i + 0.5) * sn / n)));
}
// The count of source rows a stretch reports.
inline int RowCount(int sh) { return sh == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(sh); }
}  // namespace

bool CairoDC::StretchBlt(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint32_t rop) {
  const uint8_t code = RopCode(rop);
  if (!RopUsesSource(code)) return PatBlt(x, y, w, h, rop);
  const Bitmap* sb = src.SelectedBitmap();
  if (!sb || sb->IsNull() || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
  int dx = x, dy = y, dw = w, dh = h;
  if (m_bitmap && dw > 0 && dh > 0 && DeviceRect(dx, dy, dw, dh)) {
    return RasterLoop(dx, dy, dw, dh, rop, [&](int i, int j) {
      return SourceColor(*sb, src, NearestSource(sx, i, dw, sw), NearestSource(sy, j, dh, sh));
    });
  }
  // Print surfaces (and rotated transforms) composite through Cairo: copies, inverted
  // copies, and AND / OR of masks by multiply / lighten, which agree with them for the
  // black-and-white masks these operations are used with.
  cairo_operator_t op;
  bool invert = false;
  switch (rop) {
    case SRCCOPY: op = CAIRO_OPERATOR_OVER; break;
    case NOTSRCCOPY: op = CAIRO_OPERATOR_OVER; invert = true; break;
    case SRCAND: op = CAIRO_OPERATOR_MULTIPLY; break;
    case SRCPAINT: op = CAIRO_OPERATOR_LIGHTEN; break;
    default: return false;
  }
  Bitmap tmp(sb->Width(), sb->Height(), BitmapFormat::Rgb24);
  if (tmp.IsNull()) return false;
  for (int j = 0; j < sb->Height(); ++j)
    for (int i = 0; i < sb->Width(); ++i) {
      const COLORREF c = SourceColor(*sb, src, i, j);
      tmp.SetRawPixel(i, j, ToRaw(invert ? (~c & 0xFFFFFF) : c));
    }
  return CompositeSurface(x, y, w, h, tmp.Surface(), sx, sy, sw, sh, 1.0, op);
}

bool CairoDC::MaskBlt(int x, int y, int w, int h, DC& src, int sx, int sy, const Bitmap& mask, int mx, int my,
                      uint32_t rop4) {
  const Bitmap* sb = src.SelectedBitmap();
  if (!sb || sb->IsNull() || mask.IsNull() || w <= 0 || h <= 0) return false;
  const uint32_t fore = rop4 & 0x00FFFFFF, back = ((rop4 >> 8) & 0x00FF0000) | (rop4 & 0xFFFF);
  int dx = x, dy = y, dw = w, dh = h;
  if (m_bitmap && DeviceRect(dx, dy, dw, dh) && dw == w && dh == h) {
    return RasterLoop(
        dx, dy, dw, dh, fore, [&](int i, int j) { return SourceColor(*sb, src, sx + i, sy + j); }, &mask, mx, my,
        back);
  }
  if (RopCode(fore) != RopCode(SRCCOPY) || (rop4 >> 24) != 0xAA) return false;
  // Print surfaces: the source painted through the mask.
  Bitmap tmp(w, h, BitmapFormat::Argb32);
  if (tmp.IsNull()) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const COLORREF c = SourceColor(*sb, src, sx + i, sy + j);
      if (c != CLR_INVALID && mask.GetBit(mx + i, my + j)) tmp.SetRawPixel(i, j, ToRaw(c));
    }
  return CompositeSurface(x, y, w, h, tmp.Surface(), 0, 0, w, h, 1.0, CAIRO_OPERATOR_OVER);
}

bool CairoDC::AlphaBlend(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint8_t constAlpha,
                         bool perPixel) {
  const Bitmap* sb = src.SelectedBitmap();
  if (!sb || sb->IsNull() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  if (sx < 0 || sy < 0 || sx + sw > sb->Width() || sy + sh > sb->Height()) return false;  // as the platform refuses
  int dx = x, dy = y, dw = w, dh = h;
  if (m_bitmap && !IsMono() && DeviceRect(dx, dy, dw, dh)) {
    const std::vector<RECT>& area = RasterArea(dx, dy, dw, dh);
    // Read and written in place; the surface is marked dirty once.
    uint8_t* data = m_bitmap->Data();
    const size_t stride = static_cast<size_t>(m_bitmap->Stride());
    const uint32_t ca = constAlpha;
    for (const RECT& r : area)
      for (int py = r.top; py < r.bottom; ++py) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + stride * py);
        for (int px = r.left; px < r.right; ++px) {
          const int ix = NearestSource(sx, px - dx, dw, sw), iy = NearestSource(sy, py - dy, dh, sh);
          uint32_t s = sb->Format() == BitmapFormat::Mono ? (sb->GetBit(ix, iy) ? 0xFFFFFFFF : 0xFF000000)
                                                          : sb->RawPixel(ix, iy);
          const uint32_t d = row[px];
          const uint32_t sa = perPixel ? (s >> 24) * ca / 255 : ca;
          uint32_t out = 0xFF000000;
          for (int sh8 = 0; sh8 < 24; sh8 += 8) {
            const uint32_t sc = ((s >> sh8) & 255) * ca / 255, dc = (d >> sh8) & 255;
            out |= std::min<uint32_t>(255, sc + (dc * (255 - sa) + 127) / 255) << sh8;
          }
          row[px] = out;
        }
      }
    cairo_surface_mark_dirty(m_surface);
    return true;
  }
  Bitmap tmp = perPixel ? sb->PremultipliedFromRaw() : sb->Clone();
  if (tmp.IsNull()) return false;
  return CompositeSurface(x, y, w, h, tmp.Surface(), sx, sy, sw, sh, constAlpha / 255.0, CAIRO_OPERATOR_OVER);
}

// The per-pixel loop of a colour destination without a pattern, row by row: the source
// column of each destination column is worked out once, and each source row is looked up
// once a destination row. The same pixels as the general raster loop.
void CairoDC::StretchDibRows(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const DibView& dib,
                             uint8_t code) {
  const std::vector<RECT>& area = RasterArea(dx, dy, dw, dh);
  if (area.empty()) return;
  int left = area.front().left, right = area.front().right;
  for (const RECT& r : area) {
    left = std::min(left, static_cast<int>(r.left));
    right = std::max(right, static_cast<int>(r.right));
  }
  m_columns.resize(static_cast<size_t>(right - left));
  for (int px = left; px < right; ++px) {
    const int c = NearestSource(sx, px - dx, dw, sw);
    m_columns[static_cast<size_t>(px - left)] = c < 0 || c >= dib.Width() ? -1 : c;
  }
  uint8_t* data = m_bitmap->Data();
  const size_t stride = static_cast<size_t>(m_bitmap->Stride());
  const bool copy = code == 0xCC, rgb = dib.BitCount() == 24;
  for (const RECT& r : area) {
    const int* cols = m_columns.data() + (r.left - left);
    const int n = r.right - r.left;
    // A magnified copy repeats a source row on several device rows: a row whose columns
    // all lie in the source is then copied from the row above.
    const bool whole = copy && std::all_of(cols, cols + n, [](int c) { return c >= 0; });
    int previous = -1;
    for (int py = r.top; py < r.bottom; ++py) {
      const int row = ClampToInt(int64_t{sy} + sh - 1 - NearestSource(0, py - dy, dh, sh));
      if (row < 0 || row >= dib.Height()) {  // outside the source: left as it is
        previous = -1;
        continue;
      }
      uint32_t* out = reinterpret_cast<uint32_t*>(data + stride * py) + r.left;
      if (whole && row == previous) {
        std::memcpy(out, reinterpret_cast<const uint8_t*>(out) - stride, size_t(n) * 4);
        continue;
      }
      previous = row;
      const uint8_t* in = dib.StoredRow(row);
      if (copy && rgb) {
        for (int i = 0; i < n; ++i) {
          const int c = cols[i];
          if (c < 0) continue;
          const uint8_t* p = in + 3 * c;
          out[i] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
        continue;
      }
      for (int i = 0; i < n; ++i) {
        const int c = cols[i];
        if (c < 0) continue;
        const uint32_t raw = ToRaw(dib.RowPixel(in, c) & 0xFFFFFF);
        out[i] = copy ? raw : ToRaw(ApplyRop3(code, 0, FromRaw(raw), FromRaw(out[i])));
      }
    }
  }
  cairo_surface_mark_dirty(m_surface);
}

int CairoDC::StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibView& dib,
                           uint32_t rop) {
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return 0;
  const uint8_t code = RopCode(rop);
  int dx = x, dy = y, dw = w, dh = h;
  if (m_bitmap && dw > 0 && dh > 0 && DeviceRect(dx, dy, dw, dh)) {
    // Destination row j (top down) shows stored row sy + sh - 1 - k, k the nearest row
    // counted from the top of the source rectangle.
    if (!IsMono() && RopUsesSource(code) && !RopUsesPattern(code)) {
      StretchDibRows(dx, dy, dw, dh, sx, sy, sw, sh, dib, code);
      return RowCount(sh);
    }
    const bool ok = RasterLoop(dx, dy, dw, dh, rop, [&](int i, int j) -> COLORREF {
      if (!RopUsesSource(code)) return 0;
      const int c = NearestSource(sx, i, dw, sw);
      const int row = ClampToInt(int64_t{sy} + sh - 1 - NearestSource(0, j, dh, sh));
      if (c < 0 || c >= dib.Width() || row < 0 || row >= dib.Height()) return CLR_INVALID;
      const COLORREF v = dib.Pixel(c, row) & 0xFFFFFF;
      return IsMono() ? (v == m_state.bkColor ? 0xFFFFFF : 0) : v;
    });
    return ok ? RowCount(sh) : 0;
  }
  auto bmp = Bitmap::FromDib(dib);
  if (!bmp) return 0;
  // Bitmap rows are top down: the source rectangle's top is picture row height - (sy + sh).
  const double top = static_cast<double>(dib.Height()) - (static_cast<double>(sy) + sh);
  if (rop != SRCCOPY) return 0;
  return CompositeSurface(x, y, w, h, bmp->Surface(), sx, top, sw, sh, 1.0, CAIRO_OPERATOR_OVER) ? RowCount(sh) : 0;
}

bool CairoDC::PlgBlt(const POINT points[3], DC& src, int sx, int sy, int w, int h) {
  const Bitmap* sb = src.SelectedBitmap();
  if (!sb || sb->IsNull() || w <= 0 || h <= 0) return false;
  const double ax = double(points[1].x) - points[0].x, ay = double(points[1].y) - points[0].y;
  const double bx = double(points[2].x) - points[0].x, by = double(points[2].y) - points[0].y;
  // Source pixel (u, v) lands at points[0] + u / w * a + v / h * b.
  cairo_matrix_t m;
  cairo_matrix_init(&m, ax / w, ay / w, bx / h, by / h, points[0].x, points[0].y);
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;  // a flat parallelogram
  // The source rectangle in device colours (mono sources take the text and background colours).
  Bitmap part(w, h, BitmapFormat::Rgb24);
  if (part.IsNull()) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) part.SetRawPixel(i, j, ToRaw(SourceColor(*sb, src, sx + i, sy + j) & 0xFFFFFF));
  part.MarkDirty();
  Scope s(*this);
  cairo_move_to(m_cr, points[0].x, points[0].y);
  cairo_line_to(m_cr, points[1].x, points[1].y);
  cairo_line_to(m_cr, points[1].x + bx, points[1].y + by);
  cairo_line_to(m_cr, points[2].x, points[2].y);
  cairo_close_path(m_cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(part.Surface());
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(m_cr, p);
  cairo_fill(m_cr);
  cairo_pattern_destroy(p);
  return true;
}

// ---- text

bool CairoDC::TextOut(int x, int y, KwStringView text) {
  if ((m_state.textAlign & TA_UPDATECP) != 0) {
    x = m_state.current.x;
    y = m_state.current.y;
  }
  Scope s(*this);
  const TextLayout& tl = m_layouts.Get(m_cr, m_state.font.Log(), m_dpi, text);
  const SIZE ext = tl.Extent();
  const uint32_t h = m_state.textAlign & TA_CENTER, v = m_state.textAlign & TA_BASELINE;
  const double ox = h == TA_CENTER ? -ext.cx / 2.0 : h == TA_RIGHT ? -ext.cx : 0;
  const double oy = v == TA_BASELINE ? -tl.Baseline() : v == TA_BOTTOM ? -ext.cy : 0;
  cairo_translate(m_cr, x, y);
  cairo_rotate(m_cr, -tl.Font().escapementDeg * kPi / 180);
  if (m_state.bkMode == OPAQUE) {
    cairo_rectangle(m_cr, std::floor(ox), oy, ext.cx, ext.cy);
    SetColor(m_state.bkColor);
    cairo_fill(m_cr);
  }
  cairo_translate(m_cr, std::floor(ox), oy);
  // The layout follows the turned context but not the width scale: laid out under the
  // scale, the glyphs would be fitted back to their own width and the text would not be
  // as wide as its extent says.
  tl.FollowCairo(m_cr);
  cairo_scale(m_cr, tl.Font().xScale, 1);
  SetColor(m_state.textColor);
  pango_cairo_show_layout(m_cr, tl.Get());
  if ((m_state.textAlign & TA_UPDATECP) != 0 && h == TA_LEFT) m_state.current.x += ext.cx;
  return true;
}

SIZE CairoDC::GetTextExtent(KwStringView text) const {
  return m_layouts.Get(nullptr, m_state.font.Log(), m_dpi, text).Extent();
}

TextMetrics CairoDC::GetTextMetrics() const { return m_layouts.Get(nullptr, m_state.font.Log(), m_dpi, u"").Metrics(); }

int CairoDC::DrawText(KwStringView text, RECT& rc, uint32_t format) {
  const bool single = (format & DT_SINGLELINE) != 0;
  const int width = rc.right - rc.left;
  TextLayout tl(nullptr, m_state.font.Log(), m_dpi, text);
  if ((format & DT_WORDBREAK) && !single) {
    tl.SetWrapWidth(std::max(1, width));
    tl.SetAlignment((format & DT_CENTER) ? PANGO_ALIGN_CENTER : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  pango_layout_get_pixel_extents(tl.Get(), nullptr, &logical);
  const SIZE ext = tl.Extent();
  const int textW = (format & DT_WORDBREAK) && !single ? static_cast<int>(std::lround(logical.width * tl.Font().xScale))
                                                       : ext.cx;
  if (format & DT_CALCRECT) {
    rc.right = rc.left + textW;
    rc.bottom = rc.top + ext.cy;
    return ext.cy;
  }
  double ox = rc.left, oy = rc.top;
  if (!((format & DT_WORDBREAK) && !single)) {
    if (format & DT_CENTER) ox = rc.left + (width - ext.cx) / 2;
    else if (format & DT_RIGHT) ox = rc.right - ext.cx;
  }
  if (single && (format & DT_VCENTER)) oy = rc.top + (rc.bottom - rc.top - ext.cy) / 2;
  else if (single && (format & DT_BOTTOM)) oy = rc.bottom - ext.cy;
  Scope s(*this);
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(m_cr, rc.left, rc.top, width, rc.bottom - rc.top);
    cairo_clip(m_cr);
  }
  if (m_state.bkMode == OPAQUE) {
    cairo_rectangle(m_cr, ox + logical.x * tl.Font().xScale, oy, textW, ext.cy);
    SetColor(m_state.bkColor);
    cairo_fill(m_cr);
  }
  cairo_translate(m_cr, ox, oy);
  // Laid out before the width scale, as TextOut does, so the text is as wide as measured.
  TextLayout drawn(m_cr, m_state.font.Log(), m_dpi, text);
  cairo_scale(m_cr, tl.Font().xScale, 1);
  SetColor(m_state.textColor);
  if ((format & DT_WORDBREAK) && !single) {
    drawn.SetWrapWidth(std::max(1, width));
    drawn.SetAlignment((format & DT_CENTER) ? PANGO_ALIGN_CENTER : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  pango_cairo_show_layout(m_cr, drawn.Get());
  return ext.cy;
}

// ---- PDF

PdfDocument::PdfDocument(const std::string& path, double widthMm, double heightMm, int dpi)
    : m_output(std::make_unique<KwReplaceFile>(path)) {
  const double wPt = widthMm / 25.4 * 72, hPt = heightMm / 25.4 * 72;
  if (!m_output->Open()) return;
  m_surface = cairo_pdf_surface_create(m_output->TempPath().c_str(), wPt, hPt);
  if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) return;
  m_dc = std::make_unique<CairoDC>(m_surface, static_cast<int>(std::lround(widthMm / 25.4 * dpi)),
                                   static_cast<int>(std::lround(heightMm / 25.4 * dpi)), dpi);
}

PdfDocument::~PdfDocument() {
  if (!m_finished) {
    m_dc.reset();
    if (m_surface) {
      cairo_surface_finish(m_surface);
      cairo_surface_destroy(m_surface);
    }
    m_output->Abort();
  }
}

void PdfDocument::NextPage() {
  if (m_dc) cairo_show_page(m_dc->Native());
}

bool PdfDocument::Finish() {
  if (!m_dc || m_finished) return false;
  m_dc.reset();
  cairo_surface_finish(m_surface);
  const bool ok = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(m_surface);
  m_surface = nullptr;
  m_finished = true;
  if (!ok) m_output->Fail();
  return m_output->Commit();
}

}  // namespace gfx
