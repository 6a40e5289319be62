#include "graphics/KwDib.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/KwProgress.h"
#include "foundation/KwTypes.h"

namespace {

constexpr uint64_t kMaxDibBytes = 0x7FFFFFFF;  // larger blocks are refused as failed allocations
constexpr int kBandRowBits = 64000;
constexpr int kStripLimit = 1200;
constexpr int kStripLimitNegative = 1000;

std::atomic<KwProgress*> g_decoderProgress{nullptr};

size_t TableEnd(const PackedDib& dib) {
  uint32_t size = 0, colors = 0;
  std::memcpy(&size, dib.data(), 4);
  std::memcpy(&colors, dib.data() + 32, 4);
  return static_cast<size_t>(size) + 4ull * colors;
}

uint32_t IndexAt(const uint8_t* row, int bits, int x) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

void SetIndex(uint8_t* row, int bits, int x, uint32_t v) {
  if (bits == 1) {
    const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x >> 3] = v ? (row[x >> 3] | m) : (row[x >> 3] & ~m);
  } else if (bits == 4) {
    row[x >> 1] = (x & 1) ? ((row[x >> 1] & 0xF0) | (v & 0x0F)) : ((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
  } else {
    row[x] = static_cast<uint8_t>(v);
  }
}

void CopyPixel(uint8_t* dst, int dx, const uint8_t* src, int sx, int bits) {
  if (bits < 8) {
    SetIndex(dst, bits, dx, IndexAt(src, bits, sx));
  } else {
    const int n = bits / 8;
    std::memcpy(dst + dx * n, src + sx * n, n);
  }
}

// The bit written for pixels outside the bitmap in 1-bit results: the brighter entry.
uint32_t OutsideBit(const gfx::DibView& v) {
  if (v.colorCount == 2) {
    const uint8_t* c = v.colors;
    if (c[0] + c[1] + c[2] > c[4] + c[5] + c[6]) return 0;
  }
  return 1;
}

// The shared body of both resamplers: `column(j)` gives the source column of target column
// j (outside the bitmap when out of range), `row(i)` the source row of target row i.
template <class ColumnFn, class RowFn>
PackedDib Resample(const gfx::DibView& v, int tw, int th, ColumnFn column, RowFn row) {
  PackedDib out = NewDib(&v.header, tw, th, v.BitCount(), v.colors, v.colorCount, 0xFF);
  if (out.empty()) return out;
  const int bits = v.BitCount();
  const uint32_t stride = DibRowBytes(static_cast<uint32_t>(tw) * bits);
  const uint32_t outside = bits == 1 ? OutsideBit(v) : 15;
  for (int i = 0; i < th; ++i) {
    const int r = row(i);
    if (r < 0) continue;
    if (r >= v.Height()) break;
    const uint8_t* src = v.StoredRow(r);
    uint8_t* dst = DibRow(out, i);
    if (bits < 8) std::memset(dst, 0, stride);
    for (int j = 0; j < tw; ++j) {
      const int64_t c = column(j);
      if (c >= 0 && c < v.Width()) CopyPixel(dst, j, src, static_cast<int>(c), bits);
      else if (bits < 8) SetIndex(dst, bits, j, outside);
    }
  }
  return out;
}

int Band(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const gfx::DibView& v) {
  return dc.StretchDIBits(x, y, w, h, sx, sy, sw, sh, v, gfx::SRCCOPY);
}

}  // namespace

uint32_t DibRowBytes(uint32_t bits) { return ((bits + 31) >> 5) * 4; }

std::optional<gfx::DibView> ViewDib(const PackedDib* dib, std::span<const uint8_t> bits) {
  if (!dib || dib->empty()) return std::nullopt;
  if (bits.empty()) return gfx::DibView::Parse(dib->data(), dib->size());
  return gfx::DibView::Parse(dib->data(), dib->size(), bits.data(), bits.size());
}

std::span<const uint8_t> DibBits(const PackedDib* dib) {
  auto v = ViewDib(dib);
  if (!v) return {};
  return std::span<const uint8_t>(v->bits, v->bitsSize);
}

std::span<uint8_t> DibBits(PackedDib* dib) {
  auto v = ViewDib(dib);
  if (!v) return {};
  const size_t at = static_cast<size_t>(v->bits - dib->data());
  return std::span<uint8_t>(dib->data() + at, v->bitsSize);
}

PackedDib NewDib(const BITMAPINFOHEADER* like, int width, int height, int bitCount, const uint8_t* colors,
                 uint32_t colorCount, uint8_t fill) {
  if (width <= 0 || height <= 0 || colorCount > 256) return {};
  const uint64_t rowBits = static_cast<uint64_t>(width) * bitCount;
  if (rowBits > 0x7FFFFFFF) return {};
  const uint64_t stride = DibRowBytes(static_cast<uint32_t>(rowBits));
  const uint64_t total = 40 + 4ull * colorCount + stride * height;
  if (total > kMaxDibBytes) return {};
  PackedDib out;
  try {
    out.assign(total, fill);
  } catch (const std::bad_alloc&) {
    return {};
  }
  BITMAPINFOHEADER h = like ? *like : BITMAPINFOHEADER{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bitCount);
  h.biCompression = 0;
  h.biSizeImage = static_cast<uint32_t>(stride * height);
  h.biClrUsed = colorCount;
  KwBinaryWriter w;
  h.Write(w);
  std::memcpy(out.data(), w.Buffer().data(), 40);
  if (colorCount) {
    if (colors) std::memcpy(out.data() + 40, colors, 4ull * colorCount);
    else std::memset(out.data() + 40, 0, 4ull * colorCount);
  }
  return out;
}

BITMAPINFOHEADER DibHeader(const PackedDib& dib) {
  BITMAPINFOHEADER h;
  KwBinaryReader r(std::span<const uint8_t>(dib.data(), std::min<size_t>(dib.size(), 40)));
  h.Read(r);
  return h;
}

uint8_t* DibRow(PackedDib& dib, int row) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  const uint32_t stride = DibRowBytes(static_cast<uint32_t>(h.biWidth) * h.biBitCount);
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const int physical = h.biHeight < 0 ? height - 1 - row : row;
  return dib.data() + TableEnd(dib) + static_cast<size_t>(stride) * physical;
}

