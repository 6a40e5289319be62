#include "graphics/chart/KwPieChart.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwAngleWrap.h"
#include "graphics/chart/KwChartDraw.h"
#include "graphics/tip/KwColorArgb.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

using namespace gfx;

namespace {
constexpr double kPi = 3.141592653589793;

// Integer channel arithmetic of the top face's shading (alpha kept).
uint32_t ArgbChannels(uint32_t argb, int num, int den) {
  auto ch = [&](int shift) {
    const uint32_t v = ((argb >> shift) & 0xFF) * static_cast<uint32_t>(num) / static_cast<uint32_t>(den);
    return std::min<uint32_t>(v, 255) << shift;
  };
  return (argb & 0xFF000000) | ch(16) | ch(8) | ch(0);
}
}  // namespace

void KwPieChart::SetView3D(double depth, double tilt, double shade) {
  m_depth = static_cast<float>(depth);
  m_tilt = static_cast<float>(WrapToRange(tilt, 90));
  m_shade = static_cast<float>(shade);
}

double KwPieChart::TiltRadians() const { return m_tilt * kPi / 180; }

double KwPieChart::GetRadius() const {
  double r;
  if (m_fixedSize != 0 || m_valueFactor < 0) {
    r = std::fabs(m_valueFactor);
  } else {
    const double t = GetTotal(1);
    bool reference = false;
    switch (m_transformMode) {
      case kChartTransformInverse:
        r = t == 0 ? 0 : 1 / t;
        break;
      case kChartTransformSqrt:
        if (m_refValue > 0 && m_refSize > 0 && m_refScale > 0) {
          r = std::sqrt(t / m_refValue) * m_refSize * m_refScale;
          reference = true;
        } else {
          r = std::sqrt(t);
        }
        break;
      case kChartTransformLn:
        r = t > 0 ? std::log(t) : 0;
        break;
      case kChartTransformLog10:
        r = t > 0 ? std::log10(t) : 0;
        break;
      default:
        r = t;
        break;
    }
    if (!reference && m_valueFactor > 0) r *= m_valueFactor;
  }
  // A negative or missing total gives no pie rather than a negative size.
  return r > 0 && std::isfinite(r) ? r : 0;
}

int KwPieChart::GetSizeExF(_FPOINT& size, _FPOINT& extra) {
  const double r = GetRadius();
  const double ew = 2 * r;
  const double eh = m_tilt != 0 ? 2 * r * std::cos(TiltRadians()) : 2 * r;
  const double wall = m_tilt != 0 ? m_depth * std::sin(TiltRadians()) : 0;
  size = _FPOINT(ew, eh + wall);
  extra = _FPOINT(ew, eh);
  return 1;
}

int KwPieChart::GetSizeEx(SIZE& size, SIZE& extra) {
  const double r = GetRadius();
  const double wall = m_tilt != 0 ? m_depth * std::sin(TiltRadians()) : 0;
  const int ew = static_cast<int>(2 * r);
  const int eh = static_cast<int>(2 * r * std::cos(TiltRadians()));
  size.cx = ew;
  size.cy = static_cast<int>(eh + wall);
  if (outlineInSize != 0) {
    size.cx += 2 * m_outlinePen.width;
    size.cy += 2 * m_outlinePen.width;
  }
  extra.cx = ew;
  extra.cy = eh;
  return 1;
}

