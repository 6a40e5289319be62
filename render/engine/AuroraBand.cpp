#include "render/engine/AuroraBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/KwTypes.h"
#include "geometry/core/VectorAngle.h"
#include "geometry/curve/PolylineSimplify.h"
#include "geometry/fit/PolylineOffset.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/FittedLine.h"

namespace {

struct Ramp {
  COLORREF c1, c2;
  int a1, a2;
  bool gamma;
  Ramp(COLORREF s, COLORREF e, int sa, int ea, int g) : c1(s), c2(e), a1(sa), a2(ea), gamma(g != 0) {
    if (a1 == 0 && a2 == 0) a1 = a2 = 255;
  }
  void At(double depth, double m, COLORREF& c, uint8_t& a) const {
    double t = m > 0 ? depth / m : 0;
    if (gamma) t = std::sqrt(t);
    auto mix = [t](int x, int y) { return static_cast<int>(std::trunc(x * (1 - t) + y * t)); };
    c = RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)), mix(GetBValue(c1), GetBValue(c2)));
    a = static_cast<uint8_t>(std::clamp(mix(a1, a2), 0, 255));
  }
};

void FillStrip(KwGdiContext* ctx, gfx::DC& dc, const std::vector<POINT>& strip, COLORREF c, uint8_t a) {
  if (strip.size() < 3) return;
  if (ctx) {
    auto brush = CreateGdipSolidBrush(KwColorRefToArgb(c, a));
    ctx->FillPolygonWith(brush.get(), strip.data(), static_cast<int>(strip.size()));
    return;
  }
  const gfx::Brush old = dc.SelectObject(gfx::Brush::Solid(c));
  dc.Polygon(strip.data(), static_cast<int>(strip.size()));
  dc.SelectObject(old);
}

// The pen, the fill mode and the smoothing of a band call, put back (all but the fill
// mode) when it ends.
class BandScope {
 public:
  BandScope(KwGdiContext* ctx, gfx::DC& dc) : m_dc(dc), m_pen(dc.GetPen()), m_smoothing(ctx) {
    dc.SelectObject(gfx::Stock::NullPen());
    dc.SetPolyFillMode(gfx::ALTERNATE);
    m_smoothing.None();
  }
  ~BandScope() { m_dc.SelectObject(m_pen); }

 private:
  gfx::DC& m_dc;
  gfx::Pen m_pen;
  engine::SmoothingScope m_smoothing;
};

bool SamePoint(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

std::vector<POINT> Rounded(const KwArray<_FPOINT>& pts) {
  std::vector<POINT> out;
  out.reserve(static_cast<size_t>(pts.GetSize()));
  for (intptr_t i = 0; i < pts.GetSize(); ++i) out.push_back(POINT{KwRound(pts[i].x), KwRound(pts[i].y)});
  return out;
}

// Width, sides and colours of a style's band.
template <class Style>
void StyleBands(KwGdiContext* ctx, gfx::DC& dc, const Style& style, float widthMm, COLORREF endColor, int widthPx,
                const POINT* points, int count) {
  if (widthPx == 0) widthPx = static_cast<int>(std::trunc(widthMm / 25.4 * dc.Dpi()));
  engine::SmoothingScope smoothing(ctx);
  if (ctx && (style.GdiplusFlag & 2)) smoothing.None();
  const int m = std::abs(widthPx);
  auto band = [&](int w) {
    DrawAuroraPolyline(ctx, dc, points, count, w, style.Color, endColor, style.Alpha, style.Alpha2, style.Gamma);
  };
  switch (style.AuroraFlag) {
    case 0:
      band(widthPx);
      break;
    case 1:
      band(-m);
      break;
    case 2:
      band(m);
      band(-m);
      break;
    default:
      break;
  }
}

}  // namespace

int AuroraLineStep(int m) { return m / 2 > 32 ? m / 32 : 2; }

void DrawAuroraPolyline(KwGdiContext* ctx, gfx::DC& dc, const POINT* points, int count, int width, COLORREF startColor,
                        COLORREF endColor, int startAlpha, int endAlpha, int gamma) {
  if (!points || count < 2) return;
  const int m = std::abs(width);
  if (m <= 1) {
    DrawThinPolyline(ctx, dc, points, count, startColor);
    return;
  }
  const int step = AuroraLineStep(m);
  const int sign = width < 1 ? -1 : 1;
  BandScope scope(ctx, dc);
  const Ramp ramp(startColor, endColor, startAlpha, endAlpha, gamma);

  std::vector<_FPOINT> in(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) in[i] = _FPOINT{double(points[i].x), double(points[i].y), 0};
  std::vector<_FPOINT> simple(in.size());
  const int n = SimplifyPolylineDP(in.data(), count, 0.5, simple.data());
  if (n < 2 || (n == 2 && SamePoint(simple[0], simple[1]))) return;
  KwArray<_FPOINT> base;
  for (int i = 0; i < n; ++i) base.Add(simple[i]);
  const bool closed = points[0] == points[count - 1];
  if (closed) {
    base.SetSize(base.GetSize() - 1);
    // Start the ring where it runs nearly straight, so the offsets begin cleanly.
    for (int turn = 0; turn < 10 && base.GetSize() >= 2; ++turn) {
      const intptr_t last = base.GetSize() - 1;
      if (CosAngleBetween(base[last], base[0], base[0], base[1]) > 0.3) break;
      KwRotatePointsLeft(base);
    }
    base.Add(base[0]);
  }
  if (sign < 0) {
    KwArray<_FPOINT> shifted;
    if (OffsetPolylineXY(base.GetData(), static_cast<int>(base.GetSize()), -1, -1, shifted, 1, 1) > 0)
      base = std::move(shifted);
  }
  if (closed && std::abs(KwPolygonArea(base)) <= 4) {
    DrawThinPolyline(ctx, dc, points, count, startColor);
    return;
  }
  KwArray<_FPOINT> prev = base;
  double prevArea = closed ? KwPolygonArea(prev) : 0;
  for (int o = 0; o <= m; o += step) {
    KwArray<_FPOINT> ring;
    const double d = -(step + o) * sign;
    const int got = OffsetPolylineXY(base.GetData(), static_cast<int>(base.GetSize()), d, d, ring, 1, 1);
    bool collapsed = got < 2;
    double area = 0;
    if (!collapsed && closed) {
      area = KwPolygonArea(ring);
      collapsed = got <= 3 || (area > 0) != (prevArea > 0);
    }
    if (collapsed) {
      if (o == 0) DrawThinPolyline(ctx, dc, points, count, startColor);
      break;
    }
    KwArray<_FPOINT> strip = prev;
    for (intptr_t i = ring.GetSize() - 1; i >= 0; --i) strip.Add(ring[i]);
    strip.Add(strip[0]);
    if (KwPolygonArea(strip) < 0) std::reverse(strip.Vector().begin(), strip.Vector().end());
    COLORREF c;
    uint8_t a;
    ramp.At(o, m, c, a);
    FillStrip(ctx, dc, Rounded(strip), c, a);
    prev = std::move(ring);
    if (closed) prevArea = area;
  }
}

