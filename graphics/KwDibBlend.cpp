#include "graphics/KwDibBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

int KeyTolerance(uint32_t key) {
  return ((key & kKeyTransparent) && (key & kKeyTolerance)) ? static_cast<int>((key >> 24) & 0x3F) * 10 : 0;
}

bool KeyMatches(uint32_t key, uint8_t blue, uint8_t green, uint8_t red) {
  if (!(key & kKeyTransparent)) return false;
  const int kr = key & 255, kg = (key >> 8) & 255, kb = (key >> 16) & 255;
  const int tol = KeyTolerance(key);
  if (tol > 0) {
    const uint8_t px[3] = {blue, green, red};
    return ColorWithinTolerance(px, kb, kg, kr, tol);
  }
  return blue == kb && green == kg && red == kr;
}

uint8_t DivideBy255Clamp(uint32_t v) { return static_cast<uint8_t>(std::min<uint32_t>(v / 255, 255)); }

uint8_t LinearBlendByte(int d, int s, int a) {
  const int t = d * (255 - a) + s * a;
  if (t < 0) return 0;
  return static_cast<uint8_t>(std::min(t / 255, 255));
}

uint8_t MultiplyBlendByte(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t t = (255 - a) * 255 + s * a;
  return static_cast<uint8_t>(std::min<uint32_t>((d * t) / 255 / 255, 255));
}

bool ColorWithinTolerance(const uint8_t* pixel, int blue, int green, int red, int tolerance) {
  return 3 * std::abs(pixel[0] - blue) + 4 * std::abs(pixel[1] - green) + 3 * std::abs(pixel[2] - red) <= tolerance;
}

PackedDib ConvertDibTo24(const PackedDib* dib, std::span<const uint8_t> bits, bool* same) {
  if (same) *same = false;
  auto v = ViewDib(dib, bits);
  if (!v) return {};
  if (v->BitCount() > 8) {
    if (same) *same = true;
    return {};
  }
  const BITMAPINFOHEADER h = v->header;
  PackedDib out = NewDib(&h, v->Width(), v->Height(), 24, nullptr, 0, 0);
  if (out.empty()) return out;
  for (int r = 0; r < v->Height(); ++r) {
    uint8_t* d = DibRow(out, r);
    for (int x = 0; x < v->Width(); ++x) {
      const COLORREF c = v->Pixel(x, r);
      d[3 * x] = GetBValue(c);
      d[3 * x + 1] = GetGValue(c);
      d[3 * x + 2] = GetRValue(c);
    }
  }
  return out;
}

PackedDib DibTo24Bit(const PackedDib* dib, uint32_t background) {
  auto v = ViewDib(dib);
  if (!v) return {};
  BITMAPINFOHEADER h = v->header;
  h.biClrImportant = 0;
  PackedDib out = NewDib(&h, v->Width(), v->Height(), 24, nullptr, 0, 0);
  if (out.empty()) return out;
  const bool over = v->BitCount() == 32 && (background & 0x80000000);
  const uint32_t bb = (background >> 16) & 255, bg = (background >> 8) & 255, br = background & 255;
  for (int r = 0; r < v->Height(); ++r) {
    uint8_t* d = DibRow(out, r);
    for (int x = 0; x < v->Width(); ++x) {
      const uint32_t c = v->Pixel(x, r);
      uint32_t b = GetBValue(c), g = GetGValue(c), rd = GetRValue(c);
      if (over) {
        const uint32_t a = c >> 24;
        b = (b * a + bb * (255 - a)) / 255;
        g = (g * a + bg * (255 - a)) / 255;
        rd = (rd * a + br * (255 - a)) / 255;
      }
      d[3 * x] = static_cast<uint8_t>(b);
      d[3 * x + 1] = static_cast<uint8_t>(g);
      d[3 * x + 2] = static_cast<uint8_t>(rd);
    }
  }
  return out;
}