bool KwPieChart::BuildLayout(double ew, double eh, Layout& out) const {
  const double total = GetTotal(1);
  // Slices need a positive total: with none the sweeps have no meaning, so nothing is drawn.
  if (!(total > 0) || !std::isfinite(total) || m_items.empty()) return false;
  out.seq = m_items;
  if (m_sortMode == 1)
    std::stable_sort(out.seq.begin(), out.seq.end(), [](const auto& a, const auto& b) { return a.size > b.size; });
  else if (m_sortMode == 2)
    std::stable_sort(out.seq.begin(), out.seq.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
  const size_t n = out.seq.size();
  out.theta.assign(n + 1, 0);
  out.deg.assign(n + 1, 0);
  out.theta[0] = m_startAngle * kPi / 180;
  for (size_t k = 0; k < n; ++k) out.theta[k + 1] = out.theta[k] + 2 * kPi * out.seq[k].value / total;
  for (size_t k = 0; k < n; ++k) {
    const double a = ew * std::cos(kPi / 2 - out.theta[k]), b = eh * std::sin(kPi / 2 - out.theta[k]);
    out.deg[k] = ClockAngleDeg(a, b);
    if (k > 0 && out.deg[k - 1] > out.deg[k]) out.deg[k] += 360;
  }
  out.deg[n] = out.deg[0];
  if (out.deg[n - 1] > out.deg[n]) out.deg[n] += 360;

  // Back to front: a slice over 12 o'clock is farthest, then by the sine of the mid angle.
  std::vector<std::pair<double, int>> keys;
  for (size_t k = 0; k < n; ++k) {
    const double d0 = out.deg[k], d1 = out.deg[k + 1];
    const double key = d0 <= 360 && d1 >= 360 ? -1 : std::sin(((d0 + d1) - 180) / 360 * kPi);
    keys.emplace_back(std::isfinite(key) ? key : -1, static_cast<int>(k));
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, k] : keys) {
    if (!(out.seq[static_cast<size_t>(k)].value > 0)) continue;
    const double d0 = out.deg[static_cast<size_t>(k)], d1 = out.deg[static_cast<size_t>(k) + 1];
    double start = d0 - 90, sweep = d1 - d0;
    if (sweep <= 0) sweep += 360;
    if (start < 0) start += 360;
    // The end is where the sweep ends: for a slice whose sweep was turned positive (a
    // single full slice) the boundary angle alone would lie before the start.
    const double end = start + sweep;
    out.slices.push_back({k, start - 1e-5, end + 1e-5, sweep});
  }
  return true;
}

std::vector<KwPieChart::WallPiece> KwPieChart::WallPieces(double start, double end, double sweep) {
  const bool cross180 = !(start >= 180 || start + sweep <= 180);
  const bool cross360 = !(start >= 360 || start + sweep <= 360);
  if (!cross180 && !cross360) return {{kFrom, kTo, start, end, sweep}};
  if (!cross180 && start + sweep <= 540)
    return {{kFrom, kRight, start, 360, 360 - start}, {kRight, kTo, 360, end, end - 360}};
  if (!cross180)
    return {
        {kLeft, kTo, 540, end, end - 540}, {kFrom, kRight, start, 360, 360 - start}, {kRight, kLeft, 360, 540, 180}};
  if (start + sweep <= 360) return {{kLeft, kTo, 180, end, end - 180}, {kFrom, kLeft, start, 180, 180 - start}};
  return {{kLeft, kRight, 180, 360, 180}, {kRight, kTo, 360, end, end - 360}, {kFrom, kLeft, start, 180, 180 - start}};
}

