#include "raster/kit/KitReduce.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "raster/kit/KitImage.h"
#include "raster/kit/KitSamples.h"

namespace {

constexpr size_t kHeader = BITMAPINFOHEADER::kSize;
constexpr int kCells = 32768;

struct Rgb {
  int r, g, b;
};

inline int Cell(int r, int g, int b) { return (b >> 3) | (g >> 3) << 5 | (r >> 3) << 10; }
inline int Expand5(int v) { return v << 3 | v >> 2; }

const int kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                           {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                           {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                           {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// The nearest palette entry of a colour, cached per 15-bit cell.
class Nearest {
 public:
  explicit Nearest(const std::vector<Rgb>& palette) : m_palette(palette) { m_cache.fill(-1); }
  int operator()(int r, int g, int b) {
    const int cell = Cell(r, g, b);
    int16_t& hit = m_cache[size_t(cell)];
    if (hit < 0) {
      const int cr = Expand5(cell >> 10), cg = Expand5((cell >> 5) & 31), cb = Expand5(cell & 31);
      int best = 0, bestDistance = 1 << 30;
      for (size_t i = 0; i < m_palette.size(); ++i) {
        const int dr = m_palette[i].r - cr, dg = m_palette[i].g - cg, db = m_palette[i].b - cb;
        const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestDistance) bestDistance = d, best = int(i);
      }
      hit = int16_t(best);
    }
    return hit;
  }

 private:
  const std::vector<Rgb>& m_palette;
  std::array<int16_t, kCells> m_cache;
};

enum class Assign { Nearest, Ordered, Diffuse };

// The 8-bit DIB of the source's pixels in the palette (256 table entries).
int32_t AssignPixels(const gfx::DibView& v, const std::vector<Rgb>& palette, Assign how, int spread, PackedDib& out,
                     KwProgress* progress) {
  const int w = v.Width(), h = v.Height();
  std::vector<uint8_t> table(256 * 4, 0);
  for (size_t i = 0; i < palette.size() && i < 256; ++i) {
    table[4 * i] = uint8_t(palette[i].b), table[4 * i + 1] = uint8_t(palette[i].g), table[4 * i + 2] = uint8_t(palette[i].r);
  }
  BITMAPINFOHEADER like = v.header;
  like.biClrImportant = 0;
  out = NewDib(&like, w, h, 8, table.data(), 256, 0);
  if (out.empty()) return kKitErrNoMemory;
  auto nearest = std::make_unique<Nearest>(palette);
  // Floyd-Steinberg errors of this and the next row, two cells of margin on each side.
  std::vector<int> err[2];
  if (how == Assign::Diffuse)
    for (auto& e : err) e.assign(size_t(w + 2) * 3, 0);
  const uint32_t mask = uint32_t(KitProgressCallback(progress, -1, h));
  for (int y = 0; y < h; ++y) {
    if (progress && (uint32_t(y) & mask) == 1 && KitProgressCallback(progress, y, h) != 0) return kKitErrCancelled;
    const uint8_t* in = v.StoredRow(y);
    uint8_t* o = DibRow(out, y);
    const int bytes = v.BitCount() / 8;
    for (int x = 0; x < w; ++x) {
      int b = in[bytes * x], g = in[bytes * x + 1], r = in[bytes * x + 2];
      if (how == Assign::Ordered) {
        const int d = ((kBayer8[y & 7][x & 7] * 2 + 1) - 64) * spread / 128;
        r = std::clamp(r + d, 0, 255), g = std::clamp(g + d, 0, 255), b = std::clamp(b + d, 0, 255);
      } else if (how == Assign::Diffuse) {
        const int* e = &err[0][size_t(x + 1) * 3];
        r = std::clamp(r + e[0] / 16, 0, 255), g = std::clamp(g + e[1] / 16, 0, 255), b = std::clamp(b + e[2] / 16, 0, 255);
      }
      const int index = (*nearest)(r, g, b);
      o[x] = uint8_t(index);
      if (how == Assign::Diffuse) {
        const int q[3] = {r - palette[size_t(index)].r, g - palette[size_t(index)].g, b - palette[size_t(index)].b};
        for (int c = 0; c < 3; ++c) {
          err[0][size_t(x + 2) * 3 + c] += q[c] * 7;
          err[1][size_t(x) * 3 + c] += q[c] * 3;
          err[1][size_t(x + 1) * 3 + c] += q[c] * 5;
          err[1][size_t(x + 2) * 3 + c] += q[c];
        }
      }
    }
    if (how == Assign::Diffuse) {
      std::swap(err[0], err[1]);
      std::fill(err[1].begin(), err[1].end(), 0);
    }
  }
  return kKitOk;
}

bool Is24Or32(const gfx::DibView& v) { return v.BitCount() == 24 || v.BitCount() == 32; }

// A box of the 5-bit colour cube for the median cut.
struct Box {
  int lo[3], hi[3];  // r, g, b inclusive
  uint64_t count = 0;
};

void Shrink(Box& box, const std::vector<uint32_t>& hist) {
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  box.count = 0;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const uint32_t n = hist[size_t(b | g << 5 | r << 10)];
        if (!n) continue;
        box.count += n;
        const int c[3] = {r, g, b};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
      }
  if (box.count)
    for (int k = 0; k < 3; ++k) box.lo[k] = lo[k], box.hi[k] = hi[k];
}

// Count of the slab of the box at value v of axis k.
uint64_t SlabCount(const Box& box, int k, int v, const std::vector<uint32_t>& hist) {
  Box s = box;
  s.lo[k] = s.hi[k] = v;
  uint64_t n = 0;
  for (int r = s.lo[0]; r <= s.hi[0]; ++r)
    for (int g = s.lo[1]; g <= s.hi[1]; ++g)
      for (int b = s.lo[2]; b <= s.hi[2]; ++b) n += hist[size_t(b | g << 5 | r << 10)];
  return n;
}

}  // namespace

int32_t KitReduceAdaptive(const gfx::DibView& v, int32_t colours, int32_t mode, PackedDib& out, KwProgress* progress) {
  if (!Is24Or32(v) || colours < 2 || colours > 256) return kKitErrUnsupported;
  std::vector<uint32_t> hist(kCells, 0);
  const int bytes = v.BitCount() / 8;
  for (int y = 0; y < v.Height(); ++y) {
    const uint8_t* in = v.StoredRow(y);
    for (int x = 0; x < v.Width(); ++x) ++hist[size_t(Cell(in[bytes * x + 2], in[bytes * x + 1], in[bytes * x]))];
  }
  std::vector<Box> boxes(1, Box{{0, 0, 0}, {31, 31, 31}, 0});
  Shrink(boxes[0], hist);
  // Split the most populous box that still spans more than one cell, at the median of its
  // longest side.
  while (int(boxes.size()) < colours) {
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      if (b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]) continue;
      if (pick < 0 || b.count > boxes[size_t(pick)].count) pick = int(i);
    }
    if (pick < 0) break;
    Box& box = boxes[size_t(pick)];
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
    uint64_t below = 0;
    int cut = box.lo[axis];
    for (int value = box.lo[axis]; value < box.hi[axis]; ++value) {
      below += SlabCount(box, axis, value, hist);
      cut = value;
      if (below * 2 >= box.count) break;
    }
    Box upper = box;
    box.hi[axis] = cut;
    upper.lo[axis] = cut + 1;
    Shrink(box, hist);
    Shrink(upper, hist);
    boxes.push_back(upper);
  }
  std::vector<Rgb> palette;
  for (const Box& b : boxes) {
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
          const uint64_t c = hist[size_t(bl | g << 5 | r << 10)];
          sum[0] += c * uint64_t(Expand5(r)), sum[1] += c * uint64_t(Expand5(g)), sum[2] += c * uint64_t(Expand5(bl));
          n += c;
        }
    if (n) palette.push_back(Rgb{int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)});
  }
  if (palette.empty()) palette.push_back(Rgb{0, 0, 0});
  return AssignPixels(v, palette, mode == kKitAssignDiffuse ? Assign::Diffuse : Assign::Nearest, 0, out, progress);
}

