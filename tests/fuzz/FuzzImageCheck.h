#pragma once
// Shared by the image decoder fuzz targets: one image format's bytes through KwWIC, with
// the pixel limit lowered so that a header's claimed size, not the fuzzer's memory,
// decides. A bitmap handed back must be exactly header, colour table and rows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/image/KwWIC.h"

inline void FuzzImageDecode(const char16_t* extension, const uint8_t* data, size_t size) {
  static const bool limited = (KwImageSetPixelLimit(1u << 22), true);
  (void)limited;
  KwWIC wic;
  int32_t status = 1;
  const PackedDib dib = wic.LoadMemory(extension, std::span<const uint8_t>(data, size), &status);
  if (dib.empty() != (status != kWicOk)) __builtin_trap();
  if (dib.empty()) return;
  const BITMAPINFOHEADER h = DibHeader(dib);
  const uint64_t stride = DibRowBytes(static_cast<uint32_t>(h.biWidth) * h.biBitCount);
  if (h.biSize != 40 || h.biWidth <= 0 || h.biHeight <= 0 || h.biClrUsed > 256 ||
      dib.size() != 40 + 4ull * h.biClrUsed + stride * h.biHeight || h.biSizeImage != stride * h.biHeight)
    __builtin_trap();
}
