#include "ui/html/CPPDrawManager.h"

#include <algorithm>
#include <cmath>

#include "graphics/gdiplus/KwGdiContext.h"
#include "platform/gfx/GdiPlusContext.h"

namespace {

// A texture side past this many pixels is not drawn in full (the target bounds it first).
constexpr int32_t kMaxCanvasSide = 16384;

uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
uint32_t Blue(uint32_t pixel) { return pixel & 0xFF; }
uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF); }
// COLORREF <-> pixel value (red and blue exchanged).
uint32_t ToPixel(COLORREF c) { return Pixel(GetRValue(c), GetGValue(c), GetBValue(c)); }

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

// A new RGB24 bitmap, or null when it cannot be made.
std::shared_ptr<gfx::Bitmap> NewBitmap(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return nullptr;
  auto b = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  return b->IsNull() ? nullptr : b;
}

uint32_t* Row(gfx::Bitmap& b, int32_t y) { return reinterpret_cast<uint32_t*>(b.Data() + size_t(y) * size_t(b.Stride())); }

// A copy of the device's pixels at (x, y); null where the device cannot be read (a PDF page).
std::shared_ptr<gfx::Bitmap> ReadArea(gfx::DC& dc, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!dc.SelectedBitmap()) return nullptr;
  auto bmp = NewBitmap(w, h);
  if (!bmp) return nullptr;
  auto mem = dc.CreateCompatibleDC();
  if (!mem) return nullptr;
  mem->SelectBitmap(bmp);
  mem->BitBlt(0, 0, w, h, dc, x, y, gfx::SRCCOPY);
  return bmp;
}

// Draws a bitmap 1:1 at (x, y) with a raster operation.
void Blit(gfx::DC& dc, int32_t x, int32_t y, const std::shared_ptr<gfx::Bitmap>& bmp, uint32_t rop) {
  auto mem = dc.CreateCompatibleDC();
  if (!mem) return;
  mem->SelectBitmap(bmp);
  dc.BitBlt(x, y, bmp->Width(), bmp->Height(), *mem, 0, 0, rop);
}

// A copy of a bitmap in w x h, stretched when its size differs.
std::shared_ptr<gfx::Bitmap> SizedCopy(const gfx::Bitmap& src, int32_t w, int32_t h) {
  auto out = NewBitmap(w, h);
  if (!out) return nullptr;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t sy = src.Height() == h ? y : int32_t(int64_t(y) * src.Height() / h);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = src.Width() == w ? x : int32_t(int64_t(x) * src.Width() / w);
      Row(*out, y)[x] = src.GetArgb(sx, sy) & 0xFFFFFF;
    }
  }
  out->MarkDirty();
  return out;
}

gfx::Pen StylePen(int32_t style, int32_t width, COLORREF color) {
  uint32_t gdi = gfx::PS_SOLID;
  switch (style) {
    case 2: gdi = gfx::PS_DASH; break;
    case 3: gdi = gfx::PS_DOT; break;
    case 4: gdi = gfx::PS_DASHDOT; break;
    case 5: gdi = gfx::PS_DASHDOTDOT; break;
    default: break;
  }
  return gfx::Pen::Create(gdi, width, color & 0xFFFFFF);
}

}  // namespace

// ---- pixel arithmetic ----

uint32_t CPPDrawManager::GreyPixel(uint32_t p) {
  const uint32_t level = uint32_t(0.299 * Red(p) + 0.587 * Green(p) + 0.114 * Blue(p)) & 0xFF;
  return Pixel(level, level, level);
}

uint32_t CPPDrawManager::NegatePixel(uint32_t p) { return Pixel(255 - Red(p), 255 - Green(p), 255 - Blue(p)); }

uint32_t CPPDrawManager::DimPixel(uint32_t p, double f) {
  if (!(f >= 0 && f < 1)) return p;
  return Pixel(uint32_t(Red(p) * f), uint32_t(Green(p) * f), uint32_t(Blue(p) * f));
}

uint32_t CPPDrawManager::BrightenPixel(uint32_t p, double f) {
  if (!(f > 0 && f <= 1)) return p;
  auto up = [f](uint32_t c) { return uint32_t(std::min(c * (1 + f), 255.0)); };
  return Pixel(up(Red(p)), up(Green(p)), up(Blue(p)));
}

