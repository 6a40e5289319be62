// Pixel access of the image: single values, rectangles of values, crops, quarter turns
// and mirrors, block copies between images (plain, keyed, masked, darkest) and drawing a
// rectangle of the image into a device context.
#include <algorithm>
#include <cstring>

#include "foundation/KwProgress.h"
#include "graphics/KwDib.h"
#include "graphics/KwDibDraw.h"
#include "raster/image/VltImage.h"
#include "raster/image/ImageRows.h"

using namespace image_rows;

namespace {

// Read-only rows of a checked source DIB, top-down.
struct SourceRows {
  const gfx::DibView* view;
  int32_t height;
  uint32_t stride;
  const uint8_t* Row(int32_t y) const { return view->bits + size_t(stride) * size_t(height - 1 - y); }
};

// 0x00BBGGRR of a colour-table entry; an index past the table reads as black.
inline uint32_t EntryColour(const uint8_t* table, uint32_t count, uint32_t index) {
  if (index >= count || !table) return 0;
  const uint8_t* e = table + 4 * index;
  return uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16;
}
inline uint32_t BgrColour(const uint8_t* p) { return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16; }

// The clipped span of a copy on one axis: offsets k in [lo, hi) with both d + k and s + k
// inside their images.
inline void ClipSpan(int32_t d, int32_t s, int32_t n, int32_t dn, int32_t sn, int32_t& lo, int32_t& hi) {
  lo = std::max({0, -d, -s});
  hi = std::min<int64_t>({int64_t(n), int64_t(dn) - d, int64_t(sn) - s});
}

// How a block copy treats each pixel.
enum class BltMode { Plain, Keyed, Masked, Darken };

struct BltArgs {
  BltMode mode = BltMode::Plain;
  bool useKey = false;
  uint32_t key = 0;
  bool copyClearAlpha = false;
  const std::vector<uint8_t>* mask = nullptr;  // Masked: the source image's mask
  int32_t maskWidth = 0;
  bool invertBits = false;  // Masked 1-bit: the tables are of opposite shade
};

inline bool MaskBit(const BltArgs& a, int32_t x, int32_t y) {
  const size_t at = size_t(y) * VltImage::MaskStride(a.maskWidth) + size_t(x >> 3);
  return at < a.mask->size() && ((*a.mask)[at] >> (7 - (x & 7))) & 1;
}

// True when entry 0 of the table is brighter than entry 1.
bool LightFirst(const uint8_t* table, uint32_t count) {
  if (!table || count < 2) return false;
  return int(table[0]) + table[1] + table[2] > int(table[4]) + table[5] + table[6];
}

int32_t BltCore(VltImage& destImage, int32_t dx, int32_t dy, int32_t w, int32_t h, const gfx::DibView& src,
                int32_t sx, int32_t sy, const BltArgs& a) {
  Rows d;
  if (!RowsOf(destImage, d)) return 0;
  BITMAPINFOHEADER dh{};
  destImage.GetInfoHeader(dh);
  if (!DibBltCompatible(dh, src.header)) return 0;
  const SourceRows s{&src, src.Height(), src.Stride()};
  int32_t i0, i1, j0, j1;
  ClipSpan(dx, sx, w, d.width, src.Width(), i0, i1);
  ClipSpan(dy, sy, h, d.height, src.Height(), j0, j1);
  const int32_t sbits = src.BitCount();
  // Palette keys compare the source's entry, but the keyed copy compares the destination's.
  const uint8_t* keyTable = a.mode == BltMode::Keyed ? d.table : src.colors;
  const uint32_t keyCount = a.mode == BltMode::Keyed ? d.tableCount : src.colorCount;
  auto keyed = [&](uint32_t colour) { return a.useKey && (colour & 0xFFFFFF) == a.key; };
  for (int32_t j = j0; j < j1; ++j) {
    uint8_t* dr = d.Row(dy + j);
    const uint8_t* sr = s.Row(sy + j);
    for (int32_t i = i0; i < i1; ++i) {
      const int32_t xs = sx + i, xd = dx + i;
      if (a.mode == BltMode::Masked && !MaskBit(a, xs, sy + j)) continue;
      switch (d.depth) {
        case 1:
        case 4: {
          uint32_t v = GetField(sr, xs, d.depth);
          if (a.mode == BltMode::Darken && d.depth == 1) {
            if (v == 0) SetField(dr, xd, 1, 0);
            break;
          }
          if (keyed(EntryColour(keyTable, keyCount, v))) break;
          if (a.invertBits) v ^= 1;
          SetField(dr, xd, d.depth, v);
          break;
        }
        case 8:
          if (keyed(EntryColour(keyTable, keyCount, sr[xs]))) break;
          dr[xd] = sr[xs];
          break;
        case 16:
          std::memcpy(dr + 2 * xd, sr + 2 * xs, 2);
          break;
        case 24:
        case 32: {
          const int dbytes = d.depth / 8;
          uint8_t* dp = dr + size_t(dbytes) * xd;
          uint8_t bgra[4];
          if (sbits == 8) {
            const uint32_t c = EntryColour(src.colors, src.colorCount, sr[xs]);
            if (a.mode != BltMode::Masked && a.mode != BltMode::Darken && keyed(c)) break;
            bgra[0] = uint8_t(c >> 16), bgra[1] = uint8_t(c >> 8), bgra[2] = uint8_t(c), bgra[3] = 255;
          } else {
            const uint8_t* sp = sr + size_t(sbits / 8) * xs;
            bgra[0] = sp[0], bgra[1] = sp[1], bgra[2] = sp[2], bgra[3] = sbits == 32 ? sp[3] : 255;
            if (sbits == 32 && sp[3] == 0 && (a.mode == BltMode::Keyed || (a.mode == BltMode::Plain && !a.copyClearAlpha)))
              break;
            if (a.mode != BltMode::Masked && a.mode != BltMode::Darken && keyed(BgrColour(sp))) break;
          }
          if (a.mode == BltMode::Darken) {
            for (int b = 0; b < 3; ++b) dp[b] = std::min(dp[b], bgra[b]);
            if (dbytes == 4 && sbits == 32) dp[3] = std::min(dp[3], bgra[3]);
          } else if (dbytes == 3 || (a.mode == BltMode::Masked && sbits != 32)) {
            std::memcpy(dp, bgra, 3);
          } else {
            std::memcpy(dp, bgra, 4);
          }
          break;
        }
        default:
          break;
      }
    }
  }
  destImage.SetModified(1);
  return 1;
}

// The image's DIB as a checked view; nullopt without pixels.
std::optional<gfx::DibView> ImageView(const VltImage* image) {
  if (!image || !image->HasDib()) return std::nullopt;
  return ViewDib(image->GetDib());
}

bool ReportCancelled(KwProgress* progress, uint32_t mask, int64_t done, int64_t total) {
  return progress && (uint64_t(done) & mask) == 1 && progress->SetPos(done, total) != 0;
}

}  // namespace

