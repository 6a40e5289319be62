#pragma once
// Row and sub-byte pixel access shared by the image's pixel operations.
#include <cstdint>

#include "raster/image/VltImage.h"

namespace image_rows {

// A writable look at an image's rows, top-down addressing.
struct Rows {
  uint8_t* bits = nullptr;
  const uint8_t* table = nullptr;  // blue, green, red, reserved
  uint32_t tableCount = 0;
  int32_t width = 0, height = 0, depth = 0;
  uint32_t stride = 0;
  uint8_t* Row(int32_t y) const { return bits + size_t(stride) * size_t(height - 1 - y); }
};

inline bool RowsOf(VltImage& image, Rows& out) {
  if (!image.HasDib()) return false;
  out.bits = image.GetBits();
  out.table = image.GetPalette();
  out.tableCount = image.GetColorsUsed();
  out.width = image.GetWidth();
  out.height = image.GetHeight();
  out.depth = image.GetBitCount();
  out.stride = image.GetStride();
  return out.bits && out.width > 0 && out.height > 0;
}

// The sub-byte pixel x of a row (1, 2 or 4 bits, most significant first).
inline uint32_t GetField(const uint8_t* row, int32_t x, int32_t bits) {
  const int32_t bit = x * bits;
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}
inline void SetField(uint8_t* row, int32_t x, int32_t bits, uint32_t v) {
  const int32_t bit = x * bits;
  const int shift = 8 - bits - (bit & 7);
  const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
  row[bit >> 3] = uint8_t((row[bit >> 3] & ~mask) | ((v << shift) & mask));
}

}  // namespace image_rows
