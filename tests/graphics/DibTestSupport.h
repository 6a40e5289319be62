#pragma once
// Small packed DIBs built by hand for the graphics tests.
#include <functional>
#include <vector>

#include "graphics/KwDib.h"

namespace dib_test {

// w x h DIB of `bits` bits; `pixel(x, storedRow)` gives the index (palette depths) or the
// 0xAARRGGBB-ordered value written as blue, green, red(, fourth byte).
inline PackedDib Make(int w, int h, int bits, std::vector<RGBQUAD> table,
                      const std::function<uint32_t(int, int)>& pixel) {
  std::vector<uint8_t> colors;
  for (const RGBQUAD& q : table) colors.insert(colors.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
  PackedDib d = NewDib(nullptr, w, h, bits, colors.data(), static_cast<uint32_t>(table.size()), 0);
  for (int r = 0; r < h; ++r) {
    uint8_t* row = DibRow(d, r);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = pixel(x, r);
      if (bits == 1) row[x >> 3] |= static_cast<uint8_t>((v & 1) << (7 - (x & 7)));
      else if (bits == 4) row[x >> 1] |= static_cast<uint8_t>((x & 1) ? (v & 15) : ((v & 15) << 4));
      else if (bits == 8) row[x] = static_cast<uint8_t>(v);
      else
        for (int k = 0; k < bits / 8; ++k) row[x * (bits / 8) + k] = static_cast<uint8_t>(v >> (8 * k));
    }
  }
  return d;
}

// A uniform 24-bit DIB (blue, green, red bytes).
inline PackedDib Solid24(int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
  return Make(w, h, 24, {}, [&](int, int) { return uint32_t{blue} | (uint32_t{green} << 8) | (uint32_t{red} << 16); });
}

}  // namespace dib_test
