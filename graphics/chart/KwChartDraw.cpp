#include "graphics/chart/KwChartDraw.h"

#include <algorithm>
#include <cmath>

#include "geometry/core/VectorAngle.h"
#include "geometry/curve/CurvePoints.h"
#include "graphics/tip/KwColorArgb.h"
#include "graphics/vector/VltGdiDraw.h"

using namespace gfx;

namespace {
constexpr double kPi = 3.141592653589793;

uint32_t MapChannels(uint32_t colour, auto fn) {
  const uint32_t r = fn(colour & 0xFF), g = fn((colour >> 8) & 0xFF), b = fn((colour >> 16) & 0xFF);
  return (colour & 0xFF000000) | b << 16 | g << 8 | r;
}

uint32_t ToByte(double v) { return v >= 255 ? 255 : v > 0 ? static_cast<uint32_t>(v) : 0; }
}  // namespace

uint32_t ChartShadedColor(uint32_t colour, float shade) {
  return MapChannels(colour, [shade](uint32_t c) { return ToByte(static_cast<float>(c) * shade); });
}

uint32_t ChartScaledColor(uint32_t colour, double f) {
  return MapChannels(colour, [f](uint32_t c) { return ToByte(c * f); });
}

GpBrush MakeShadedGradientBrush(uint32_t colour, uint8_t alpha, RectF box, double angle, double lightFactor,
                                double darkFactor, bool blend) {
  const uint32_t dark = ChartScaledColor(colour, darkFactor), light = ChartScaledColor(colour, lightFactor);
  GpBrush brush = GpBrush::LinearGradient(box, angle, ColorRefToArgb(dark, alpha), ColorRefToArgb(light, alpha));
  if (blend)
    brush.SetBlend({ColorRefToArgb(colour, alpha), ColorRefToArgb(dark, alpha), ColorRefToArgb(light, alpha)},
                   {0, 0.5, 1});
  return brush;
}

RectF ChartRectF(const RECT& r) {
  return RectF{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

RectF ChartBounds(const POINT* pts, int count) {
  if (count <= 0) return RectF{};
  int l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (int i = 1; i < count; ++i) {
    l = std::min(l, pts[i].x), r = std::max(r, pts[i].x);
    t = std::min(t, pts[i].y), b = std::max(b, pts[i].y);
  }
  return RectF{double(l), double(t), double(r - l), double(b - t)};
}

std::vector<PointF> ChartEllipseArc(const RectF& box, double startDeg, double sweepDeg) {
  std::vector<PointF> out;
  const double rx = box.w / 2, ry = box.h / 2, cx = box.x + rx, cy = box.y + ry;
  if (!std::isfinite(startDeg) || !std::isfinite(sweepDeg)) return out;
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweepDeg) / 3)), 2, 240);
  for (int i = 0; i <= n; ++i) {
    const double a = (startDeg + sweepDeg * i / n) * kPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double q = std::sqrt((rx > 0 ? (c / rx) * (c / rx) : 0) + (ry > 0 ? (s / ry) * (s / ry) : 0));
    const double t = q > 0 ? 1 / q : 0;
    out.push_back({cx + t * c, cy + t * s});
  }
  return out;
}

double ChartRayAngle(const RectF& box, double x, double y) {
  return std::atan2(y - (box.y + box.h / 2), x - (box.x + box.w / 2)) * 180 / kPi;
}

void AppendRounded(std::vector<POINT>& out, const std::vector<PointF>& pts) {
  for (const PointF& p : pts) {
    const POINT q{KwRound(p.x), KwRound(p.y)};
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
}

double ClockAngleDeg(double a, double b) {
  double d = std::atan2(a, b) * 180 / kPi;
  if (d < 0) d += 360;
  return d;
}

_FPOINT ProjectOntoEllipse(const _FPOINT& c, const _FPOINT& a, const _FPOINT& bp, const _FPOINT& p) {
  const double ra = KwDistance2D(a, c), rb = KwDistance2D(bp, c);
  const double g = DirectionAngle2Pi(a.x - c.x, a.y - c.y);
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double u = dx * std::cos(-g) - dy * std::sin(-g), v = dx * std::sin(-g) + dy * std::cos(-g);
  const double t = DirectionAngle2Pi(u * rb, v * ra);
  return _FPOINT(c.x + ra * std::cos(t), c.y + rb * std::sin(t));
}

namespace {

// The wall between an arc of `near` and the same arc of `far` = near moved by `offset`
// down (or left when sideways). Middle points on the centre line would leave the arc's
// side undecided, so they are nudged off it.
void DrawWall(const _FPOINT& p1, const _FPOINT& p2, const _FRECT& nearE, const _FRECT& farE, double offset,
              VltGdiDraw* draw, double nudge, bool sideways) {
  if (!draw) return;
  const _FPOINT nc = nearE.GetCenter(), fc = farE.GetCenter();
  const _FPOINT na(nearE.maxx, nc.y), nb(nc.x, nearE.maxy);
  const _FPOINT q1 = ProjectOntoEllipse(nc, na, nb, p1), q2 = ProjectOntoEllipse(nc, na, nb, p2);
  auto moved = [&](const _FPOINT& q) { return sideways ? _FPOINT(q.x - offset, q.y) : _FPOINT(q.x, q.y - offset); };
  const _FPOINT q1f = moved(q1), q2f = moved(q2);
  std::vector<_FPOINT> pts;
  pts.reserve(400);
  pts.push_back(q1);
  pts.push_back(q1f);
  auto appendArc = [&](const _FRECT& e, const _FPOINT& c, const _FPOINT& from, const _FPOINT& to, _FPOINT m,
                       int direction, bool positiveSide) {
    double& across = sideways ? m.x : m.y;
    const double centre = sideways ? c.x : c.y;
    if (nudge != 0)
      across += nudge;
    else if (std::fabs(centre - across) < 1e-6)
      across += positiveSide ? 1e-6 : -1e-6;
    KwArray<_FPOINT> arc;
    EllipseArcPoints3(c, _FPOINT(e.maxx, c.y), _FPOINT(c.x, e.maxy), from, to, m, 0, arc, &direction);
    for (intptr_t i = 0; i < arc.GetSize(); ++i) pts.push_back(arc[i]);
  };
  const _FPOINT mf((q1f.x + q2f.x) / 2, (q1f.y + q2f.y) / 2);
  appendArc(farE, fc, q1f, q2f, mf, 1, sideways ? q1f.y <= fc.y : !(q1f.x > fc.x));
  pts.push_back(q2f);
  pts.push_back(q2);
  const _FPOINT mn((q2.x + q1.x) / 2, (q2.y + q1.y) / 2);
  appendArc(nearE, nc, q2, q1, mn, -1, sideways ? nc.y <= q2.y : !(nc.x > q2.x));
  pts.push_back(q1);
  draw->DrawPolygon(pts.data(), static_cast<int>(pts.size()));
}

}  // namespace

void DrawPieWallVector(const _FPOINT& p1, const _FPOINT& p2, const _FRECT& e, const _FRECT& b, double offset,
                       VltGdiDraw* draw, double nudge) {
  DrawWall(p1, p2, e, b, offset, draw, nudge, false);
}

void DrawCylinderBodyHVector(const _FPOINT& p1, const _FPOINT& p2, const _FRECT& n, const _FRECT& s, double offset,
                             VltGdiDraw* draw, double nudge) {
  DrawWall(p1, p2, n, s, offset, draw, nudge, true);
}