uint32_t CPPDrawManager::MixPixels(uint32_t a, double fa, uint32_t b, double fb) {
  auto mix = [&](uint32_t ca, uint32_t cb) { return uint32_t(int64_t(ca * fa + cb * fb)) & 0xFF; };
  return Pixel(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

uint32_t CPPDrawManager::ColorToArgb(COLORREF c) {
  return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF);
}

int32_t CPPDrawManager::Random() {
  // The classic 15-bit linear congruential sequence: deterministic, so textures can be tested.
  m_random = m_random * 1103515245u + 12345u;
  return int32_t((m_random / 65536u) % 32768u);
}

// ---- fills ----

void CPPDrawManager::FillPlain(gfx::DC& dc, const RECT& rect, COLORREF color) {
  const uint32_t alpha = color >> 24;
  if (alpha == 0 || alpha == 0xFF) {
    dc.FillRgn(gfx::Region::FromRect(rect), gfx::Brush::Solid(color & 0xFFFFFF));
    return;
  }
  auto graphics = gfx::GdiPlusContext::OnDC(dc);
  if (!graphics) return;
  KwGdiContext gp(std::move(graphics));
  const gfx::GpBrush brush = gfx::GpBrush::Solid(ColorToArgb(color));
  gp.FillRectangleWith(&brush, rect.left, rect.top, Width(rect), Height(rect));
  gp.Flush();
}

void CPPDrawManager::FillRamp(gfx::DC& dc, const RECT& rect, COLORREF from, COLORREF to, bool horizontal) {
  const int32_t extent = horizontal ? Width(rect) : Height(rect);
  const int32_t start = horizontal ? rect.left : rect.top;
  for (int32_t i = 0; i < 64; ++i) {
    const int32_t a = start + int32_t(int64_t(i) * extent / 64), b = start + int32_t(int64_t(i + 1) * extent / 64);
    if (b - a < 1) continue;
    auto mix = [i](uint32_t f, uint32_t t) { return (f * uint32_t(64 - i) + t * uint32_t(i)) / 64; };
    const COLORREF c = RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                           mix(GetBValue(from), GetBValue(to)));
    const RECT band = horizontal ? RECT{a, rect.top, b, rect.bottom} : RECT{rect.left, a, rect.right, b};
    dc.FillRgn(gfx::Region::FromRect(band), gfx::Brush::Solid(c));
  }
}

void CPPDrawManager::FillBackground(gfx::DC& dc, int32_t effect, const RECT& rect, COLORREF begin, COLORREF middle,
                                    COLORREF end, uint8_t granularity, uint8_t blend) {
  if (effect < 1 || effect > 15) return FillPlain(dc, rect, begin);
  if (effect <= 2) return FillRamp(dc, rect, begin, end, effect == 1);
  if (effect <= 6) {
    const bool horizontal = effect % 2 == 1;
    RECT first = rect, second = rect;
    if (horizontal)
      first.right = second.left = rect.left + Width(rect) / 2;
    else
      first.bottom = second.top = rect.top + Height(rect) / 2;
    const bool centred = effect <= 4;
    FillRamp(dc, first, begin, centred ? end : middle, horizontal);
    FillRamp(dc, second, centred ? end : middle, centred ? begin : end, horizontal);
    return;
  }
  // A texture larger than the target is cut to the part the target can show.
  RECT area = rect;
  const SIZE surface = dc.SurfaceSize();
  if (surface.cx > 0 && surface.cy > 0) {
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min<int32_t>(area.right, surface.cx);
    area.bottom = std::min<int32_t>(area.bottom, surface.cy);
  }
  area.right = std::min(area.right, area.left + kMaxCanvasSide);
  area.bottom = std::min(area.bottom, area.top + kMaxCanvasSide);
  if (!RenderTexture(Width(area), Height(area), effect, granularity, blend, begin, middle, end)) return;
  DrawCanvas(dc, area.left, area.top);
}

