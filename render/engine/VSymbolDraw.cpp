#include "render/engine/VSymbolDraw.h"

#include <cmath>
#include <numbers>

#include "foundation/KwTypes.h"
#include "geometry/fit/PolylineOffset.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/EngineSupport.h"

using gfx::PointF;

namespace {

// Symbol units to device points at a size.
struct SymbolScale {
  double kx = 0, ky = 0, spotX = 0, spotY = 0, cosA = 1, sinA = 0, x = 0, y = 0;
  bool turned = false;
  double ratio = 1;

  PointF Map(double px, double py) const {
    const double u = (px - spotX) * kx, v = -(py - spotY) * ky;
    if (!turned) return PointF{x + u, y + v};
    return PointF{x + u * cosA - v * sinA, y + u * sinA + v * cosA};
  }
};

// The scale of a symbol at a size; false when a given size cannot be met because the
// symbol's Rect has no extent that way (or a value is not finite).
bool MakeScale(const PntPat& pat, const VSymbolHeader& head, PointF point, double width, double angle, int dpi,
               double height, SymbolScale& s) {
  const double rw = head.Rect[2] - head.Rect[0], rh = head.Rect[3] - head.Rect[1];
  s.kx = s.ky = dpi / 25.4 * pat.Factor;
  if (width > 0) {
    if (rw == 0 || !std::isfinite(rw)) return false;
    s.kx = s.ky = dpi / 25.4 * width / rw;
  }
  if (height > 0) {
    if (rh == 0 || !std::isfinite(rh)) return false;
    s.ky = dpi / 25.4 * height / rh;
  }
  if (!std::isfinite(s.kx) || !std::isfinite(s.ky)) return false;
  s.spotX = pat.Spot.x;
  s.spotY = pat.Spot.y;
  s.x = point.x;
  s.y = point.y;
  if (angle != 0) {
    s.turned = true;
    s.cosA = std::cos(-angle);
    s.sinA = std::sin(-angle);
  }
  s.ratio = height > 0 && width > 0 ? height / width : 1;
  return true;
}

std::vector<PointF> MapPoints(const VPatSegment& seg, const SymbolScale& s) {
  std::vector<PointF> out;
  out.reserve(static_cast<size_t>(seg.Count));
  for (int i = 0; i < seg.Count; ++i) {
    const _FPOINT p = seg.Point(i);
    out.push_back(s.Map(p.x, p.y));
  }
  return out;
}

bool IsPolygonKind(const VPatSegment& seg) { return (seg.Kind & 0xF) == VPatSegment::kPolygon; }

// GDI ellipse extents: one more than the box, at least 2.
int GdiExtent(int v) { return v + 1 < 2 ? 2 : v + 1; }

}  // namespace

void RimEllipse(const POINT points[2], int& left, int& top, int& width, int& height, KwArray<POINT>* outline,
                double ratio) {
  const double r = PointDistance(points[0], points[1]);
  const int c = std::max(1, static_cast<int>(std::trunc(r + 0.5)));
  const int d = std::max(1, static_cast<int>(std::trunc(r * ratio + 0.5)));
  const int cx = points[0].x, cy = points[0].y;
  left = cx - c;
  top = cy - d;
  width = 2 * c + 1;
  height = 2 * d + 1;
  if (!outline) return;
  int n = std::min(c, 180);
  if (n < 16) n = 16;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const POINT p{KwRound(cx + c * std::cos(a)), KwRound(cy + d * std::sin(a))};
    if (outline->IsEmpty() || !(outline->GetAt(outline->GetSize() - 1) == p)) outline->Add(p);
  }
}

void RimEllipseF(const PointF points[2], int& left, int& top, int& width, int& height, KwArray<POINT>* outline,
                 double ratio) {
  const double cx = points[0].x, cy = points[0].y;
  const double r = std::hypot(points[1].x - cx, points[1].y - cy), ry = r * ratio;
  left = KwRound(cx - r);
  top = KwRound(cy - ry);
  width = KwRound(2 * r) + 1;
  height = KwRound(2 * ry) + 1;
  if (!outline) return;
  int n = std::min(KwRound(r), 180);
  if (n < 16) n = 16;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const POINT p{KwRound(cx + r * std::cos(a)), KwRound(cy + ry * std::sin(a))};
    if (outline->IsEmpty() || !(outline->GetAt(outline->GetSize() - 1) == p)) outline->Add(p);
  }
}

OptRegion UnionRegions(OptRegion a, OptRegion b) {
  if (!b) return a;
  if (!a) return b;
  return gfx::Region::Combined(*a, *b, gfx::RGN_OR);
}

void DrawVSymbolAt(KwGdiContext* context, gfx::DC& dc, const PntPat& pntPat, POINT point, double width, double angle,
                   const ArcPen* penOverride, const PolBrush* brushOverride, int dpi, double height, double outline,
                   double penFactor) {
  DrawVSymbol(context, dc, pntPat, PointF{static_cast<double>(point.x), static_cast<double>(point.y)}, width, angle,
              penOverride, brushOverride, dpi, height, outline, penFactor);
}

