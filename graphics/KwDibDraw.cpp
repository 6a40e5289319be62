#include "graphics/KwDibDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwTypes.h"

namespace {

constexpr int kAlphaRetryLimit = 1000;

// Tile counts and sizes along one axis: n tiles of size/n, the last one takes the rest.
struct Tiles {
  int count, step, total;
  Tiles(int length, int limit, int size) : count((length - 1) / limit + 1), step(size / count), total(size) {}
  int Offset(int i) const { return step * i; }
  int Size(int i) const { return i == count - 1 ? total - step * i : step; }
};

// A memory context with `bitmap` selected, compatible with `dc`.
std::unique_ptr<gfx::DC> MemoryDC(const gfx::DC& dc, const BitmapPtr& bitmap) {
  auto mem = dc.CreateCompatibleDC();
  if (bitmap) mem->SelectBitmap(bitmap);
  return mem;
}

// Copies `bitmap` (tile at ox, oy of size w x h) into its own compatible bitmap.
BitmapPtr CopyTile(gfx::DC& dc, gfx::DC& source, int ox, int oy, int w, int h) {
  BitmapPtr tile = dc.CreateCompatibleBitmap(w, h);
  if (!tile) return nullptr;
  auto mem = MemoryDC(dc, tile);
  mem->BitBlt(0, 0, w, h, source, ox, oy, gfx::SRCCOPY);
  return tile;
}

// Runs `tile(bitmap, ox, oy, w, h)` over the 2048-pixel tiles of a bitmap drawn 1:1.
template <class TileFn>
int ForEachTile(gfx::DC& dc, const BitmapPtr& bitmap, int w, int h, TileFn tile) {
  auto mem = MemoryDC(dc, bitmap);
  const Tiles cols(w, kBitmapTile, bitmap->Width()), rows(h, kBitmapTile, bitmap->Height());
  int result = 0;
  for (int i = 0; i < cols.count; ++i)
    for (int j = 0; j < rows.count; ++j) {
      const int ox = cols.Offset(i), oy = rows.Offset(j), tw = cols.Size(i), th = rows.Size(j);
      BitmapPtr piece = CopyTile(dc, *mem, ox, oy, tw, th);
      if (piece) result |= tile(piece, ox, oy, tw, th);
    }
  return result;
}

// The section's pixels as a 32-bit packed DIB and back (top byte kept).
PackedDib SectionToDib(const gfx::Bitmap& b) { return b.ToPackedDib(32); }
void DibToSection(const PackedDib& dib, gfx::Bitmap& b) {
  auto v = ViewDib(&dib);
  if (!v) return;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t c = v->Pixel(x, b.Height() - 1 - y);
      b.SetRawPixel(x, y, (c & 0xFF000000) | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
}

// Copies the destination area into a memory context, false when it cannot be read. A print
// surface cannot be read back: the region is composed on an image of its own, starting from
// the white of the paper, at the device's resolution.
bool CopyDestination(gfx::DC& dc, gfx::DC& mem, int left, int top, int w, int h) {
  if (dc.IsPrinting()) return mem.PatBlt(0, 0, w, h, gfx::WHITENESS);
  return mem.BitBlt(0, 0, w, h, dc, left, top, gfx::SRCCOPY);
}

// Puts a monochrome DIB's ink entry back when the call ends.
class InkGuard {
 public:
  InkGuard(PackedDib& dib, COLORREF ink) : m_dib(dib) {
    auto v = ViewDib(&dib);
    if (!v || v->BitCount() != 1 || v->colorCount != 2) return;
    const uint8_t* c = v->colors;
    m_entry = (c[0] + c[1] + c[2] > c[4] + c[5] + c[6]) ? 1 : 0;
    m_at = static_cast<size_t>(v->colors - dib.data()) + 4 * m_entry;
    std::memcpy(m_saved, dib.data() + m_at, 4);
    const uint8_t want[4] = {GetBValue(ink), GetGValue(ink), GetRValue(ink), m_saved[3]};
    if (std::memcmp(want, m_saved, 3) != 0) {
      std::memcpy(dib.data() + m_at, want, 4);
      m_changed = true;
    }
  }
  ~InkGuard() {
    if (m_changed) std::memcpy(m_dib.data() + m_at, m_saved, 4);
  }
  bool Changed() const { return m_changed; }

 private:
  PackedDib& m_dib;
  int m_entry = 0;
  size_t m_at = 0;
  uint8_t m_saved[4] = {};
  bool m_changed = false;
};

// Source row of destination row i (stored order), as the direct blend paths take it.
int BlendRow(double st, double sb, int h, int i) { return TruncatedIndex(st + (sb - st) / h * i); }

// Calls pixel(source stored row, section row, column) over the section, row by row.
template <class PixelFn>
void ForEachBlendPixel(const gfx::DibView& v, gfx::Bitmap& section, double st, double sb, PixelFn pixel) {
  const int w = section.Width(), h = section.Height();
  for (int i = 0; i < h; ++i) {
    const int r = BlendRow(st, sb, h, i);
    if (r < 0) continue;
    if (r >= v.Height()) break;
    for (int j = 0; j < w; ++j) pixel(v.StoredRow(r), h - 1 - i, j);
  }
}

}  // namespace

int DrawBitmapTransparentTile(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, uint32_t key) {
  if (!bitmap || bitmap->IsNull()) return 0;
  auto mem = MemoryDC(dc, bitmap);
  if (!(key & kKeyTransparent)) return dc.BitBlt(x, y, w, h, *mem, 0, 0, gfx::SRCCOPY) ? 1 : 0;
  const int bw = bitmap->Width(), bh = bitmap->Height();
  if (w == 0 && h == 0) {
    w = bw;
    h = bh;
  }
  auto mono1 = std::make_shared<gfx::Bitmap>(bw, bh, gfx::BitmapFormat::Mono);
  auto mono2 = std::make_shared<gfx::Bitmap>(bw, bh, gfx::BitmapFormat::Mono);
  if (mono1->IsNull() || mono2->IsNull()) return 0;
  {
    auto m1 = MemoryDC(dc, mono1);
    auto m2 = MemoryDC(dc, mono2);
    mem->SetBkColor(key & 0xFFFFFF);
    m1->BitBlt(0, 0, bw, bh, *mem, 0, 0, gfx::SRCCOPY);     // key colour -> 1
    m2->BitBlt(0, 0, bw, bh, *m1, 0, 0, gfx::NOTSRCCOPY);  // 0 where transparent
  }
  // The result of the masked copy is reported, so that a failed copy is not taken as drawn.
  return dc.MaskBlt(x, y, w, h, *mem, 0, 0, *mono2, 0, 0, kRopMaskCopy) ? 1 : 0;
}

int DrawBitmapTransparent(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, uint32_t key) {
  if (!bitmap || bitmap->IsNull()) return 0;
  if ((w - 1) / kBitmapTile + 1 <= 1 && (h - 1) / kBitmapTile + 1 <= 1)
    return DrawBitmapTransparentTile(dc, bitmap, x, y, w, h, key);
  return ForEachTile(dc, bitmap, w, h, [&](const BitmapPtr& piece, int ox, int oy, int tw, int th) {
    return DrawBitmapTransparentTile(dc, piece, x + ox, y + oy, tw, th, key);
  });
}

int StretchBltTiled(gfx::DC& dc, int x, int y, int w, int h, gfx::DC& src, int sx, int sy, int sw, int sh,
                    uint32_t key) {
  (void)sx;  // the source is always read from its origin
  (void)sy;
  if (w <= 0 || h <= 0) return 0;
  const Tiles dcols(w, kBitmapTile, w), drows(h, kBitmapTile, h);
  const int sws = sw / dcols.count, shs = sh / drows.count;
  int result = 0;
  for (int i = 0; i < dcols.count; ++i)
    for (int j = 0; j < drows.count; ++j) {
      const int tw = dcols.Size(i), th = drows.Size(j);
      const int ssw = i == dcols.count - 1 ? sw - (dcols.count - 1) * sws : sws;
      const int ssh = j == drows.count - 1 ? sh - (drows.count - 1) * shs : shs;
      BitmapPtr tile = dc.CreateCompatibleBitmap(tw, th);
      if (!tile) continue;
      MemoryDC(dc, tile)->StretchBlt(0, 0, tw, th, src, sws * i, shs * j, ssw, ssh, gfx::SRCCOPY);
      result |= DrawBitmapTransparentTile(dc, tile, x + dcols.Offset(i), y + drows.Offset(j), tw, th, key);
    }
  return result;
}

int DrawBitmapMaskedTile(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, const gfx::Bitmap* mask,
                         int mx, int my) {
  if (!bitmap || bitmap->IsNull()) return 0;
  auto mem = MemoryDC(dc, bitmap);
  if (mask) return dc.MaskBlt(x, y, w, h, *mem, 0, 0, *mask, mx, my, kRopMaskCopy) ? 1 : 0;
  return dc.BitBlt(x, y, w, h, *mem, 0, 0, gfx::SRCCOPY) ? 1 : 0;
}

int DrawBitmapMasked(gfx::DC& dc, const BitmapPtr& bitmap, int x, int y, int w, int h, const gfx::Bitmap* mask) {
  if (!bitmap || bitmap->IsNull()) return 0;
  if ((w - 1) / kBitmapTile + 1 <= 1 && (h - 1) / kBitmapTile + 1 <= 1)
    return DrawBitmapMaskedTile(dc, bitmap, x, y, w, h, mask, 0, 0);
  return ForEachTile(dc, bitmap, w, h, [&](const BitmapPtr& piece, int ox, int oy, int tw, int th) {
    return DrawBitmapMaskedTile(dc, piece, x + ox, y + oy, tw, th, mask, ox, oy);
  });
}

int DrawDibThroughBitmap(gfx::DC* dc, int left, int top, int right, int bottom, std::span<const uint8_t> bits,
                         const PackedDib* dib, int sl, int st, int sr, int sb, uint32_t key) {
  if (!dc || !dib || dib->empty()) return 0;
  const int w = right - left + 1, h = bottom - top + 1;
  BitmapPtr bmp = dc->CreateCompatibleBitmap(w, h);
  if (!bmp) return 0;
  DrawDibRect(*MemoryDC(*dc, bmp), 0, 0, w, h, sl, st, sr - sl + 1, sb - st + 1, bits, dib, DIB_RGB_COLORS);
  DrawBitmapTransparent(*dc, bmp, left, top, w, h, key);
  return 1;
}

int DrawDibToRect(gfx::DC* dc, int left, int top, int right, int bottom, const PackedDib* dib, uint32_t key) {
  auto v = ViewDib(dib);
  if (!v) return 0;
  return DrawDibThroughBitmap(dc, left, top, right, bottom, {}, dib, 0, 0, v->Width() - 1, v->Height() - 1, key);
}

int DrawDibRegionToRect(gfx::DC* dc, int left, int top, int right, int bottom, const PackedDib* dib, int sl, int st,
                        int sr, int sb, uint32_t key) {
  return DrawDibThroughBitmap(dc, left, top, right, bottom, {}, dib, sl, st, sr, sb, key);
}

int DrawDibOrFallback(gfx::DC* dc, int x, int y, int w, int h, const PackedDib* dib, int sx, int sy, int sw, int sh,
                      uint32_t key) {
  if (!dc || !dib || dib->empty()) return 0;
  if (!(key & kKeyTransparent) && DrawDibRect(*dc, x, y, w, h, sx, sy, sw, sh, {}, dib, DIB_RGB_COLORS) > 0) return 1;
  return DrawDibRegionToRect(dc, x, y, x + w - 1, y + h - 1, dib, sx, sy, sx + sw - 1, sy + sh - 1, key);
}

int AlphaBlendDC(gfx::DC& target, int x, int y, int w, int h, gfx::DC& src, int sx, int sy, uint8_t alpha,
                 bool perPixel) {
  gfx::Bitmap* sb = src.SelectedBitmap();
  if (perPixel && sb && sb->Format() == gfx::BitmapFormat::Argb32) {
    DibSection sec = CreateDibSection24(&target, w, h, 32);
    if (sec.bitmap) {
      auto mem = MemoryDC(target, sec.bitmap);
      CopyDestination(target, *mem, x, y, w, h);
      const int r = BlendBitmapBits(KwBitmapBits::Of(*sec.bitmap), 0, 0, w, h, KwBitmapBits::Of(*sb), sx, sy, alpha);
      sec.bitmap->MarkDirty();
      target.BitBlt(x, y, w, h, *mem, 0, 0, gfx::SRCCOPY);
      if (r == 1) return 1;
    }
  }
  int result = target.AlphaBlend(x, y, w, h, src, sx, sy, w, h, alpha, false) ? 1 : 0;
  if (result || w <= kAlphaRetryLimit || h <= kAlphaRetryLimit) return result;
  // Retried in tiles of about 1000 pixels.
  const int nx = w / kAlphaRetryLimit + 1, ny = h / kAlphaRetryLimit + 1;
  const double sL = sx, sT = sy, sR = sx + w - 1.0, sB = sy + h - 1.0;
  const double dL = x, dT = y, dR = x + w - 1.0, dB = y + h - 1.0;
  const double tx = (sR - sL) / nx, ty = (sB - sT) / ny;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double l0 = sL + i * tx, l1 = std::min(l0 + tx, sR), t0 = sT + j * ty, t1 = std::min(t0 + ty, sB);
      const double fl0 = (l0 - sL) / (sR - sL), fl1 = (l1 - sL) / (sR - sL);
      const double ft0 = (t0 - sT) / (sB - sT), ft1 = (t1 - sT) / (sB - sT);
      const int x0 = static_cast<int>((1 - fl0) * dL + fl0 * dR);
      const int x1 = static_cast<int>(std::ceil((1 - fl1) * dL + fl1 * dR));
      const int y0 = static_cast<int>((1 - ft0) * dT + ft0 * dB);
      const int y1 = static_cast<int>(std::ceil((1 - ft1) * dT + ft1 * dB));
      result = target.AlphaBlend(x0, y0, x1 - x0 + 1, y1 - y0 + 1, src, KwRound(l0), KwRound(t0), KwRound(l1 - l0),
                                 KwRound(t1 - t0), alpha, false)
                   ? 1
                   : 0;
      if (!result) return 0;
    }
  return result;
}

