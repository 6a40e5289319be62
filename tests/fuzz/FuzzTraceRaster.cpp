// Thinning and raster tracing of small random two-colour bitmaps: size, palette order
// and ring rows from the first bytes, pixel bits from the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "graphics/KwDib.h"
#include "model/layer/VltLayer.h"
#include "model/topology/RasterThin.h"
#include "model/topology/RasterTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const int width = in.Byte() % 96 + 1, height = in.Byte() % 96 + 1;
  const uint8_t flags = in.Byte();
  const int ring = in.Byte();
  uint8_t colors[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  if (flags & 1) std::swap_ranges(colors, colors + 4, colors + 4);
  PackedDib dib = NewDib(nullptr, width, height, 1, colors, 2, 0);
  if (dib.empty()) return 0;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = DibRow(dib, y);
    const size_t n = (size_t(width) + 7) / 8;
    for (size_t i = 0; i < n && in.size() > 0; ++i) row[i] = in.Byte();
  }
  const double tolerance = (flags >> 1 & 7) * 0.1 + 0.01, minLength = (flags >> 4) * 0.5;
  for (int kind = 0; kind < 3; ++kind) {
    VltLayer layer;
    if (TraceDibChains(dib, RasterTraceKind(kind), tolerance, minLength, layer, nullptr) != 1) __builtin_trap();
  }
  PackedDib thinned = dib;
  if (ThinTwoColourDib(thinned, ring, nullptr) != 1) __builtin_trap();
  VltLayer layer;
  if (TraceDibChains(thinned, RasterTraceKind::kCentreLines, tolerance, minLength, layer, nullptr) != 1)
    __builtin_trap();
  return 0;
}