void BuildCosSinTable(CosSinTable& table) {
  for (int j = 0; j < 360; ++j) {
    table[j] = std::cos(j * std::numbers::pi / 180);
    table[361 + j] = std::sin(j * std::numbers::pi / 180);
  }
  table[360] = table[0];
  table[721] = table[361];
}

int EllipsePolygon(const CosSinTable& table, int left, int top, int w, int h, std::vector<POINT>& out) {
  out.clear();
  if (w / 2 <= 1 || h / 2 <= 1) return 0;
  const double rx = w / 2.0, ry = h / 2.0;
  for (int j = 0; j <= 360; ++j) {
    const POINT p{KwRound(left + rx + rx * table[j]), KwRound(top + ry + ry * table[361 + j])};
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  }
  return out.empty() ? 0 : static_cast<int>(out.size()) - 1;
}

void DrawAuroraEllipse(KwGdiContext* ctx, gfx::DC& dc, int left, int top, int w, int h, int width, COLORREF startColor,
                       COLORREF endColor, int startAlpha, int endAlpha, int gamma) {
  const int m = std::abs(width);
  auto outlineOnly = [&] {
    if (ctx) {
      auto pen = CreateGdipPen(KwColorRefToArgb(startColor, 255), 1, 0);
      ctx->DrawEllipseWith(pen.get(), left, top, w, h);
      return;
    }
    const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, startColor));
    const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::NullBrush());
    dc.Ellipse(left, top, left + w, top + h);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
  };
  CosSinTable table;
  BuildCosSinTable(table);
  std::vector<POINT> outer;
  if (!(m > 1 && w > 3 && h > 3) || EllipsePolygon(table, left, top, w, h, outer) + 1 <= 3) {
    outlineOnly();
    return;
  }
  int step = ctx ? 2 : 3;
  if (m / step > 256) step = m / 256;
  const int sign = width < 1 ? -1 : 1;
  const Ramp ramp(startColor, endColor, startAlpha, endAlpha, gamma);
  bool drew = false;
  {
    BandScope scope(ctx, dc);
    std::vector<POINT> inner;
    for (int o = 0; o <= m; o += step) {
      int v = (o + step) * sign;
      if (sign < 0) v += 1;
      if (EllipsePolygon(table, left + v, top + v, w - 2 * v, h - 2 * v, inner) + 1 <= 3) break;
      std::vector<POINT> strip = outer;
      strip.insert(strip.end(), inner.rbegin(), inner.rend());
      COLORREF c;
      uint8_t a;
      ramp.At(o, m, c, a);
      FillStrip(ctx, dc, strip, c, a);
      drew = true;
      outer.swap(inner);
    }
  }
  if (drew) return;
  outlineOnly();
}

void DrawArcPenAurora(KwGdiContext* ctx, gfx::DC& dc, const ArcPen& pen, const POINT* points, int count, int widthPx) {
  StyleBands(ctx, dc, pen, pen.Width, pen.Color2, widthPx, points, count);
}

void DrawPolBrushAurora(KwGdiContext* ctx, gfx::DC& dc, const PolBrush& brush, const POINT* points, int count,
                        int widthPx) {
  StyleBands(ctx, dc, brush, brush.AuroraWidth, brush.ColorTP, widthPx, points, count);
}

void DrawPolBrushAuroraEllipse(KwGdiContext* ctx, gfx::DC& dc, const PolBrush& brush, int left, int top, int w, int h,
                               int widthPx) {
  if (widthPx == 0) widthPx = static_cast<int>(std::trunc(brush.AuroraWidth / 25.4 * dc.Dpi()));
  engine::SmoothingScope smoothing(ctx);
  if (ctx && (brush.GdiplusFlag & 2)) smoothing.None();
  const int m = std::abs(widthPx);
  auto band = [&](int wd) {
    DrawAuroraEllipse(ctx, dc, left, top, w, h, wd, brush.Color, brush.ColorTP, brush.Alpha, brush.Alpha2, brush.Gamma);
  };
  if (brush.AuroraFlag == 0) {
    band(widthPx);
  } else if (brush.AuroraFlag == 1) {
    band(-m);
  } else if (brush.AuroraFlag == 2) {
    band(m);
    band(-m);
  }
}