int TruncatedIndex(double v) {
  const double r = std::trunc(v);
  return r >= 2e9 ? INT32_MAX : r <= -2e9 || r != r ? -1 : static_cast<int>(r);
}

bool IsHighResolutionDC(const gfx::DC& dc) { return dc.GetDeviceCaps(gfx::LOGPIXELSX) >= 200; }

int StretchDIBitsBanded(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage) {
  (void)usage;  // colour tables are always read as RGB colours
  auto v = ViewDib(dib, bits);
  if (!v) return 0;
  const int64_t bitCount = v->BitCount();
  int64_t count = 1;
  if (static_cast<int64_t>(sw) * bitCount >= kBandRowBits || static_cast<int64_t>(w) * bitCount >= kBandRowBits)
    count = std::max<int64_t>(1, static_cast<int64_t>(w) * bitCount / kBandRowBits + 1);
  if (!IsHighResolutionDC(dc)) {
    const int limit = (x < 0 && y < 0) ? kStripLimitNegative : kStripLimit;
    if (w >= limit || h >= limit) count = std::max({count, int64_t{w} / limit + 1, int64_t{h} / limit + 1});
  }
  if (count <= 1) return Band(dc, x, y, w, h, sx, sy, sw, sh, *v);
  const int n = static_cast<int>(count);
  const int dw = w / n, sws = sw / n;
  int total = 0;
  for (int i = 0; i < n; ++i) {
    const int last = i == n - 1;
    total += Band(dc, x + i * dw, y, last ? w - (n - 1) * dw : dw, h, sx + i * sws, sy, last ? sw - (n - 1) * sws : sws,
                  sh, *v);
  }
  return total;
}