int DrawDibAlpha(gfx::DC* dc, int left, int top, int right, int bottom, PackedDib* dib, double sl, double st,
                 double sr, double sb, int alpha, uint32_t key, COLORREF ink, int flags) {
  if (!dc || !dib || !ViewDib(dib)) return 0;
  int result = 1;
  InkGuard guard(*dib, ink);
  const gfx::DibView v = *ViewDib(dib);
  const int w = right - left + 1, h = bottom - top + 1;
  const double sw = sr - sl + 1, sh = sb - st + 1;
  const int bits = v.BitCount();
  alpha &= 255;
  if ((flags & kDibMultiply) || KeyTolerance(key) > 0) {
    // Path A: blend into a copy of the destination.
    DibSection sec = CreateDibSection24(dc, w, h, 32);
    if (!sec.bitmap) return 0;
    auto mem = MemoryDC(*dc, sec.bitmap);
    if (!CopyDestination(*dc, *mem, left, top, w, h)) return 0;
    PackedDib target = SectionToDib(*sec.bitmap);
    // 0 means no constant opacity in this dispatch, so the picture is blended fully.
    const int a = alpha == 0 ? 255 : alpha;
    if (w == KwRound(sw) && h == KwRound(sh)) {
      BlendDibInto(&target, 0, 0, w, h, dib, {}, KwRound(sl), v.Height() - 1 - KwRound(sb), key, a, flags);
    } else {
      const PackedDib resampled = ResampleDibArea(w, h, sl, st, sw, sh, dib);
      BlendDibInto(&target, 0, 0, w, h, &resampled, {}, 0, 0, key, a, flags);
    }
    DibToSection(target, *sec.bitmap);
    dc->BitBlt(left, top, w, h, *mem, 0, 0, gfx::SRCCOPY);
    return result;
  }
  if (bits < 32 && !(key & kKeyTransparent) && (alpha == 0 || alpha == 255)) {
    // Path B: plain drawing (palettes are not realised on true-colour surfaces).
    const int previous = dc->SetStretchBltMode(gfx::COLORONCOLOR);
    DrawDibScaled(*dc, left, top, w, h, sl, st, sw, sh, {}, dib, DIB_RGB_COLORS);
    dc->SetStretchBltMode(previous);
    return result;
  }
  // Path C: through an intermediate bitmap.
  BitmapPtr inter;
  if (bits == 1 && !guard.Changed()) {
    inter = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Mono);
    if (inter->IsNull()) return 0;  // reported, not taken as drawn
  } else {
    inter = CreateDibSection24(dc, w, h, 32).bitmap;
    if (!inter) return 0;
  }
  auto mem = MemoryDC(*dc, inter);
  mem->PatBlt(0, 0, w, h, gfx::WHITENESS);
  const PackedDib copy24 = bits == 32 ? DibTo24Bit(dib, 0) : PackedDib();
  const int previous = mem->SetStretchBltMode(gfx::COLORONCOLOR);
  DrawDibScaled(*mem, 0, 0, w, h, sl, st, sw, sh, {}, bits == 32 ? &copy24 : dib, DIB_RGB_COLORS);
  mem->SetStretchBltMode(previous);
  if (bits != 1 && alpha != 255) {
    if (key & kKeyTransparent) {
      DibSection second = CreateDibSection24(dc, w, h, 32);
      if (second.bitmap) {
        mem->SelectBitmap(second.bitmap);
        if (!CopyDestination(*dc, *mem, left, top, w, h)) mem->PatBlt(0, 0, w, h, gfx::WHITENESS);
        if (DrawBitmapTransparent(*mem, inter, 0, 0, w, h, key | kKeyTransparent))
          AlphaBlendDC(*dc, left, top, w, h, *mem, 0, 0, static_cast<uint8_t>(alpha), bits == 32);
      }
    } else {
      result = AlphaBlendDC(*dc, left, top, w, h, *mem, 0, 0, static_cast<uint8_t>(alpha), bits == 32);
    }
  } else {
    mem.reset();
    result = DrawBitmapTransparent(*dc, inter, left, top, w, h, key | kKeyTransparent);
  }
  return result;
}

