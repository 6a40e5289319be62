// The screen overlay's stored block as a project file holds it: the whole input is the
// block. A picture read from it is then laid out and its rows moved to Mercator spacing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "geometry/projection/WebMercator.h"
#include "platform/Runtime.h"
#include "render/view/VltScreenOverlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  VltScreenOverlay overlay;
  if (!overlay.ReadBlock(file, int64_t(bytes.size()))) return 0;
  overlay.enabled = 1;
  _FRECT out;
  overlay.Layout({0, 0, 800, 600}, 100, 50, out);
  if (const PackedDib* image = overlay.GetImage()) {
    DibRowsToMercator(image->data(), image->size(), overlay.ScreenX, overlay.ScreenY);
    DibRowsFromMercator(image->data(), image->size(), 10, 60);
  }
  return 0;
}
