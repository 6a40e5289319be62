#include "graphics/style/VltCmyk.h"

#include <algorithm>

uint32_t VltRgbToCmyk(COLORREF color) {
  const int r = 255 - GetRValue(color), g = 255 - GetGValue(color), b = 255 - GetBValue(color);
  const int k = std::min({r, g, b});
  if (k == 255) return 100;
  auto part = [k](int v) { return static_cast<uint32_t>(100 * (v - k) / (255 - k)); };
  return part(r) << 24 | part(g) << 16 | part(b) << 8 | static_cast<uint32_t>(100 * k / 255);
}

COLORREF VltCmykToRgb(uint32_t cmyk) {
  // Percentages above 100 (a damaged word) count as 100.
  const int k = std::min<int>(cmyk & 0xFF, 100);
  auto channel = [k](uint32_t x) {
    const int t = std::min(100, k + std::min<int>(x & 0xFF, 100) * (100 - k) / 100);
    return static_cast<uint8_t>((100 - t) * 255 / 100);
  };
  return RGB(channel(cmyk >> 24), channel(cmyk >> 16), channel(cmyk >> 8));
}
