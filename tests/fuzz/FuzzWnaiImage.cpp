// The tiled large image reader over outside files: header, name section, tile index and
// tiles. The first two input bytes choose the area and the scale of one read; whatever the
// file holds, a read gives a DIB whose size matches its header, or nothing.
#include <cstddef>
#include <cstdint>

#include "FuzzRasterSupport.h"
#include "graphics/KwDibFile.h"
#include "raster/widearea/VltWImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::Splitter in(data, size);
  const uint8_t a = in.Byte(), b = in.Byte();
  const KwString path = trh_fuzz::Env().WriteFile("input.wnai", in.data(), in.size());
  VltWImage image;
  if (!image.Open(path)) return 0;
  image.SetMemoryLimit(uint32_t(a) * 4096);
  const double scales[] = {1, 0.5, 0.3, 0.1, 0.01, 2};
  _LRECT area{int32_t(a) - 20, int32_t(b) - 20, int32_t(a) * 3, int32_t(b) * 2};
  image.Prefetch(area, scales[b % 6]);
  area = {int32_t(a) - 20, int32_t(b) - 20, int32_t(a) * 3, int32_t(b) * 2};
  for (int pass = 0; pass < 2; ++pass) {
    if (const PackedDib* dib = image.GetImage(area, scales[(a + pass) % 6], 0x0000FF)) {
      if (DibGetSize(dib) != dib->size()) __builtin_trap();
    }
  }
  return 0;
}