bool CPPDrawManager::RenderTexture(int32_t W, int32_t H, int32_t effect, uint8_t granularity, uint8_t blend,
                                   COLORREF begin, COLORREF middle, COLORREF end) {
  m_canvas = TextureCanvas{};
  if (W <= 0 || H <= 0 || int64_t(W) * H > int64_t(kMaxCanvasSide) * kMaxCanvasSide) return false;
  TextureCanvas& c = m_canvas;
  c.width = W;
  c.height = H;
  c.stride = (uint32_t(W) + 3) & ~3u;
  c.bits.assign(size_t(c.stride) * size_t(H), 0);

  // Palette: end (0) through middle (128) to begin (255), then toward begin by the blend.
  auto channel = [](COLORREF col, int k) { return int32_t((col >> (8 * k)) & 0xFF); };
  int32_t pal[256][3];
  for (int32_t i = 0; i <= 128; ++i)
    for (int k = 0; k < 3; ++k) pal[i][k] = ((128 - i) * channel(end, k) + i * channel(middle, k)) / 128;
  for (int32_t i = 1; i <= 128; ++i)
    for (int k = 0; k < 3; ++k) pal[127 + i][k] = ((128 - i) * channel(middle, k) + i * channel(begin, k)) / 128;
  const int32_t b = std::min<int32_t>(blend, 100);
  for (int32_t i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) pal[i][k] = (pal[i][k] * (100 - b) + channel(begin, k) * b) / 100;
    c.palette[i] = RGBQUAD{uint8_t(pal[i][2]), uint8_t(pal[i][1]), uint8_t(pal[i][0]), 0};
  }

  const int32_t g = granularity;
  const int32_t n = 2 * g == 0 ? 1 : 2 * g;
  const int32_t l = 32767 / n;
  auto noise = [&]() { return Random() / l; };
  auto plusNoise = [&](int32_t v) { return uint8_t(v + noise() - g); };
  // t^3 / 16384, as two divisions by 128.
  auto cube = [](int32_t t) { return t * t / 128 * t / 128; };
  auto bump = [&](int32_t v, int32_t len, int32_t depth) {
    const int32_t t = int32_t(int64_t(v) * 255 / len) - 127;
    return cube(t) * depth / 128 + 128;
  };

  switch (effect) {
    case kEffectNoise:
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = uint8_t(noise() + 128 - g);
      break;
    case kEffectDiagShade: {
      const int32_t h = (255 - 2 * g) / 2;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
          c.At(x, y) = plusNoise(g + int32_t(int64_t(h) * y / H) + int32_t(int64_t(h) * (W - x) / W));
      break;
    }
    case kEffectHShade:
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = plusNoise(g + int32_t(int64_t(255 - 2 * g) * y / H));
      break;
    case kEffectVShade:
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = plusNoise(g + int32_t(int64_t(255 - 2 * g) * (W - x) / W));
      break;
    case kEffectHBump:
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = plusNoise(bump(y, H, 128 - g));
      break;
    case kEffectVBump:
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = plusNoise(bump(W - x, W, 128 - g));
      break;
    case kEffectSoftBump:
      for (int32_t y = 0; y < H; ++y) {
        const int32_t ty = int32_t(int64_t(y) * 255 / H) - 127;
        for (int32_t x = 0; x < W; ++x) {
          const int32_t tx = int32_t(int64_t(W - x) * 255 / W) - 127;
          const int32_t s = cube(ty) + cube(tx);
          const int32_t a = std::clamp(s * (128 - g) / 128 + 128, g, 255 - g);
          c.At(x, y) = plusNoise(a);
        }
      }
      break;
    case kEffectHardBump: {
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = plusNoise(bump(y, H, 128 - 2 * g));
      const int32_t e = std::min(W / 6, 16);
      // A one-row (or one-column) canvas has no bevel to speak of: the quarter square is kept
      // at least 1 and a zero bevel width draws none.
      const int64_t quarter = std::max<int64_t>(int64_t(H) * H / 4, 1);
      if (e > 0)
        for (int32_t y = 0; y < H; ++y) {
          const int64_t dy = y - H / 2;
          const int64_t u = W / 2 - e + dy * dy * e / quarter;
          for (int32_t x = 0; x < W; ++x) {
            const int64_t dx = x - W / 2;
            if (dx > u)
              c.At(x, y) = uint8_t(g + uint8_t(int64_t(W - x) * 128 / e));
            else if (dx + u < 0)
              c.At(x, y) = uint8_t((255 - g) - uint8_t(int64_t(x) * 128 / e));
          }
        }
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) c.At(x, y) = plusNoise(c.At(x, y));
      break;
    }
    case kEffectMetal: {
      // Divisors kept at least 1: a side past 32767 pixels would otherwise divide by zero.
      const int32_t dW = std::max(32767 / W, 1), dH = std::max(32767 / H, 1);
      const int32_t dM = std::max(32767 / std::min(W, H), 1), dC = 32767 / 40;
      for (int32_t s = 0; s < 200; ++s) {
        const int32_t x0 = Random() / dW;
        const int32_t y0 = Random() / dH;  // from the top row
        const int32_t k = (Random() / dM) / 2;
        const uint8_t idx = uint8_t(Random() / dC);
        for (int32_t j = 0; j < k; ++j) {
          if (x0 - j > 0 && x0 - j < W && y0 + j < H && y0 + j >= 0) c.At(x0 - j, H - 1 - (y0 + j)) = idx;
          if (x0 + j < W && y0 - j > 0 && y0 - j < H) c.At(x0 + j, H - 1 - (y0 - j)) = idx;
        }
      }
      const int32_t h = (255 - 2 * g - 40) / 2;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
          c.At(x, y) = uint8_t(c.At(x, y) + int32_t(int64_t(h) * y / H) + int32_t(int64_t(h) * (W - x) / W) + noise());
      break;
    }
    default:
      return false;
  }
  return true;
}

