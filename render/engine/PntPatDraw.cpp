#include "render/engine/PntPatDraw.h"

#include <cmath>
#include <numbers>

#include "foundation/KwTypes.h"
#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/SymbolColorReduction.h"
#include "render/engine/VSymbolDraw.h"

using gfx::PointF;

PackedDib RecolorSymbolDib(const PackedDib& dib, const PntPat& pat, COLORREF overrideColor) {
  auto v = ViewDib(&dib);
  if (!v) return {};
  PackedDib reduced = ReduceSymbolColors(dib, v->BitCount() >= 8 ? 8 : 4);
  auto rv = ViewDib(&reduced);
  if (!rv || rv->colorCount == 0) return {};
  const int k = pat.tpMode != 0
                    ? (GetRValue(pat.ColorTP) * 30 + GetGValue(pat.ColorTP) * 59 + GetBValue(pat.ColorTP) * 11) / 100
                    : 255;
  uint8_t* table = reduced.data() + (rv->colors - reduced.data());
  const uint32_t n = rv->colorCount;
  auto kept = [&](uint32_t i) { return table[4 * i + 2] == 255 || table[4 * i + 2] == k; };
  int m = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (!kept(i)) m = std::max<int>(m, table[4 * i + 2]);
  const int r = GetRValue(overrideColor), g = GetGValue(overrideColor), b = GetBValue(overrideColor);
  for (uint32_t i = 0; i < n; ++i) {
    if (kept(i)) continue;
    uint8_t* e = table + 4 * i;  // blue, green, red, reserved
    if (m > 0) {
      e[2] = static_cast<uint8_t>(e[2] * r / (m + 1));
      e[1] = static_cast<uint8_t>(e[1] * g / (m + 1));
      e[0] = static_cast<uint8_t>(e[0] * b / (m + 1));
    } else {
      e[2] = static_cast<uint8_t>(r), e[1] = static_cast<uint8_t>(g), e[0] = static_cast<uint8_t>(b);
    }
    e[3] = 0;
  }
  return reduced;
}

