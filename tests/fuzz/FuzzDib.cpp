// Packed DIBs: the checks of a block from outside, its colour table as a palette, nearest-
// neighbour resampling of a region picked by the first input bytes, and banded drawing
// onto a small bitmap.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "graphics/KwDib.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const int sx = static_cast<int8_t>(in.Byte()), sy = static_cast<int8_t>(in.Byte());
  const int sw = in.Byte() + 1, sh = in.Byte() + 1;
  const int tw = in.Byte() % 64 + 1, th = in.Byte() % 64 + 1;
  const PackedDib dib(in.data(), in.data() + in.size());
  if (!ViewDib(&dib)) return 0;
  DibBits(&dib);
  CreateDibPalette(&dib);
  ResampleDibAreaInt(tw, th, sx, sy, sw, sh, &dib);
  ResampleDibArea(tw, th, sx + 0.5, sy + 0.25, sw * 0.75, sh * 1.5, &dib);
  static auto bitmap = std::make_shared<gfx::Bitmap>(64, 64, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  DrawDibRect(dc, 0, 0, tw, th, sx, sy, sw, sh, {}, &dib, DIB_RGB_COLORS);
  DrawDibScaled(dc, 1, 1, tw, th, sx, sy, sw, sh, {}, &dib, DIB_RGB_COLORS);
  return 0;
}