void CPPDrawManager::DrawCanvas(gfx::DC& dc, int32_t x, int32_t y) {
  if (m_canvas.width <= 0) return;
  PackedDib dib = NewDib(nullptr, m_canvas.width, m_canvas.height, 8, reinterpret_cast<const uint8_t*>(m_canvas.palette),
                         256, 0);
  if (dib.empty()) return;
  std::span<uint8_t> bits = DibBits(&dib);
  std::copy(m_canvas.bits.begin(), m_canvas.bits.begin() + std::min(bits.size(), m_canvas.bits.size()), bits.begin());
  if (const auto view = ViewDib(&dib))
    dc.StretchDIBits(x, y, m_canvas.width, m_canvas.height, 0, 0, m_canvas.width, m_canvas.height, *view, gfx::SRCCOPY);
}

void CPPDrawManager::TileCopy(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height, gfx::DC& source,
                              int32_t sx, int32_t sy, int32_t tw, int32_t th) {
  if (tw <= 0 || th <= 0) return;
  for (int32_t cx = x; cx < x + width; cx += tw)
    for (int32_t cy = y; cy < y + height; cy += th)
      dc.BitBlt(cx, cy, std::min(tw, x + width - cx), std::min(th, y + height - cy), source, sx, sy, gfx::SRCCOPY);
}

// ---- frames and lines ----

void CPPDrawManager::StrokeFrameRect(gfx::DC& dc, const RECT& r, COLORREF c1, COLORREF c2, int32_t style, int32_t w) {
  StrokeFrame(dc, r.left, r.top, r.right, r.bottom, c1, c2, style, w);
}

void CPPDrawManager::StrokeFrame(gfx::DC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF c1,
                                 COLORREF c2, int32_t style, int32_t w) {
  if (style == 0 || w <= 0) return;
  const int32_t h = w / 2, d = 2 * w;
  const gfx::Pen old = dc.SelectObject(StylePen(style, w, c1));
  const POINT first[3] = {{left + h, bottom - h}, {left + h, top + h}, {right - h, top + h}};
  dc.Polyline(first, 3);
  if (style == 6) {
    const POINT inner[3] = {{left + h + d, bottom - h - d}, {left + h + d, top + h + d}, {right - h - d, top + h + d}};
    dc.Polyline(inner, 3);
  }
  if (c2 != c1) dc.SelectObject(StylePen(style, w, c2));
  const POINT second[3] = {{right - h, top + h}, {right - h, bottom - h}, {left + h, bottom - h}};
  dc.Polyline(second, 3);
  if (style == 6) {
    const POINT inner[3] = {{right - h - d, top + h + d}, {right - h - d, bottom - h - d}, {left + h + d, bottom - h - d}};
    dc.Polyline(inner, 3);
  }
  dc.SelectObject(old);
}