namespace {

// The dark entry's colour of a 1-bit DIB, so that drawing it without an override keeps
// its own ink.
COLORREF OwnInk(const gfx::DibView& v) {
  if (v.BitCount() != 1 || v.colorCount < 2) return 0;
  const uint8_t* c = v.colors;
  const int e = (c[0] + c[1] + c[2] > c[4] + c[5] + c[6]) ? 1 : 0;
  return v.PaletteColor(static_cast<uint32_t>(e));
}

void DrawBitmapSymbol(KwGdiContext* ctx, gfx::DC& dc, const PntPat& pat, POINT point, double scale, int footprint,
                      double sizeFactor, bool override, COLORREF overrideColor, double rotation) {
  // The symbol's image is shared by every draw of the style: it is read in place and parsed
  // once; only a recoloured stand-in or a 1-bit copy (below) is ever made.
  PackedDib* image = pat.Image.get();
  auto v = ViewDib(image);
  if (!v) return;
  double s = scale * sizeFactor;
  if (pat.Factor > 0) s *= pat.Factor;
  const int left = static_cast<int>(std::trunc(point.x - pat.Spot.x * s));
  const int top = static_cast<int>(std::trunc(point.y - pat.Spot.y * s));
  const int w = static_cast<int>(std::trunc(v->Width() * s)), h = static_cast<int>(std::trunc(v->Height() * s));
  if (w < 2 && h < 2) return;
  if (footprint) {
    dc.SelectObject(gfx::Stock::WhiteBrush());
    dc.SelectObject(gfx::Stock::NullPen());
    dc.Rectangle(left, top, left + w, top + h);
    return;
  }
  PackedDib recoloured;
  if (override && v->BitCount() > 1) {
    recoloured = RecolorSymbolDib(*image, pat, overrideColor);
    if (!recoloured.empty()) {
      image = &recoloured;
      v = ViewDib(image);
      if (!v) return;
    }
  }
  const uint8_t alpha = pat.Alpha == 0 ? 255 : pat.Alpha;

  if (ctx) {
    // The context only reads the DIB, 1-bit ones included (their ink is an argument).
    const bool turn = rotation != 0;
    if (turn) ctx->RotateAt(static_cast<float>(-rotation), static_cast<float>(point.x), static_cast<float>(point.y));
    const uint32_t key = pat.tpMode != 0 ? KwColorRefToArgb(pat.ColorTP, 255) : 0;
    if (override && v->BitCount() == 1)
      ctx->DrawDib(image, left, top, w, h, 0, 0, v->Width(), v->Height(), alpha, key, overrideColor & 0xFFFFFF);
    else if (v->BitCount() == 1)
      ctx->DrawDib(image, left, top, w, h, 0, 0, v->Width(), v->Height(), pat.Alpha, key, OwnInk(*v));
    else
      ctx->DrawDibWhole(image, left, top, w, h, pat.Alpha, key);
    if (turn) ctx->ResetTransform();
    return;
  }
  const uint32_t key = pat.tpMode == 1 ? (pat.ColorTP | 0x80000000u) : 0;
  const COLORREF ink = override ? (overrideColor & 0xFFFFFF) : OwnInk(*v);
  // The device-context drawer sets a 1-bit DIB's ink in its colour table for the length of
  // the call, which must not touch the shared image: 1-bit symbols go through a copy (same
  // layout, so `v` still describes it). Deeper DIBs are only read.
  PackedDib inked;
  if (v->BitCount() == 1) {
    inked = *image;
    image = &inked;
  }
  DrawDibBlend(&dc, left, top, left + w - 1, top + h - 1, image, 0, 0, v->Width() - 1, v->Height() - 1, alpha, key, ink,
               0);
}

// A vector symbol in its own units: k pixels per unit, turned by its own Rotation.
void DrawVectorSymbol(KwGdiContext* ctx, gfx::DC& dc, const PntPat& pat, POINT point, double scale, int dpi,
                      int footprint, double sizeFactor, bool override, COLORREF overrideColor,
                      const engine::SmoothingScope& smoothing) {
  const auto blob = BlobBytes(pat.Image);
  VSymbolHeader head;
  if (!head.Read(blob)) return;
  const double k = dpi / 25.4 * scale * pat.Factor;
  const bool turned = head.Rotation != 0;
  const double phi = -head.Rotation * std::numbers::pi / 180;
  const double c = std::cos(phi), s = std::sin(phi);
  auto map = [&](const _FPOINT& p) {
    const double u = (p.x - pat.Spot.x) * k, v = -(p.y - pat.Spot.y) * k;
    return turned ? PointF{point.x + u * c - v * s, point.y + u * s + v * c} : PointF{point.x + u, point.y + v};
  };

  engine::PenBrushScope keep(dc);
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SelectObject(gfx::Stock::NullBrush());
  const bool gpLines = engine::DrawsLines(ctx) && !footprint;
  const bool gpFills = engine::DrawsFills(ctx) && !footprint;

  for (const VPatSegment& seg : VSymbol::Segments(blob)) {
    if (seg.Count <= 0) continue;
    std::vector<PointF> mapped;
    for (int i = 0; i < seg.Count; ++i) mapped.push_back(map(seg.Point(i)));
    if (seg.IsLine()) {
      const SegmentPen payload = seg.Pen();
      if ((payload.Style & gfx::PS_STYLE_MASK) == gfx::PS_NULL) continue;
      ArcPen pen;
      VPatSegment::ToArcPen(payload, sizeFactor, pen);
      std::unique_ptr<gfx::GpPen> gp;
      if (footprint) {
        pen.Color = 0xFFFFFF;
        dc.SelectObject(pen.CreateGdiPen(dpi));
      } else {
        pen.Alpha = pat.Alpha;
        if (override) pen.Color = OverrideUnlessWhite(pen.Color, overrideColor);
        if (gpLines) {
          smoothing.Restore();
          gp = pen.CreateGdipPen(dpi, true);
          ctx->SelectPen(gp.get());
        } else {
          dc.SelectObject(pen.CreateGdiPen(dpi));
        }
      }
      const std::vector<POINT> kept = engine::RoundKept(mapped, false);
      if (seg.IsCircle() && mapped.size() >= 2) {
        int l, t, w, h;
        RimEllipseF(mapped.data(), l, t, w, h, nullptr, 1);
        if (gp)
          ctx->DrawEllipse(l, t, w, h);
        else
          dc.Ellipse(l, t, l + w + 1, t + h + 1);
      } else if (kept.size() < 2) {
        dc.SetPixel(kept[0].x, kept[0].y, pen.Color);
      } else if (gp) {
        ctx->DrawPolyline(kept.data(), static_cast<int>(kept.size()));
      } else {
        dc.Polyline(kept.data(), static_cast<int>(kept.size()));
      }
      if (gp) ctx->SelectPen(nullptr);
      dc.SelectObject(gfx::Stock::NullPen());
      continue;
    }
    if ((seg.Kind & 0xF) != VPatSegment::kPolygon) continue;
    PolBrush brush;
    seg.Brush().ToPolBrush(brush);
    if (brush.Pattern == PolBrush::kHollow) continue;
    brush.Alpha = pat.Alpha;
    if (override) brush.Color = OverrideUnlessWhite(brush.Color, overrideColor);
    const std::vector<POINT> kept = engine::RoundKept(mapped, false);
    int l = 0, t = 0, w = 0, h = 0;
    KwArray<POINT> rim;
    const bool circle = seg.IsCircle() && mapped.size() >= 2;
    if (circle) RimEllipseF(mapped.data(), l, t, w, h, &rim, 1);
    if (gpFills) {
      if (circle) {
        if (auto b = brush.CreateGdipBrush(rim.GetData(), static_cast<int>(rim.GetSize()), nullptr, 1))
          ctx->FillEllipseWith(b.get(), l, t, w, h);
      } else if (kept.size() < 3) {
        dc.SetPixel(kept[0].x, kept[0].y, brush.Color);
      } else if (auto b = brush.CreateGdipBrush(kept.data(), static_cast<int>(kept.size()), nullptr, 1)) {
        ctx->FillPolygonWith(b.get(), kept.data(), static_cast<int>(kept.size()));
      }
      continue;
    }
    gfx::Brush old = dc.GetBrush();
    if (footprint) {
      dc.SelectObject(gfx::Stock::WhiteBrush());
      dc.SelectObject(gfx::Stock::NullPen());
      dc.SetBkMode(gfx::TRANSPARENT);
    } else if (auto b = PolBrush::CreateGdiBrush(&brush, 0, 1)) {
      dc.SelectObject(*b);
    }
    if (circle)
      dc.Ellipse(l, t, l + w + 1, t + h + 1);
    else if (kept.size() < 3)
      dc.SetPixel(kept[0].x, kept[0].y, footprint ? 0xFFFFFF : brush.Color);
    else
      dc.Polygon(kept.data(), static_cast<int>(kept.size()));
    if (!footprint) dc.SelectObject(old);
  }
}

}  // namespace

