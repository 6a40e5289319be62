// Image bodies of the second-newest form, as the image itself (index 0) and as a further
// image of its container (index 2 + n, chosen by the first byte).
#include "FuzzRasterSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ReadIndexedBody(data, size, VltImage::ReadBodyV6);
  return 0;
}
