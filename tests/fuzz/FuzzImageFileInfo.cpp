// The header-only reading of image files over outside files. The first input byte chooses
// the extension, and so the header reader; whatever the file holds, the reading answers
// without touching more than the file and leaves a header of sane size when it succeeds.
#include <cstddef>
#include <cstdint>

#include "FuzzRasterSupport.h"
#include "raster/image/VltImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::Splitter in(data, size);
  static const char* const kNames[] = {"input.bmp", "input.jpg", "input.png", "input.tif", "input.nai", "input.wnai"};
  const KwString path = trh_fuzz::Env().WriteFile(kNames[in.Byte() % 6], in.data(), in.size());
  VltImage image;
  BITMAPINFOHEADER header{};
  uint32_t flags = 0;
  if (image.ReadFileInfoEx(path, &header, &flags) && header.biBitCount > 64) __builtin_trap();
  return 0;
}
