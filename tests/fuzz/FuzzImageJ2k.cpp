// JPEG 2000 files from outside, through the decoder bridge: information, the whole image
// and a reduced region. The decoder reads from a path, so each input goes to a private
// temporary file first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/image/ExtRaster.h"
#include "graphics/image/KwImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    KwImageSetPixelLimit(1u << 22);
    char name[] = "/tmp/fuzz-j2k-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name) + ".jp2";
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const KwString wide = KwUtf8ToUtf16(path);
  BITMAPINFOHEADER h;
  ExtRaster2ReadInfo(wide, &h, nullptr);
  int32_t status = 0;
  const PackedDib whole = ExtRaster2ReadImage(wide, nullptr, &status, nullptr);
  if (!whole.empty() && status != 0) __builtin_trap();
  _LRECT region{1, 1, 40, 30};
  ExtRaster2ReadRegion(wide, region, 0.5, &status, nullptr);
  return 0;
}
