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
// Reads all `size` bytes at `offset`; false when the file ends first or fails.
inline bool PRead(int fd, void* buffer, size_t size, uint64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, off_t(offset));
    if (n <= 0) return false;
    p += n, size -= size_t(n), offset += uint64_t(n);
  }
  return true;
}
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