void DrawPntPat(KwGdiContext* ctx, gfx::DC& dc, const PntPat& pat, POINT point, double scale, int dpi, int footprint,
                double sizeFactor, COLORREF overrideColor, double rotation) {
  engine::SmoothingScope smoothing(ctx);
  if (ctx && (pat.GdiplusFlag & 2)) smoothing.None();
  const bool override = (pat.ColorOverride & 1) && overrideColor != kNoOverrideColor;
  const int kind = PntPat::GetImageKind(&pat) & 3;
  if (kind == kImageDib) {
    DrawBitmapSymbol(ctx, dc, pat, point, scale, footprint, sizeFactor, override, overrideColor, rotation);
    return;
  }
  if (kind != kImageVSymbol) return;
  if (dpi <= 0) dpi = dc.Dpi();
  if (pat.FactorY > 0) {
    VSymbolHeader head;
    if (!head.Read(BlobBytes(pat.Image))) return;
    const double rw = head.Rect[2] - head.Rect[0], rh = head.Rect[3] - head.Rect[1];
    if (rw == 0 || rh == 0) return;  // no size to scale to
    PntPat copy;
    PntPat::CopyFrom(&copy, &pat);
    copy.Factor = 1;
    copy.FactorY = 1;
    const double width = pat.Factor * rw, height = pat.FactorY * rh;
    const double angle = (rotation + head.Rotation) * std::numbers::pi / 180;
    ArcPen whitePen;
    whitePen.Color = 0xFFFFFF;
    PolBrush whiteBrush;
    whiteBrush.Color = 0xFFFFFF;
    DrawVSymbolAt(ctx, dc, copy, point, width, angle, footprint ? &whitePen : nullptr,
                  footprint ? &whiteBrush : nullptr, dpi, height, 0, sizeFactor);
    return;
  }
  DrawVectorSymbol(ctx, dc, pat, point, scale, dpi, footprint, sizeFactor, override, overrideColor, smoothing);
}

void DrawPntPatGdi(gfx::DC& dc, const PntPat& pat, POINT point, double scale, int dpi, int footprint,
                   double sizeFactor) {
  DrawPntPat(nullptr, dc, pat, point, scale, dpi, footprint, sizeFactor, kNoOverrideColor, 0);
}

COLORREF GetPntPatColor(const PntPat& pat, COLORREF defaultColor) {
  if ((PntPat::GetImageKind(&pat) & 3) != kImageVSymbol) return defaultColor;
  COLORREF result = defaultColor;
  for (const VPatSegment& seg : VSymbol::Segments(BlobBytes(pat.Image))) {
    if (seg.IsLine()) {
      const SegmentPen pen = seg.Pen();
      if ((pen.Style & gfx::PS_STYLE_MASK) != gfx::PS_NULL) result = pen.Color;
    } else if ((seg.Kind & 0xF) == VPatSegment::kPolygon) {
      const SegmentBrush brush = seg.Brush();
      if (brush.Pattern != PolBrush::kHollow) result = brush.Color;
    }
  }
  return result;
}