bool DibBltCompatible(const BITMAPINFOHEADER& dest, const BITMAPINFOHEADER& source) {
  if (dest.biSize != 40 || source.biSize != 40) return false;
  switch (dest.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
      return source.biBitCount == dest.biBitCount;
    case 24:
    case 32:
      return source.biBitCount == 8 || source.biBitCount == 24 || source.biBitCount == 32;
    default:
      return false;
  }
}

// ---- single pixels ---------------------------------------------------------------------

int32_t VltImage::GetPixelValue(int32_t x, int32_t y, uint32_t& value) const {
  Rows r;
  if (!RowsOf(const_cast<VltImage&>(*this), r) || x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
  const uint8_t* row = r.Row(y);
  switch (r.depth) {
    case 1:
    case 4:
    case 8:
      value = r.depth == 8 ? row[x] : GetField(row, x, r.depth);
      return 1;
    case 16:
      value = uint32_t(row[2 * x]) << 8 | row[2 * x + 1];
      return 1;
    case 24: {
      const uint8_t* p = row + 3 * size_t(x);
      value = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      return 1;
    }
    case 32: {
      const uint8_t* p = row + 4 * size_t(x);
      value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      return 1;
    }
    default:
      return 0;
  }
}

int32_t VltImage::SetPixelValue(int32_t x, int32_t y, uint32_t value) {
  Rows r;
  if (!RowsOf(*this, r)) return -1;
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
  uint8_t* row = r.Row(y);
  switch (r.depth) {
    case 1:
      SetField(row, x, 1, value != 0);
      return 1;
    case 4:
      SetField(row, x, 4, value & 15);
      return 1;
    case 8:
      row[x] = uint8_t(value);
      return 1;
    case 16:
      row[2 * x] = uint8_t(value >> 8), row[2 * x + 1] = uint8_t(value);
      return 1;
    case 24: {
      uint8_t* p = row + 3 * size_t(x);
      p[0] = uint8_t(value >> 16), p[1] = uint8_t(value >> 8), p[2] = uint8_t(value);
      return 1;
    }
    case 32: {
      uint8_t* p = row + 4 * size_t(x);
      p[0] = uint8_t(value >> 24), p[1] = uint8_t(value >> 16), p[2] = uint8_t(value >> 8), p[3] = uint8_t(value);
      return 1;
    }
    default:
      return -1;
  }
}

bool VltImage::GetPixelValues(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<uint32_t>& values,
                              uint32_t flags) const {
  Rows r;
  if (!RowsOf(const_cast<VltImage&>(*this), r)) return false;
  if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= r.width || y1 >= r.height) return false;
  const bool big = flags & kValuesBigEndian;
  const bool colours = flags & kValuesAsColours;
  values.clear();
  values.reserve(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
  for (int32_t y = y0; y <= y1; ++y) {
    const uint8_t* row = r.Row(y);
    for (int32_t x = x0; x <= x1; ++x) {
      uint32_t v = 0;
      switch (r.depth) {
        case 1:
        case 4:
        case 8: {
          v = r.depth == 8 ? row[x] : GetField(row, x, r.depth);
          if (colours && v < r.tableCount) {
            const uint8_t* e = r.table + 4 * v;
            v = big ? uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2] : uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
          }
          break;
        }
        case 16: {
          const uint8_t* p = row + 2 * size_t(x);
          v = big ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[0]) | uint32_t(p[1]) << 8;
          break;
        }
        case 24: {
          const uint8_t* p = row + 3 * size_t(x);
          v = big ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2] : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
          break;
        }
        case 32: {
          const uint8_t* p = row + 4 * size_t(x);
          v = big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                  : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
          break;
        }
        default:
          break;
      }
      values.push_back(v);
    }
  }
  return true;
}