int DrawDibBlend(gfx::DC* dc, int left, int top, int right, int bottom, PackedDib* dib, double sl, double st,
                 double sr, double sb, int alpha, uint32_t key, COLORREF ink, int flags) {
  auto v = ViewDib(dib);
  if (!dc || !v) return 0;
  const int bits = v->BitCount();
  alpha &= 255;
  if ((flags & kDibMultiply) || bits == 1 ||
      (bits < 32 && !(key & kKeyTransparent) && (alpha == 0 || alpha == 255)) || (bits != 24 && bits != 32))
    return DrawDibAlpha(dc, left, top, right, bottom, dib, sl, st, sr, sb, alpha, key, ink, flags);
  const int w = right - left + 1, h = bottom - top + 1;
  DibSection sec = CreateDibSection24(dc, w, h, 32);
  if (!sec.bitmap) return 0;
  auto mem = MemoryDC(*dc, sec.bitmap);
  mem->PatBlt(0, 0, w, h, gfx::WHITENESS);
  if (!CopyDestination(*dc, *mem, left, top, w, h))
    return DrawDibAlpha(dc, left, top, right, bottom, dib, sl, st, sr, sb, alpha, key, ink, flags);
  gfx::Bitmap& s = *sec.bitmap;
  ForEachBlendPixel(*v, s, st, sb, [&](const uint8_t* row, int y, int j) {
    const double cd = bits == 24 ? std::floor(j * (sr - sl) / w + sl) : std::trunc(sl + (sr - sl) / w * j);
    if (!(cd >= 0 && cd < v->Width())) return;
    const int c = static_cast<int>(cd);
    const uint8_t* p = row + c * (bits / 8);
    uint32_t raw = s.RawPixel(j, y);
    uint8_t d[3] = {static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw >> 16)};
    int a;
    if (bits == 24) {
      if (KeyMatches(key, p[0], p[1], p[2])) return;  // with its tolerance, if any
      a = alpha;
    } else {
      if ((key & kKeyTransparent) && p[0] == ((key >> 16) & 255) && p[1] == ((key >> 8) & 255) && p[2] == (key & 255))
        return;
      a = p[3];
      if (alpha >= 1 && alpha <= 254) a = (a * alpha) >> 8;
      if (a == 0) return;
    }
    for (int k = 0; k < 3; ++k) d[k] = a == 255 ? p[k] : LinearBlendByte(d[k], p[k], a);
    raw = (raw & 0xFF000000) | (uint32_t{d[2]} << 16) | (uint32_t{d[1]} << 8) | d[0];
    s.SetRawPixel(j, y, raw);  // the fourth byte is never written
  });
  dc->BitBlt(left, top, w, h, *mem, 0, 0, gfx::SRCCOPY);
  return 1;
}

