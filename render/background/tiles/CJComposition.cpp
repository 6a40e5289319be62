#include "render/background/tiles/CJComposition.h"

#include <algorithm>
#include <cstring>

#include "graphics/KwDib.h"

std::vector<uint8_t> CJNewComposition(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  return NewDib(nullptr, width, height, 24, nullptr, 0, 0xFF);
}

void CJPasteTile(std::vector<uint8_t>& image, int32_t left, int32_t top, const std::vector<uint8_t>& tile) {
  const auto dst = ViewDib(&image);
  const auto src = ViewDib(&tile);
  if (!dst || !src || dst->BitCount() != 24) return;
  const int dw = dst->Width(), dh = dst->Height();
  const int sw = src->Width(), sh = src->Height();
  const int x0 = std::max(0, -left), x1 = std::min(sw, dw - left);
  if (x1 <= x0) return;
  // Rows of the image addressed directly: the image is ours, 24-bit and bottom-up.
  const std::span<uint8_t> bits = DibBits(&image);
  const size_t stride = DibRowBytes(uint32_t(dw) * 24);
  for (int r = 0; r < sh; ++r) {
    const int y = top + r;
    if (y < 0 || y >= dh) continue;
    uint8_t* d = bits.data() + stride * size_t(dh - 1 - y) + 3 * size_t(left + x0);
    const uint8_t* s = src->StoredRow(sh - 1 - r);
    if (!s) continue;
    switch (src->BitCount()) {
      case 24:
        std::memcpy(d, s + 3 * x0, size_t(3 * (x1 - x0)));
        break;
      case 32:
        for (int x = x0; x < x1; ++x, d += 3) {
          const uint8_t* p = s + 4 * x;
          d[0] = p[0], d[1] = p[1], d[2] = p[2];
        }
        break;
      default:
        for (int x = x0; x < x1; ++x, d += 3) {
          const uint32_t c = src->RowPixel(s, x);
          d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c);
        }
    }
  }
}
