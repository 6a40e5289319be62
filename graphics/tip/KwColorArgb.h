#pragma once
// Colour conversion for the anti-aliased drawing path.
#include <cstdint>

// 0xAARRGGBB from a COLORREF 0x00BBGGRR; the alpha is used as given, so 0 stays fully
// transparent (unlike KwColorRefToArgb, which reads 0 as opaque).
constexpr uint32_t ColorRefToArgb(uint32_t colour, uint8_t alpha) {
  return static_cast<uint32_t>(alpha) << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