void CPPDrawManager::StrokeLine(gfx::DC& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF color,
                                int32_t style, int32_t w) {
  if (style == 0 || w <= 0) return;
  const gfx::Pen old = dc.SelectObject(StylePen(style, w, color));
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
  if (style == 6) {
    if (x1 != x2) y1 += 2 * w, y2 += 2 * w;
    if (y1 != y2) x1 += 2 * w, x2 += 2 * w;
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
  }
  dc.SelectObject(old);
}

// ---- bitmaps, icons, shadows ----

std::shared_ptr<gfx::Bitmap> CPPDrawManager::MakeEffectBitmap(const gfx::Bitmap& bitmap, int32_t W, int32_t H,
                                                              uint32_t flags, bool keyOn, uint32_t key,
                                                              uint32_t replacement) {
  auto out = NewBitmap(W, H);
  if (!out || bitmap.IsNull()) return nullptr;
  key &= 0xFFFFFF;
  for (int32_t y = 0; y < H; ++y) {
    uint32_t* row = Row(*out, y);
    for (int32_t x = 0; x < W; ++x) {
      uint32_t v = bitmap.GetArgb(x, y) & 0xFFFFFF;
      if (keyOn && v == key) {
        v = 0;
      } else {
        if (flags & kImageGrey) v = GreyPixel(v);
        if (flags & kImageDim) v = DimPixel(v, 0.75);
        if (flags & kImageBrighten) v = BrightenPixel(v, 0.25);
        if (flags & kImageReplace) v = replacement & 0xFFFFFF;
      }
      if (flags & kImageNegate) v = NegatePixel(v);
      row[x] = v;
    }
  }
  out->MarkDirty();
  return out;
}

namespace {

// Draws `image` with the pixels that are white in `andMask` transparent: AND and OR on an
// image; on a device that cannot combine pixels (a PDF page) the same picture through alpha.
void DrawMasked(gfx::DC& dc, int32_t x, int32_t y, const std::shared_ptr<gfx::Bitmap>& andMask,
                const std::shared_ptr<gfx::Bitmap>& image) {
  if (dc.SelectedBitmap()) {
    Blit(dc, x, y, andMask, gfx::SRCAND);
    Blit(dc, x, y, image, gfx::SRCPAINT);
    return;
  }
  auto argb = std::make_shared<gfx::Bitmap>(image->Width(), image->Height(), gfx::BitmapFormat::Argb32);
  if (argb->IsNull()) return;
  for (int32_t j = 0; j < image->Height(); ++j)
    for (int32_t i = 0; i < image->Width(); ++i) {
      const bool clear = (andMask->GetArgb(i, j) & 0xFFFFFF) == 0xFFFFFF;
      argb->SetArgb(i, j, clear ? 0 : (0xFF000000u | (image->GetArgb(i, j) & 0xFFFFFF)));
    }
  auto mem = dc.CreateCompatibleDC();
  if (!mem) return;
  mem->SelectBitmap(argb);
  dc.AlphaBlend(x, y, argb->Width(), argb->Height(), *mem, 0, 0, argb->Width(), argb->Height(), 255, true);
}

}  // namespace

void CPPDrawManager::PaintBitmap(gfx::DC& dc, int32_t x, int32_t y, int32_t W, int32_t H, const gfx::Bitmap* bitmap,
                                 bool keyOn, uint32_t key, uint32_t flags, bool shadowOn, int32_t dx, int32_t dy,
                                 int32_t bx, int32_t by, COLORREF shadowColor) {
  if (!bitmap || bitmap->IsNull()) return;
  auto copy = SizedCopy(*bitmap, W, H);
  if (!copy) return;
  auto andMask = MakeEffectBitmap(*copy, W, H, kImageNegate | kImageReplace, keyOn, key, 0xFFFFFF);
  auto image = MakeEffectBitmap(*copy, W, H, flags, keyOn, key, 0xFFFFFF);
  if (!andMask || !image) return;
  if (shadowOn) {
    if (flags & (kImageHardShadow | kImageSoftShadow)) {
      auto shadow = MakeEffectBitmap(*copy, W, H, kImageNegate | kImageReplace, keyOn, key,
                                     NegatePixel(ToPixel(shadowColor)));
      if (shadow) CastShadow(dc, x + dx, y + dy, W, H, *shadow, (flags & kImageSoftShadow) != 0, bx, by);
    } else {
      Blit(dc, x + dx, y + dy, copy, gfx::SRCCOPY);
    }
  }
  DrawMasked(dc, x, y, andMask, image);
}

