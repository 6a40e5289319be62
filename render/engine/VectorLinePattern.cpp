#include "render/engine/VectorLinePattern.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwTypes.h"
#include "geometry/core/VectorAngle.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/LinePatternRegions.h"

namespace {

// One drawing of the symbol, decoded once per call; pens and brushes that do not depend on
// the points are made once too.
struct PatternPart {
  bool line = false, circle = false;
  std::vector<gfx::PointF> points;  // mm, y up
  ArcPen pen;
  PolBrush brush;
  std::optional<gfx::Pen> gdiPen;
  std::optional<gfx::Brush> gdiBrush;
  std::unique_ptr<gfx::GpPen> gpPen;
  std::unique_ptr<gfx::GpBrush> gpBrush;  // only for brushes without a gradient
};

std::vector<PatternPart> DecodeParts(std::span<const uint8_t> symbol, double yScale, int dpi, bool gp) {
  std::vector<PatternPart> parts;
  for (const VPatSegment& seg : VSymbol::Segments(symbol)) {
    const int kind = seg.Kind & 0xF;
    if ((kind != VPatSegment::kLine && kind != VPatSegment::kPolygon) || seg.Count <= 0) continue;
    PatternPart p;
    p.line = kind == VPatSegment::kLine;
    p.circle = seg.IsCircle();
    for (int i = 0; i < seg.Count; ++i) {
      const _FPOINT f = seg.Point(i);
      p.points.push_back(gfx::PointF{f.x, f.y});
    }
    if (p.line) {
      VPatSegment::ToArcPen(seg.Pen(), (seg.Kind & 0x20) ? yScale : 1, p.pen);
      if (gp)
        p.gpPen = p.pen.CreateGdipPen(dpi, true);
      else
        p.gdiPen = p.pen.CreateGdiPen(dpi);
    } else {
      seg.Brush().ToPolBrush(p.brush);
      if (gp && p.brush.Mode < 2)
        p.gpBrush = p.brush.CreateGdipBrush(nullptr, 0, nullptr, 1);
      else if (!gp)
        p.gdiBrush = PolBrush::CreateGdiBrush(&p.brush, 0, 1);
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

// The clip pieces of one segment, and the clip they combine to once it has been built:
// the pieces are the same for every repetition of the segment, so they are combined for
// its first clipped repetition and the result is set again for the others.
struct SegmentClip {
  POINT band[5];
  OptRegion startCap, endCap, startJoin, endJoin;
  std::optional<gfx::Region> combined;
};

enum class CapAt { Start, EndShort, EndLong };

OptRegion CapRegion(uint32_t cap, CapAt where, const POINT& a, const POINT& b, const POINT q[5], double h, int hi,
                    double& ext) {
  const double len = PointDistance(a, b);
  const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  auto tr = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
  OptRegion r;
  if (cap == 0) {
    RECT box;
    if (where == CapAt::Start)
      box = RECT{a.x - hi, a.y - hi, a.x + hi + 1, a.y + hi + 1};
    else if (where == CapAt::EndShort)
      box = RECT{tr(b.x - h), tr(b.y - h), b.x + hi + 1, b.y + hi + 1};
    else
      box = RECT{tr(b.x - h), b.y - hi, b.x + hi + 1, b.y + hi + 1};
    r = gfx::Region::FromEllipse(box);
  } else if (cap == 1) {
    POINT poly[5];
    if (where == CapAt::Start) {
      poly[0] = q[0], poly[1] = q[1];
      poly[2] = POINT{tr(q[1].x - h * ux), tr(q[1].y - h * uy)};
      poly[3] = POINT{tr(q[0].x - h * ux), tr(q[0].y - h * uy)};
    } else {
      poly[0] = q[2], poly[1] = q[3];
      poly[2] = POINT{tr(q[3].x + h * ux), tr(q[3].y + h * uy)};
      poly[3] = POINT{tr(q[2].x + h * ux), tr(q[2].y + h * uy)};
    }
    poly[4] = poly[0];
    r = gfx::Region::FromPolygon(poly, 5, gfx::WINDING);
  }
  if (r) ext = h;
  return r;
}

OptRegion JoinRegion(uint32_t join, bool atStart, const POINT& v0, const POINT& v1, const POINT& v2, double h,
                     const POINT q[5], double& ext) {
  const JoinKind kind = join == 0 ? JoinKind::Round : join == kVpatJoinBevel ? JoinKind::Bevel : JoinKind::Miter;
  const std::vector<POINT> poly = JoinPolygon(kind, atStart, v0, v1, v2, h, q, ext);
  if (poly.empty()) return std::nullopt;
  return gfx::Region::FromPolygon(poly.data(), static_cast<int>(poly.size()), gfx::ALTERNATE);
}

// Clips to the segment's band with its caps and joins, inside the caller's clip.
void ApplyClip(KwGdiContext* ctx, gfx::DC& dc, SegmentClip& c, const std::optional<gfx::Region>& callerClip) {
  if (ctx) {
    if (c.combined) {
      ctx->SetClipRegion(&*c.combined, gfx::CombineModeReplace);
      return;
    }
    ctx->SetClipPolygon(c.band, 5, gfx::CombineModeReplace);
    if (c.startCap) ctx->SetClipRegion(&*c.startCap, gfx::CombineModeUnion);
    if (c.endCap) ctx->SetClipRegion(&*c.endCap, gfx::CombineModeUnion);
    if (c.startJoin) ctx->SetClipRegion(&*c.startJoin, gfx::CombineModeXor);
    if (c.endJoin) ctx->SetClipRegion(&*c.endJoin, gfx::CombineModeXor);
    if (callerClip) ctx->SetClipRegion(&*callerClip, gfx::CombineModeIntersect);
    if (ctx->Graphics()) c.combined = ctx->Graphics()->GetClip();
    return;
  }
  if (dc.IsPrintPreview()) return;
  if (c.combined) {
    dc.SelectClipRgn(&*c.combined, gfx::RGN_COPY);
    return;
  }
  const gfx::Region band = gfx::Region::FromPolygon(c.band, 5, gfx::ALTERNATE);
  dc.SelectClipRgn(&band, gfx::RGN_COPY);
  if (c.startCap) dc.SelectClipRgn(&*c.startCap, gfx::RGN_OR);
  if (c.endCap) dc.SelectClipRgn(&*c.endCap, gfx::RGN_OR);
  if (c.startJoin) dc.SelectClipRgn(&*c.startJoin, gfx::RGN_XOR);
  if (c.endJoin) dc.SelectClipRgn(&*c.endJoin, gfx::RGN_XOR);
  if (callerClip) dc.SelectClipRgn(&*callerClip, gfx::RGN_AND);
  c.combined = dc.GetClipRegion();
}

void RestoreClip(KwGdiContext* ctx, gfx::DC& dc, const std::optional<gfx::Region>& callerClip) {
  if (ctx) {
    if (callerClip)
      ctx->SetClipRegion(&*callerClip, gfx::CombineModeReplace);
    else
      ctx->ResetClip();
    return;
  }
  dc.SelectClipRgn(callerClip ? &*callerClip : nullptr, gfx::RGN_COPY);
}

// One repetition centred on c, turned by (cosA, sinA).
void DrawRepetition(KwGdiContext* ctx, gfx::DC& dc, std::vector<PatternPart>& parts, double cx, double cy, double kxp,
                    double ky, double cosA, double sinA, gfx::PointF c) {
  std::vector<POINT> kept;
  for (PatternPart& part : parts) {
    kept.clear();
    const size_t n = part.points.size();
    for (size_t i = 0; i < n; ++i) {
      const double dx = (part.points[i].x - cx) * kxp, dy = -(part.points[i].y - cy) * ky;
      const POINT p{KwRound(dx * cosA - dy * sinA + c.x), KwRound(dx * sinA + dy * cosA + c.y)};
      if (i == 0 || i + 1 == n || std::abs(p.x - kept.back().x) + std::abs(p.y - kept.back().y) > 0) kept.push_back(p);
    }
    const int k = static_cast<int>(kept.size());
    if (part.line) {
      if (ctx) {
        if (!part.gpPen) continue;
        ctx->SelectPen(part.gpPen.get());
        ctx->SetSmoothingMode(gfx::SmoothingModeNone);
      } else if (part.gdiPen) {
        dc.SelectObject(*part.gdiPen);
        dc.SelectObject(gfx::Stock::NullBrush());
      }
      if (part.circle && k >= 2) {
        int l, t, w, h;
        RimCircle(kept.data(), l, t, w, h, nullptr);
        if (ctx)
          ctx->DrawEllipse(l, t, w, h);
        else
          dc.Ellipse(l, t, l + w - 1, t + h - 1);
      } else if (ctx) {
        ctx->DrawPolyline(kept.data(), k);
      } else {
        dc.Polyline(kept.data(), k);
      }
      if (ctx)
        ctx->SelectPen(nullptr);
      else
        dc.SelectObject(gfx::Stock::BlackPen());
      continue;
    }
    if (ctx) {
      ctx->SetSmoothingMode(gfx::SmoothingModeNone);
      if (part.circle && k >= 2) {
        int l, t, w, h;
        KwArray<POINT> rim;
        RimCircle(kept.data(), l, t, w, h, &rim);
        std::unique_ptr<gfx::GpBrush> own;
        const gfx::GpBrush* b = part.gpBrush.get();
        if (!b) {
          own = part.brush.CreateGdipBrush(rim.GetData(), static_cast<int>(rim.GetSize()), nullptr, 1);
          b = own.get();
        }
        if (b) ctx->FillEllipseWith(b, l, t, w, h);
      } else {
        std::unique_ptr<gfx::GpBrush> own;
        const gfx::GpBrush* b = part.gpBrush.get();
        if (!b) {
          own = part.brush.CreateGdipBrush(kept.data(), k, nullptr, 1);
          if (!own) own = part.brush.CreateGdipBrush(nullptr, 0, nullptr, 1);
          b = own.get();
        }
        if (b) ctx->FillPolygonWith(b, kept.data(), k);
      }
      continue;
    }
    if (part.gdiBrush) dc.SelectObject(*part.gdiBrush);
    dc.SelectObject(gfx::Stock::NullPen());
    dc.SetBkMode(gfx::TRANSPARENT);
    if (part.circle && k >= 2) {
      int l, t, w, h;
      RimCircle(kept.data(), l, t, w, h, nullptr);
      dc.Ellipse(l, t, l + w, t + h);
    } else {
      dc.Polygon(kept.data(), k);
    }
    dc.SelectObject(gfx::Stock::NullBrush());
  }
}

// Repetitions of one segment beyond this many are not drawn (a symbol far below a pixel).
constexpr double kMaxRepetitions = 1e6;

}  // namespace

int DrawVectorLinePattern(KwGdiContext* ctx, gfx::DC& dc, std::span<const uint8_t> symbol, const POINT* points,
                          int count, double xScale, double yScale, int dpi, double& phase, uint32_t bits) {
  if (!points || count < 2 || !(xScale > 0) || !(yScale > 0)) return 0;
  VSymbolHeader head;
  if (!VSymbol::IsVSymbol(symbol) || !head.Read(symbol)) return 0;
  const double rw = head.Rect[2] - head.Rect[0], rh = head.Rect[3] - head.Rect[1];
  if (!(rw > 0) || !std::isfinite(rw) || !std::isfinite(rh)) return 0;
  if (dpi <= 0) dpi = dc.Dpi();

  const POINT& first = points[0];
  const bool closed = first == points[count - 1];
  engine::SmoothingScope smoothing(ctx);
  engine::PenBrushScope keep(dc);
  const gfx::BkMode bkMode = dc.GetBkMode();
  dc.SelectObject(gfx::Stock::BlackPen());
  dc.SelectObject(gfx::Stock::NullBrush());
  const double kx = dpi / 25.4 * xScale, ky = dpi / 25.4 * yScale;
  const bool fit = (bits & kVpatFitSegment) != 0;
  const bool fitAll = fit && KwGetProfileInt(u"VltRender", u"FitSegEx", 0) != 0;
  const uint32_t cap = bits & kVpatCapMask, join = bits & kVpatJoinMask;
  // The caller's clip: each clipped repetition is drawn inside it, and it comes back after.
  std::optional<gfx::Region> callerClip;
  if (ctx) {
    if (ctx->Graphics()) callerClip = ctx->Graphics()->GetClip();
  } else {
    callerClip = dc.GetClipRegion();
  }
  std::vector<PatternPart> parts = DecodeParts(symbol, yScale, dpi, ctx != nullptr);
  const double cx = (head.Rect[0] + head.Rect[2]) / 2, cy = (head.Rect[1] + head.Rect[3]) / 2;

  for (int i = 0; i + 1 < count; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[i + 1];
    if (a == b) continue;
    const double angle = DirectionAngle2Pi(b.x - a.x, b.y - a.y);
    const double len = PointDistance(a, b);
    const double h = rh * ky / 2 + 1;
    const int hi = KwRound(h) + 1;
    SegmentClip clip;
    SegmentBand(a, b, h, clip.band);
    double startExt = 0, endExt = 0;
    if (hi < 1000) {
      if (fitAll) {
        clip.endCap = CapRegion(cap, CapAt::EndShort, a, b, clip.band, h, hi, endExt);
      } else if (!closed && i == 0) {
        clip.startCap = CapRegion(cap, CapAt::Start, a, b, clip.band, h, hi, startExt);
        if (count == 2)
          clip.endCap = CapRegion(cap, CapAt::EndShort, a, b, clip.band, h, hi, endExt);
        else
          clip.endJoin = JoinRegion(join, false, a, b, points[2], h, clip.band, endExt);
      } else if (!closed && i == count - 2) {
        clip.startJoin = JoinRegion(join, true, points[i - 1], a, b, h, clip.band, startExt);
        clip.endCap = CapRegion(cap, CapAt::EndLong, a, b, clip.band, h, hi, endExt);
      } else {
        const POINT& prev = i > 0 ? points[i - 1] : points[count - 2];
        const POINT& next = i + 2 < count ? points[i + 2] : points[1];
        clip.startJoin = JoinRegion(join, true, prev, a, b, h, clip.band, startExt);
        clip.endJoin = JoinRegion(join, false, a, b, next, h, clip.band, endExt);
      }
    }

    const double ratio = (len + startExt + endExt) / (rw * kx);
    double kxp = kx;
    bool stretched = false;
    if (fitAll || (fit && ratio > 0.75)) {
      const double n = ratio > 1 ? std::trunc(ratio + 0.5) : 1;
      kxp = kx * ratio / n;
      stretched = true;
    }
    const double step = rw * kxp;
    phase = std::fmod(phase, 1.0);
    if (!(step > 0) || (len + startExt + endExt) / step + 2 > kMaxRepetitions) continue;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    for (double t = -phase * step - startExt; t < len + endExt; t += step) {
      const double v = (t + step / 2) / len;
      const gfx::PointF c{(1 - v) * a.x + v * b.x, (1 - v) * a.y + v * b.y};
      const bool clipped = !(t > 0 && t < len - step);
      if (clipped) ApplyClip(ctx, dc, clip, callerClip);
      DrawRepetition(ctx, dc, parts, cx, cy, kxp, ky, cosA, sinA, c);
      if (clipped) RestoreClip(ctx, dc, callerClip);
    }
    if (!stretched) phase = std::fmod(phase + ratio, 1.0);
  }
  dc.SetBkMode(bkMode);
  return 1;
}