namespace {
void LimitTarget(int& tw, int& th, double sw, double sh) {
  while (tw > 2 * sw && th > 2 * sh && static_cast<double>(tw) * th > 24000000.0) {
    tw /= 2;
    th /= 2;
  }
}

// The fractional resampler; `limit` halves the target, once widened to cover the part of
// the source rectangle beyond the bitmap, while it is a large enlargement.
PackedDib ResampleArea(int targetW, int targetH, double sx, double sy, double sw, double sh, const PackedDib* dib,
                       std::span<const uint8_t> bits, bool limit) {
  if (targetW < 1 || targetH < 1 || !(sw > 0) || !(sh > 0)) return {};
  auto v = ViewDib(dib, bits);
  if (!v) return {};
  const double gw = std::min(sw, v->Width() - std::max(sx, 0.0)), gh = std::min(sh, v->Height() - std::max(sy, 0.0));
  if (!(gw > 0) || !(gh > 0)) return {};
  const double twd = sw > gw ? targetW * (sw / gw) : targetW, thd = sh > gh ? targetH * (sh / gh) : targetH;
  if (!(twd > 0) || !(thd > 0) || twd > 0x7FFFFFFF || thd > 0x7FFFFFFF) return {};
  int tw = static_cast<int>(twd), th = static_cast<int>(thd);
  if (limit) LimitTarget(tw, th, sw, sh);
  if (tw <= 0 || th <= 0) return {};
  const bool truncate = v->BitCount() < 8;
  return Resample(
      *v, tw, th,
      [&](int j) -> int64_t {
        const double c = (j * sw) / tw + sx;
        const double r = truncate ? std::trunc(c) : std::floor(c);
        return std::fabs(r) < 4e9 ? static_cast<int64_t>(r) : -1;
      },
      [&](int i) { return TruncatedIndex(sy + (sh / th) * i); });
}
}  // namespace

PackedDib ResampleDibArea(int targetW, int targetH, double sx, double sy, double sw, double sh, const PackedDib* dib,
                          std::span<const uint8_t> bits) {
  return ResampleArea(targetW, targetH, sx, sy, sw, sh, dib, bits, false);
}

PackedDib ResampleDibAreaInt(int targetW, int targetH, int sx, int sy, int sw, int sh, const PackedDib* dib,
                             std::span<const uint8_t> bits) {
  auto v = ViewDib(dib, bits);
  if (!v || targetW <= 0 || targetH <= 0 || sw <= 0 || sh <= 0) return {};
  const int64_t gw = std::min<int64_t>(sw, int64_t{v->Width()} - std::max(sx, 0));
  const int64_t gh = std::min<int64_t>(sh, int64_t{v->Height()} - std::max(sy, 0));
  if (gw <= 0 || gh <= 0) return {};
  if ((gw < sw ? int64_t{targetW} * gw / sw : targetW) <= 0) return {};
  if ((gh < sh ? int64_t{targetH} * gh / sh : targetH) <= 0) return {};
  return Resample(
      *v, targetW, targetH, [&](int j) { return int64_t{sx} + int64_t{sw} * j / targetW; },
      [&](int i) { return TruncatedIndex(sy + (static_cast<double>(sh) / targetH) * i); });
}

PackedDib ResampleDibAreaLimited(int targetW, int targetH, double sx, double sy, double sw, double sh,
                                 const PackedDib* dib, std::span<const uint8_t> bits) {
  return ResampleArea(targetW, targetH, sx, sy, sw, sh, dib, bits, true);
}

PackedDib ResampleDibAreaIntLimited(int targetW, int targetH, int sx, int sy, int sw, int sh, const PackedDib* dib,
                                    std::span<const uint8_t> bits) {
  LimitTarget(targetW, targetH, sw, sh);
  return ResampleDibAreaInt(targetW, targetH, sx, sy, sw, sh, dib, bits);
}

namespace {
// Draws a resampled DIB whole, or reports 0 when there is none.
int DrawWhole(gfx::DC& dc, int x, int y, int w, int h, const PackedDib& resampled) {
  if (resampled.empty()) return 0;
  const BITMAPINFOHEADER rh = DibHeader(resampled);
  return StretchDIBitsBanded(dc, x, y, w, h, 0, 0, rh.biWidth, rh.biHeight, {}, &resampled, DIB_RGB_COLORS);
}
}  // namespace

int DrawDibScaled(gfx::DC& dc, int x, int y, int w, int h, double sx, double sy, double sw, double sh,
                  std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage) {
  if (w <= 0 || h <= 0 || !(sw > 0) || !(sh > 0)) return 0;
  const int rx = KwRound(sx), ry = KwRound(sy), rw = KwRound(sw), rh = KwRound(sh);
  PackedDib resampled;
  if (sw * 2 > w && sh * 2 > h) {
    if ((!IsHighResolutionDC(dc) || sx == 0) && w * 2.0 > sw && h * 2.0 > sh) {
      const int r = StretchDIBitsBanded(dc, x, y, w, h, rx, ry, rw, rh, bits, dib, usage);
      if (r > 0) return r;
    }
    resampled = ResampleDibAreaIntLimited(w, h, rx, ry, rw, rh, dib, bits);
  } else {
    resampled = ResampleDibAreaLimited(w, h, sx, sy, sw, sh, dib, bits);
  }
  if (!resampled.empty()) return DrawWhole(dc, x, y, w, h, resampled);
  return StretchDIBitsBanded(dc, x, y, w, h, rx, ry, rw, rh, bits, dib, usage);
}

