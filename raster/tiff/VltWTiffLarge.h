#pragma once
// The state of a large tiled export (shared by the object's source files only).
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/KwReplaceFile.h"
#include "raster/tiff/VltWTiff.h"

namespace tiffexport {
inline uint32_t RowBytes(uint64_t width, int bits) { return uint32_t((width * uint64_t(bits) + 31) / 32 * 4); }
inline uint32_t Floor2(uint32_t v, int l) { return v >> l; }
}  // namespace tiffexport

struct VltWTiff::LargeExport {
  std::unique_ptr<KwReplaceFile> target;
  int fd = -1;
  uint32_t w = 0, h = 0;
  int b = 0;
  int levels = 0;  // requested, 0 automatic
  std::map<int, uint64_t> levelOffset;
  uint64_t planeEnd = 0;
  bool complete = false;
  bool failed = false;
  ~LargeExport() {
    if (fd >= 0) close(fd);
  }
  uint32_t PlaneRowBytes(int l) const { return tiffexport::RowBytes(tiffexport::Floor2(w, l), b); }
};
