#pragma once
// Shared by the TIFF file fuzz targets: the input as a file of the private folder, the
// pixel limit lowered so that a header's claimed size, not the fuzzer's memory, decides,
// and the check that a DIB handed back is exactly header, colour table and rows.
#include "FuzzRasterSupport.h"
#include "graphics/image/KwImageCodecs.h"
#include "raster/tiff/VltWTiff.h"

namespace trh_fuzz {

inline KwString TiffInput(const uint8_t* data, size_t size) {
  RasterEnv();
  static const bool limited = (KwImageSetPixelLimit(1u << 22), true);
  (void)limited;
  return Env().WriteFile("input.tif", data, size);
}

inline void CheckDib(const PackedDib& dib) {
  if (!dib.empty() && !DibIsValid(dib)) __builtin_trap();
}

}  // namespace trh_fuzz