bool VltImage::GetAllPixelValues(std::vector<uint32_t>& values, uint32_t flags) const {
  return GetPixelValues(0, 0, GetWidth() - 1, GetHeight() - 1, values, flags);
}

// ---- crop and quarter turns --------------------------------------------------------------

std::unique_ptr<VltImage> VltImage::Crop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
  if (x0 >= x1 || y0 >= y1 || !HasDib()) return nullptr;
  std::unique_ptr<VltImage> out = Dup(0);
  if (!out) return nullptr;
  const auto* table = reinterpret_cast<const RGBQUAD*>(GetPalette());
  const int64_t w = int64_t(x1) - x0 + 1, h = int64_t(y1) - y0 + 1;
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF ||
      !out->CreateEx(uint32_t(w), uint32_t(h), uint32_t(GetBitCount()), int32_t(GetColorsUsed()), table,
                     kCreateFill, 0xFFFFFF))
    return nullptr;
  out->BltFromImage(0, 0, int32_t(w), int32_t(h), this, x0, y0, 0, kBltCopyClearAlpha);
  const double W = GetWidth(), H = GetHeight();
  const bool paper = out->IsPaper();
  if (paper) out->ConvertToRect(0);
  out->SetSubFrame(x0 / W, 1 - (y1 + 1.0) / H, (x1 + 1.0) / W, 1 - y0 / H);
  if (paper) out->ConvertToPaper();
  out->SetResolution(GetResolution());
  out->Normalize(1, 0);
  out->SetModified(0);
  return out;
}

