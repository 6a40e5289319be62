#include "render/engine/VltLabelFrame.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "geometry/core/VectorAngle.h"
#include "platform/KwBinary.h"
#include "geometry/curve/CurvePoints.h"
#include "geometry/fit/PolylineOffset.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/gdiplus/KwGdiContext.h"

namespace {

VltTextBoxFrameHooks& Hooks() {
  static VltTextBoxFrameHooks hooks;
  return hooks;
}

double Distance(POINT a, POINT b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

// The offset form of the outline: the points (closed when asked) moved sideways by d.
std::vector<POINT> OffsetOutline(const POINT* pts, int count, bool close, double d) {
  std::vector<_LPOINT> in;
  in.reserve(count + 1);
  for (int i = 0; i < count; ++i) in.emplace_back(pts[i].x, pts[i].y);
  if (close && count > 0 && (pts[0].x != pts[count - 1].x || pts[0].y != pts[count - 1].y))
    in.emplace_back(pts[0].x, pts[0].y);
  KwArray<_LPOINT> out;
  std::vector<POINT> result;
  if (OffsetPolylineL(in.data(), static_cast<int>(in.size()), d, d, out, 1) <= 0) return result;
  for (intptr_t i = 0; i < out.GetSize(); ++i) result.push_back(POINT{out[i].x, out[i].y});
  return result;
}

std::vector<POINT> Closed(const POINT* pts, int count) {
  std::vector<POINT> v(pts, pts + count);
  if (count > 0 && (pts[0].x != pts[count - 1].x || pts[0].y != pts[count - 1].y)) v.push_back(pts[0]);
  return v;
}

}  // namespace

// The pen and brush of one frame drawing: anti-aliased ones current on the context, or
// device ones selected into the device context; given back when the drawing ends.
struct VltLabelFrame::Tools {
  KwGdiContext* context = nullptr;
  std::unique_ptr<gfx::GpPen> gpPen;
  std::unique_ptr<gfx::GpBrush> gpBrush;
  const gfx::GpPen* oldGpPen = nullptr;
  const gfx::GpBrush* oldGpBrush = nullptr;
  gfx::DC* dc = nullptr;
  std::optional<gfx::Pen> oldPen;
  std::optional<gfx::Brush> oldBrush;

  bool HasBrush() const { return gpBrush != nullptr; }

