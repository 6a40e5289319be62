#include "graphics/chart/KwBarChart.h"

#include <algorithm>
#include <cmath>

#include "graphics/chart/KwChartDraw.h"
#include "graphics/tip/KwColorArgb.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

using namespace gfx;

namespace {

std::vector<PointF> ToPointF(const POINT* pts, int count) {
  std::vector<PointF> out;
  for (int i = 0; i < count; ++i) out.push_back({double(pts[i].x), double(pts[i].y)});
  return out;
}

uint8_t AlphaOf(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }

}  // namespace

double KwBarChart::GetItemSize(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].size : 0;
}

void KwBarChart::Measure(bool rounded, double& sx, double& sy, double& negative) const {
  auto r = [rounded](double v) { return rounded ? static_cast<double>(KwRound(v)) : v; };
  const double w = r(m_barWidth), d = r(m_depth), g = r(m_barGap);
  const double n = GetItemCount();
  double band = n * w + (n - 1) * g, thick = w;
  if (m_barStyle == 0) band += d, thick += d;
  double minV = 0, maxV = 0, sumPos = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    const double v = r(GetItemSize(i));
    minV = std::min(minV, v), maxV = std::max(maxV, v);
    if (v > 0) sumPos += v;
  }
  if (m_allowNegative == 0) minV = 0;
  negative = std::fabs(minV);
  const double along = m_stacked ? sumPos + d : maxV - minV + d;
  const double across = m_stacked ? thick : band;
  sx = m_horizontal ? along : across;
  sy = m_horizontal ? across : along;
}

int KwBarChart::GetSizeExF(_FPOINT& size, _FPOINT& extra) {
  double sx, sy, negative;
  Measure(false, sx, sy, negative);
  size = _FPOINT(sx, sy);
  extra.y = negative;
  return 1;
}

int KwBarChart::GetSizeEx(SIZE& size, SIZE& extra) {
  double sx, sy, negative;
  Measure(true, sx, sy, negative);
  size.cx = static_cast<int32_t>(sx);
  size.cy = static_cast<int32_t>(sy);
  extra.cy = static_cast<int32_t>(negative);
  return 1;
}

// ---- device path

int KwBarChart::Draw(DC* dc, GdiPlusContext* gdip, POINT pos, unsigned anchor) {
  if (!dc && !gdip) return 0;
  const Target t{dc, gdip};
  SIZE size, extra;
  GetSizeEx(size, extra);
  const POINT o = ChartDeviceOrigin(pos, size.cx, size.cy, anchor);
  const int w = KwRound(m_barWidth), d = KwRound(m_depth), g = KwRound(m_barGap);
  const bool box = m_barStyle == 0;
  double x = o.x, y = o.y;
  if (!m_stacked && !m_horizontal) y = o.y + size.cy - extra.cy;
  if (!m_stacked && m_horizontal) x = o.x + extra.cy;
  if (m_stacked && !m_horizontal) y = o.y + size.cy;
  for (const KwChartItem& item : m_items) {
    const double v = item.size;
    if (v > 0) {
      const int len = KwRound(v);
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      if (m_horizontal)
        box ? DrawBoxBarH(t, ix, iy, w, len, d, item.color) : DrawCylinderBarH(t, ix, iy, w, len, d, item.color);
      else
        box ? DrawBoxBarV(t, ix, iy, w, len, d, item.color) : DrawCylinderBarV(t, ix, iy, w, len, d, item.color);
      if (m_stacked && m_horizontal) x = std::trunc(x + v);
      if (m_stacked && !m_horizontal) y = std::trunc(y - v);
    }
    if (!m_stacked && m_horizontal) y += w + g;
    if (!m_stacked && !m_horizontal) x += w + g;
  }
  return 0;
}

