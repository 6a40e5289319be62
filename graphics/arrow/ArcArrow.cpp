#include "graphics/arrow/ArcArrow.h"

#include <cmath>

#include "geometry/core/VectorAngle.h"
#include "geometry/curve/CurvePoints.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/vector/VltGdiDraw.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

using namespace gfx;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kThreeHalfPi = 4.71238898038469;
// The wide head opens 20 degrees to each side (the stored constants, not the exact cosine);
// the narrow one atan(1/6).
constexpr double kWideCos = 0.9396, kWideSin = 0.342;
constexpr double kNarrowCos = 0.9863939238321437, kNarrowSin = 0.1643989873053573;
constexpr COLORREF kWhite = 0xFFFFFF;

enum CircleKind { kOutline, kWhiteCircle, kFilled };

struct Vec {
  double x = 0, y = 0;
};

// The two wing vectors A and B of a head: the segment direction turned by the head's
// half angle one way and the other, scaled to `size`.
void WingVectors(double dx, double dy, double size, double c, double s, double under, Vec& a, Vec& b) {
  const double k = size / std::sqrt(dx * dx + dy * dy + under);
  a = {k * (dx * c - dy * s), k * (dx * s + dy * c)};
  b = {k * (dx * c + dy * s), k * (-dx * s + dy * c)};
}

POINT Rounded(double x, double y) { return POINT{KwRound(x), KwRound(y)}; }
POINT Truncated(double x, double y) { return POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

// Arc points of half a circle from `start`, as the device path wants them: rounded, with
// repeated points dropped.
std::vector<POINT> RoundedArc(const _FPOINT& centre, double radius, double start) {
  KwArray<_FPOINT> arc;
  ArcPoints(centre, radius, 0, start, start + kPi, arc);
  std::vector<POINT> out;
  for (intptr_t i = 0; i < arc.GetSize(); ++i) {
    const POINT p = Rounded(arc[i].x, arc[i].y);
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  }
  return out;
}

std::vector<_FPOINT> VectorArc(const _FPOINT& centre, double radius, double start) {
  KwArray<_FPOINT> arc;
  ArcPoints(centre, radius, 0, start, start + kPi, arc);
  return std::vector<_FPOINT>(arc.GetData(), arc.GetData() + arc.GetSize());
}

std::vector<PointF> ToPointF(const std::vector<POINT>& pts) {
  std::vector<PointF> out;
  out.reserve(pts.size());
  for (const POINT& p : pts) out.push_back({double(p.x), double(p.y)});
  return out;
}

// The unit direction of the segment; false for a segment without length, whose
// direction-based marks are left out.
bool UnitDirection(double x1, double y1, double x2, double y2, Vec& u) {
  const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (!(len > 0) || !std::isfinite(len)) return false;
  u = {(x2 - x1) / len, (y2 - y1) / len};
  return true;
}

// The mark added to a combined code, and the head drawn first.
bool SplitCombined(int code, int& head, int& mark) {
  if (code >= 11 && code <= 14) return head = code - 10, mark = 5, true;
  if (code >= 21 && code <= 24) return head = code - 20, mark = 6, true;
  if (code >= 25 && code <= 28) return head = code - 24, mark = 7, true;
  return false;
}

}  // namespace

ArcArrow::ArcArrow(int style, unsigned colour, double width)
    : m_style(style % 100),
      m_alpha(static_cast<int32_t>(colour >> 24)),
      m_colour(colour & 0xFFFFFF),
      m_penWidth(KwRound(width)),
      m_width(width) {}

int ArcArrow::IsBuiltinStyle(int code) {
  if (code >= 0 && code <= 7) return 1;
  if (code >= 11 && code <= 14) return 1;
  if (code >= 21 && code <= 28) return 1;
  if (code >= 31 && code <= 43) return 1;
  return 0;
}

// ---- device-context primitives