int DrawDibCmyk(gfx::DC* dc, int left, int top, int right, int bottom, PackedDib* dib, double sl, double st,
                double sr, double sb, int flags) {
  auto v = ViewDib(dib);
  if (!dc || !v) return 0;
  if (v->BitCount() != 32) return DrawDibAlpha(dc, left, top, right, bottom, dib, sl, st, sr, sb, 0, 0, 0, flags);
  const int w = right - left + 1, h = bottom - top + 1;
  DibSection sec = CreateDibSection24(dc, w, h, 24);
  if (!sec.bitmap) return 0;
  auto mem = MemoryDC(*dc, sec.bitmap);
  mem->PatBlt(0, 0, w, h, gfx::WHITENESS);
  gfx::Bitmap& s = *sec.bitmap;
  ForEachBlendPixel(*v, s, st, sb, [&](const uint8_t* row, int y, int j) {
    const double cd = std::trunc(sl + (sr - sl) / w * j);
    if (!(cd >= 0 && cd < v->Width())) return;
    const uint8_t* p = row + static_cast<int>(cd) * 4;
    uint8_t r, g, b;
    CmykToRgb(p[2], p[1], p[0], p[3], r, g, b);
    s.SetPixel(j, y, RGB(r, g, b));
  });
  dc->BitBlt(left, top, w, h, *mem, 0, 0, gfx::SRCCOPY);
  return 1;
}
