#include "platform/gfx/GdiPlusContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

#include "platform/KwSystemQuery.h"
#include "platform/gfx/RecordingDC.h"
#include "platform/gfx/ThinStroke.h"

namespace gfx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHuge = 1 << 24;

void SetArgbSource(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                        (argb >> 24) / 255.0);
}

void AddStop(cairo_pattern_t* p, double at, uint32_t argb) {
  cairo_pattern_add_color_stop_rgba(p, at, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
                                    (argb & 255) / 255.0, (argb >> 24) / 255.0);
}

uint32_t Lerp(uint32_t a, uint32_t b, double t, bool gamma) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    double ca = ((a >> sh) & 255) / 255.0, cb = ((b >> sh) & 255) / 255.0, v;
    if (gamma && sh < 24) {
      v = std::pow(std::pow(ca, 2.2) * (1 - t) + std::pow(cb, 2.2) * t, 1 / 2.2);
    } else {
      v = ca * (1 - t) + cb * t;
    }
    out |= static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << sh;
  }
  return out;
}

void EllipsePath(cairo_t* cr, RectF r) {
  if (r.w <= 0 || r.h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, r.x + r.w / 2, r.y + r.h / 2);
  cairo_scale(cr, r.w / 2, r.h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Arc of the ellipse in r from startDeg over sweepDeg, degrees clockwise on the screen.
void ArcPath(cairo_t* cr, RectF r, double startDeg, double sweepDeg, bool pie) {
  if (r.w <= 0 || r.h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, r.x + r.w / 2, r.y + r.h / 2);
  cairo_scale(cr, r.w / 2, r.h / 2);
  const double a1 = startDeg * kPi / 180, a2 = (startDeg + sweepDeg) * kPi / 180;
  if (pie) cairo_move_to(cr, 0, 0);
  else cairo_new_sub_path(cr);
  if (sweepDeg >= 0) cairo_arc(cr, 0, 0, 1, a1, a2);
  else cairo_arc_negative(cr, 0, 0, 1, a1, a2);
  if (pie) cairo_close_path(cr);
  cairo_restore(cr);
}

void PolyPath(cairo_t* cr, const PointF* pts, int n, bool close) {
  if (n <= 0) return;
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (int i = 1; i < n; ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
  if (close) cairo_close_path(cr);
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

std::string RectText(RectF r) { return "(" + Num(r.x) + "," + Num(r.y) + "," + Num(r.w) + "," + Num(r.h) + ")"; }

std::string PointsText(const PointF* pts, int count) {
  std::string s;
  for (int i = 0; i < count && pts; ++i) s += (i ? " (" : "(") + Num(pts[i].x) + "," + Num(pts[i].y) + ")";
  return s;
}

std::string AttributesText(const ImageAttributes& a) {
  std::string s;
  if (a.remap) s += " remap=" + Hex(a.remap->first) + ">" + Hex(a.remap->second);
  if (a.matrix) {
    s += " matrix=";
    for (size_t i = 0; i < a.matrix->size(); ++i) s += (i ? "," : "") + Num((*a.matrix)[i]);
  }
  return s;
}

uint32_t Adjust(uint32_t argb, const ImageAttributes& a) {
  if (a.remap && argb == a.remap->first) argb = a.remap->second;
  if (!a.matrix) return argb;
  const std::array<double, 25>& m = *a.matrix;
  const double in[5] = {((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                        (argb >> 24) / 255.0, 1.0};
  uint32_t out = 0;
  static const int kShift[4] = {16, 8, 0, 24};
  for (int j = 0; j < 4; ++j) {
    double v = 0;
    for (int i = 0; i < 5; ++i) v += in[i] * m[i * 5 + j];
    out |= static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << kShift[j];
  }
  return out;
}

}  // namespace

std::array<double, 25> ImageAttributes::Identity() {
  std::array<double, 25> m{};
  for (int i = 0; i < 5; ++i) m[i * 6] = 1;
  return m;
}

std::string GpPenText(const GpPen& pen) {
  std::string s = Hex(pen.argb) + "/" + Num(pen.width) + "/0x" + Hex(pen.style);
  if (!pen.dashes.empty()) {
    s += "/{";
    for (size_t i = 0; i < pen.dashes.size(); ++i) s += (i ? "," : "") + Num(pen.dashes[i]);
    s += "}";
  }
  if (pen.brush) s += "/" + GpBrushText(*pen.brush);
  return s;
}

std::string GpBrushText(const GpBrush& b) {
  switch (b.GetKind()) {
    case GpBrush::Kind::Solid: return "solid/" + Hex(b.GetColor1());
    case GpBrush::Kind::Hatch:
      return "hatch" + std::to_string(b.GetHatchStyle()) + "/" + Hex(b.GetColor1()) + "/" + Hex(b.GetColor2());
    case GpBrush::Kind::Texture: {
      const auto& t = b.GetTexture();
      return "texture/" + std::to_string(t->Width()) + "x" + std::to_string(t->Height()) + "/" +
             Num(b.GetTextureScale()) + (b.GetTextureKey() ? "/key" + Hex(b.GetTextureKey()) : "");
    }
    case GpBrush::Kind::Linear:
      return "linear" + RectText(b.GetBox()) + "/" + Num(b.GetAngle()) + "/" + Hex(b.GetColor1()) + "/" +
             Hex(b.GetColor2());
    case GpBrush::Kind::PathEllipse:
      return "ellipse" + RectText(b.GetBox()) + "/" + Hex(b.GetColor1()) + "/" + Hex(b.GetColor2());
    case GpBrush::Kind::PathOutline:
      return "outline" + std::to_string(b.GetOutline().size()) + "/" + Hex(b.GetColor1()) + "/" + Hex(b.GetColor2());
  }
  return "?";
}

GpPen GpPen::Make(uint32_t argb, double width, uint32_t gdiStyle) {
  GpPen p;
  p.argb = (gdiStyle & PS_STYLE_MASK) == PS_NULL ? 0 : argb;
  p.width = width < 1 ? 1 : width;
  p.style = gdiStyle;
  return p;
}

GpBrush GpBrush::Solid(uint32_t argb) {
  GpBrush b;
  b.m_argb1 = argb;
  return b;
}

GpBrush GpBrush::Hatch(int style, uint32_t foreArgb, uint32_t backArgb) {
  GpBrush b;
  b.m_kind = Kind::Hatch;
  b.m_hatch = std::clamp(style, 0, 52);
  b.m_argb1 = foreArgb;
  b.m_argb2 = backArgb;
  return b;
}

GpBrush GpBrush::Texture(std::shared_ptr<const Bitmap> bitmap, double scale, uint32_t keyArgb) {
  if (!bitmap || bitmap->IsNull()) return Solid(0);
  GpBrush b;
  b.m_kind = Kind::Texture;
  b.m_texture = std::move(bitmap);
  b.m_scale = scale > 0 ? scale : 1;
  b.m_key = keyArgb;
  return b;
}

GpBrush GpBrush::LinearGradient(RectF box, double angleDeg, uint32_t argb1, uint32_t argb2, bool gamma) {
  GpBrush b;
  b.m_kind = Kind::Linear;
  b.m_box = box;
  b.m_angle = angleDeg;
  b.m_argb1 = argb1;
  b.m_argb2 = argb2;
  b.m_gamma = gamma;
  return b;
}

GpBrush GpBrush::PathGradientEllipse(RectF box, std::optional<PointF> centre, uint32_t centreArgb,
                                     uint32_t surroundArgb) {
  GpBrush b;
  b.m_kind = Kind::PathEllipse;
  b.m_box = box;
  b.m_centre = centre;
  b.m_argb1 = centreArgb;
  b.m_argb2 = surroundArgb;
  return b;
}

GpBrush GpBrush::PathGradientOutline(std::vector<PointF> outline, std::optional<PointF> centre, uint32_t centreArgb,
                                     uint32_t surroundArgb) {
  GpBrush b;
  b.m_kind = Kind::PathOutline;
  b.m_outline = std::move(outline);
  b.m_centre = centre;
  b.m_argb1 = centreArgb;
  b.m_argb2 = surroundArgb;
  return b;
}

bool GpBrush::SetBlend(const std::vector<uint32_t>& argb, const std::vector<double>& positions) {
  if (m_kind != Kind::Linear || argb.size() < 2 || argb.size() != positions.size()) return false;
  if (positions.front() != 0 || positions.back() != 1 || !std::is_sorted(positions.begin(), positions.end()))
    return false;
  m_blend.clear();
  for (size_t i = 0; i < argb.size(); ++i) m_blend.emplace_back(positions[i], argb[i]);
  return true;
}

cairo_pattern_t* GpBrush::CreatePattern() const {
  switch (m_kind) {
    case Kind::Solid:
      return cairo_pattern_create_rgba(((m_argb1 >> 16) & 255) / 255.0, ((m_argb1 >> 8) & 255) / 255.0,
                                       (m_argb1 & 255) / 255.0, (m_argb1 >> 24) / 255.0);
    case Kind::Hatch:
    case Kind::Texture: {
      Bitmap tile;
      if (m_kind == Kind::Hatch) {
        tile = Bitmap(8, 8, BitmapFormat::Argb32);
        const uint8_t* rows = ExtHatchTile(m_hatch);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) tile.SetArgb(x, y, ((rows[y] >> (7 - x)) & 1) ? m_argb1 : m_argb2);
      } else {
        const Bitmap& t = *m_texture;
        tile = Bitmap(t.Width(), t.Height(), BitmapFormat::Argb32);
        for (int y = 0; y < t.Height(); ++y)
          for (int x = 0; x < t.Width(); ++x) {
            const uint32_t c = t.GetArgb(x, y);
            const bool keyed = m_key != 0 && (c & 0xFFFFFF) == (m_key & 0xFFFFFF);
            tile.SetArgb(x, y, keyed ? 0 : c);
          }
      }
      cairo_pattern_t* p = cairo_pattern_create_for_surface(tile.Surface());
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
      cairo_matrix_t m;
      cairo_matrix_init_scale(&m, 1 / m_scale, 1 / m_scale);
      cairo_pattern_set_matrix(p, &m);
      return p;
    }
    case Kind::Linear: {
      const double a = m_angle * kPi / 180, dx = std::cos(a), dy = std::sin(a);
      const double cx = m_box.x + m_box.w / 2, cy = m_box.y + m_box.h / 2;
      const double half = (std::fabs(dx) * m_box.w + std::fabs(dy) * m_box.h) / 2;  // corners projected
      cairo_pattern_t* p = cairo_pattern_create_linear(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
      if (!m_blend.empty()) {
        for (const auto& [at, c] : m_blend) AddStop(p, at, c);
      } else if (m_gamma) {
        // Gamma-corrected blending approximated by intermediate stops.
        for (int i = 0; i <= 8; ++i) AddStop(p, i / 8.0, Lerp(m_argb1, m_argb2, i / 8.0, true));
      } else {
        AddStop(p, 0, m_argb1);
        AddStop(p, 1, m_argb2);
      }
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
      return p;
    }
    case Kind::PathEllipse: {
      const double rx = std::max(m_box.w / 2, 1e-6), ry = std::max(m_box.h / 2, 1e-6);
      const double cx = m_box.x + m_box.w / 2, cy = m_box.y + m_box.h / 2;
      const PointF c = m_centre.value_or(PointF{cx, cy});
      cairo_pattern_t* p = cairo_pattern_create_radial((c.x - cx) / rx, (c.y - cy) / ry, 0, 0, 0, 1);
      AddStop(p, 0, m_argb1);
      AddStop(p, 1, m_argb2);
      cairo_matrix_t m;  // user space -> unit circle
      cairo_matrix_init_scale(&m, 1 / rx, 1 / ry);
      cairo_matrix_translate(&m, -cx, -cy);
      cairo_pattern_set_matrix(p, &m);
      return p;
    }
    case Kind::PathOutline: {
      cairo_pattern_t* p = cairo_pattern_create_mesh();
      const size_t n = m_outline.size();
      PointF c{0, 0};
      for (const PointF& q : m_outline) {
        c.x += q.x / std::max<size_t>(n, 1);
        c.y += q.y / std::max<size_t>(n, 1);
      }
      c = m_centre.value_or(c);
      auto corner = [p](int i, uint32_t argb) {
        cairo_mesh_pattern_set_corner_color_rgba(p, i, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
                                                 (argb & 255) / 255.0, (argb >> 24) / 255.0);
      };
      for (size_t i = 0; i < n; ++i) {
        const PointF a = m_outline[i], b = m_outline[(i + 1) % n];
        cairo_mesh_pattern_begin_patch(p);
        cairo_mesh_pattern_move_to(p, c.x, c.y);
        cairo_mesh_pattern_line_to(p, a.x, a.y);
        cairo_mesh_pattern_line_to(p, b.x, b.y);
        corner(0, m_argb1);
        corner(1, m_argb2);
        corner(2, m_argb2);
        cairo_mesh_pattern_end_patch(p);
      }
      return p;
    }
  }
  return cairo_pattern_create_rgba(0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------

class GdiPlusContext::Scope {
 public:
  explicit Scope(GdiPlusContext& g) : m_cr(g.m_cr) {
    cairo_save(m_cr);
    cairo_reset_clip(m_cr);  // a device context on the same surface keeps its clip installed
    cairo_set_matrix(m_cr, &g.m_base);
    cairo_new_path(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    if (g.m_clip) {
      cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
      for (const RECT& r : g.m_clip->Rects()) cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
      cairo_clip(m_cr);
    }
    cairo_set_antialias(m_cr, g.m_smoothing == SmoothingModeNone || g.m_smoothing == 0 ? CAIRO_ANTIALIAS_NONE
                                                                                       : CAIRO_ANTIALIAS_DEFAULT);
    const Xform& x = g.m_transform;
    cairo_matrix_t m;
    cairo_matrix_init(&m, x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
    cairo_transform(m_cr, &m);
  }
  ~Scope() { cairo_restore(m_cr); }

 private:
  cairo_t* m_cr;
};

std::unique_ptr<GdiPlusContext> GdiPlusContext::OnDC(DC& dc) {
  auto* recorder = dynamic_cast<RecordingDC*>(&dc);
  cairo_t* cr = dc.Native();
  std::unique_ptr<GdiPlusContext> g;
  if (cr) {
    g.reset(new GdiPlusContext(cr, dc.Dpi()));
  } else if (recorder) {
    g = std::make_unique<GdiPlusContext>(nullptr);  // a 1 x 1 scratch surface
    g->m_dpi = dc.Dpi();
    g->m_recordOnly = true;
  } else {
    return nullptr;
  }
  g->m_recorder = recorder;
  return g;
}

bool GdiPlusContext::Note(const char* name, const std::string& args, const std::string& state) {
  if (!m_recorder) return true;
  const std::string common = StateText();
  const std::string all = state.empty() ? common : common.empty() ? state : state + " " + common;
  return m_recorder->RecordExternal("gp", name, args, all);
}

std::string GdiPlusContext::StateText() const {
  std::string s;
  if (!m_transform.IsIdentity()) {
    const Xform& x = m_transform;
    s += "xform=" + Num(x.m11) + "," + Num(x.m12) + "," + Num(x.m21) + "," + Num(x.m22) + "," + Num(x.dx) + "," +
         Num(x.dy);
  }
  if (m_clip) {
    const RECT b = m_clip->Bounds();
    s += std::string(s.empty() ? "" : " ") + "clip=[" + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
         std::to_string(b.right) + "," + std::to_string(b.bottom) + "]";
  }
  return s;
}

GdiPlusContext::GdiPlusContext(cairo_t* cr, int dpi) : m_cr(cairo_reference(cr)), m_dpi(dpi) {
  cairo_get_matrix(cr, &m_base);
}

GdiPlusContext::GdiPlusContext(std::shared_ptr<Bitmap> bitmap) : m_bitmap(std::move(bitmap)) {
  if (!m_bitmap || m_bitmap->IsNull()) m_bitmap = std::make_shared<Bitmap>(1, 1, BitmapFormat::Argb32);
  m_cr = cairo_create(m_bitmap->Surface());
  cairo_matrix_init_identity(&m_base);
}

GdiPlusContext::~GdiPlusContext() {
  if (m_plainCr) cairo_destroy(m_plainCr);
  if (m_cr) {
    cairo_surface_flush(cairo_get_target(m_cr));
    cairo_destroy(m_cr);
  }
}

void GdiPlusContext::RotateAt(double degrees, double x, double y) {
  cairo_matrix_t m, r, t;
  cairo_matrix_init(&m, m_transform.m11, m_transform.m12, m_transform.m21, m_transform.m22, m_transform.dx,
                    m_transform.dy);
  // Rotation about (x, y) in world space, applied before the existing transform.
  cairo_matrix_init_translate(&r, x, y);
  cairo_matrix_rotate(&r, degrees * kPi / 180);
  cairo_matrix_translate(&r, -x, -y);
  cairo_matrix_multiply(&t, &r, &m);
  m_transform = Xform{t.xx, t.yx, t.xy, t.yy, t.x0, t.y0};
}

void GdiPlusContext::TranslateTransform(double dx, double dy) {
  // Prepended, as the default matrix order does: the translation happens first.
  m_transform.dx += dx * m_transform.m11 + dy * m_transform.m21;
  m_transform.dy += dx * m_transform.m12 + dy * m_transform.m22;
}

void GdiPlusContext::ScaleTransform(double sx, double sy) {
  m_transform.m11 *= sx;
  m_transform.m12 *= sx;
  m_transform.m21 *= sy;
  m_transform.m22 *= sy;
}

Region GdiPlusContext::TransformedPolygon(const PointF* pts, int count, FillMode fill) const {
  std::vector<POINT> dev(count);
  const Xform& x = m_transform;
  for (int i = 0; i < count; ++i) {
    dev[i].x = static_cast<int32_t>(std::lround(pts[i].x * x.m11 + pts[i].y * x.m21 + x.dx));
    dev[i].y = static_cast<int32_t>(std::lround(pts[i].x * x.m12 + pts[i].y * x.m22 + x.dy));
  }
  return Region::FromPolygon(dev.data(), count, fill);
}

void GdiPlusContext::CombineClip(Region r, CombineMode mode) {
  const Region all = Region::FromRect(-kHuge, -kHuge, kHuge, kHuge);
  Region current = m_clip ? *m_clip : all;
  switch (mode) {
    case CombineModeReplace: m_clip = std::move(r); return;
    case CombineModeIntersect: current.Combine(r, RGN_AND); break;
    case CombineModeUnion: current.Combine(r, RGN_OR); break;
    case CombineModeXor: current.Combine(r, RGN_XOR); break;
    case CombineModeExclude: current.Combine(r, RGN_DIFF); break;
    case CombineModeComplement: current = r.Combine(current, RGN_DIFF); break;
  }
  m_clip = std::move(current);
}

void GdiPlusContext::SetClipRect(RectF r, CombineMode mode) {
  const PointF pts[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  CombineClip(TransformedPolygon(pts, 4, ALTERNATE), mode);
}

void GdiPlusContext::SetClipPolygon(const PointF* pts, int count, CombineMode mode, FillMode fill) {
  if (!pts || count < 3) {
    CombineClip(Region(), mode);
    return;
  }
  CombineClip(TransformedPolygon(pts, count, fill), mode);
}

void GdiPlusContext::SetClipRegion(const Region& rgn, CombineMode mode) { CombineClip(rgn, mode); }

namespace {

// The pen's dashes in the units of its width (dash lengths are in pen widths).
std::vector<double> PenDashes(const GpPen& pen) {
  std::vector<double> d = pen.dashes;
  if (d.empty()) {
    switch (pen.style & PS_STYLE_MASK) {
      case PS_DASH: d = {3, 1}; break;
      case PS_DOT: d = {1, 1}; break;
      case PS_DASHDOT: d = {3, 1, 1, 1}; break;
      case PS_DASHDOTDOT: d = {3, 1, 1, 1, 1, 1}; break;
      default: break;
    }
  }
  for (double& v : d) v *= pen.width;
  return d;
}

}  // namespace

bool GdiPlusContext::SetStrokePen(cairo_t* cr, const GpPen& pen) {
  if ((pen.argb >> 24) == 0 && !pen.brush) return false;
  cairo_set_line_width(cr, pen.width);
  SetCapsAndJoins(cr, pen.style);
  const std::vector<double> d = PenDashes(pen);
  if (!d.empty()) cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
  if (pen.brush) {
    cairo_pattern_t* p = pen.brush->CreatePattern();
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else {
    SetArgbSource(cr, pen.argb);
  }
  return true;
}

bool GdiPlusContext::Stroke(const GpPen& pen) {
  if (SetStrokePen(m_cr, pen)) cairo_stroke(m_cr);
  else cairo_new_path(m_cr);
  return true;
}

bool GdiPlusContext::Fill(const GpBrush& brush, FillMode fill) {
  cairo_pattern_t* p = brush.CreatePattern();
  cairo_set_source(m_cr, p);
  cairo_pattern_destroy(p);
  cairo_set_fill_rule(m_cr, fill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(m_cr);
  return true;
}

bool GdiPlusContext::DrawLine(const GpPen& pen, double x1, double y1, double x2, double y2) {
  const PointF pts[2] = {{x1, y1}, {x2, y2}};
  return DrawLines(pen, pts, 2);
}

bool GdiPlusContext::DrawLines(const GpPen& pen, const PointF* pts, int count) {
  if (!pts || count < 2) return false;
  if (m_recorder && !Note("DrawLines", PointsText(pts, count), "pen=" + GpPenText(pen))) return false;
  if (m_recordOnly) return true;
  if (DrawThinLines(pen, pts, &count, 1)) return true;
  Scope s(*this);
  PolyPath(m_cr, pts, count, false);
  return Stroke(pen);
}

bool GdiPlusContext::DrawLinesBatch(const GpPen& pen, const PointF* pts, const int* counts, int n,
                                    std::future<void>* background) {
  if (!pts || !counts || n <= 0) return false;
  if (m_recorder || m_recordOnly) {
    // Logged call by call, as separate calls would be.
    bool ok = true;
    for (int i = 0; i < n; pts += std::max(counts[i], 0), ++i)
      if (counts[i] >= 2) ok = DrawLines(pen, pts, counts[i]) && ok;
    return ok;
  }
  if (DrawThinLines(pen, pts, counts, n)) return true;
  if (DrawLinesBanded(pen, pts, counts, n, background)) return true;
  Scope s(*this);
  if (!SetStrokePen(m_cr, pen)) return true;
  for (int i = 0; i < n; pts += std::max(counts[i], 0), ++i) {
    if (counts[i] < 2) continue;
    PolyPath(m_cr, pts, counts[i], false);
    cairo_stroke(m_cr);
  }
  return true;
}

namespace {

constexpr int kBandMinPoints = 4096;  // smaller batches are not worth the threads
constexpr int kBandMinRows = 128;
constexpr int kMaxBands = 8;

// The stroke state of a context with a plain colour source, read once and set on each band.
struct StrokeState {
  double r = 0, g = 0, b = 0, a = 0, width = 1, miter = 10, tolerance = 0.1, offset = 0;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  std::vector<double> dashes;
  // False when the source is not a plain colour, which the bands cannot share.
  bool Read(cairo_t* cr) {
    if (cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS) return false;
    width = cairo_get_line_width(cr);
    cap = cairo_get_line_cap(cr);
    join = cairo_get_line_join(cr);
    miter = cairo_get_miter_limit(cr);
    tolerance = cairo_get_tolerance(cr);
    antialias = cairo_get_antialias(cr);
    op = cairo_get_operator(cr);
    dashes.resize(static_cast<size_t>(cairo_get_dash_count(cr)));
    if (!dashes.empty()) cairo_get_dash(cr, dashes.data(), &offset);
    return true;
  }
  void Apply(cairo_t* cr) const {
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, cap);
    cairo_set_line_join(cr, join);
    cairo_set_miter_limit(cr, miter);
    cairo_set_tolerance(cr, tolerance);
    cairo_set_antialias(cr, antialias);
    cairo_set_operator(cr, op);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), offset);
  }
};

}  // namespace

bool GdiPlusContext::DrawThinLines(const GpPen& pen, const PointF* pts, const int* counts, int n) {
  if (m_smoothing == SmoothingModeNone || m_smoothing == 0 || pen.brush || (pen.argb >> 24) == 0) return false;
  if ((pen.style & PS_ENDCAP_MASK) != PS_ENDCAP_ROUND || (pen.style & PS_JOIN_MASK) != PS_JOIN_ROUND) return false;
  cairo_surface_t* target = cairo_get_target(m_cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  if (ox != 0 || oy != 0) return false;
  const cairo_matrix_t& b = m_base;
  if (b.xx != 1 || b.yx != 0 || b.xy != 0 || b.yy != 1 || b.x0 != 0 || b.y0 != 0) return false;
  // A transform that turns and scales alike in every direction keeps a round pen round.
  const Xform& x = m_transform;
  const double s1 = x.m11 * x.m11 + x.m12 * x.m12, s2 = x.m21 * x.m21 + x.m22 * x.m22;
  if (std::fabs(s1 - s2) > 1e-9 * std::max(s1, s2) || std::fabs(x.m11 * x.m21 + x.m12 * x.m22) > 1e-9 * s1) return false;
  const double scale = std::sqrt(s1), width = pen.width * scale;
  if (!(width >= 1 && width <= ThinStroke::kMaxWidth)) return false;

  std::vector<double> dashes = PenDashes(pen);
  for (double& d : dashes) d *= scale;
  std::vector<RECT> clip;
  if (m_clip) clip = m_clip->Rects();
  cairo_surface_flush(target);
  ThinStroke stroke(cairo_image_surface_get_data(target), cairo_image_surface_get_width(target),
                    cairo_image_surface_get_height(target), cairo_image_surface_get_stride(target),
                    format == CAIRO_FORMAT_ARGB32, m_clip ? &clip : nullptr);
  stroke.SetPen(pen.argb, width, std::move(dashes));
  const bool identity = x.IsIdentity();
  std::vector<PointF> device;
  for (int i = 0; i < n; pts += std::max(counts[i], 0), ++i) {
    if (counts[i] < 2) continue;
    if (identity) {
      stroke.Polyline(pts, counts[i]);
      continue;
    }
    device.resize(static_cast<size_t>(counts[i]));
    for (int k = 0; k < counts[i]; ++k)
      device[k] = PointF{pts[k].x * x.m11 + pts[k].y * x.m21 + x.dx, pts[k].x * x.m12 + pts[k].y * x.m22 + x.dy};
    stroke.Polyline(device.data(), counts[i]);
  }
  cairo_surface_mark_dirty(target);
  return true;
}

// Each band of rows is drawn by its own thread with the polylines that reach it, in their
// order: every pixel sees the same strokes in the same order as on the whole surface. Only
// the rows next to a band edge may differ, by a level or two of anti-aliasing rounding,
// where the rasteriser meets the cut.
bool GdiPlusContext::DrawLinesBanded(const GpPen& pen, const PointF* pts, const int* counts, int n,
                                     std::future<void>* background) {
  if (pen.brush || (pen.argb >> 24) == 0) return false;
  cairo_surface_t* target = cairo_get_target(m_cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  if (ox != 0 || oy != 0) return false;
  const cairo_matrix_t& b = m_base;
  if (b.xx != 1 || b.yx != 0 || b.xy != 0 || b.yy != 1 || b.x0 != 0 || b.y0 != 0) return false;
  const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  const int bands = std::min(KwComputeThreadCount(kMaxBands), height / kBandMinRows);
  if (bands < 2) return false;
  int total = 0;
  for (int i = 0; i < n; ++i) total += std::max(counts[i], 0);
  if (total < kBandMinPoints) return false;

  // The pen as the whole surface would stroke it.
  cairo_save(m_cr);
  cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
  cairo_set_antialias(
      m_cr, m_smoothing == SmoothingModeNone || m_smoothing == 0 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  StrokeState state;
  const bool drawn = SetStrokePen(m_cr, pen);
  const bool plain = drawn && state.Read(m_cr);
  cairo_restore(m_cr);
  if (!drawn) return true;
  if (!plain) return false;

  // Each polyline's device rows, widened by what joins and caps can add.
  const Xform& x = m_transform;
  const double scale = std::max(std::fabs(x.m11) + std::fabs(x.m21), std::fabs(x.m12) + std::fabs(x.m22));
  const double margin = std::max(state.miter, 2.0) * state.width / 2 * scale + 2;
  std::vector<std::pair<double, double>> rows(static_cast<size_t>(n));
  std::vector<size_t> starts(static_cast<size_t>(n));
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    starts[i] = at;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int k = 0; k < counts[i]; ++k) {
      const PointF& p = pts[at + k];
      const double y = p.x * x.m12 + p.y * x.m22 + x.dy;
      lo = std::min(lo, y), hi = std::max(hi, y);
    }
    rows[i] = {lo - margin, hi + margin};
    at += static_cast<size_t>(std::max(counts[i], 0));
  }
  // Band edges where the points are shared out evenly, so that dense parts of the picture
  // do not leave one thread with most of the work.
  std::vector<int64_t> perRow(static_cast<size_t>(height), 0);
  for (int i = 0; i < n; ++i) {
    if (counts[i] < 2 || !(rows[i].second >= 0 && rows[i].first < height)) continue;
    const double mid = (rows[i].first + rows[i].second) / 2;
    perRow[static_cast<size_t>(std::clamp(mid, 0.0, height - 1.0))] += counts[i];
  }
  int64_t all = 0;
  for (int64_t c : perRow) all += c;
  std::vector<int> edges(static_cast<size_t>(bands) + 1, height);
  edges[0] = 0;
  int64_t sum = 0;
  for (int y = 0, band = 1; y < height && band < bands; ++y) {
    sum += perRow[static_cast<size_t>(y)];
    for (; band < bands && sum * bands >= all * band; ++band)  // at least one row a band
      edges[static_cast<size_t>(band)] = std::max(y + 1, edges[static_cast<size_t>(band) - 1] + 1);
  }
  for (int band = 1; band < bands; ++band)
    edges[static_cast<size_t>(band)] = std::min(edges[static_cast<size_t>(band)], height - (bands - band));

  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const cairo_format_t format = cairo_image_surface_get_format(target);
  std::vector<RECT> clip;
  if (m_clip) clip = m_clip->Rects();
  // From here on only the target's pixels are touched, not this context.
  auto run = [state = std::move(state), rows = std::move(rows), starts = std::move(starts), clip = std::move(clip),
              edges = std::move(edges), hasClip = m_clip.has_value(), x = m_transform, pts, counts, n, data, format,
              width, height, stride, bands, target = cairo_surface_reference(target)] {
    auto drawBand = [&](int band) {
      const int y0 = edges[static_cast<size_t>(band)], y1 = edges[static_cast<size_t>(band) + 1];
      // A surface object of its own over the whole target, clipped to the band's rows: the
      // coordinates stay as they are, so the stroker rounds them as it would on the target.
      cairo_surface_t* surface = cairo_image_surface_create_for_data(data, format, width, height, stride);
      cairo_t* cr = cairo_create(surface);
      // The clip's parts in the band's rows, set in one go as the whole surface sets them.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      if (hasClip) {
        for (const RECT& r : clip) {
          const int top = std::max<int>(r.top, y0), bottom = std::min<int>(r.bottom, y1);
          if (top < bottom && r.left < r.right) cairo_rectangle(cr, r.left, top, r.right - r.left, bottom - top);
        }
      } else {
        cairo_rectangle(cr, 0, y0, width, y1 - y0);
      }
      cairo_clip(cr);
      state.Apply(cr);
      cairo_matrix_t m;
      cairo_matrix_init(&m, x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
      cairo_transform(cr, &m);
      for (int i = 0; i < n; ++i) {
        if (counts[i] < 2 || rows[i].second < y0 || rows[i].first >= y1) continue;
        PolyPath(cr, pts + starts[i], counts[i], false);
        cairo_stroke(cr);
      }
      cairo_destroy(cr);
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(bands - 1));
    for (int band = 1; band < bands; ++band) {
      try {
        threads.emplace_back(drawBand, band);
      } catch (const std::system_error&) {  // no thread to be had: drawn here
        drawBand(band);
      }
    }
    drawBand(0);
    for (std::thread& t : threads) t.join();
    cairo_surface_mark_dirty(target);
    cairo_surface_destroy(target);
  };
  if (background) {
    try {
      *background = std::async(std::launch::async, std::move(run));
      return true;
    } catch (const std::system_error&) {  // no thread to be had: drawn here
    }
  }
  run();
  return true;
}

bool GdiPlusContext::DrawPolygon(const GpPen& pen, const PointF* pts, int count) {
  if (!pts || count < 2) return false;
  if (m_recorder && !Note("DrawPolygon", PointsText(pts, count), "pen=" + GpPenText(pen))) return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  PolyPath(m_cr, pts, count, true);
  return Stroke(pen);
}

bool GdiPlusContext::DrawRectangle(const GpPen& pen, RectF r) {
  if (m_recorder && !Note("DrawRectangle", RectText(r), "pen=" + GpPenText(pen))) return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
  return Stroke(pen);
}

bool GdiPlusContext::DrawEllipse(const GpPen& pen, RectF r) {
  if (m_recorder && !Note("DrawEllipse", RectText(r), "pen=" + GpPenText(pen))) return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  EllipsePath(m_cr, r);
  return Stroke(pen);
}

bool GdiPlusContext::DrawPie(const GpPen& pen, RectF r, double startDeg, double sweepDeg) {
  if (m_recorder && !Note("DrawPie", RectText(r) + " " + Num(startDeg) + "," + Num(sweepDeg), "pen=" + GpPenText(pen)))
    return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  ArcPath(m_cr, r, startDeg, sweepDeg, true);
  return Stroke(pen);
}

bool GdiPlusContext::DrawArc(const GpPen& pen, RectF r, double startDeg, double sweepDeg) {
  if (m_recorder && !Note("DrawArc", RectText(r) + " " + Num(startDeg) + "," + Num(sweepDeg), "pen=" + GpPenText(pen)))
    return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  ArcPath(m_cr, r, startDeg, sweepDeg, false);
  return Stroke(pen);
}

bool GdiPlusContext::FillPolygon(const GpBrush& brush, const PointF* pts, int count, FillMode fill) {
  if (!pts || count < 3) return false;
  if (m_recorder && !Note("FillPolygon", PointsText(pts, count) + (fill == WINDING ? " winding" : ""),
            "brush=" + GpBrushText(brush)))
    return false;
  if (m_recordOnly) return true;
  if (FillPlain(brush, pts, count, fill)) return true;
  Scope s(*this);
  PolyPath(m_cr, pts, count, true);
  return Fill(brush, fill);
}

bool GdiPlusContext::FillPlain(const GpBrush& brush, const PointF* pts, int count, FillMode fill) {
  if (brush.GetKind() != GpBrush::Kind::Solid || m_clip || !m_transform.IsIdentity()) return false;
  // What the shared context draws on now (a group pushed on it included), with the shared
  // context's base matrix, as the scope of a fill sets it.
  cairo_surface_t* target = cairo_get_group_target(m_cr);
  if (!target || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return false;
  if (target != m_plainTarget) {
    if (m_plainCr) cairo_destroy(m_plainCr);
    m_plainCr = cairo_create(target);
    m_plainTarget = target;
    cairo_set_matrix(m_plainCr, &m_base);
  }
  if (cairo_status(m_plainCr) != CAIRO_STATUS_SUCCESS) return false;
  cairo_set_antialias(m_plainCr, m_smoothing == SmoothingModeNone || m_smoothing == 0 ? CAIRO_ANTIALIAS_NONE
                                                                                       : CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(m_plainCr, fill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  SetArgbSource(m_plainCr, brush.GetColor1());
  PolyPath(m_plainCr, pts, count, true);
  cairo_fill(m_plainCr);
  return true;
}

bool GdiPlusContext::FillRectangle(const GpBrush& brush, RectF r) {
  if (m_recorder && !Note("FillRectangle", RectText(r), "brush=" + GpBrushText(brush))) return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  cairo_rectangle(m_cr, r.x, r.y, r.w, r.h);
  return Fill(brush, ALTERNATE);
}

bool GdiPlusContext::FillEllipse(const GpBrush& brush, RectF r) {
  if (m_recorder && !Note("FillEllipse", RectText(r), "brush=" + GpBrushText(brush))) return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  EllipsePath(m_cr, r);
  return Fill(brush, ALTERNATE);
}

bool GdiPlusContext::FillPie(const GpBrush& brush, RectF r, double startDeg, double sweepDeg) {
  if (m_recorder && !Note("FillPie", RectText(r) + " " + Num(startDeg) + "," + Num(sweepDeg), "brush=" + GpBrushText(brush)))
    return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  ArcPath(m_cr, r, startDeg, sweepDeg, true);
  return Fill(brush, ALTERNATE);
}

void GdiPlusContext::PaintImage(const Bitmap& argb, RectF dst, RectF src, double alpha) {
  Scope s(*this);
  cairo_rectangle(m_cr, dst.x, dst.y, dst.w, dst.h);
  cairo_clip(m_cr);
  cairo_translate(m_cr, dst.x, dst.y);
  cairo_scale(m_cr, dst.w / src.w, dst.h / src.h);
  cairo_set_source_surface(m_cr, argb.Surface(), -src.x, -src.y);
  cairo_pattern_t* p = cairo_get_source(m_cr);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(p, m_interpolation == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                              : m_interpolation == InterpolationModeHighQualityBicubic ||
                                      m_interpolation == InterpolationModeBicubic
                                  ? CAIRO_FILTER_BEST
                                  : CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(m_cr, alpha);
}

namespace {

// True when painting the bitmap's own surface gives what painting its ARGB copy would:
// colour bitmaps are opaque, and an ARGB bitmap whose channels never exceed alpha survives
// the unpremultiply / premultiply round trip exactly.
bool PaintsAsItIs(const Bitmap& b) {
  if (b.Format() == BitmapFormat::Rgb24) return true;
  if (b.Format() != BitmapFormat::Argb32) return false;
  const uint8_t* data = b.Data();
  const int stride = b.Stride();
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = data + static_cast<size_t>(stride) * y;
    for (int x = 0; x < b.Width(); ++x) {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      const uint32_t a = v >> 24;
      if (((v >> 16) & 255) > a || ((v >> 8) & 255) > a || (v & 255) > a) return false;
    }
  }
  return true;
}

}  // namespace

bool GdiPlusContext::DrawImage(const Bitmap& bitmap, RectF dst, RectF src, uint8_t alpha, uint32_t keyArgb) {
  if (bitmap.IsNull() || dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return false;
  if (m_recorder && !Note("DrawImage",
            "bmp" + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + " " + RectText(src) +
                " -> " + RectText(dst) + " alpha=" + std::to_string(alpha) + (keyArgb ? " key=" + Hex(keyArgb) : ""),
            "interp=" + std::to_string(m_interpolation)))
    return false;
  if (m_recordOnly) return true;
  // A bitmap painted onto its own surface still goes through a copy.
  if (keyArgb == 0 && bitmap.Surface() != cairo_get_target(m_cr) && PaintsAsItIs(bitmap)) {
    PaintImage(bitmap, dst, src, alpha / 255.0);
    return true;
  }
  Bitmap copy(bitmap.Width(), bitmap.Height(), BitmapFormat::Argb32);
  if (copy.IsNull()) return false;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const uint32_t c = bitmap.GetArgb(x, y);
      copy.SetArgb(x, y, (keyArgb != 0 && (c & 0xFFFFFF) == (keyArgb & 0xFFFFFF)) ? 0 : c);
    }
  PaintImage(copy, dst, src, alpha / 255.0);
  return true;
}

const Bitmap* GdiPlusContext::DibWindow(const DibView& dib, int x0, int y0, int x1, int y1,
                                        const ImageAttributes& attributes) {
  // Windows up to this many source bytes are kept; larger rasters are converted each time.
  constexpr size_t kKeptBytes = 64 * 1024;
  const size_t rowBytes = dib.Stride();
  const size_t keyBytes = 8 * sizeof(int32_t) + 4 * size_t{dib.colorCount} + rowBytes * static_cast<size_t>(y1 - y0);
  const bool keep = keyBytes <= kKeptBytes;
  if (keep) {
    std::vector<uint8_t>& key = m_dibKeyScratch;
    key.clear();
    const int32_t head[8] = {x0, y0, x1, y1, dib.header.biWidth, dib.header.biHeight, dib.BitCount(),
                             static_cast<int32_t>(dib.colorCount)};
    const auto* h = reinterpret_cast<const uint8_t*>(head);
    key.insert(key.end(), h, h + sizeof head);
    if (dib.colorCount) key.insert(key.end(), dib.colors, dib.colors + 4 * size_t{dib.colorCount});
    for (int y = y0; y < y1; ++y) {
      const uint8_t* in = dib.StoredRow(dib.Height() - 1 - y);
      key.insert(key.end(), in, in + rowBytes);
    }
    if (!m_dibWindow.IsNull() && key == m_dibKey && attributes == m_dibAttributes) return &m_dibWindow;
  }
  Bitmap window(x1 - x0, y1 - y0, BitmapFormat::Argb32);
  if (window.IsNull()) return nullptr;
  const bool ownAlpha = dib.BitCount() == 32;
  // Written in place and marked dirty once.
  uint8_t* data = window.Data();
  for (int y = y0; y < y1; ++y) {
    const int row = dib.Height() - 1 - y;
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(window.Stride()) * (y - y0));
    const uint8_t* in = dib.StoredRow(row);
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = dib.RowPixel(in, x);
      const uint32_t argb = ((ownAlpha ? (c >> 24) : 255u) << 24) | (GetRValue(c) << 16) | (GetGValue(c) << 8) |
                            GetBValue(c);
      out[x - x0] = Bitmap::Premultiply(Adjust(argb, attributes));
    }
  }
  window.MarkDirty();
  // A new surface each time: one already painted may still be referenced by the target.
  m_dibWindow = std::move(window);
  if (keep) {
    m_dibKey.swap(m_dibKeyScratch);
    m_dibAttributes = attributes;
  } else {
    m_dibKey.clear();
  }
  return &m_dibWindow;
}

bool GdiPlusContext::DrawDib(const DibView& dib, RectF dst, RectF src, const ImageAttributes& attributes) {
  if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return false;
  if (m_recorder && !Note("DrawDib",
            "dib" + std::to_string(dib.Width()) + "x" + std::to_string(dib.Height()) + "x" +
                std::to_string(dib.BitCount()) + " " + RectText(src) + " -> " + RectText(dst) +
                AttributesText(attributes),
            "interp=" + std::to_string(m_interpolation)))
    return false;
  if (m_recordOnly) return true;
  // Only the source pixels the rectangle touches are converted.
  const int x0 = std::max(0, static_cast<int>(std::floor(src.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(src.y)));
  const int x1 = static_cast<int>(std::min<double>(dib.Width(), std::ceil(src.x + src.w)));
  const int y1 = static_cast<int>(std::min<double>(dib.Height(), std::ceil(src.y + src.h)));
  if (x1 <= x0 || y1 <= y0) return false;
  const Bitmap* window = DibWindow(dib, x0, y0, x1, y1, attributes);
  if (!window) return false;
  PaintImage(*window, dst, RectF{src.x - x0, src.y - y0, src.w, src.h}, 1.0);
  return true;
}

bool GdiPlusContext::DrawString(const LOGFONTW& font, const GpBrush& brush, double x, double y, KwStringView text) {
  if (m_recorder && !Note("DrawString", Num(x) + "," + Num(y) + " " + KwUtf16ToUtf8(KwString(text)), "brush=" + GpBrushText(brush)))
    return false;
  if (m_recordOnly) return true;
  Scope s(*this);
  const TextLayout& tl = m_layouts.Get(m_cr, font, m_dpi, text);
  cairo_translate(m_cr, x, y);
  cairo_rotate(m_cr, -tl.Font().escapementDeg * kPi / 180);
  cairo_scale(m_cr, tl.Font().xScale, 1);
  cairo_pattern_t* p = brush.CreatePattern();
  cairo_set_source(m_cr, p);
  cairo_pattern_destroy(p);
  tl.FollowCairo(m_cr);
  pango_cairo_show_layout(m_cr, tl.Get());
  return true;
}

void GdiPlusContext::Flush() { cairo_surface_flush(cairo_get_target(m_cr)); }

}  // namespace gfx