void ArcArrow::FillPolygon(DC* dc, const std::vector<POINT>& pts) const {
  if (pts.empty()) return;
  if (UseGdip()) {
    const std::vector<PointF> f = ToPointF(pts);
    m_gdiContext->FillPolygon(GpBrush::Solid(KwColorRefToArgb(m_colour, static_cast<uint8_t>(m_alpha))), f.data(),
                              static_cast<int>(f.size()));
    return;
  }
  const Brush oldBrush = dc->SelectObject(Brush::Solid(m_colour));
  const Pen oldPen = dc->SelectObject(Pen::Create(PS_NULL, 0, 0));
  dc->Polygon(pts.data(), static_cast<int>(pts.size()));
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void ArcArrow::WhitePolygon(DC* dc, const std::vector<POINT>& pts) const {
  if (pts.empty()) return;
  if (UseGdip()) {
    const std::vector<PointF> f = ToPointF(pts);
    const uint8_t alpha = static_cast<uint8_t>(m_alpha);
    m_gdiContext->FillPolygon(GpBrush::Solid(KwColorRefToArgb(kWhite, alpha)), f.data(), static_cast<int>(f.size()));
    m_gdiContext->DrawLines(GpPen::Make(KwColorRefToArgb(m_colour, alpha), m_penWidth, PS_SOLID), f.data(),
                            static_cast<int>(f.size()));
    return;
  }
  const Brush oldBrush = dc->SelectObject(Brush::Solid(kWhite));
  const Pen oldPen = dc->SelectObject(Pen::Create(PS_SOLID, m_penWidth, m_colour));
  dc->Polygon(pts.data(), static_cast<int>(pts.size()));
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void ArcArrow::StrokePolyline(DC* dc, const std::vector<POINT>& pts) const {
  if (pts.empty()) return;
  if (UseGdip()) {
    const std::vector<PointF> f = ToPointF(pts);
    m_gdiContext->DrawLines(
        GpPen::Make(KwColorRefToArgb(m_colour, static_cast<uint8_t>(m_alpha)), m_penWidth, PS_SOLID), f.data(),
        static_cast<int>(f.size()));
    return;
  }
  const Pen oldPen = dc->SelectObject(Pen::Create(PS_SOLID, m_penWidth, m_colour));
  const Brush oldBrush = dc->SelectObject(Stock::NullBrush());
  dc->Polyline(pts.data(), static_cast<int>(pts.size()));
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// The two strokes of an open head, T-A and T-B.
void ArcArrow::StrokeTwo(DC* dc, POINT t, POINT a, POINT b) const {
  const POINT pts[4] = {t, a, t, b};
  if (UseGdip()) {
    StrokePolyline(dc, {t, a});
    StrokePolyline(dc, {t, b});
    return;
  }
  static const int kCounts[2] = {2, 2};
  const Pen oldPen = dc->SelectObject(Pen::Create(PS_SOLID, m_penWidth, m_colour));
  const Brush oldBrush = dc->SelectObject(Stock::NullBrush());
  dc->PolyPolyline(pts, kCounts, 2);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void ArcArrow::Circle(DC* dc, POINT c, int r, int kind) const {
  if (UseGdip()) {
    const uint8_t alpha = static_cast<uint8_t>(m_alpha);
    const RectF box{double(c.x - r), double(c.y - r), 2.0 * r, 2.0 * r};
    const GpPen pen = GpPen::Make(KwColorRefToArgb(m_colour, alpha), m_penWidth, PS_SOLID);
    if (kind == kWhiteCircle) m_gdiContext->FillEllipse(GpBrush::Solid(KwColorRefToArgb(kWhite, alpha)), box);
    if (kind == kFilled)
      m_gdiContext->FillEllipse(GpBrush::Solid(KwColorRefToArgb(m_colour, alpha)), box);
    else
      m_gdiContext->DrawEllipse(pen, box);
    return;
  }
  const Brush brush = kind == kOutline ? Stock::NullBrush() : Brush::Solid(kind == kWhiteCircle ? kWhite : m_colour);
  const Pen pen = kind == kFilled ? Pen::Create(PS_NULL, 0, 0) : Pen::Create(PS_SOLID, m_penWidth, m_colour);
  const Brush oldBrush = dc->SelectObject(brush);
  const Pen oldPen = dc->SelectObject(pen);
  dc->Ellipse(c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// The dot has its own box and is always opaque on the anti-aliased path.
void ArcArrow::Dot(DC* dc, double x2, double y2, double r) const {
  if (UseGdip()) {
    const RectF box{double(KwRound(x2 - r)), double(KwRound(y2 - r)), double(KwRound(2 * r)), double(KwRound(2 * r))};
    m_gdiContext->FillEllipse(GpBrush::Solid(KwColorRefAToArgb(m_colour)), box);
    return;
  }
  const Brush oldBrush = dc->SelectObject(Brush::Solid(m_colour));
  const Pen oldPen = dc->SelectObject(Stock::NullPen());
  dc->Ellipse(KwRound(x2 - r), KwRound(y2 - r), KwRound(x2 + r + 1), KwRound(y2 + r + 1));
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---- device path

void ArcArrow::Draw(DC* dc, double size, double x1, double y1, double x2, double y2, int variant, double offset) {
  (void)variant;
  if (!dc && !m_gdiContext) return;
  if (offset != 0) {
    const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (len > 0) {
      const double sx = std::trunc((x1 - x2) / len * offset), sy = std::trunc((y1 - y2) / len * offset);
      x1 += sx, y1 += sy, x2 += sx, y2 += sy;
    }
  }
  int head = 0, mark = 0;
  if (SplitCombined(m_style, head, mark)) {
    DrawCode(dc, head, size, x1, y1, x2, y2);
    DrawCode(dc, mark, size, x1, y1, x2, y2);
    return;
  }
  DrawCode(dc, m_style, size, x1, y1, x2, y2);
}

void ArcArrow::DrawCode(DC* dc, int code, double size, double x1, double y1, double x2, double y2) const {
  const double dx = std::trunc(x2 - x1), dy = std::trunc(y2 - y1);
  const POINT tip = Truncated(x2, y2);
  Vec a, b;
  const bool narrow = code == 33 || code == 38 || code == 41 || code == 43;
  WingVectors(dx, dy, size, narrow ? kNarrowCos : kWideCos, narrow ? kNarrowSin : kWideSin, 1, a, b);
  const POINT wa = Rounded(x2 - a.x, y2 - a.y), wb = Rounded(x2 - b.x, y2 - b.y);
  // Half the width of the wide head, which sizes the bar and the dot.
  Vec wideA, wideB;
  WingVectors(dx, dy, size, kWideCos, kWideSin, 1, wideA, wideB);
  const Vec h{(wideB.x - wideA.x) / 2, (wideB.y - wideA.y) / 2};
  const POINT mid{(wa.x + wb.x) / 2, (wa.y + wb.y) / 2};
  Vec u;
  switch (code) {
    case 1:
    case 41:
      StrokeTwo(dc, tip, wa, wb);
      break;
    case 2:
    case 38:
      FillPolygon(dc, {tip, wa, wb, tip});
      break;
    case 3:
      FillPolygon(dc, {tip, wa, mid, tip});
      break;
    case 4:
      FillPolygon(dc, {tip, mid, wb, tip});
      break;
    case 5: {
      const double t = m_penWidth > 2 ? m_penWidth : 2;
      const double k = t / std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + 1);
      const Vec d{k * (x2 - x1) / 2, k * (y2 - y1) / 2};
      const POINT c0 = Rounded(x2 - h.x - d.x, y2 - h.y - d.y);
      FillPolygon(dc, {c0, Rounded(x2 + h.x - d.x, y2 + h.y - d.y), Rounded(x2 + h.x + d.x, y2 + h.y + d.y),
                       Rounded(x2 - h.x + d.x, y2 - h.y + d.y), c0});
      break;
    }
    case 6:
      Dot(dc, x2, y2, 0.6 * std::hypot(h.x, h.y));
      break;
    case 7:
      FillPolygon(dc, RoundedArc(_FPOINT(x2, y2), size / 2, AngleOfVector(x2 - x1, y2 - y1) + kThreeHalfPi));
      break;
    case 31:
    case 32: {
      const double theta = AngleOfVector(x2 - x1, y2 - y1);
      const double sign = code == 31 ? -1 : 1;
      const _FPOINT centre(x2 + sign * size / 2 * std::cos(theta), y2 + sign * size / 2 * std::sin(theta));
      StrokePolyline(dc, RoundedArc(centre, size / 2, theta + kThreeHalfPi + (code == 32 ? kPi : 0)));
      break;
    }
    case 33:
      WhitePolygon(dc, {tip, wa, wb, tip});
      break;
    case 34:
    case 37: {
      if (!UnitDirection(x1, y1, x2, y2, u)) break;
      const double hs = size / 2;
      const Vec n{u.y, -u.x};
      const POINT q0 = Truncated(x2 + hs * n.x, y2 + hs * n.y), q1 = Truncated(x2 - hs * n.x, y2 - hs * n.y);
      const POINT q2 = Truncated(x2 - hs * n.x - size * u.x, y2 - hs * n.y - size * u.y);
      const POINT q3 = Truncated(x2 + hs * n.x - size * u.x, y2 + hs * n.y - size * u.y);
      if (code == 34)
        WhitePolygon(dc, {q0, q1, q2, q3, q0});
      else
        FillPolygon(dc, {q0, q1, q2, q3, q0});
      break;
    }
    case 35:
    case 36:
    case 39:
      Circle(dc, tip, KwRound(size / 2), code == 35 ? kWhiteCircle : code == 36 ? kOutline : kFilled);
      break;
    case 40: {
      if (!UnitDirection(x1, y1, x2, y2, u)) break;
      const double aa = 0.7 * size * u.x, bb = 0.7 * size * u.y;
      const _FPOINT wave[5] = {{x2 + aa + bb, y2 + bb - aa},
                               {x2 + 0.15 * aa + 0.85 * bb, y2 + 0.15 * bb - 0.85 * aa},
                               {x2, y2},
                               {x2 - 0.15 * aa - 0.85 * bb, y2 - 0.15 * bb + 0.85 * aa},
                               {x2 - aa - bb, y2 - bb + aa}};
      KwArray<_FPOINT> curve;
      SplineInterpolate(wave, 5, curve, 0, 16);
      std::vector<POINT> pts;
      for (intptr_t i = 0; i < curve.GetSize(); ++i) pts.push_back(Rounded(curve[i].x, curve[i].y));
      StrokePolyline(dc, pts);
      break;
    }
    case 42: {
      if (!UnitDirection(x1, y1, x2, y2, u)) break;
      const double aa = 0.7 * size * u.x, bb = 0.7 * size * u.y;
      StrokePolyline(dc, {Truncated(x2 + aa + bb, y2 + bb - aa), Truncated(x2 - aa - bb, y2 - bb + aa)});
      break;
    }
    case 43:
      StrokePolyline(dc, {tip, wa, wb, tip});
      break;
    default:
      break;
  }
}

// ---- vector path

void ArcArrow::DrawVector(VltGdiDraw* engine, double size, double x1, double y1, double x2, double y2, int variant,
                          double offset) {
  if (!engine) return;
  if (offset != 0) {
    const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (len > 0) {
      const double sx = (x1 - x2) / len * offset, sy = (y1 - y2) / len * offset;
      x1 += sx, y1 += sy, x2 += sx, y2 += sy;
    }
  }
  int head = 0, mark = 0;
  if (SplitCombined(m_style, head, mark)) {
    DrawCodeVector(engine, head, size, x1, y1, x2, y2, variant);
    DrawCodeVector(engine, mark, size, x1, y1, x2, y2, variant);
    return;
  }
  DrawCodeVector(engine, m_style, size, x1, y1, x2, y2, variant);
}

void ArcArrow::DrawCodeVector(VltGdiDraw* engine, int code, double size, double x1, double y1, double x2, double y2,
                              int variant) const {
  auto fill = [&](std::vector<_FPOINT> pts) {
    PolBrush brush;
    brush.Color = m_colour;
    ArcPen none;
    none.Style = PS_NULL;
    none.Color = m_colour;
    engine->SetPolBrush(&brush);
    engine->SetArcPen(&none);
    engine->DrawPolygon(pts.data(), static_cast<int>(pts.size()));
  };
  auto solidPen = [&] {
    ArcPen pen;
    pen.Style = PS_SOLID;
    pen.Color = m_colour;
    pen.Width = static_cast<float>(m_width);
    engine->SetArcPen(&pen);
  };
  auto stroke = [&](std::vector<_FPOINT> pts) {
    solidPen();
    engine->DrawPolyline(pts.data(), static_cast<int>(pts.size()));
  };
  const _FPOINT tip(x2, y2);
  // The wide head turns the other way here than on the device path (its A is their B).
  Vec a, b;
  WingVectors(x2 - x1, y2 - y1, size, kWideCos, kWideSin, 1e-10, b, a);
  const _FPOINT wa(x2 - a.x, y2 - a.y), wb(x2 - b.x, y2 - b.y);
  const Vec h{(b.x - a.x) / 2, (b.y - a.y) / 2};
  Vec na, nb;
  WingVectors(std::trunc(x2 - x1), std::trunc(y2 - y1), size, kNarrowCos, kNarrowSin, 1, na, nb);
  const _FPOINT nwa(x2 - na.x, y2 - na.y), nwb(x2 - nb.x, y2 - nb.y);
  const _FPOINT mid((wa.x + wb.x) / 2, (wa.y + wb.y) / 2);
  Vec u;
  switch (code) {
    case 1:
    case 41: {
      const _FPOINT pts[4] = {tip, code == 1 ? wa : nwa, tip, code == 1 ? wb : nwb};
      static const int kCounts[2] = {2, 2};
      solidPen();
      engine->DrawPolyPolyline(pts, kCounts, 2);
      break;
    }
    case 2:
      fill({tip, wa, wb, tip});
      break;
    case 38:
      fill({tip, nwa, nwb, tip});
      break;
    case 3:
      fill({tip, wa, mid, tip});
      break;
    case 4:
      fill({tip, mid, wb, tip});
      break;
    case 5: {
      const double t = std::max(m_width, size / 10);
      const double dx = std::trunc(x2 - x1), dy = std::trunc(y2 - y1);
      const double k = t / std::sqrt(dx * dx + dy * dy + 1e-10);
      const Vec d{k * dx / 2, k * dy / 2};
      fill({{x2 - h.x - d.x, y2 - h.y - d.y},
            {x2 + h.x - d.x, y2 + h.y - d.y},
            {x2 + h.x + d.x, y2 + h.y + d.y},
            {x2 - h.x + d.x, y2 - h.y + d.y},
            {x2 - h.x - d.x, y2 - h.y - d.y}});
      break;
    }
    case 6:
    case 39: {
      const double r = code == 6 ? 0.6 * std::hypot(h.x, h.y) : size / 2;
      PolBrush brush;
      brush.Color = m_colour;
      ArcPen none;
      none.Style = PS_NULL;
      none.Color = m_colour;
      engine->SetPolBrush(&brush);
      engine->SetArcPen(&none);
      if (code == 6)
        engine->DrawEllipse(x2 - r, y2 - r, x2 + r, y2 + r);
      else
        engine->DrawEllipse(x2 - r, y2 - r, x2 + r + 1, y2 + r + 1);
      break;
    }
    case 7:
      fill(VectorArc(tip, size / 2, AngleOfVector(x2 - x1, y2 - y1) + kThreeHalfPi));
      break;
    case 31:
    case 32: {
      const double theta = AngleOfVector(x2 - x1, y2 - y1);
      const double sign = code == 31 ? -1 : 1;
      const _FPOINT centre(x2 + sign * size / 2 * std::cos(theta), y2 + sign * size / 2 * std::sin(theta));
      stroke(VectorArc(centre, size / 2, theta + kThreeHalfPi + (code == 32 ? kPi : 0)));
      break;
    }
    case 33:
    case 43:
      stroke({tip, nwa, nwb, tip});
      break;
    case 34:
    case 37: {
      if (!UnitDirection(x1, y1, x2, y2, u)) break;
      const double hs = size / 2;
      const Vec n{u.y, -u.x};
      const _FPOINT q0(x2 + hs * n.x, y2 + hs * n.y), q1(x2 - hs * n.x, y2 - hs * n.y);
      const _FPOINT q2(q1.x - size * u.x, q1.y - size * u.y), q3(q0.x - size * u.x, q0.y - size * u.y);
      if (code == 34)
        stroke({q0, q1, q2, q3, q0});
      else
        fill({q0, q1, q2, q3, q0});
      break;
    }
    case 35:
    case 36: {
      const double r = size / 2;
      solidPen();
      engine->DrawEllipse(x2 - r, y2 - r, x2 + r + 1, y2 + r + 1);
      break;
    }
    case 42: {
      if (variant < 0 || variant > 2 || !UnitDirection(x1, y1, x2, y2, u)) break;
      const double aa = size * u.x, bb = size * u.y;
      stroke({{x2 - aa, y2 + bb}, {x2 + aa, y2 - bb}});
      break;
    }
    default:  // 40, the break mark, has no vector form
      break;
  }
}
