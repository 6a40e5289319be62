#include "render/engine/FittedLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/LinePatternRegions.h"
#include "render/engine/VectorLinePattern.h"

namespace {
constexpr int kMaxFitted = 16;
}

int FitDashPattern(double length, const double* dashes, int m, int k, int* fitted, int& fittedCount) {
  fittedCount = m * (k + 1);
  if (m <= 0 || fittedCount > kMaxFitted) return -1;
  double p[kMaxFitted];
  double total = 0;
  for (int i = 0; i < fittedCount; ++i) total += (p[i] = dashes[i % m]);
  if (length <= total) return -1;
  const int b = KwRound(length);
  const int n = KwRound(b / total);
  const double q = static_cast<double>(b) / n;
  double carry = 0;
  int sum = 0;
  for (int i = 0; i < fittedCount; ++i) {
    const double v = p[i] * q / total + carry;
    fitted[i] = KwRound(v);
    if (fitted[i] == 0 && p[i] > 0) {
      fitted[i] = 1;
      carry = 0;
    } else {
      carry = v - fitted[i];
    }
    sum += fitted[i];
  }
  // The rounding's remainder goes to the last entries, one pixel each.
  int diff = KwRound(q) - sum;
  for (int i = fittedCount - 1; i >= 0 && diff != 0; --i) {
    if (diff > 0) {
      ++fitted[i];
      --diff;
    } else {
      --fitted[i];
      ++diff;
    }
  }
  return static_cast<int>(std::trunc(length - static_cast<double>(sum) * n));
}

std::vector<int> FittedDashes(const ArcPen& pen, double length, int dpi, std::vector<double>* period) {
  if (period) period->clear();
  if (pen.DashCount == 0 || (pen.Style & gfx::PS_STYLE_MASK) != kArcPenUserStyle) return {};
  const int lr = KwRound(length);
  std::vector<double> d = pen.GetDashPixels(dpi);
  int s = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    if (pen.DashStyle[i] > 0 && d[i] <= 0) d[i] = 1;  // a positive dash never vanishes
    s = static_cast<int>(std::trunc(s + d[i]));
  }
  const int m = static_cast<int>(d.size());
  if (m == 0 || s <= 0) return {};
  const int g = KwRound(static_cast<double>(lr) / s);
  if (g <= 0) return {};
  int best = -1, bestAbs = 0;
  int fitted[kMaxFitted];
  int count = 0;
  for (int k = 0; k <= kMaxFitted / m - 1; ++k) {
    double total = 0;
    for (int i = 0; i < m * (k + 1); ++i) total += d[i % m];
    // A pattern as long as the line does not fit at all: its -1 is no leftover.
    if (length <= total) continue;
    const int r = FitDashPattern(length, d.data(), m, k, fitted, count);
    if (best < 0 || std::abs(r) < bestAbs) best = k, bestAbs = std::abs(r);
  }
  if (best < 0) return {};  // not longer than the pattern once: the plain pen draws
  FitDashPattern(length, d.data(), m, best, fitted, count);
  if (period) {
    const double f = (static_cast<double>(lr) / g) / s;
    for (int i = 0; i < m; ++i) period->push_back(d[i] * f);
  }
  return std::vector<int>(fitted, fitted + count);
}

int DrawPolylinePlain(KwGdiContext* ctx, gfx::DC& dc, const ArcPen& pen, const POINT* points, int count, int dpi) {
  if (engine::DrawsLines(ctx)) {
    auto gp = pen.CreateGdipPen(dpi, pen.Alpha != 0);
    if (gp) ctx->DrawPolylineWith(gp.get(), points, count);
    return 1;
  }
  const gfx::Pen old = dc.SelectObject(pen.CreateGdiPen(dpi));
  dc.Polyline(points, count);
  dc.SelectObject(old);
  return 1;
}