void KwBarChart::DrawBoxBarV(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const {
  const POINT front[5] = {{x, y}, {x, y - len}, {x + w, y - len}, {x + w, y}, {x, y}};
  if (d <= 0) return DrawBoxFaces(t, nullptr, nullptr, front, colour);
  const int top = len > 0 ? y - len : y;
  const POINT topFace[5] = {{x, top}, {x + d, top - d}, {x + d + w, top - d}, {x + w, top}, {x, top}};
  const POINT side[5] = {{x + w, y}, {x + w, y - len}, {x + w + d, y - len - d}, {x + w + d, y - d}, {x + w, y}};
  DrawBoxFaces(t, topFace, side, front, colour);
}

void KwBarChart::DrawBoxBarH(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const {
  // With depth the bar moves down so that its top face stays inside the band.
  const int yy = d > 0 ? y + d : y;
  const POINT front[5] = {{x, yy}, {x + len, yy}, {x + len, yy + w}, {x, yy + w}, {x, yy}};
  if (d <= 0) return DrawBoxFaces(t, nullptr, nullptr, front, colour);
  const int e = len > 0 ? x + len : x;
  const POINT top[5] = {{x, yy}, {x + d, yy - d}, {x + d + len, yy - d}, {x + len, yy}, {x, yy}};
  const POINT end[5] = {{e, yy}, {e + d, yy - d}, {e + d, yy - d + w}, {e, yy + w}, {e, yy}};
  DrawBoxFaces(t, top, end, front, colour);
}

void KwBarChart::DrawBoxFaces(const Target& t, const POINT* top, const POINT* side, const POINT* front,
                              uint32_t colour) const {
  const bool faces = top && side;
  const uint8_t alpha = AlphaOf(colour);
  const uint32_t shaded = ChartShadedColor(colour, m_shade);
  if (t.gdip) {
    const GpPen pen =
        OutlineWanted()
            ? GpPen::Make(ColorRefToArgb(m_outlinePen.brush.color, 255), m_outlinePen.width, m_outlinePen.style)
            : GpPen::Make(ColorRefToArgb(ChartScaledColor(colour, faces ? m_shade : 1.0), alpha), 1, PS_SOLID);
    if (faces) {
      POINT corners[8];
      std::copy(top, top + 4, corners);
      std::copy(side, side + 4, corners + 4);
      const GpBrush brush = MakeShadedGradientBrush(shaded, alpha, ChartBounds(corners, 8), 135, 1.3, 0.8, false);
      for (const POINT* face : {top, side}) {
        const std::vector<PointF> f = ToPointF(face, 5);
        t.gdip->FillPolygon(brush, f.data(), 5);
        t.gdip->DrawLines(pen, f.data(), 5);
      }
    }
    const GpBrush brush = MakeShadedGradientBrush(colour, alpha, ChartBounds(front, 4), 135, 1.2, 0.9, false);
    const std::vector<PointF> f = ToPointF(front, 5);
    t.gdip->FillPolygon(brush, f.data(), 5);
    t.gdip->DrawLines(pen, f.data(), 5);
    return;
  }
  const Pen oldPen = t.dc->SelectObject(OutlineWanted() ? Pen(m_outlinePen) : Stock::NullPen());
  const Brush oldBrush = t.dc->GetBrush();
  if (faces) {
    t.dc->SelectObject(Brush::Solid(shaded & 0xFFFFFF));
    t.dc->Polygon(top, 5);
    t.dc->Polygon(side, 5);
  }
  t.dc->SelectObject(Brush::Solid(colour & 0xFFFFFF));
  t.dc->Polygon(front, 5);
  t.dc->SelectObject(oldBrush);
  t.dc->SelectObject(oldPen);
}

void KwBarChart::DrawCylinderBarV(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const {
  const int c = std::max(d / 2, 1);
  const int base = y - c;
  const int top = len > 0 ? base - len : base;
  DrawCylinderV(t, RECT{x, top - c, x + w, top + c}, RECT{x, base - c, x + w, base + c}, colour);
}

void KwBarChart::DrawCylinderBarH(const Target& t, int x, int y, int w, int len, int d, uint32_t colour) const {
  const int c = std::max(d, 1);
  const int e = len > 0 ? x + len : x;
  const int s = len > 0 ? x : x - len;
  DrawCylinderH(t, RECT{e, y, e + c, y + w}, RECT{s, y, s + c, y + w}, colour);
}

void KwBarChart::DrawCylinderV(const Target& t, const RECT& cap, const RECT& base, uint32_t colour) const {
  DrawCylinder(t, cap, base, false, colour);
}

void KwBarChart::DrawCylinderH(const Target& t, const RECT& cap, const RECT& base, uint32_t colour) const {
  DrawCylinder(t, cap, base, true, colour);
}

// The body is the near half of the cap joined to the near half of the base ellipse;
// the cap is drawn over it.
void KwBarChart::DrawCylinder(const Target& t, const RECT& cap, const RECT& base, bool horizontal,
                              uint32_t colour) const {
  const uint8_t alpha = AlphaOf(colour);
  const uint32_t shaded = ChartShadedColor(colour, m_shade);
  const RectF capF = ChartRectF(cap), baseF = ChartRectF(base);
  std::vector<PointF> outline = ChartEllipseArc(capF, horizontal ? 90 : 0, 180);
  const std::vector<PointF> baseArc = ChartEllipseArc(baseF, horizontal ? 270 : 180, -180);
  outline.insert(outline.end(), baseArc.begin(), baseArc.end());
  if (t.gdip) {
    const GpPen pen = OutlineWanted() ? GpPen::Make(ColorRefToArgb(m_outlinePen.brush.color, 255), m_outlinePen.width,
                                                    m_outlinePen.style)
                                      : GpPen::Make(ColorRefToArgb(shaded, alpha), 1, PS_SOLID);
    const RectF span{baseF.x, capF.y, baseF.w, double(base.bottom - cap.top)};
    GpBrush body = GpBrush::LinearGradient(span, horizontal ? 90 : 0, ColorRefToArgb(colour, alpha),
                                           ColorRefToArgb(shaded, alpha), true);
    body.SetBlend({ColorRefToArgb(shaded, alpha), ColorRefToArgb(colour, alpha), ColorRefToArgb(shaded, alpha)},
                  {0, 0.5, 1});
    t.gdip->FillPolygon(body, outline.data(), static_cast<int>(outline.size()), WINDING);
    t.gdip->DrawPolygon(pen, outline.data(), static_cast<int>(outline.size()));
    t.gdip->FillEllipse(MakeShadedGradientBrush(colour, alpha, capF, 135, 1.2, 0.9, false), capF);
    t.gdip->DrawEllipse(pen, capF);
    return;
  }
  std::vector<POINT> pts;
  AppendRounded(pts, outline);
  if (!pts.empty()) pts.push_back(pts.front());
  const Pen oldPen = t.dc->SelectObject(OutlineWanted() ? Pen(m_outlinePen) : Stock::NullPen());
  const Brush oldBrush = t.dc->SelectObject(Brush::Solid(shaded & 0xFFFFFF));
  t.dc->Polygon(pts.data(), static_cast<int>(pts.size()));
  t.dc->SelectObject(Brush::Solid(colour & 0xFFFFFF));
  t.dc->Ellipse(cap.left, cap.top, cap.right, cap.bottom);
  t.dc->SelectObject(oldBrush);
  t.dc->SelectObject(oldPen);
}

// ---- vector path

int KwBarChart::DrawVector(VltGdiDraw* draw, const _FPOINT& pos, unsigned anchor) {
  if (!draw) return 0;
  _FPOINT size, extra;
  GetSizeExF(size, extra);
  const _FPOINT o = ChartVectorOrigin(pos, size.x, size.y, anchor);
  const double w = m_barWidth, d = m_depth, g = m_barGap;
  const int n = GetItemCount();
  const bool box = m_barStyle == 0;
  double x = o.x, y = o.y;
  if (!m_stacked && !m_horizontal) y = o.y + extra.y;
  if (!m_stacked && m_horizontal) x = o.x + extra.y;
  for (int k = 0; k < n; ++k) {
    const KwChartItem& item = m_items[static_cast<size_t>(k)];
    const double v = item.size;
    if (!m_stacked && m_horizontal) y = o.y + (n - 1 - k) * (w + g);
    if (v > 0) {
      if (m_horizontal)
        box ? DrawBoxBarHVector(draw, x, y, w, v, d, item.color)
            : DrawCylinderBarHVector(draw, x, y, w, v, d, item.color);
      else
        box ? DrawBoxBarVVector(draw, x, y, w, v, d, item.color)
            : DrawCylinderBarVVector(draw, x, y, w, v, d, item.color);
      if (m_stacked && m_horizontal) x += v;
      if (m_stacked && !m_horizontal) y += v;
    }
    if (!m_stacked && !m_horizontal) x += w + g;
  }
  return 0;
}

void KwBarChart::DrawBoxBarVVector(VltGdiDraw* draw, double x, double y, double w, double len, double d,
                                   uint32_t c) const {
  const _FPOINT front[5] = {{x, y}, {x, y + len}, {x + w, y + len}, {x + w, y}, {x, y}};
  if (!(d > 0)) {
    DrawBoxFacesVector(draw, nullptr, nullptr, front, c);
    return;
  }
  const double t = len > 0 ? y + len : y;
  const _FPOINT top[5] = {{x, t}, {x + d, t + d}, {x + d + w, t + d}, {x + w, t}, {x, t}};
  const _FPOINT side[5] = {{x + w, y}, {x + w, y + len}, {x + w + d, y + len + d}, {x + w + d, y + d}, {x + w, y}};
  DrawBoxFacesVector(draw, top, side, front, c);
}

void KwBarChart::DrawBoxBarHVector(VltGdiDraw* draw, double x, double y, double w, double len, double d,
                                   uint32_t c) const {
  const _FPOINT front[5] = {{x, y}, {x + len, y}, {x + len, y + w}, {x, y + w}, {x, y}};
  if (!(d > 0)) {
    DrawBoxFacesVector(draw, nullptr, nullptr, front, c);
    return;
  }
  const double u = y + w;
  const _FPOINT top[5] = {{x, u}, {x + d, u + d}, {x + d + len, u + d}, {x + len, u}, {x, u}};
  const _FPOINT end[5] = {{x + len, u}, {x + d + len, u + d}, {x + d + len, u + d - w}, {x + len, u - w}, {x + len, u}};
  DrawBoxFacesVector(draw, top, end, front, c);
}

int KwBarChart::DrawBoxFacesVector(VltGdiDraw* draw, const _FPOINT* top, const _FPOINT* side, const _FPOINT* front,
                                   uint32_t colour) const {
  draw->GetGdiObject(VltGdiDraw::kNullPen);
  if (top && side) {
    draw->SelectBrush(Brush::Solid(ChartShadedColor(colour, m_shade) & 0xFFFFFF));
    draw->DrawPolygon(top, 5);
    draw->DrawPolygon(side, 5);
  }
  draw->SelectBrush(Brush::Solid(colour & 0xFFFFFF));
  draw->DrawPolygon(front, 5);
  // Only the device outline decides whether there is an outline at all.
  if (OutlineWanted()) {
    draw->SetPenState(m_vectorPen);
    for (const _FPOINT* face : {top, side, front})
      if (face) draw->DrawPolyline(face, 5);
  }
  return 1;
}

void KwBarChart::DrawCylinderBarVVector(VltGdiDraw* draw, double x, double y, double w, double len, double d,
                                        uint32_t c) const {
  DrawCylinderVVector(draw, _FRECT{x, y + len, x + w, y + len + d}, len, c);
}

void KwBarChart::DrawCylinderBarHVector(VltGdiDraw* draw, double x, double y, double w, double len, double d,
                                        uint32_t c) const {
  const double cap = std::trunc(d);
  const double e = len > 0 ? x + len : x;
  const double s = len > 0 ? x : x - len;
  DrawCylinderHVector(draw, _FRECT{s, y, s + cap, y + w}, _FRECT{e, y, e + cap, y + w}, len, c);
}

void KwBarChart::DrawCylinderVVector(VltGdiDraw* draw, const _FRECT& cap, double len, uint32_t colour) const {
  const _FRECT base{cap.minx, cap.miny - len, cap.maxx, cap.maxy - len};
  const double mid = (cap.miny + cap.maxy) / 2;
  draw->SetPenState(m_vectorPen);
  const auto previous = draw->SelectBrush(Brush::Solid(ChartShadedColor(colour, m_shade) & 0xFFFFFF));
  // The nudge keeps the body on the near (lower) side of the centre line.
  DrawPieWallVector(_FPOINT(cap.maxx, mid), _FPOINT(cap.minx, mid), cap, base, len, draw, -0.1);
  draw->SelectBrush(previous);
  DrawCapVector(draw, cap, colour);
}

void KwBarChart::DrawCylinderHVector(VltGdiDraw* draw, const _FRECT& start, const _FRECT& cap, double len,
                                     uint32_t colour) const {
  const double mid = (cap.minx + cap.maxx) / 2;
  draw->SetPenState(m_vectorPen);
  const auto previous = draw->SelectBrush(Brush::Solid(ChartShadedColor(colour, m_shade) & 0xFFFFFF));
  DrawCylinderBodyHVector(_FPOINT(mid, cap.miny), _FPOINT(mid, cap.maxy), cap, start, len, draw, -0.1);
  draw->SelectBrush(previous);
  DrawCapVector(draw, cap, colour);
}

void KwBarChart::DrawCapVector(VltGdiDraw* draw, const _FRECT& cap, uint32_t colour) const {
  const auto previous = draw->SelectBrush(Brush::Solid(colour & 0xFFFFFF));
  draw->DrawEllipse(cap.minx, cap.miny, cap.maxx, cap.maxy);
  draw->SelectBrush(previous);
}