int DrawDibRect(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage) {
  if (!dib || dib->empty() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  if ((!IsHighResolutionDC(dc) || sx == 0) && w > sw && h > sh) {
    const int r = StretchDIBitsBanded(dc, x, y, w, h, sx, sy, sw, sh, bits, dib, usage);
    if (r > 0) return r;
  }
  return DrawDibRectResampled(dc, x, y, w, h, sx, sy, sw, sh, bits, dib, usage);
}

int DrawDibRectResampled(gfx::DC& dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                         std::span<const uint8_t> bits, const PackedDib* dib, uint32_t usage) {
  if (!dib || dib->empty() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  if ((IsHighResolutionDC(dc) && sx != 0) || w < sw || h < sh) {
    const PackedDib resampled = ResampleDibAreaIntLimited(w, h, sx, sy, sw, sh, dib, bits);
    if (!resampled.empty()) return DrawWhole(dc, x, y, w, h, resampled);
  }
  return StretchDIBitsBanded(dc, x, y, w, h, sx, sy, sw, sh, bits, dib, usage);
}

namespace {
template <class Place>
int DrawWholeDib(gfx::DC* dc, const RECT& rc, const PackedDib* dib, Place place) {
  auto v = ViewDib(dib);
  if (!dc || !v || rc.left >= rc.right || rc.top >= rc.bottom) return 0;
  const int previous = dc->SetStretchBltMode(gfx::COLORONCOLOR);
  int x, y, w, h;
  place(v->Width(), v->Height(), x, y, w, h);
  dc->StretchDIBits(x, y, w, h, 0, 0, v->Width(), v->Height(), *v, gfx::SRCCOPY);
  dc->SetStretchBltMode(previous);
  return 1;
}
}  // namespace

int DrawDibCentered(gfx::DC* dc, const RECT& rc, const PackedDib* dib) {
  return DrawWholeDib(dc, rc, dib, [&](int dw, int dh, int& x, int& y, int& w, int& h) {
    x = (rc.right - dw) / 2;
    y = (rc.bottom - dh) / 2;
    w = dw;
    h = dh;
  });
}

int DrawDibStretched(gfx::DC* dc, const RECT& rc, const PackedDib* dib) {
  return DrawWholeDib(dc, rc, dib, [&](int, int, int& x, int& y, int& w, int& h) {
    x = rc.left;
    y = rc.top;
    w = rc.right - rc.left + 1;
    h = rc.bottom - rc.top + 1;
  });
}

std::unique_ptr<KwPalette> CreateDibPalette(const PackedDib* dib) {
  auto v = ViewDib(dib);
  if (!v || v->colorCount == 0) return nullptr;
  auto p = std::make_unique<KwPalette>();
  for (uint32_t i = 0; i < v->colorCount; ++i) {
    const uint8_t* q = v->colors + 4 * i;
    p->entries.push_back(KwPalette::Entry{q[2], q[1], q[0], 0});
  }
  return p;
}

DibSection CreateDibSection24(const gfx::DC* dc, int width, int height, int bitCount, std::vector<uint8_t>* info) {
  (void)dc;  // sections do not depend on the device here
  const int bits = bitCount < 2 ? bitCount : bitCount <= 24 ? 24 : 32;
  if (info) {
    info->assign(44, 0);
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biSizeImage = DibRowBytes(static_cast<uint32_t>(width) * bits) * static_cast<uint32_t>(height);
    KwBinaryWriter w;
    h.Write(w);
    std::memcpy(info->data(), w.Buffer().data(), 40);
  }
  DibSection s;
  if (width <= 0 || height <= 0 || bits <= 0) return s;
  const gfx::BitmapFormat f = bits == 1    ? gfx::BitmapFormat::Mono
                              : bits == 24 ? gfx::BitmapFormat::Rgb24
                                           : gfx::BitmapFormat::Argb32;
  auto b = std::make_shared<gfx::Bitmap>(width, height, f);
  if (b->IsNull()) return s;
  s.bitmap = std::move(b);
  s.bitCount = bits;
  return s;
}

void SetDecoderProgress(KwProgress* progress) { g_decoderProgress.store(progress); }

int DecoderProgressRelay(int value) {
  KwProgress* p = g_decoderProgress.load();
  return p ? p->SetPos(value, 100) : 0;
}