void DrawVSymbol(KwGdiContext* ctx, gfx::DC& dc, const PntPat& pat, PointF point, double width, double angle,
                 const ArcPen* penOverride, const PolBrush* brushOverride, int dpi, double height, double outline,
                 double penFactor) {
  if (PntPat::GetImageKind(&pat) != kImageVSymbol) return;
  const auto blob = BlobBytes(pat.Image);
  VSymbolHeader head;
  if (!head.Read(blob)) return;
  if (dpi < 1) dpi = dc.Dpi();
  SymbolScale s;
  if (!MakeScale(pat, head, point, width, angle, dpi, height, s)) return;

  engine::SmoothingScope smoothing(ctx);
  engine::PenBrushScope keep(dc);
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SelectObject(gfx::Stock::NullBrush());

  std::unique_ptr<gfx::GpBrush> gpOverride;
  std::optional<gfx::Brush> gdiOverride;
  if (brushOverride) {
    if (ctx)
      gpOverride = brushOverride->CreateGdipBrush(nullptr, 0, nullptr, 1);
    else
      gdiOverride = PolBrush::CreateGdiBrush(brushOverride, 0, 1);
  }
  // Inset outlines move inwards by o pixels on both axes (o is 0 or negative).
  const int o = outline > 0 ? static_cast<int>(std::trunc(-outline / 25.4 * dpi)) : 0;

  for (const VPatSegment& seg : VSymbol::Segments(blob)) {
    const std::vector<PointF> mapped = MapPoints(seg, s);
    if (mapped.empty()) continue;
    if (seg.IsLine()) {
      const SegmentPen payload = seg.Pen();
      if ((payload.Style & gfx::PS_STYLE_MASK) == gfx::PS_NULL) continue;
      ArcPen pen;
      VPatSegment::ToArcPen(payload, penFactor * pat.Factor, pen);
      if (penOverride)
        pen.Color = penOverride->Color;
      else
        pen.Alpha = pat.Alpha;
      std::unique_ptr<gfx::GpPen> gp;
      if (ctx) {
        smoothing.Restore();
        gp = pen.CreateGdipPen(dpi, true);
        ctx->SelectPen(gp.get());
      } else {
        dc.SelectObject(pen.CreateGdiPen(dpi));
        dc.SelectObject(gfx::Stock::NullBrush());
      }
      const std::vector<POINT> kept = engine::RoundKept(mapped, true);
      int l = 0, t = 0, w = 0, h = 0;
      if (seg.IsCircle() && mapped.size() >= 2) {
        RimEllipseF(mapped.data(), l, t, w, h, nullptr, s.ratio);
        if (ctx)
          ctx->DrawEllipse(l, t, w, h);
        else
          dc.Ellipse(l, t, l + GdiExtent(w), t + GdiExtent(h));
      } else if (ctx) {
        ctx->DrawPolyline(kept.data(), static_cast<int>(kept.size()));
      } else {
        dc.Polyline(kept.data(), static_cast<int>(kept.size()));
      }
      if (o < 0) {
        KwArray<POINT> off;
        if (OffsetPolylinePt(kept.data(), static_cast<int>(kept.size()), o, o, off, 0) > 0) {
          if (seg.IsCircle() && kept.size() >= 2) {
            RimEllipse(kept.data(), l, t, w, h, nullptr, s.ratio);
            if (ctx)
              ctx->DrawEllipse(l - o, t - o, w + 2 * o, h + 2 * o);
            else
              dc.Ellipse(l - o, t - o, l + w + o + 1, t + h + o + 1);
          } else if (ctx) {
            ctx->DrawPolyline(off.GetData(), static_cast<int>(off.GetSize()));
          } else {
            dc.Polyline(off.GetData(), static_cast<int>(off.GetSize()));
          }
        }
      }
      if (ctx) ctx->SelectPen(nullptr);
      dc.SelectObject(gfx::Stock::NullPen());
      continue;
    }
    if (!IsPolygonKind(seg)) continue;
    PolBrush brush;
    seg.Brush().ToPolBrush(brush);
    if (brush.Pattern == PolBrush::kHollow) continue;
    // White parts of a symbol keep their own fill under an override.
    const bool useOverride = brushOverride && brush.Color != 0xFFFFFF;
    const std::vector<POINT> kept = engine::RoundKept(mapped, false);
    int l = 0, t = 0, w = 0, h = 0;
    KwArray<POINT> rim;
    if (seg.IsCircle() && mapped.size() >= 2) RimEllipseF(mapped.data(), l, t, w, h, &rim, s.ratio);
    KwArray<POINT> off;
    const bool inset = o < 0 && OffsetPolylinePt(kept.data(), static_cast<int>(kept.size()), o, o, off, 0) > 0;
    int il = 0, it = 0, iw = 0, ih = 0;
    if (inset && seg.IsCircle() && kept.size() >= 2) RimEllipse(kept.data(), il, it, iw, ih, nullptr, s.ratio);

    if (ctx) {
      smoothing.None();
      std::unique_ptr<gfx::GpBrush> own;
      const gfx::GpBrush* use = gpOverride.get();
      if (!useOverride || !use) {
        brush.Alpha = pat.Alpha;
        if (seg.IsCircle())
          own = brush.CreateGdipBrush(rim.GetData(), static_cast<int>(rim.GetSize()), nullptr, 1);
        else
          own = brush.CreateGdipBrush(kept.data(), static_cast<int>(kept.size()), nullptr, 1);
        if (!own) own = brush.CreateGdipBrush(nullptr, 0, nullptr, 1);
        use = own.get();
      }
      if (!use) continue;  // a brush that cannot be made leaves the fill undrawn
      ctx->SelectBrush(use);
      if (inset) {
        if (seg.IsCircle() && kept.size() >= 2)
          ctx->FillEllipse(il - o, it - o, iw + 2 * o, ih + 2 * o);
        else
          ctx->FillPolygon(off.GetData(), static_cast<int>(off.GetSize()));
      }
      if (seg.IsCircle() && mapped.size() >= 2)
        ctx->FillEllipse(l, t, w, h);
      else
        ctx->FillPolygon(kept.data(), static_cast<int>(kept.size()));
      ctx->SelectBrush(nullptr);
      continue;
    }
    std::optional<gfx::Brush> own;
    if (useOverride && gdiOverride)
      own = gdiOverride;
    else
      own = PolBrush::CreateGdiBrush(&brush, 0, 1);
    if (!own) continue;
    const gfx::Brush old = dc.SelectObject(*own);
    dc.SelectObject(gfx::Stock::NullPen());
    dc.SetBkMode(gfx::TRANSPARENT);
    if (inset) {
      if (seg.IsCircle() && kept.size() >= 2)
        dc.Ellipse(il - o, it - o, il + iw + o + 1, it + ih + o + 1);
      else
        dc.Polygon(off.GetData(), static_cast<int>(off.GetSize()));
    }
    if (seg.IsCircle() && mapped.size() >= 2)
      dc.Ellipse(l, t, l + GdiExtent(w), t + GdiExtent(h));
    else
      dc.Polygon(kept.data(), static_cast<int>(kept.size()));
    dc.SelectObject(old);
  }
}