void CPPDrawManager::PaintIcon(gfx::DC& dc, int32_t x, int32_t y, int32_t W, int32_t H, const KwIcon* icon,
                               uint32_t flags, bool shadowOn, int32_t dx, int32_t dy, int32_t bx, int32_t by,
                               COLORREF shadowColor) {
  if (!icon || !icon->color || !icon->mask) return;
  const SIZE size = MeasureIcon(icon);
  std::unique_ptr<KwIcon> copy =
      size.cx == W && size.cy == H ? std::make_unique<KwIcon>(*icon) : ResizeIcon(*icon, W, H);
  if (!copy) return;
  auto image = MakeEffectBitmap(*copy->color, W, H, flags, true, 0, 0xFFFFFF);
  auto mask = SizedCopy(*copy->mask, W, H);
  if (!image || !mask) return;
  if (shadowOn) {
    if (flags & (kImageHardShadow | kImageSoftShadow)) {
      auto shadow = MakeEffectBitmap(*copy->mask, W, H, kImageNegate | kImageReplace, true, 0xFFFFFF,
                                     NegatePixel(ToPixel(shadowColor)));
      if (shadow) CastShadow(dc, x + dx, y + dy, W, H, *shadow, (flags & kImageSoftShadow) != 0, bx, by);
    } else {
      DrawMasked(dc, x + dx, y + dy, mask, image);
    }
  }
  DrawMasked(dc, x, y, mask, image);
}

std::unique_ptr<KwIcon> CPPDrawManager::ResizeIcon(const KwIcon& icon, int32_t W, int32_t H) {
  if (!icon.color || !icon.mask || W <= 0 || H <= 0) return nullptr;
  auto out = std::make_unique<KwIcon>();
  out->color = SizedCopy(*icon.color, W, H);
  out->mask = SizedCopy(*icon.mask, W, H);
  out->hotspot = POINT{W / 2, H / 2};
  if (!out->color || !out->mask) return nullptr;
  return out;
}

SIZE CPPDrawManager::MeasureIcon(const KwIcon* icon) const {
  if (!icon || !icon->color) return SIZE{0, 0};
  return SIZE{2 * icon->hotspot.x, 2 * icon->hotspot.y};
}

SIZE CPPDrawManager::MeasureBitmap(const gfx::Bitmap* bitmap) const {
  if (!bitmap || bitmap->IsNull()) return SIZE{0, 0};
  return SIZE{bitmap->Width(), bitmap->Height()};
}

std::vector<double> CPPDrawManager::BoxSums(const std::vector<double>& grid, int32_t W, int32_t H, int32_t bx,
                                            int32_t by) {
  const int32_t outW = W - bx + 1, outH = H - by + 1;
  if (outW <= 0 || outH <= 0 || bx <= 0 || by <= 0) return {};
  std::vector<double> rows(size_t(outW) * size_t(H));
  for (int32_t y = 0; y < H; ++y) {
    const double* in = &grid[size_t(y) * size_t(W)];
    double sum = 0;
    for (int32_t x = 0; x < bx; ++x) sum += in[x];
    for (int32_t x = 0; x < outW; ++x) {
      rows[size_t(y) * size_t(outW) + size_t(x)] = sum;
      if (x + bx < W) sum += in[x + bx] - in[x];
    }
  }
  std::vector<double> out(size_t(outW) * size_t(outH));
  for (int32_t x = 0; x < outW; ++x) {
    double sum = 0;
    for (int32_t y = 0; y < by; ++y) sum += rows[size_t(y) * size_t(outW) + size_t(x)];
    for (int32_t y = 0; y < outH; ++y) {
      out[size_t(y) * size_t(outW) + size_t(x)] = sum;
      if (y + by < H) sum += rows[size_t(y + by) * size_t(outW) + size_t(x)] - rows[size_t(y) * size_t(outW) + size_t(x)];
    }
  }
  return out;
}

