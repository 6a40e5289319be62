// JPEG XR images from outside (image bodies of that kind and ".hdp" files): our look at
// the container before the library sees the bytes, and any bitmap handed back.
#include "tests/fuzz/FuzzImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImageDecode(u".hdp", data, size);
  return 0;
}