OptRegion GetVSymbolRegion(const PntPat& pat, PointF point, double width, double angle, int dpi, double height,
                           double outline) {
  if (PntPat::GetImageKind(&pat) != kImageVSymbol) return std::nullopt;
  const auto blob = BlobBytes(pat.Image);
  VSymbolHeader head;
  if (!head.Read(blob)) return std::nullopt;
  if (dpi < 1) dpi = 96;
  SymbolScale s;
  if (!MakeScale(pat, head, point, width, angle, dpi, height, s)) return std::nullopt;
  const int o = outline > 0 ? static_cast<int>(std::trunc(-outline / 25.4 * dpi)) : 0;

  OptRegion result;
  for (const VPatSegment& seg : VSymbol::Segments(blob)) {
    if (!seg.IsLine() && !IsPolygonKind(seg)) continue;
    const std::vector<PointF> mapped = MapPoints(seg, s);
    if (mapped.empty()) continue;
    const std::vector<POINT> pts = engine::RoundKept(mapped, false);
    const int n = static_cast<int>(pts.size());
    if (o < 0) {
      KwArray<POINT> off;
      if (OffsetPolylinePt(pts.data(), n, o, o, off, 0) > 0) {
        if (seg.IsCircle() && n >= 2) {
          int l, t, w, h;
          RimEllipse(pts.data(), l, t, w, h, nullptr, s.ratio);
          result = UnionRegions(std::move(result),
                                gfx::Region::FromEllipse(RECT{l - o, t - o, l + w + o + 1, t + h + o + 1}));
        } else {
          result = UnionRegions(std::move(result), gfx::Region::FromPolygon(
                                                       off.GetData(), static_cast<int>(off.GetSize()), gfx::ALTERNATE));
        }
      }
    }
    if (seg.IsCircle() && mapped.size() >= 2) {
      int l, t, w, h;
      RimEllipseF(mapped.data(), l, t, w, h, nullptr, s.ratio);
      result =
          UnionRegions(std::move(result), gfx::Region::FromEllipse(RECT{l, t, l + GdiExtent(w), t + GdiExtent(h)}));
    } else {
      result = UnionRegions(std::move(result), gfx::Region::FromPolygon(pts.data(), n, gfx::ALTERNATE));
    }
  }
  return result;
}
