#include "render/layout/picture/VltMetafile.h"

bool WmfToEmf(std::span<const uint8_t>, std::vector<uint8_t>&, int* skipped) {
  if (skipped) *skipped = 0;
  return false;
}