int BlendDibInto(PackedDib* dst, int dx, int dy, int width, int height, const PackedDib* src,
                 std::span<const uint8_t> srcBits, int sx, int sy, uint32_t key, int alpha, int flags) {
  if (!dst || dst->empty() || !src || src->empty() || width <= 0 || height <= 0) return 0;
  auto dv = ViewDib(dst);
  if (!dv) return 0;
  bool same = false;
  const PackedDib converted = ConvertDibTo24(src, srcBits, &same);
  std::optional<gfx::DibView> sv = same ? ViewDib(src, srcBits) : ViewDib(&converted);
  if (!sv) return 0;
  const int sbits = sv->BitCount(), dbits = dv->BitCount();
  if ((sbits != 24 && sbits != 32) || (dbits != 24 && dbits != 32)) return 0;
  const int sb = sbits / 8, db = dbits / 8;
  const bool multiply = (flags & kDibMultiply) != 0;
  for (int i = 0; i < height; ++i) {
    const int64_t drow = int64_t{dy} + i, srow = int64_t{sy} + i;
    if (drow < 0 || srow < 0) continue;
    if (drow >= dv->Height() || srow >= sv->Height()) break;
    // Rows are addressed top down here.
    uint8_t* d = DibRow(*dst, dv->Height() - 1 - static_cast<int>(drow));
    const uint8_t* s = sv->StoredRow(sv->Height() - 1 - static_cast<int>(srow));
    for (int j = 0; j < width; ++j) {
      const int64_t dc = int64_t{dx} + j, sc = int64_t{sx} + j;
      if (dc < 0 || sc < 0) continue;
      if (dc >= dv->Width() || sc >= sv->Width()) break;
      uint8_t* dp = d + dc * db;
      const uint8_t* sp = s + sc * sb;
      if (KeyMatches(key, sp[0], sp[1], sp[2])) continue;
      if (sb == 4 && sp[3] == 0) continue;
      const int a = (sb == 3 ? 255 : sp[3]) * alpha / 255;
      if (a == 0) continue;
      if (sb == 3 || db == 3) {
        for (int k = 0; k < 3; ++k)
          dp[k] = multiply ? MultiplyBlendByte(dp[k], sp[k], a) : a == 255 ? sp[k] : LinearBlendByte(dp[k], sp[k], a);
      } else {
        const int e = dp[3], f = sp[3] * alpha / 255, g = f + (255 - f) * e / 255;
        for (int k = 0; k < 3; ++k) {
          if (multiply) dp[k] = MultiplyBlendByte(dp[k], sp[k], f);
          else if (g > 0) dp[k] = DivideBy255Clamp(sp[k] * f + dp[k] * (255 - f) * e / g);
        }
        dp[3] = static_cast<uint8_t>(g);
      }
    }
  }
  return 1;
}

KwBitmapBits KwBitmapBits::Of(gfx::Bitmap& b) {
  KwBitmapBits d;
  if (b.IsNull() || b.Format() == gfx::BitmapFormat::Mono) return d;
  d.width = b.Width();
  d.height = b.Height();
  d.bitCount = 32;
  d.stride = -static_cast<intptr_t>(b.Stride());
  d.bits = b.Data() + static_cast<size_t>(b.Stride()) * (b.Height() - 1);
  return d;
}

int BlendBitmapBits(const KwBitmapBits& dst, int dx, int dy, int width, int height, const KwBitmapBits& src, int sx,
                    int sy, int alpha) {
  if (!dst.bits || !src.bits || src.bitCount != 32 || (dst.bitCount != 24 && dst.bitCount != 32)) return 0;
  auto clip = [](int& d, int& s, int& n, int dLimit, int sLimit) {
    if (d < 0) {
      n += d;
      s -= d;
      d = 0;
    }
    n = std::min(n, dLimit - d);
    if (s < 0) {
      d -= s;
      n += s;
      s = 0;
    }
    n = std::min(n, sLimit - s);
  };
  clip(dx, sx, width, dst.width, src.width);
  clip(dy, sy, height, dst.height, src.height);
  if (width <= 0 || height <= 0 || dx >= dst.width || dy >= dst.height || sx >= src.width || sy >= src.height)
    return 0;
  const int db = dst.bitCount / 8;
  for (int i = 0; i < height; ++i) {
    uint8_t* d = dst.Row(dy + i) + static_cast<intptr_t>(dx) * db;
    const uint8_t* s = src.Row(sy + i) + static_cast<intptr_t>(sx) * 4;
    for (int j = 0; j < width; ++j, d += db, s += 4) {
      int a = s[3];
      if (alpha > 0 && alpha < 255) a = (a * alpha) >> 8;
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((s[k] - d[k]) * a) >> 8));
      if (db == 4) d[3] = static_cast<uint8_t>(a + (((255 - a) * d[3]) >> 8));
    }
  }
  return 1;
}

void CmykToRgb(int c, int m, int y, int k, uint8_t& red, uint8_t& green, uint8_t& blue) {
  if (c == 0 && m == 0 && y == 0 && k == 0) {
    red = green = blue = 255;
    return;
  }
  if (k >= 255) {
    red = green = blue = 0;
    return;
  }
  const double kk = k / 255.0;
  auto channel = [kk](int v) {
    const double r = std::max(0.0, 1 - (v / 255.0) * (1 - kk) - kk);
    return static_cast<uint8_t>(std::trunc(r * 255 + 0.5));
  };
  red = channel(c);
  green = channel(m);
  blue = channel(y);
}
