// Colour reduction and depth conversion of images: the two-pass reducer over a 15-bit
// histogram, the kit's adaptive and fixed palettes, expansions of palette images, grey and
// black-and-white images, alpha images and the dispatcher to another image's depth.
#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/KwProgress.h"
#include "graphics/KwDib.h"
#include "graphics/KwDibBlend.h"
#include "raster/image/ImageRows.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitImage.h"
#include "raster/kit/KitReduce.h"

using namespace image_rows;

namespace {

void SetErr(int32_t* err, int32_t v) {
  if (err) *err = v;
}

// Row progress: one step mask for the rows, SetPos on rows r with (r & mask) == 1.
struct RowProgress {
  KwProgress* progress;
  uint32_t mask;
  RowProgress(KwProgress* p, int32_t rows) : progress(p), mask(p ? p->GetStepMask(uint64_t(std::max(rows, 0)), 0) : 0) {}
  bool Cancelled(int64_t r, int64_t done, int64_t total) const {
    return progress && (uint64_t(r) & mask) == 1 && progress->SetPos(done, total) != 0;
  }
};

// A new image of the source's attributes with a white DIB of the size and depth; null
// (err 90) when either cannot be had.
std::unique_ptr<VltImage> NewLike(const VltImage& source, int32_t w, int32_t h, int32_t bits, int32_t colours,
                                  const RGBQUAD* table, int32_t* err, uint32_t extraFlags = 0) {
  std::unique_ptr<VltImage> out = source.Dup(0);
  if (!out || !out->CreateEx(uint32_t(w), uint32_t(h), uint32_t(bits), colours, table,
                             VltImage::kCreateFill | extraFlags, -1)) {
    SetErr(err, 90);
    return nullptr;
  }
  return out;
}

const RGBQUAD* TableOf(const VltImage& image) { return reinterpret_cast<const RGBQUAD*>(image.GetPalette()); }

inline int ColorIndex15(int b, int g, int r) { return (b >> 3) | (g >> 3) << 5 | (r >> 3) << 10; }
inline int Distance5(int a, int b) {
  const int db = (a & 31) - (b & 31), dg = ((a >> 5) & 31) - ((b >> 5) & 31), dr = (a >> 10) - (b >> 10);
  return db * db + dg * dg + dr * dr;
}
inline bool IsAdmissibleThreshold(int t) {
  return t != 7 && t != 15 && t != 23 && t != 28 && t != 31 && t != 47;
}
inline uint8_t Scale5(int v) {
  const int s = v << 3;
  return uint8_t(s >= 128 ? s | 7 : s);
}

// Chooses up to n palette colours from the candidates (by falling frequency); the number
// of entries that hold a chosen colour.
int SelectPaletteColors(const std::vector<uint16_t>& candidates, int c, int n, std::vector<uint16_t>& palette) {
  palette.assign(size_t(std::max(n, 1)), 0);
  palette[0] = candidates.empty() ? 0 : candidates[0];
  if (c <= 1) return 1;
  int threshold = n <= 16 ? 1 : c / 757;
  bool raised = false;
  for (;;) {
    int count = 1;
    bool full = false;
    for (int i = 1; i < c; ++i) {
      const int v = candidates[size_t(i)];
      bool far = true;
      for (int e = 0; e < count && far; ++e) far = Distance5(v, palette[size_t(e)]) > threshold;
      if (far) {
        if (count >= n) {  // only for n = 1: nothing fits
          full = true;
          break;
        }
        palette[size_t(count++)] = uint16_t(v);
      }
      if (i == c - 1) break;
      if (count >= n) {
        full = true;
        break;
      }
    }
    if (!full) return raised ? n : count;
    do ++threshold;
    while (!IsAdmissibleThreshold(threshold));
    raised = true;
  }
}

// The reducer behind ReduceColors (24-bit source, 8-bit result of `size` entries) and
// ReducePaletteTo4 (8-bit source through its table, 4-bit result of k entries).
std::unique_ptr<VltImage> ReduceByHistogram(const VltImage& source, int size, bool toFour, int32_t* err,
                                            KwProgress* progress) {
  Rows s;
  if (!RowsOf(const_cast<VltImage&>(source), s)) return nullptr;
  const int32_t W = s.width, H = s.height;
  auto indexAt = [&](const uint8_t* row, int32_t x) {
    if (toFour) {
      const uint32_t i = row[x];
      if (i >= s.tableCount) return 0;
      const uint8_t* e = s.table + 4 * i;
      return ColorIndex15(e[0], e[1], e[2]);
    }
    const uint8_t* p = row + 3 * size_t(x);
    return ColorIndex15(p[0], p[1], p[2]);
  };
  // The working store: histogram, list of colours, map to palette indexes.
  std::vector<uint32_t> histogram(32768, 0);
  std::vector<uint16_t> map(32768, 0);
  const RowProgress rp(progress, H);
  for (int32_t y = 0; y < H; ++y) {
    if (rp.Cancelled(y, y, 2 * int64_t(H))) {
      SetErr(err, 9);
      return nullptr;
    }
    const uint8_t* row = s.Row(y);
    for (int32_t x = 0; x < W; ++x) ++histogram[size_t(indexAt(row, x))];
  }
  std::vector<uint16_t> list;
  uint64_t total = 0;
  for (int i = 0; i < 32768; ++i)
    if (histogram[size_t(i)]) list.push_back(uint16_t(i)), total += histogram[size_t(i)];
  std::stable_sort(list.begin(), list.end(),
                   [&](uint16_t a, uint16_t b) { return histogram[a] > histogram[b]; });
  const uint64_t distinct = list.size();
  uint64_t t = total / distinct / uint64_t(size / 30 + 2);
  uint64_t c = 0;
  for (;;) {
    c = 0;
    while (c < distinct && histogram[list[c]] > t) ++c;
    if (c >= uint64_t(size) || t == 0) break;
    t >>= 1;
  }
  std::vector<uint16_t> chosen;
  const int k = SelectPaletteColors(list, int(c), size, chosen);
  for (uint16_t colour : list) {
    int best = 0, bestDistance = 1 << 30;
    for (int e = 0; e < k; ++e) {
      const int d = Distance5(colour, chosen[size_t(e)]);
      if (d < bestDistance) bestDistance = d, best = e;
    }
    map[colour] = uint16_t(best);
  }
  const int entries = toFour ? k : size;
  std::vector<RGBQUAD> palette(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    if (i < k) {
      const int v = chosen[size_t(i)];
      palette[size_t(i)] = RGBQUAD{Scale5(v & 31), Scale5((v >> 5) & 31), Scale5(v >> 10), 0};
    } else {
      palette[size_t(i)] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
  }
  std::unique_ptr<VltImage> out =
      NewLike(source, W, H, toFour ? 4 : 8, entries, palette.data(), err, toFour ? uint32_t(VltImage::kCreateKeepTable) : 0u);
  if (!out) return nullptr;
  Rows d;
  RowsOf(*out, d);
  for (int32_t y = 0; y < H; ++y) {
    if (rp.Cancelled(y, H + int64_t(y), 2 * int64_t(H))) {
      SetErr(err, 9);
      return nullptr;
    }
    const uint8_t* row = s.Row(y);
    uint8_t* o = d.Row(y);
    if (toFour) {
      std::memset(o, 0, d.stride);
      for (int32_t x = 0; x < W; ++x) o[x >> 1] |= uint8_t(map[size_t(indexAt(row, x))] << ((x & 1) ? 0 : 4));
    } else {
      for (int32_t x = 0; x < W; ++x) o[x] = uint8_t(map[size_t(indexAt(row, x))]);
    }
  }
  out->Normalize(1, 1);
  return out;
}

// Brings a 16-bit, bit-field or deeper source to 24 bits in place, as the reducers do.
void NormalizeForReduction(VltImage& image) {
  const int32_t bits = image.GetBitCount();
  if (bits > 24 || bits == 16) image.Normalize(0, 2);
}

// Palette pixels of `from` bits as indexes of `to` bits (4 or 8) or as colours (24).
std::unique_ptr<VltImage> Expand(const VltImage& source, int32_t from, int32_t to, int32_t* err,
                                 KwProgress* progress) {
  SetErr(err, 0);
  Rows s;
  if (source.GetBitCount() != from || !RowsOf(const_cast<VltImage&>(source), s)) return nullptr;
  std::unique_ptr<VltImage> out =
      to == 24 ? NewLike(source, s.width, s.height, 24, 0, nullptr, err)
               : NewLike(source, s.width, s.height, to, int32_t(s.tableCount), TableOf(source), err);
  if (!out) return nullptr;
  Rows d;
  RowsOf(*out, d);
  const RowProgress rp(progress, s.height);
  for (int32_t y = 0; y < s.height; ++y) {
    if (rp.Cancelled(y, y, s.height)) return nullptr;
    const uint8_t* in = s.Row(y);
    uint8_t* o = d.Row(y);
    for (int32_t x = 0; x < s.width; ++x) {
      const uint32_t index = from == 8 ? in[x] : GetField(in, x, from);
      if (to == 8) {
        o[x] = uint8_t(index);
      } else if (to == 4) {
        SetField(o, x, 4, index);
      } else {
        uint8_t* p = o + 3 * size_t(x);
        if (index < s.tableCount) std::memcpy(p, s.table + 4 * index, 3);
        else p[0] = p[1] = p[2] = 0;
      }
    }
  }
  out->Normalize(1, 1);
  return out;
}

inline int GreyLevel(int b, int g, int r) { return (11 * b + 59 * g + 30 * r) / 100; }

// The grey levels of one source row (4- and 8-bit through a lookup of the table's greys,
// `beyond` past the table; 24- and 32-bit per pixel), each passed through `shift`.
struct GreyRows {
  Rows s;
  std::array<uint8_t, 256> lookup{};
  bool Init(const VltImage& image, int shift) {
    if (!RowsOf(const_cast<VltImage&>(image), s)) return false;
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t* e = s.table + 4 * i;
      lookup[i] = uint8_t(i < s.tableCount ? GreyLevel(e[0], e[1], e[2]) >> shift : 255 >> shift);
    }
    this->shift = shift;
    return true;
  }
  int shift = 0;
  int At(const uint8_t* row, int32_t x) const {
    switch (s.depth) {
      case 4: return lookup[GetField(row, x, 4)];
      case 8: return lookup[row[x]];
      default: {
        const uint8_t* p = row + size_t(s.depth / 8) * x;
        return GreyLevel(p[0], p[1], p[2]) >> shift;
      }
    }
  }
};

// The standard 8 x 8 Bayer index matrix.
const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                          {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                          {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                          {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

}  // namespace

// ---- reducers ------------------------------------------------------------------------------

std::unique_ptr<VltImage> VltImage::ReduceColors(int32_t colours, int32_t* err, KwProgress* progress) {
  NormalizeForReduction(*this);
  if (colours <= 0) return ReduceColorsFixed(err, progress);
  SetErr(err, 0);
  if (GetBitCount() != 24) return nullptr;
  return ReduceByHistogram(*this, std::min(colours, 256), false, err, progress);
}

std::unique_ptr<VltImage> VltImage::ReducePaletteTo4(int32_t colours, int32_t* err, KwProgress* progress) const {
  SetErr(err, 0);
  if (GetBitCount() != 8 || colours <= 0) return nullptr;
  return ReduceByHistogram(*this, std::min(colours, 16), true, err, progress);
}

std::unique_ptr<VltImage> VltImage::ReduceColors4(int32_t colours, int32_t* err, KwProgress* progress) {
  NormalizeForReduction(*this);
  SetErr(err, 0);
  if (GetBitCount() != 24 || colours <= 0) return nullptr;
  colours = std::min(colours, 16);
  std::unique_ptr<VltImage> eight = KitReduceColors(std::max(colours, 2), false, err, nullptr);
  if (!eight) return nullptr;
  std::unique_ptr<VltImage> out = eight->ReducePaletteTo4(colours, err, progress);
  if (out) out->Normalize(1, 1);
  return out;
}

std::unique_ptr<VltImage> VltImage::ReduceColorsFixed(int32_t* err, KwProgress* progress) {
  NormalizeForReduction(*this);
  std::unique_ptr<VltImage> out = KitFixedPalette(8, false, err, progress);
  if (out) out->Normalize(1, 1);
  return out;
}

namespace {

// The kit image of a reduction as a new image, or null with err set.
std::unique_ptr<VltImage> FromKit(const VltImage& source, int32_t code, PackedDib dib, uint32_t entries,
                                  int32_t* err) {
  if (code != kKitOk) {
    SetErr(err, KitErrorToCode(code));
    return nullptr;
  }
  DibShrinkPalette(dib, entries);
  std::unique_ptr<VltImage> out = source.Dup(0);
  if (!out) {
    SetErr(err, 90);
    return nullptr;
  }
  out->SetDib(std::move(dib));
  return out;
}

}  // namespace

std::unique_ptr<VltImage> VltImage::KitReduceColors(int32_t colours, bool diffuse, int32_t* err,
                                                    KwProgress* progress) const {
  SetErr(err, 0);
  const auto view = HasDib() ? ViewDib(&m_dib) : std::nullopt;
  if (!view || GetBitCount() != 24) return nullptr;
  PackedDib dib;
  const int32_t code = KitReduceAdaptive(*view, colours, diffuse ? kKitAssignDiffuse : kKitAssignNearest, dib, progress);
  return FromKit(*this, code, std::move(dib), uint32_t(std::clamp(colours, 2, 256)), err);
}

std::unique_ptr<VltImage> VltImage::KitFixedPalette(int32_t type, bool diffuse, int32_t* err,
                                                    KwProgress* progress) const {
  SetErr(err, 0);
  const auto view = HasDib() ? ViewDib(&m_dib) : std::nullopt;
  if (!view || GetBitCount() != 24 || (type != 4 && type != 8)) return nullptr;
  PackedDib dib;
  const int32_t code = KitFixedPaletteReduce(*view, type, diffuse, dib, progress);
  return FromKit(*this, code, std::move(dib), type == 4 ? 16u : 256u, err);
}

// ---- expansions ----------------------------------------------------------------------------

std::unique_ptr<VltImage> VltImage::Convert4To8(int32_t* err, KwProgress* progress) const {
  if (GetBitCount() == 1) return Convert1To8(err, progress);
  return Expand(*this, 4, 8, err, progress);
}
std::unique_ptr<VltImage> VltImage::Convert1To8(int32_t* err, KwProgress* progress) const {
  if (GetBitCount() == 4) return Convert4To8(err, progress);
  return Expand(*this, 1, 8, err, progress);
}
std::unique_ptr<VltImage> VltImage::Convert1To4(int32_t* err, KwProgress* progress) const {
  return Expand(*this, 1, 4, err, progress);
}
std::unique_ptr<VltImage> VltImage::Convert8To24(int32_t* err, KwProgress* progress) const {
  return Expand(*this, 8, 24, err, progress);
}
std::unique_ptr<VltImage> VltImage::Convert4To24(int32_t* err, KwProgress* progress) const {
  return Expand(*this, 4, 24, err, progress);
}
std::unique_ptr<VltImage> VltImage::Convert2To24(int32_t* err, KwProgress* progress) const {
  return Expand(*this, 2, 24, err, progress);
}
std::unique_ptr<VltImage> VltImage::Convert1To24(int32_t* err, KwProgress* progress) const {
  return Expand(*this, 1, 24, err, progress);
}

// ---- grey and black-and-white images -------------------------------------------------------

namespace {

// The grey image of `bits` (8: levels, 4: levels >> 4) with its table of greys.
std::unique_ptr<VltImage> GreyImage(const VltImage& source, int32_t bits, int32_t* err, KwProgress* progress) {
  SetErr(err, 0);
  const int32_t depth = source.GetBitCount();
  GreyRows g;
  if ((depth != 8 && depth != 24 && depth != 32 && !(depth == 4 && bits == 4)) || !g.Init(source, bits == 4 ? 4 : 0))
    return nullptr;
  const int entries = 1 << bits, step = 255 / (entries - 1);
  std::vector<RGBQUAD> greys(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i) greys[size_t(i)] = RGBQUAD{uint8_t(step * i), uint8_t(step * i), uint8_t(step * i), 0};
  std::unique_ptr<VltImage> out = NewLike(source, g.s.width, g.s.height, bits, entries, greys.data(), err);
  if (!out) return nullptr;
  Rows d;
  RowsOf(*out, d);
  const RowProgress rp(progress, g.s.height);
  for (int32_t y = 0; y < g.s.height; ++y) {
    if (rp.Cancelled(y, y, g.s.height)) {
      SetErr(err, 9);
      return nullptr;
    }
    const uint8_t* in = g.s.Row(y);
    uint8_t* o = d.Row(y);
    for (int32_t x = 0; x < g.s.width; ++x) {
      if (bits == 8) o[x] = uint8_t(g.At(in, x));
      else SetField(o, x, 4, uint32_t(g.At(in, x)));
    }
  }
  out->Normalize(1, 1);
  return out;
}

}  // namespace

std::unique_ptr<VltImage> VltImage::ToGray8(int32_t* err, KwProgress* progress) const {
  return GreyImage(*this, 8, err, progress);
}

std::unique_ptr<VltImage> VltImage::ToGray4(int32_t* err, KwProgress* progress) const {
  return GreyImage(*this, 4, err, progress);
}

std::unique_ptr<VltImage> VltImage::ToMonochrome(int32_t method, int32_t level, int32_t* err,
                                                 KwProgress* progress) const {
  SetErr(err, 0);
  const int32_t bits = GetBitCount();
  GreyRows g;
  if ((bits != 4 && bits != 8 && bits != 24 && bits != 32) || !g.Init(*this, 0)) return nullptr;
  const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const int32_t W = g.s.width, H = g.s.height;
  std::unique_ptr<VltImage> out = NewLike(*this, W, H, 1, 2, blackWhite, err);
  if (!out) return nullptr;
  Rows d;
  RowsOf(*out, d);
  const uint8_t threshold = uint8_t(level);
  int matrix[8][8];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) matrix[r][c] = level * (kBayer[r][c] * 4) / 128;
  // Error rows end to end behind two zero cells: two rows back, one row back, this row.
  std::vector<int16_t> errors(method == 2 ? 2 + 3 * size_t(W) + 2 : 0, 0);
  std::vector<int> grey(static_cast<size_t>(W));
  const RowProgress rp(progress, H);
  // Rows are taken in storage order (bottom first); r counts stored rows.
  for (int32_t r = 0; r < H; ++r) {
    if (rp.Cancelled(r, r, H)) return nullptr;
    const int32_t y = H - 1 - r;
    const uint8_t* in = g.s.Row(y);
    uint8_t* o = d.Row(y);
    for (int32_t x = 0; x < W; ++x) grey[size_t(x)] = g.At(in, x);
    std::memset(o, 0, d.stride);
    auto white = [&](int32_t x) { o[x >> 3] |= uint8_t(0x80 >> (x & 7)); };
    if (method == 1) {
      for (int32_t x = 0; x < W; ++x)
        if (grey[size_t(x)] > matrix[r & 7][x & 7]) white(x);
    } else if (method == 2) {
      int16_t* two = errors.data() + 2;
      int16_t* one = two + W;
      int16_t* cur = one + W;
      for (int32_t x = 0; x < W; ++x) {
        const int sum = two[x - 2] + 3 * two[x - 1] + 5 * two[x] + 3 * two[x + 1] + 1 * two[x + 2] +  //
                        3 * one[x - 2] + 5 * one[x - 1] + 7 * one[x] + 5 * one[x + 1] + 3 * one[x + 2] +  //
                        5 * cur[x - 2] + 7 * cur[x - 1];
        const int c = grey[size_t(x)] + sum / 48;
        if (c > level) {
          white(x);
          cur[x] = int16_t(c - 2 * level);
        } else {
          cur[x] = int16_t(c);
        }
      }
      std::memmove(two, one, 2 * sizeof(int16_t) * size_t(W));
    } else {
      for (int32_t x = 0; x < W; ++x)
        if (grey[size_t(x)] > threshold) white(x);
    }
  }
  out->Normalize(1, 1);
  return out;
}

int32_t ColorLumaDiff(const RGBQUAD& a, const RGBQUAD& b) {
  auto luma = [](const RGBQUAD& q) { return (117 * q.rgbBlue + 601 * q.rgbGreen + 306 * q.rgbRed) >> 10; };
  return luma(a) - luma(b);
}

void VltImage::NormalizeMonoPalette() {
  if (GetBitCount() != 1 || GetColorsUsed() < 2) return;
  auto* table = reinterpret_cast<RGBQUAD*>(m_dib.data() + BITMAPINFOHEADER::kSize);
  if (ColorLumaDiff(table[0], table[1]) >= 0) return;
  std::swap(table[0], table[1]);
  uint8_t* bits = GetBits();
  const size_t n = size_t(GetStride()) * size_t(GetHeight());
  for (size_t i = 0; i < n; ++i) bits[i] = uint8_t(~bits[i]);
}

// ---- alpha and 24-bit images ---------------------------------------------------------------

PackedDib DibToAlpha32(const PackedDib& dib, int32_t key, int32_t alpha) {
  const auto v = ViewDib(&dib);
  if (!v || (v->BitCount() != 24 && v->BitCount() != 32)) return {};
  const int32_t W = v->Width(), H = v->Height();
  BITMAPINFOHEADER h = v->header;
  h.biBitCount = 32;
  h.biClrUsed = h.biClrImportant = 0;
  h.biCompression = 0;
  h.biSizeImage = uint32_t(4 * int64_t(W) * H);
  PackedDib out;
  try {
    out.assign(BITMAPINFOHEADER::kSize + size_t(4) * size_t(W) * size_t(H), 0);
  } catch (const std::exception&) {
    return {};
  }
  DibSetHeader(out, h);
  const int bytes = v->BitCount() / 8;
  const bool keyed = key >= 0 && key <= 0xFFFFFF;
  for (int32_t r = 0; r < H; ++r) {
    const uint8_t* in = v->StoredRow(r);
    uint8_t* o = out.data() + BITMAPINFOHEADER::kSize + size_t(4) * size_t(W) * size_t(r);
    for (int32_t x = 0; x < W; ++x, in += bytes, o += 4) {
      o[0] = in[0], o[1] = in[1], o[2] = in[2];
      const uint32_t colour = uint32_t(in[2]) | uint32_t(in[1]) << 8 | uint32_t(in[0]) << 16;
      o[3] = keyed && colour == uint32_t(key) ? 0 : uint8_t(alpha);
    }
  }
  return out;
}

std::unique_ptr<VltImage> VltImage::ToAlphaImage(int32_t key, int32_t alpha, int32_t* err) const {
  SetErr(err, 0);
  const int32_t bits = GetBitCount();
  std::unique_ptr<VltImage> expanded;
  if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
    expanded = Expand(*this, bits, 24, nullptr, nullptr);
    if (!expanded) return nullptr;
  } else if (bits != 24 && bits != 32) {
    return nullptr;
  }
  PackedDib dib = DibToAlpha32(expanded ? expanded->m_dib : m_dib, key, alpha);
  std::unique_ptr<VltImage> out = dib.empty() ? nullptr : Dup(0);
  if (!out) {
    SetErr(err, 90);
    return nullptr;
  }
  out->SwapDibPointer(std::move(dib));
  out->Normalize(1, 0);
  return out;
}

std::unique_ptr<VltImage> VltImage::ToAlphaImageOpaque(int32_t key) const {
  if (IsCmyk()) {
    std::unique_ptr<VltImage> rgb = ToRgbFromCmyk(nullptr);
    return rgb ? rgb->ToAlphaImage(key, 255, nullptr) : nullptr;
  }
  return ToAlphaImage(key, 255, nullptr);
}

std::unique_ptr<VltImage> VltImage::FlattenAlpha(int32_t* err) const {
  SetErr(err, 0);
  if (GetBitCount() < 32) return nullptr;
  PackedDib dib = DibTo24Bit(&m_dib, 0x80FFFFFFu);
  std::unique_ptr<VltImage> out = dib.empty() ? nullptr : Dup(0);
  if (!out) {
    SetErr(err, 90);
    return nullptr;
  }
  out->SwapDibPointer(std::move(dib));
  out->Normalize(1, 0);
  return out;
}

std::unique_ptr<VltImage> VltImage::ToRgb24() const {
  if (IsCmyk()) return ToRgbFromCmyk(nullptr);
  const int32_t bits = GetBitCount();
  if (bits == 1 || bits == 2 || bits == 4 || bits == 8) return Expand(*this, bits, 24, nullptr, nullptr);
  if (bits == 32) return FlattenAlpha(nullptr);
  std::unique_ptr<VltImage> copy = Dup(1);
  if (copy) copy->Normalize(1, 0);
  return copy;
}

// The pixels are converted directly: no colour-managed CMYK converter is at hand here.
std::unique_ptr<VltImage> VltImage::ToRgbFromCmyk(int32_t* err) const {
  SetErr(err, 0);
  const auto v = HasDib() ? ViewDib(&m_dib) : std::nullopt;
  if (!IsCmyk() || !v || v->BitCount() != 32) return nullptr;
  const int32_t W = v->Width(), H = v->Height();
  BITMAPINFOHEADER h = v->header;
  h.biBitCount = 24;
  h.biClrUsed = h.biClrImportant = 0;
  h.biCompression = 0;
  PackedDib dib = NewDib(&h, W, H, 24, nullptr, 0, 0);
  std::unique_ptr<VltImage> out = dib.empty() ? nullptr : Dup(0);
  if (!out) {
    SetErr(err, 90);
    return nullptr;
  }
  for (int32_t r = 0; r < H; ++r) {
    const uint8_t* in = v->StoredRow(r);
    uint8_t* o = DibRow(dib, r);
    for (int32_t x = 0; x < W; ++x, in += 4, o += 3) CmykToRgb(in[2], in[1], in[0], in[3], o[2], o[1], o[0]);
  }
  out->SetCmyk(0);
  out->SetDib(std::move(dib));
  return out;
}

std::unique_ptr<VltImage> ConvertTo32Bit(const VltImage* image) {
  if (!image) return nullptr;
  switch (image->GetBitCount()) {
    case 32: return image->Dup(1);
    case 1:
    case 4:
    case 8:
    case 24: return image->ToAlphaImage(-1, 255, nullptr);
    default: return nullptr;
  }
}

VltImageAtDepth ConvertToDepthOf(VltImage* image, const VltImage* target) {
  VltImageAtDepth result;
  if (!image || !target) return result;
  const int32_t from = image->GetBitCount(), to = target->GetBitCount();
  auto known = [](int32_t b) { return b == 1 || b == 4 || b == 8 || b == 24 || b == 32; };
  if (!known(from) || !known(to)) return result;
  if (from == to) {
    result.image = image;
    return result;
  }
  // 32-bit images go through a flattened 24-bit copy for every target but 32.
  std::unique_ptr<VltImage> flat;
  VltImage* source = image;
  if (from == 32 && to != 24) {
    flat = image->FlattenAlpha(nullptr);
    if (!flat) return result;
    source = flat.get();
  }
  const int32_t depth = source->GetBitCount();
  switch (to) {
    case 1: result.made = source->ToMonochrome(1, 128, nullptr, nullptr); break;
    case 4:
      result.made = depth == 1   ? source->Convert1To4(nullptr, nullptr)
                    : depth == 8 ? source->ReducePaletteTo4(16, nullptr, nullptr)
                                 : source->ReduceColors4(16, nullptr, nullptr);
      break;
    case 8:
      result.made = depth == 24 ? source->ReduceColors(236, nullptr, nullptr)
                    : depth == 1 ? source->Convert1To8(nullptr, nullptr)
                                 : source->Convert4To8(nullptr, nullptr);
      break;
    case 24: result.made = from == 32 ? source->FlattenAlpha(nullptr) : source->ToRgb24(); break;
    default: result.made = ConvertTo32Bit(source); break;
  }
  result.image = result.made.get();
  return result;
}