int DrawPolylineFitted(KwGdiContext* ctx, gfx::DC& dc, const ArcPen& pen, const POINT* points, int count, int dpi) {
  if (!points || count < 2) return 1;
  if (dpi <= 0) dpi = dc.Dpi();
  double length = 0;
  for (int i = 0; i + 1 < count; ++i) length += PointDistance(points[i], points[i + 1]);
  std::vector<double> period;
  const std::vector<int> fitted = FittedDashes(pen, length, dpi, &period);
  if (fitted.empty()) return DrawPolylinePlain(ctx, dc, pen, points, count, dpi);

  if (engine::DrawsLines(ctx)) {
    const double w = pen.Width <= 0 ? 1 : std::max(1.0, pen.Width / 25.4 * dpi + 0.1);
    auto gp = pen.CreateGdipPen(dpi, pen.Alpha != 0);
    if (!gp) return 1;
    // Dashes in pen widths: the pattern scaled so that a whole number of repetitions
    // fills the line exactly.
    std::vector<float> e;
    for (double v : period) e.push_back(static_cast<float>(v / w));
    SetGdipPenDashPattern(gp.get(), e.data(), static_cast<int>(e.size()));
    ctx->DrawPolylineWith(gp.get(), points, count);
    return 1;
  }
  const int width = std::max(1, KwRound(pen.Width / 25.4 * dpi + 0.1));
  std::vector<uint32_t> dashes;
  for (int v : fitted) dashes.push_back(static_cast<uint32_t>(std::max(v, 0)));
  const uint32_t style = (pen.Style & ~gfx::PS_STYLE_MASK) | gfx::PS_GEOMETRIC | gfx::PS_USERSTYLE;
  const gfx::Pen p =
      gfx::Pen::CreateExt(style, width, gfx::LogBrush{gfx::BS_SOLID, pen.Color, 0, nullptr}, std::move(dashes));
  const gfx::Pen old = dc.SelectObject(p);
  dc.Polyline(points, count);
  dc.SelectObject(old);
  return 1;
}

void DrawThinPolyline(KwGdiContext* ctx, gfx::DC& dc, const POINT* points, int count, COLORREF color) {
  if (ctx) {
    auto gp = CreateGdipPen(KwColorRefToArgb(color, 255), 1, 0);
    ctx->DrawPolylineWith(gp.get(), points, count);
    return;
  }
  const gfx::Pen old = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, color));
  dc.Polyline(points, count);
  dc.SelectObject(old);
}

void DrawArcPenSample(KwGdiContext* ctx, gfx::DC& dc, const ArcPen& pen, const RECT& rect) {
  const int midY = (rect.top + rect.bottom) / 2;
  if (pen.HasVectorPattern()) {
    VSymbolHeader head;
    const auto blob = BlobBytes(pen.VectorPattern);
    if (!head.Read(blob)) return;
    const double rw = head.Rect[2] - head.Rect[0], rh = head.Rect[3] - head.Rect[1];
    if (!(rw > 0)) return;  // no repetition length
    const POINT pts[2] = {{rect.left + 12, midY}, {rect.right - 12, midY}};
    const double s = (pts[1].x - pts[0].x) / (rw / 25.4 * dc.Dpi());
    double scale = std::min(s, 2.0);
    const double factor = pen.VpatFactor > 0 ? pen.VpatFactor : 1;
    if (factor < scale) scale = factor;
    double widthScale = scale;
    if (pen.WidthCtrl && rh > 0) widthScale = pen.Width / rh;
    double phase = 0;
    DrawVectorLinePattern(ctx, dc, blob, pts, 2, scale, widthScale, dc.Dpi(), phase, pen.VpatBits);
    return;
  }
  if (ctx) {
    auto gp = pen.CreateGdipPen(dc.Dpi(), true);
    if (gp) ctx->DrawLineWith(gp.get(), rect.left + 8, midY, rect.right - 8, midY);
    return;
  }
  const gfx::Pen old = dc.SelectObject(pen.CreateGdiPen(96));
  dc.MoveTo(rect.left + 8, midY);
  dc.LineTo(rect.right - 8, midY);
  dc.SelectObject(old);
}
