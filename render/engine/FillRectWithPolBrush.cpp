#include "render/engine/FillRectWithPolBrush.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwTypes.h"
#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/GdipStyle.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/EngineSupport.h"
#include "render/engine/PntPatDraw.h"
#include "render/engine/VSymbolDraw.h"

namespace {

// Bitmaps made for one fill are kept within this many pixels.
constexpr int64_t kMaxFillBitmapPixels = 64LL * 1024 * 1024;

// Tiles a symbol pattern from (x0, y0) in steps (sx, sy) until a tile lies past (x1, y1).
void DrawSymbolTiles(KwGdiContext* ctx, gfx::DC& dc, const PntPat& cell, double x0, double y0, double x1, double y1,
                     double sx, double sy, double tileW, double tileH, int dpi) {
  const bool gp = engine::DrawsLines(ctx) || engine::DrawsFills(ctx);
  for (double y = y0;; y += sy) {
    for (double x = x0;; x += sx) {
      if (gp)
        DrawVSymbol(ctx, dc, cell, gfx::PointF{x, y}, tileW, 0, nullptr, nullptr, dpi, tileH, 0, 1);
      else
        DrawPntPat(nullptr, dc, cell, POINT{KwRound(x), KwRound(y)}, 1, dpi, 0, 1, kNoOverrideColor, 0);
      if (x > x1) break;
    }
    if (y > y1) break;
  }
}

void FillSymbol(KwGdiContext* ctx, gfx::DC& dc, const PolBrush& brush, const RECT& rc) {
  if ((PolBrush::GetPatternKind(&brush) & 3) != kImageVSymbol) return;
  VSymbolHeader head;
  if (!head.Read(BlobBytes(brush.PatternImage))) return;
  const int dpi = dc.Dpi();
  const double f = brush.Factor == 0 ? 1 : brush.Factor;
  const double sx = (head.Rect[2] - head.Rect[0]) * dpi / 25.4 * f;
  const double sy = (head.Rect[3] - head.Rect[1]) * dpi / 25.4 * f;
  if (!(sx > 0.1) || !(sy > 0.1)) return;
  const double tileW = sx * 25.4 / dpi, tileH = sy * 25.4 / dpi;
  // Rows and columns are bounded by the rectangle: a wild rectangle or a tiny cell must
  // not ask for billions of tiles.
  const double cols = (rc.right - rc.left) / sx + 2, rows = (rc.bottom - rc.top) / sy + 2;
  if (cols * rows > 4e6) return;
  PntPat cell;
  cell.Image = brush.PatternImage;
  cell.ImageSize = brush.PatternSize;
  cell.Factor = static_cast<float>(f);

  const bool gp = engine::DrawsLines(ctx) || engine::DrawsFills(ctx);
  const uint8_t alpha = brush.Alpha;
  if (alpha == 0 || alpha == 255) {
    // Clipped to the rectangle inside the caller's own clip, which comes back afterwards.
    const std::optional<gfx::Region> dcClip = dc.GetClipRegion();
    std::optional<gfx::Region> gpClip;
    if (ctx && ctx->Graphics()) gpClip = ctx->Graphics()->GetClip();
    const gfx::Region box = gfx::Region::FromRect(rc.left, rc.top, rc.right - 1, rc.bottom - 1);
    dc.SelectClipRgn(&box, gfx::RGN_AND);
    if (gp) {
      ctx->SetClipRegion(&box, 0);
      if (gpClip) ctx->SetClipRegion(&*gpClip, 1);
    }
    DrawSymbolTiles(ctx, dc, cell, rc.left, rc.top, rc.right, rc.bottom, sx, sy, tileW, tileH, dpi);
    if (gp) {
      if (gpClip)
        ctx->SetClipRegion(&*gpClip, 0);
      else
        ctx->ResetClip();
    }
    dc.SelectClipRgn(dcClip ? &*dcClip : nullptr, gfx::RGN_COPY);
    return;
  }
  const int w = std::max(1, rc.right - rc.left + 1), h = std::max(1, rc.bottom - rc.top + 1);
  if (int64_t(w) * h > kMaxFillBitmapPixels) return;
  auto mem = dc.CreateCompatibleDC();
  auto bmp = dc.CreateCompatibleBitmap(w, h);
  if (!mem || !bmp) return;
  mem->SelectBitmap(bmp);
  mem->PatBlt(0, 0, w, h, gfx::WHITENESS);
  {
    std::unique_ptr<KwGdiContext> memCtx = ctx ? KwGdiLib::CreateContext(*mem) : nullptr;
    DrawSymbolTiles(memCtx.get(), *mem, cell, 0, 0, w, h, sx, sy, tileW, tileH, dpi);
  }
  BlendMemoryBitmap(ctx, dc, rc.left, rc.top, w, h, *mem, 0, 0, alpha);
}

void FillAurora(KwGdiContext* ctx, gfx::DC& dc, const PolBrush& brush, const RECT& rc) {
  const int left = rc.left, top = rc.top, right = rc.right, bottom = rc.bottom;
  const int m = std::min(right - left, bottom - top);
  if (m < 0) return;
  const int n = m / 4 + 1;
  int a1 = brush.Alpha, a2 = brush.Alpha2;
  if (a1 == 0 && a2 == 0) a1 = a2 = 255;
  const bool gp = engine::DrawsFills(ctx);
  engine::SmoothingScope smoothing(ctx);
  for (int i = 0; i <= n; ++i) {
    const double t = double(i) / n;
    auto mixc = [t](int c1, int c2) { return static_cast<int>(std::trunc(c1 * (1 - t) + c2 * t)); };
    const COLORREF c = RGB(mixc(GetRValue(brush.Color), GetRValue(brush.ColorTP)),
                           mixc(GetGValue(brush.Color), GetGValue(brush.ColorTP)),
                           mixc(GetBValue(brush.Color), GetBValue(brush.ColorTP)));
    const int a = mixc(a1, a2);
    if (gp) {
      const POINT ring[11] = {{left + i, top + i},
                              {left + i, bottom - i - 1},
                              {right - i - 1, bottom - i - 1},
                              {right - i - 1, top + i},
                              {left + i, top + i},
                              {left + i + 1, top + i + 1},
                              {right - i - 2, top + i + 1},
                              {right - i - 2, bottom - i - 2},
                              {left + i + 1, bottom - i - 2},
                              {left + i + 1, top + i + 1},
                              {left + i, top + i}};
      auto solid = CreateGdipSolidBrush(KwColorRefToArgb(c, static_cast<uint8_t>(a)));
      if (brush.GdiplusFlag & 2) smoothing.None();
      ctx->FillPolygonWith(solid.get(), ring, 11);
      smoothing.Restore();
    } else {
      gfx::Region ringRgn = gfx::Region::FromRect(left + i, top + i, right - i - 1, bottom - i - 1);
      ringRgn.Combine(gfx::Region::FromRect(left + i + 1, top + i + 1, right - i - 2, bottom - i - 2), gfx::RGN_DIFF);
      dc.FillRgn(ringRgn, gfx::Brush::Solid(c));
    }
  }
}

void FillOther(KwGdiContext* ctx, gfx::DC& dc, const PolBrush& brush, const RECT& rc) {
  const int left = rc.left, top = rc.top, right = rc.right, bottom = rc.bottom;
  if (engine::DrawsFills(ctx) && brush.CanUseGdip()) {
    POINT path[5];
    int count = 0;
    POINT centre{(left + right) / 2, (top + bottom) / 2};
    if (brush.Mode >= 2) {
      if (brush.Mode == 4 || brush.Mode == 5) {
        path[0] = {left, top}, path[1] = {left, bottom}, path[2] = {right, bottom}, path[3] = {right, top},
        path[4] = {left, top};
        count = 5;
      } else {
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        const double r =
            std::sqrt(double(right - left + 1) * (right - left + 1) + double(bottom - top + 1) * (bottom - top + 1)) /
                2 +
            1;
        path[0] = {static_cast<int32_t>(std::trunc(cx - r)), static_cast<int32_t>(std::trunc(cy - r))};
        path[1] = {static_cast<int32_t>(std::trunc(cx + r)), static_cast<int32_t>(std::trunc(cy + r))};
        count = 2;
      }
    }
    const bool centred = brush.Mode == 3 || brush.Mode == 5;
    if (auto gp = brush.CreateGdipBrush(count ? path : nullptr, count, centred ? &centre : nullptr, 0)) {
      ctx->FillRectangleWith(gp.get(), left, top, right - left, bottom - top);
      return;
    }
  }
  const std::optional<gfx::Brush> style = PolBrush::CreateGdiBrush(&brush, 0, 1);
  if (!style) return;
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  if (brush.Mode == PolBrush::kModeTransparent) {
    if (int64_t(w) * h > kMaxFillBitmapPixels) return;
    const gfx::BkMode oldMode = dc.SetBkMode(gfx::TRANSPARENT);
    auto mem = dc.CreateCompatibleDC();
    auto bmp = dc.CreateCompatibleBitmap(w, h);
    if (mem && bmp) {
      mem->SelectBitmap(bmp);
      mem->SelectObject(gfx::Brush::Solid(brush.ColorTP));
      mem->PatBlt(0, 0, w, h, gfx::PATCOPY);
      // The hatch's gaps keep the ColorTP ground, which the transparent copy then leaves out.
      mem->SetBkColor(brush.ColorTP);
      mem->SetBkMode(gfx::TRANSPARENT);
      mem->SelectObject(*style);
      mem->PatBlt(0, 0, w, h, gfx::PATCOPY);
      mem.reset();
      DrawBitmapTransparent(dc, bmp, left, top, w, h, brush.ColorTP | 0x80000000u);
    }
    dc.SetBkMode(oldMode);
    return;
  }
  const gfx::Brush old = dc.SelectObject(*style);
  dc.PatBlt(left, top, w, h, gfx::PATCOPY);
  dc.SelectObject(old);
}

}  // namespace

void BlendMemoryBitmap(KwGdiContext* ctx, gfx::DC& dc, int x, int y, int w, int h, gfx::DC& memoryDc, int sourceX,
                       int sourceY, uint8_t alpha) {
  if (ctx) {
    if (const gfx::Bitmap* bmp = memoryDc.SelectedBitmap()) {
      if (ctx->DrawImageRect(bmp, x, y, w, h, sourceX, sourceY, w, h, alpha, 0)) return;
    }
  }
  dc.AlphaBlend(x, y, w, h, memoryDc, sourceX, sourceY, w, h, alpha, false);
}

void FillRectWithPolBrush(KwGdiContext* ctx, gfx::DC& dc, const PolBrush& brush, const RECT& rect) {
  if (brush.Pattern == PolBrush::kSymbol)
    FillSymbol(ctx, dc, brush, rect);
  else if (brush.Pattern == PolBrush::kAurora)
    FillAurora(ctx, dc, brush, rect);
  else
    FillOther(ctx, dc, brush, rect);
}
