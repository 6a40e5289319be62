// TIFF images from outside: broken bytes are refused cleanly and any bitmap handed back
// is well formed.
#include "tests/fuzz/FuzzImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImageDecode(u".tif", data, size);
  return 0;
}