int KwPieChart::Draw(DC* dc, GdiPlusContext* gdip, POINT pos, unsigned anchor) {
  if (!dc && !gdip) return 1;
  SIZE size, ell;
  GetSizeEx(size, ell);
  const POINT o = ChartDeviceOrigin(pos, size.cx, size.cy, anchor);
  const int left = o.x, top = o.y, right = left + size.cx - 1;
  const double cx = (left + right) / 2;
  const int ew = ell.cx, eh = ell.cy;
  const RECT e{static_cast<int>(cx - ew / 2), top, static_cast<int>(cx + ew / 2), top + eh - 1};
  const int dp = KwRound(m_depth * std::sin(TiltRadians()));
  const RECT b{e.left, e.top + dp, e.right, e.bottom + dp};
  Layout lay;
  if (!BuildLayout(ew, eh, lay)) return 1;
  const size_t n = lay.seq.size();
  std::vector<POINT> bound(n + 1);
  for (size_t k = 0; k < n; ++k) {
    const double a = ew * std::cos(kPi / 2 - lay.theta[k]), bb = eh * std::sin(kPi / 2 - lay.theta[k]);
    bound[k] = POINT{KwRound(cx + a / 2), KwRound(top + eh / 2 - bb / 2)};
  }
  bound[n] = bound[0];
  const POINT leftPt{e.left, top + eh / 2}, rightPt{e.right, top + eh / 2};
  const RectF ef = ChartRectF(e), bf = ChartRectF(b);
  const Pen original = dc ? dc->GetPen() : Pen();

  for (const Slice& s : lay.slices) {
    const KwChartItem& item = lay.seq[static_cast<size_t>(s.index)];
    const uint32_t colour = item.color & 0xFFFFFF;
    const uint8_t alpha = static_cast<uint8_t>(item.color >> 24);
    const bool outline = OutlineWanted();
    GpPen gpPen =
        outline
            ? GpPen::Make(ColorRefToArgb(m_outlinePen.brush.color, 255), m_outlinePen.width, m_outlinePen.style)
            : GpPen::Make(ColorRefToArgb(ChartScaledColor(colour, dp > 0 ? m_shade * 9 / 10.0f : 1.0f) & 0xFFFFFF, 255),
                          1, PS_SOLID);
    const Pen pen = outline ? Pen(m_outlinePen) : Stock::NullPen();
    if (!gdip) dc->SelectObject(pen);

    if (dp > 0) {
      const uint32_t wall = ChartShadedColor(item.color, m_shade);
      for (const WallPiece& piece : WallPieces(s.start, s.end, s.sweep)) {
        auto at = [&](PiecePoint p) {
          return p == kFrom   ? bound[static_cast<size_t>(s.index)]
                 : p == kTo   ? bound[static_cast<size_t>(s.index) + 1]
                 : p == kLeft ? leftPt
                              : rightPt;
        };
        const POINT p1 = at(piece.from), p2 = at(piece.to);
        // The outline runs down from p1, along the lower ellipse and back along the upper
        // one to p1: the arcs are flattened here.
        const std::vector<PointF> lower = ChartEllipseArc(bf, piece.start, piece.sweep);
        const std::vector<PointF> upper = ChartEllipseArc(ef, piece.start + piece.sweep, -piece.sweep);
        if (gdip) {
          std::vector<PointF> pts{{double(p1.x), double(p1.y)}, {double(p1.x), double(p1.y + dp)}};
          pts.insert(pts.end(), lower.begin(), lower.end());
          pts.push_back({double(p2.x), double(p2.y + dp)});
          pts.push_back({double(p2.x), double(p2.y)});
          pts.insert(pts.end(), upper.begin(), upper.end());
          const uint32_t c = ColorRefToArgb(wall & 0xFFFFFF, alpha);
          const uint32_t dark = ArgbChannels(c, 3, 5);
          GpBrush brush = GpBrush::LinearGradient(RectF{ef.x, ef.y, ef.w, double(b.bottom - e.top)}, 0, c, dark, true);
          brush.SetBlend({dark, c, dark}, {0, 0.5, 1});
          gdip->FillPolygon(brush, pts.data(), static_cast<int>(pts.size()), WINDING);
          gdip->DrawPolygon(gpPen, pts.data(), static_cast<int>(pts.size()));
        } else {
          std::vector<POINT> pts{p1, POINT{p1.x, p1.y + dp}};
          AppendRounded(pts, lower);
          AppendRounded(pts, upper);
          pts.push_back(p1);
          const Brush oldBrush = dc->SelectObject(Brush::Solid(wall & 0xFFFFFF));
          dc->Polygon(pts.data(), static_cast<int>(pts.size()));
          dc->SelectObject(oldBrush);
        }
      }
    }

    const bool full = std::fabs(s.sweep - 360) < 0.001;
    const POINT p0 = bound[static_cast<size_t>(s.index)], p1 = bound[static_cast<size_t>(s.index) + 1];
    if (gdip) {
      const uint32_t c = ColorRefToArgb(colour, alpha);
      const uint32_t dark = ArgbChannels(c, 9, 10), light = ArgbChannels(c, 11, 10);
      GpBrush brush = GpBrush::LinearGradient(ef, 90, dark, c);
      brush.SetBlend({dark, c, light}, {0, 0.5, 1});
      gdip->FillPie(brush, ef, s.start, s.sweep);
      if (!full)
        gdip->DrawPie(gpPen, ef, s.start, s.sweep);
      else
        gdip->DrawEllipse(gpPen, ef);
    } else {
      const Brush oldBrush = dc->SelectObject(Brush::Solid(colour));
      // The device context draws pies counter-clockwise, so the clockwise slice from p0 to
      // p1 is asked for from p1 to p0.
      if (!full)
        dc->Pie(e.left, e.top, e.right, e.bottom, p1.x, p1.y, p0.x, p0.y);
      else
        dc->Ellipse(e.left, e.top, e.right, e.bottom);
      dc->SelectObject(oldBrush);
      dc->SelectObject(Stock::BlackPen());
    }
  }
  // Each slice leaves the black pen selected; the caller gets its own pen back.
  if (!gdip) dc->SelectObject(original);
  return 1;
}