int32_t KitFixedPaletteReduce(const gfx::DibView& v, int32_t type, bool diffuse, PackedDib& out, KwProgress* progress) {
  if (!Is24Or32(v) || (type != 4 && type != 8)) return kKitErrUnsupported;
  std::vector<Rgb> palette;
  int spread;
  if (type == 4) {
    palette = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
               {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
               {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    spread = 128;
  } else {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) palette.push_back(Rgb{r * 51, g * 51, b * 51});
    for (int i = 0; i < 40; ++i) {
      const int grey = (i + 1) * 255 / 41;
      palette.push_back(Rgb{grey, grey, grey});
    }
    spread = 51;
  }
  return AssignPixels(v, palette, diffuse ? Assign::Diffuse : Assign::Ordered, spread, out, progress);
}

bool DibShrinkPalette(PackedDib& dib, uint32_t count) {
  if (dib.size() < kHeader) return false;
  BITMAPINFOHEADER h = DibHeader(dib);
  const uint32_t entries = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0u);
  if (count >= entries) return false;
  const size_t from = kHeader + 4 * size_t(entries), to = kHeader + 4 * size_t(count);
  std::memmove(dib.data() + to, dib.data() + from, dib.size() - from);
  dib.resize(dib.size() - (from - to));
  h.biClrUsed = count;
  KitWriteHeader(dib, h);
  return true;
}
