#include "graphics/colour/KwEqualizeDib.h"

#include <array>
#include <cstring>

#include "platform/KwLastError.h"

namespace {

uint32_t U32At(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

using Histogram = std::array<uint64_t, 256>;
using Map = std::array<uint8_t, 256>;

// Spreads the values over 0..255 in steps of n pixels: the level rises by one for every n
// pixels counted so far, with the remainder carried to the next value.
Map MapOf(const Histogram& counts, uint64_t n) {
  Map map{};
  uint64_t carry = 0, level = 0;
  for (int v = 0; v < 256; ++v) {
    carry += counts[v];
    level += carry / n;
    map[v] = static_cast<uint8_t>(level);
    carry %= n;
  }
  return map;
}

bool Refuse(const char16_t* why) {
  KwSetLastError(kKwErrBadFormat, why);
  return false;
}

}  // namespace

int EqualizeDib(uint8_t* dib, size_t size) {
  if (!dib) return Refuse(u"equalise: no image"), 0;
  if (size < 40 || U32At(dib) != 40) return Refuse(u"equalise: the image header is not the 40-byte form"), 0;
  const int32_t width = static_cast<int32_t>(U32At(dib + 4));
  const int32_t height = static_cast<int32_t>(U32At(dib + 8));
  const uint16_t bits = U16At(dib + 14);
  const uint32_t used = U32At(dib + 32);
  if (bits != 8 && bits != 24) return Refuse(u"equalise: only 8- and 24-bit images are equalised"), 0;
  if (width < 0) return Refuse(u"equalise: the image width is negative"), 0;
  // Top-down images (negative height) hold the same pixels in the other row order.
  const uint64_t rows = height < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(height)) : uint64_t(height);
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t table = static_cast<uint64_t>(used) * 4;
  const uint64_t available = size - 40;
  if (table > available) return Refuse(u"equalise: the colour table reaches past the image block"), 0;
  if (rows != 0 && stride > (available - table) / rows)
    return Refuse(u"equalise: the pixel rows reach past the image block"), 0;
  // No pixels (a width or height of 0): nothing to count, however many empty rows are named.
  if (width == 0 || rows == 0) return 1;
  uint8_t* pixels = dib + 40 + table;
  const uint64_t n = static_cast<uint64_t>(width) * rows / 256 + 1;
  const size_t rowBytes = static_cast<size_t>(width) * (bits / 8);

  if (bits == 8) {
    Histogram counts{};
    for (uint64_t y = 0; y < rows; ++y) {
      const uint8_t* p = pixels + y * stride;
      for (size_t x = 0; x < rowBytes; ++x) ++counts[p[x]];
    }
    const Map map = MapOf(counts, n);
    for (uint64_t y = 0; y < rows; ++y) {
      uint8_t* p = pixels + y * stride;
      for (size_t x = 0; x < rowBytes; ++x) p[x] = map[p[x]];
    }
    return 1;
  }

  // 24 bits: one histogram per byte of the pixel (blue, green, red). Two sets of counters,
  // alternating by pixel, keep neighbouring equal values from waiting on each other.
  std::array<std::array<Histogram, 3>, 2> counts{};
  for (uint64_t y = 0; y < rows; ++y) {
    const uint8_t* p = pixels + y * stride;
    const uint8_t* end = p + rowBytes;
    for (; p + 6 <= end; p += 6) {
      ++counts[0][0][p[0]], ++counts[0][1][p[1]], ++counts[0][2][p[2]];
      ++counts[1][0][p[3]], ++counts[1][1][p[4]], ++counts[1][2][p[5]];
    }
    if (p < end) ++counts[0][0][p[0]], ++counts[0][1][p[1]], ++counts[0][2][p[2]];
  }
  std::array<Map, 3> maps;
  for (int c = 0; c < 3; ++c) {
    Histogram sum;
    for (int v = 0; v < 256; ++v) sum[v] = counts[0][c][v] + counts[1][c][v];
    maps[c] = MapOf(sum, n);
  }
  for (uint64_t y = 0; y < rows; ++y) {
    uint8_t* p = pixels + y * stride;
    uint8_t* end = p + rowBytes;
    for (; p < end; p += 3) {
      p[0] = maps[0][p[0]];
      p[1] = maps[1][p[1]];
      p[2] = maps[2][p[2]];
    }
  }
  return 1;
}