std::vector<double> CPPDrawManager::BlurMask(const std::vector<uint8_t>& bytes, int32_t W, int32_t H, int32_t bx,
                                             int32_t by) {
  const int32_t px = bx / 2, py = by / 2;
  const int32_t gw = W + 2 * px, gh = H + 2 * py;
  std::vector<double> grid(size_t(gw) * size_t(gh), 255.0);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) grid[size_t(y + py) * size_t(gw) + size_t(x + px)] = bytes[size_t(y) * size_t(W) + size_t(x)];
  std::vector<double> sums = BoxSums(grid, gw, gh, bx, by);
  const double scale = double(bx) * by * 255.0;
  for (double& s : sums) s /= scale;
  return sums;
}

void CPPDrawManager::CastShadow(gfx::DC& dc, int32_t x, int32_t y, int32_t W, int32_t H, const gfx::Bitmap& mask,
                                bool soft, int32_t bx, int32_t by) {
  auto m = NewBitmap(W, H);
  if (!m || mask.IsNull()) return;
  if (soft) {
    // The blur stays inside the rectangle: odd sizes, at most the rectangle's own.
    bx = std::clamp(bx | 1, 1, W % 2 ? W : W - 1);
    by = std::clamp(by | 1, 1, H % 2 ? H : H - 1);
    m->Fill(RGB(255, 255, 255));
    const int32_t iw = W - bx, ih = H - by;
    if (iw > 0 && ih > 0)
      if (auto inner = SizedCopy(mask, iw, ih))
        for (int32_t j = 0; j < ih; ++j)
          std::copy(Row(*inner, j), Row(*inner, j) + iw, Row(*m, j + by / 2) + bx / 2);
  } else {
    for (int32_t j = 0; j < H; ++j)
      for (int32_t i = 0; i < W; ++i) Row(*m, j)[i] = mask.GetArgb(i, j) & 0xFFFFFF;
  }
  m->MarkDirty();
  auto d = ReadArea(dc, x, y, W, H);
  if (!d) return;
  if (soft) {
    std::vector<uint8_t> blue(size_t(W) * size_t(H));
    for (int32_t j = 0; j < H; ++j)
      for (int32_t i = 0; i < W; ++i) blue[size_t(j) * size_t(W) + size_t(i)] = uint8_t(Row(*m, j)[i] & 0xFF);
    const std::vector<double> f = BlurMask(blue, W, H, bx, by);
    for (int32_t j = 0; j < H; ++j)
      for (int32_t i = 0; i < W; ++i) Row(*d, j)[i] = DimPixel(Row(*d, j)[i], f[size_t(j) * size_t(W) + size_t(i)]);
  } else {
    for (int32_t j = 0; j < H; ++j)
      for (int32_t i = 0; i < W; ++i) Row(*d, j)[i] = DimPixel(Row(*d, j)[i], (Row(*m, j)[i] & 0xFF) / 255.0);
  }
  d->MarkDirty();
  Blit(dc, x, y, d, gfx::SRCCOPY);
}

void CPPDrawManager::BlendBlit(gfx::DC& dest, int32_t x, int32_t y, int32_t W, int32_t H, gfx::DC& source, int32_t sx,
                               int32_t sy, int32_t percent) {
  if (percent >= 100) {
    dest.BitBlt(x, y, W, H, source, sx, sy, gfx::SRCCOPY);
    return;
  }
  auto s = ReadArea(source, sx, sy, W, H);
  auto d = ReadArea(dest, x, y, W, H);
  if (!s || !d) return;
  const double p = percent / 100.0;
  for (int32_t j = 0; j < H; ++j)
    for (int32_t i = 0; i < W; ++i) Row(*d, j)[i] = MixPixels(Row(*s, j)[i], p, Row(*d, j)[i], 1 - p);
  d->MarkDirty();
  Blit(dest, x, y, d, gfx::SRCCOPY);
}