namespace {

// The 1-bit quarter turns a byte column at a time: the column's byte of every row is
// gathered once, then each of its eight bit positions becomes one destination row.
// False when cancelled (the destination is then incomplete).
bool RotateMono(const Rows& s, Rows& d, bool clockwise, KwProgress* progress) {
  const int32_t columns = (s.width - 1) / 8 + 1;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(columns), 0) : 0;
  std::vector<uint8_t> gathered(size_t(s.height));
  for (int32_t c = 0; c < columns; ++c) {
    if (ReportCancelled(progress, mask, c, columns)) return false;
    for (int32_t y = 0; y < s.height; ++y) gathered[size_t(y)] = s.Row(y)[c];
    for (int b = 0; b < 8; ++b) {
      const int32_t x = c * 8 + b;
      if (x >= s.width) break;
      uint8_t* out = d.Row(clockwise ? x : s.width - 1 - x);
      const int shift = 7 - b;
      for (int32_t k = 0; uint32_t(k) < d.stride && k * 8 < s.height; ++k) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int32_t xd = k * 8 + bit;
          if (xd >= s.height) break;
          const int32_t ys = clockwise ? s.height - 1 - xd : xd;
          byte |= uint8_t(((gathered[size_t(ys)] >> shift) & 1) << (7 - bit));
        }
        out[k] = byte;
      }
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<VltImage> VltImage::Rotate(int32_t type, int32_t* err, KwProgress* progress) const {
  if (err) *err = 0;
  if (type < 0 || type > 4 || !HasDib()) return nullptr;
  std::unique_ptr<VltImage> out = Dup(0);
  const bool quarter = type <= 1;
  const int32_t W = GetWidth(), H = GetHeight(), bits = GetBitCount();
  if (!out || !out->Create(quarter ? H : W, quarter ? W : H, bits, int32_t(GetColorsUsed()),
                           reinterpret_cast<const RGBQUAD*>(GetPalette()), false)) {
    if (err) *err = 90;
    return nullptr;
  }
  Rows s, d;
  RowsOf(const_cast<VltImage&>(*this), s);
  RowsOf(*out, d);
  bool done = bits == 1 && quarter && RotateMono(s, d, type == 0, progress);
  if (!done) {
    const uint32_t mask = progress ? progress->GetStepMask(uint64_t(H), 0) : 0;
    const int32_t bytes = bits >= 8 ? bits / 8 : 0;
    for (int32_t y = 0; y < H; ++y) {
      if (ReportCancelled(progress, mask, y, H)) {
        if (err) *err = 9;
        return nullptr;
      }
      const uint8_t* sr = s.Row(y);
      for (int32_t x = 0; x < W; ++x) {
        int32_t xd = x, yd = y;
        switch (type) {
          case 0: xd = H - 1 - y, yd = x; break;
          case 1: xd = y, yd = W - 1 - x; break;
          case 2: xd = W - 1 - x, yd = H - 1 - y; break;
          case 3: yd = H - 1 - y; break;
          default: xd = W - 1 - x; break;
        }
        uint8_t* dr = d.Row(yd);
        if (bytes)
          std::memcpy(dr + size_t(bytes) * xd, sr + size_t(bytes) * x, size_t(bytes));
        else
          SetField(dr, xd, bits, GetField(sr, x, bits));
      }
    }
  }
  if (quarter) out->Transpose(type == 1);
  out->Normalize(1, 0);
  out->SetModified(0);
  return out;
}

// ---- block copies ------------------------------------------------------------------------

int32_t VltImage::BltFromDib(int32_t dx, int32_t dy, int32_t w, int32_t h, const gfx::DibView& source, int32_t sx,
                             int32_t sy, uint32_t key, uint32_t flags) {
  BltArgs a;
  a.useKey = key & kBltUseKey;
  a.key = key & 0xFFFFFF;
  a.copyClearAlpha = flags & kBltCopyClearAlpha;
  return BltCore(*this, dx, dy, w, h, source, sx, sy, a);
}

int32_t VltImage::BltFromImage(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source, int32_t sx,
                               int32_t sy, uint32_t key, uint32_t flags) {
  const auto view = ImageView(source);
  return view ? BltFromDib(dx, dy, w, h, *view, sx, sy, key, flags) : 0;
}

int32_t VltImage::BltFromImageKeyed(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source, int32_t sx,
                                    int32_t sy, uint32_t key) {
  if (key >= 0x1000000) return BltFromImage(dx, dy, w, h, source, sx, sy, 0, kBltCopyClearAlpha);
  if (GetBitCount() == 16) return BltFromImage(dx, dy, w, h, source, sx, sy, 0, 0);
  const auto view = ImageView(source);
  if (!view) return 0;
  BltArgs a;
  a.mode = BltMode::Keyed;
  a.useKey = true;
  a.key = key;
  return BltCore(*this, dx, dy, w, h, *view, sx, sy, a);
}

int32_t VltImage::BltFromImageMasked(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source,
                                     int32_t sx, int32_t sy) {
  if (!source || source->GetMask().empty() || GetBitCount() == 16)
    return BltFromImage(dx, dy, w, h, source, sx, sy, 0, 0);
  const auto view = ImageView(source);
  if (!view) return 0;
  BltArgs a;
  a.mode = BltMode::Masked;
  a.mask = &source->GetMask();
  a.maskWidth = source->GetWidth();
  if (GetBitCount() == 1 && view->BitCount() == 1)
    a.invertBits = LightFirst(GetPalette(), GetColorsUsed()) != LightFirst(view->colors, view->colorCount);
  return BltCore(*this, dx, dy, w, h, *view, sx, sy, a);
}

int32_t VltImage::BltFromImageDarken(int32_t dx, int32_t dy, int32_t w, int32_t h, const VltImage* source,
                                     int32_t sx, int32_t sy) {
  const auto view = ImageView(source);
  if (!view) return 0;
  BltArgs a;
  a.mode = BltMode::Darken;
  return BltCore(*this, dx, dy, w, h, *view, sx, sy, a);
}

// ---- drawing -------------------------------------------------------------------------------

int32_t VltImage::DrawToDC(gfx::DC* dc, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t sx0, int32_t sy0,
                           int32_t sx1, int32_t sy1, int32_t key) const {
  if (!dc || !HasDib()) return 0;
  const int32_t w = dx1 - dx0 + 1, h = dy1 - dy0 + 1;
  const int32_t sw = sx1 - sx0 + 1, sh = sy1 - sy0 + 1;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 0;
  if (key == -2 && !m_mask.empty()) {
    BitmapPtr bitmap = dc->CreateCompatibleBitmap(w, h);
    if (!bitmap) return 0;
    {
      std::unique_ptr<gfx::DC> memory = dc->CreateCompatibleDC();
      memory->SelectBitmap(bitmap);
      DrawDibRect(*memory, 0, 0, w, h, sx0, sy0, sw, sh, {}, &m_dib, DIB_RGB_COLORS);
    }
    // The mask stretched the same way the pixels are (nearest source pixel).
    gfx::Bitmap mask(w, h, gfx::BitmapFormat::Mono);
    const int32_t W = GetWidth(), H = GetHeight();
    const uint32_t stride = MaskStride(W);
    for (int32_t y = 0; y < h; ++y) {
      const int64_t ys = sy0 + int64_t(y) * sh / h;
      if (ys < 0 || ys >= H) continue;
      for (int32_t x = 0; x < w; ++x) {
        const int64_t xs = sx0 + int64_t(x) * sw / w;
        if (xs < 0 || xs >= W) continue;
        const size_t at = size_t(ys) * stride + size_t(xs >> 3);
        if (at < m_mask.size() && (m_mask[at] >> (7 - (xs & 7))) & 1) mask.SetBit(x, y, true);
      }
    }
    mask.MarkDirty();
    DrawBitmapMasked(*dc, bitmap, dx0, dy0, w, h, &mask);
    return 1;
  }
  const uint32_t k = uint32_t(key);
  DrawDibThroughBitmap(dc, dx0, dy0, dx1, dy1, {}, &m_dib, sx0, sy0, sx1, sy1, k < 0x1000000 ? k | 0x80000000u : k & 0xFFFFFF);
  return 1;
}