  ~Tools() {
    if (context) {
      context->SelectPen(nullptr);
      context->SelectBrush(nullptr);
    } else if (dc) {
      if (oldBrush) dc->SelectObject(*oldBrush);
      if (oldPen) dc->SelectObject(*oldPen);
    }
  }
};

VltLabelFrame::VltLabelFrame() = default;
VltLabelFrame::~VltLabelFrame() { DeleteRegion(); }

void VltLabelFrame::SetTextBoxHooks(VltTextBoxFrameHooks hooks) { Hooks() = std::move(hooks); }
const VltTextBoxFrameHooks& VltLabelFrame::GetTextBoxHooks() { return Hooks(); }

LabelBoxStyle ReadLabelBoxStyle(const uint8_t* b) {
  KwBinaryReader r(std::span<const uint8_t>(b, 104));
  LabelBoxStyle s;
  s.size = r.I32();
  s.frameKind = r.I32();
  s.framePenStyle = r.I32();
  s.framePenColor = COLORREF(r.I32());
  s.framePenWidth = r.F32();
  s.frameFillColor = r.I32();
  s.outlineGap = r.F32();
  s.pointCount = r.I32();
  for (float& x : s.offsetX) x = r.F32();
  for (float& y : s.offsetY) y = r.F32();
  s.leaderPenStyle = r.I32();
  s.leaderColor = COLORREF(r.I32());
  s.leaderWidth = r.F32();
  s.fixedSize = r.U8();
  s.noMove = r.U8();
  s.square = r.U8();
  r.Skip(1);
  s.margin = r.F32();
  s.fillAlpha = r.U8();
  s.arrowCode = r.U8();
  s.arrowAtAnchor = r.U8();
  r.Skip(1);
  s.arrowSize = r.F32();
  s.gap = r.F32();
  s.extra[0] = r.I32();
  s.extra[1] = r.I32();
  return s;
}

bool IsBuiltinFrameKind(int32_t kind) { return kind >= 0 && kind <= 10; }

void VltLabelFrame::SetBoxStyle(const RenderParams* params, const LabelBoxStyle& style) {
  if (style.size != LabelBoxStyle::kSize) return;
  m_params = params;
  ApplyBoxStyle(style);
}

void VltLabelFrame::ApplyBoxStyle(const LabelBoxStyle& style) {
  if (style.size != LabelBoxStyle::kSize) return;
  m_style = style;
  SetFrame(style.frameKind, style.framePenStyle, style.framePenWidth, style.framePenColor, style.frameFillColor,
           style.fillAlpha, style.outlineGap);
}

void VltLabelFrame::SetFrame(int32_t kind, int32_t penStyle, double widthMm, COLORREF color, int32_t fillColor,
                             uint8_t fillAlpha, double gapMm) {
  m_kind = kind;
  m_pen = ArcPen{};
  m_pen.Style = (static_cast<uint32_t>(penStyle) & 0xFF000000u) ? gfx::PS_NULL : static_cast<uint32_t>(penStyle);
  m_pen.Width = static_cast<float>(widthMm);
  m_pen.Color = color;
  m_fillColor = fillColor;
  m_fillAlpha = fillAlpha;
  m_gap = gapMm;
}

std::optional<gfx::Region> VltLabelFrame::TakeRegion() {
  std::optional<gfx::Region> r = std::move(m_region);
  m_region.reset();
  return r;
}

void VltLabelFrame::Draw(gfx::DC& dc, const POINT corners[4], double dpi) {
  if (m_kind == 0 || !corners) return;
  if (!IsBuiltinFrameKind(m_kind)) {
    DrawTextBox(dc, corners, dpi);
    return;
  }
  m_dpi = dpi != 0 ? dpi : dc.GetDeviceCaps(gfx::LOGPIXELSX);
  ArcPen pen = m_pen;
  pen.Width = static_cast<float>(pen.Width * m_scale);
  const int penDpi = static_cast<int>(m_dpi);
  Tools tools;
  if (m_context) {
    tools.context = m_context;
    tools.gpPen = pen.CreateGdipPen(penDpi, true);
    if (m_fillColor >= 0) tools.gpBrush = CreateGdipSolidBrush(KwColorRefToArgb(m_fillColor, m_fillAlpha));
    tools.oldGpPen = m_context->SelectPen(tools.gpPen.get());
    tools.oldGpBrush = m_context->SelectBrush(tools.gpBrush.get());
  } else {
    tools.dc = &dc;
    const gfx::Brush brush = m_fillColor >= 0 ? gfx::Brush::Solid(m_fillColor) : gfx::Stock::NullBrush();
    tools.oldBrush = dc.SelectObject(brush);
    tools.oldPen = dc.SelectObject(pen.CreateGdiPen(penDpi));
  }
  DrawBuiltin(dc, corners, tools);
}

void VltLabelFrame::DrawBuiltin(gfx::DC& dc, const POINT* p, Tools& tools) {
  const bool doubled = m_kind >= 6;
  const double g = m_gap * m_dpi / 25.4;
  switch (doubled ? m_kind - 5 : m_kind) {
    case 1:
      DrawUnderline(dc, p, doubled, g);
      break;
    case 2:
      DrawShape(dc, p, 4, doubled, g, tools);
      break;
    case 3:
      DrawCircle(dc, p, doubled, g, tools);
      break;
    case 4:
      DrawRounded(dc, p, doubled, g, tools);
      break;
    case 5:
      DrawPointed(dc, p, doubled, g, tools);
      break;
    default:
      break;
  }
}

void VltLabelFrame::DrawUnderline(gfx::DC& dc, const POINT* p, bool doubled, double g) {
  if (m_collect) return;  // an underline covers no area
  if (m_context)
    m_context->DrawLine(p[3].x, p[3].y, p[2].x, p[2].y);
  else {
    dc.MoveTo(p[3].x, p[3].y);
    dc.LineTo(p[2].x, p[2].y);
  }
  if (!doubled) return;
  const POINT line[2] = {p[3], p[2]};
  const std::vector<POINT> off = OffsetOutline(line, 2, false, std::trunc(-g));
  if (off.empty()) return;
  if (m_context)
    m_context->DrawPolyline(off.data(), static_cast<int>(off.size()));
  else
    dc.Polyline(off.data(), static_cast<int>(off.size()));
}

void VltLabelFrame::DrawShape(gfx::DC& dc, const POINT* pts, int count, bool doubled, double g, const Tools& tools) {
  if (doubled) {
    const std::vector<POINT> off = OffsetOutline(pts, count, true, std::trunc(g));
    if (!off.empty()) {
      const int n = static_cast<int>(off.size());
      if (m_collect) {
        m_region = gfx::Region::FromPolygon(off.data(), n, gfx::WINDING);
        return;
      }
      if (m_context) {
        if (tools.HasBrush()) m_context->FillPolygon(off.data(), n);
        m_context->DrawPolyline(off.data(), n);
      } else {
        dc.Polygon(off.data(), n);
      }
    }
  }
  if (m_collect) {
    m_region = gfx::Region::FromPolygon(pts, count, gfx::WINDING);
  } else if (m_context) {
    if (tools.HasBrush() && !doubled) m_context->FillPolygon(pts, count);
    const std::vector<POINT> closed = Closed(pts, count);
    m_context->DrawPolyline(closed.data(), static_cast<int>(closed.size()));
  } else {
    dc.Polygon(pts, count);
  }
}

void VltLabelFrame::DrawCircleOf(gfx::DC& dc, POINT c, int d, const Tools& tools) {
  if (m_collect) {
    m_region = gfx::Region::FromEllipse(RECT{c.x - d, c.y - d, c.x + d, c.y + d});
  } else if (m_context) {
    if (tools.HasBrush()) m_context->FillEllipse(c.x - d, c.y - d, 2 * d, 2 * d);
    m_context->DrawEllipse(c.x - d, c.y - d, 2 * d, 2 * d);
  } else {
    dc.Ellipse(c.x - d, c.y - d, c.x + d, c.y + d);
  }
}

void VltLabelFrame::DrawCircle(gfx::DC& dc, const POINT* p, bool doubled, double g, const Tools& tools) {
  const double r = Distance(p[0], p[2]) / 2 + 1;
  const POINT c{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
  const int ri = static_cast<int>(r);
  if (doubled) {
    DrawCircleOf(dc, c, static_cast<int>(ri + g + 0.5), tools);
    if (m_collect) return;  // the outer circle is the region
  }
  DrawCircleOf(dc, c, ri, tools);
}

namespace {

// The box with semicircular left and right ends, thinned to points more than 2 pixels apart.
std::vector<POINT> RoundedOutline(const POINT* p) {
  const double d03 = Distance(p[0], p[3]);
  const double d01 = Distance(p[0], p[1]);
  const double ux = d01 > 0 ? (p[1].x - p[0].x) / d01 : 0, uy = d01 > 0 ? (p[1].y - p[0].y) / d01 : 0;
  std::vector<_FPOINT> raw{_FPOINT(p[0].x, p[0].y)};
  auto arc = [&raw](POINT a, _FPOINT mid, POINT b) {
    KwArray<_FPOINT> pts;
    int direction = 0;
    ArcThrough3Points(_FPOINT(a.x, a.y), mid, _FPOINT(b.x, b.y), 0, pts, &direction);
    for (intptr_t i = 0; i < pts.GetSize(); ++i) raw.push_back(pts[i]);
  };
  arc(p[1], _FPOINT((p[1].x + p[2].x + ux * d03) / 2, (p[1].y + p[2].y + uy * d03) / 2), p[2]);
  arc(p[3], _FPOINT((p[0].x + p[3].x - ux * d03) / 2, (p[0].y + p[3].y - uy * d03) / 2), p[0]);
  std::vector<POINT> out;
  for (const _FPOINT& f : raw) {
    const POINT q{KwRound(f.x), KwRound(f.y)};
    if (out.empty() || Distance(out.back(), q) > 2) out.push_back(q);
  }
  return out;
}

// P1 and P2 (and P0 and P3) moved apart along their edge by g on each side.
void Spread(POINT& a, POINT& b, double g) {
  const POINT m{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const POINT h{(b.x - a.x) / 2, (b.y - a.y) / 2};
  const double len = std::hypot(double(h.x), double(h.y));
  const double gx = len > 0 ? g * h.x / len : 0, gy = len > 0 ? g * h.y / len : 0;
  a = POINT{static_cast<int32_t>(m.x - h.x - gx), static_cast<int32_t>(m.y - h.y - gy)};
  b = POINT{static_cast<int32_t>(m.x + h.x + gx), static_cast<int32_t>(m.y + h.y + gy)};
}

}  // namespace

void VltLabelFrame::DrawRounded(gfx::DC& dc, const POINT* p, bool doubled, double g, const Tools& tools) {
  if (doubled) {
    POINT big[4] = {p[0], p[1], p[2], p[3]};
    Spread(big[1], big[2], g);
    Spread(big[0], big[3], g);
    const std::vector<POINT> outer = RoundedOutline(big);
    DrawShape(dc, outer.data(), static_cast<int>(outer.size()), false, 0, tools);
    if (m_collect) return;  // the outer outline is the region
  }
  const std::vector<POINT> inner = RoundedOutline(p);
  DrawShape(dc, inner.data(), static_cast<int>(inner.size()), false, 0, tools);
}

void VltLabelFrame::DrawPointed(gfx::DC& dc, const POINT* p, bool doubled, double g, const Tools& tools) {
  const double d03 = Distance(p[0], p[3]);
  const double d01 = Distance(p[0], p[1]);
  const double ux = d01 > 0 ? (p[1].x - p[0].x) / d01 : 0, uy = d01 > 0 ? (p[1].y - p[0].y) / d01 : 0;
  const POINT a0{static_cast<int32_t>((p[0].x + p[3].x - ux * d03) / 2),
                 static_cast<int32_t>((p[0].y + p[3].y - uy * d03) / 2)};
  const POINT a1{static_cast<int32_t>((p[1].x + p[2].x + ux * d03) / 2),
                 static_cast<int32_t>((p[1].y + p[2].y + uy * d03) / 2)};
  const POINT hexagon[6] = {a0, p[0], p[1], a1, p[2], p[3]};
  DrawShape(dc, hexagon, 6, doubled, g, tools);
}

void VltLabelFrame::DrawTextBox(gfx::DC& dc, const POINT* p, double dpi) {
  if (!m_params || m_style.size != LabelBoxStyle::kSize) return;
  const VltTextBoxFrameHooks& hooks = Hooks();
  if (!hooks.findTextBox) return;
  const TextBox* tb = hooks.findTextBox(m_params, m_kind);
  if (!tb || PntPat::GetImageKind(tb) != kImageVSymbol) return;
  if (dpi == 0) dpi = dc.GetDeviceCaps(gfx::LOGPIXELSX);

  std::optional<ArcPen> penOverride;
  if ((static_cast<uint32_t>(m_style.framePenStyle) & 0xFF000000u) == 0) {
    penOverride.emplace();
    penOverride->Style = static_cast<uint32_t>(m_style.framePenStyle) & 0xFFFFFF;
    penOverride->Color = m_style.framePenColor;
    penOverride->Width = static_cast<float>(m_style.framePenWidth * m_scale);
  }
  std::optional<PolBrush> brushOverride;
  if ((static_cast<uint32_t>(m_style.frameFillColor) & 0xFF000000u) == 0) {
    brushOverride.emplace();
    brushOverride->Color = static_cast<COLORREF>(m_style.frameFillColor);
    brushOverride->Alpha = m_style.fillAlpha;
  }

  const POINT centre{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
  double width = Distance(p[0], p[1]) * 25.4 / dpi;
  double height = Distance(p[0], p[3]) * 25.4 / dpi;
  if (m_style.square) width = height = std::max(width, height);
  const double angle = -AngleOfVector(p[1].x - p[0].x, p[1].y - p[0].y);
  const double outline = m_style.outlineGap * m_scale;

  if (m_collect) {
    if (hooks.vsymbolRegion) m_region = hooks.vsymbolRegion(*tb, centre, width, angle, KwRound(dpi), height, outline);
    return;
  }
  if (!hooks.drawVSymbolAt) return;
  KwGdiContext* context = (tb->GdiplusFlag & 1) ? nullptr : m_context;
  hooks.drawVSymbolAt(context, dc, *tb, centre, width, angle, penOverride ? &*penOverride : nullptr,
                      brushOverride ? &*brushOverride : nullptr, static_cast<int>(dpi), height, outline, 1.0);
}