int KwPieChart::DrawVector(VltGdiDraw* draw, const _FPOINT& pos, unsigned anchor) {
  if (!draw) return 1;
  _FPOINT size, ell;
  GetSizeExF(size, ell);
  const _FPOINT o = ChartVectorOrigin(pos, size.x, size.y, anchor);
  const double x0 = o.x, x1 = o.x + size.x, y1 = o.y + size.y;
  const double cx = (x0 + x1) / 2, ew = ell.x, eh = ell.y;
  const _FRECT e{cx - ew / 2, y1 - eh, cx + ew / 2, y1};
  const _FPOINT c = e.GetCenter();
  const double d = m_depth * std::sin(TiltRadians());
  const _FRECT b{e.minx, e.miny - d, e.maxx, e.maxy - d};
  Layout lay;
  if (!BuildLayout(ew, eh, lay)) return 1;
  const size_t n = lay.seq.size();
  auto pointAt = [&](double theta) {
    const double a = ew * std::cos(kPi / 2 - theta), bb = eh * std::sin(kPi / 2 - theta);
    return _FPOINT(cx + a / 2, c.y + bb / 2);
  };
  std::vector<_FPOINT> bound(n + 1), middle(n);
  for (size_t k = 0; k < n; ++k) {
    bound[k] = pointAt(lay.theta[k]);
    middle[k] = pointAt((lay.theta[k] + lay.theta[k + 1]) / 2);
  }
  bound[n] = bound[0];
  const _FPOINT leftPt(e.minx, c.y), rightPt(e.maxx, c.y);

  for (const Slice& s : lay.slices) {
    const KwChartItem& item = lay.seq[static_cast<size_t>(s.index)];
    draw->SetPenState(m_vectorPen);
    if (d > 0) {
      draw->SelectBrush(Brush::Solid(ChartShadedColor(item.color, m_shade) & 0xFFFFFF));
      for (const WallPiece& piece : WallPieces(s.start, s.end, s.sweep)) {
        auto at = [&](PiecePoint p) {
          return p == kFrom   ? bound[static_cast<size_t>(s.index)]
                 : p == kTo   ? bound[static_cast<size_t>(s.index) + 1]
                 : p == kLeft ? leftPt
                              : rightPt;
        };
        DrawPieWallVector(at(piece.from), at(piece.to), e, b, d, draw, 0);
      }
    }
    draw->SelectBrush(Brush::Solid(item.color & 0xFFFFFF));
    if (std::fabs(s.sweep - 360) >= 0.001) {
      draw->SetArcDirection(2);
      draw->DrawPie(e, bound[static_cast<size_t>(s.index)], bound[static_cast<size_t>(s.index) + 1],
                    middle[static_cast<size_t>(s.index)]);
    } else {
      draw->DrawEllipse(e.minx, e.miny, e.maxx, e.maxy);
    }
  }
  return 1;
}
