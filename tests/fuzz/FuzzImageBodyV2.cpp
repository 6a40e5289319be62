// Image bodies in the 496-byte container: the image (index 0) or a further image of the
// container (index 2 + n, chosen by the first byte).
#include "FuzzRasterSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ReadIndexedBody(data, size, VltImage::ReadBodyV2At);
  return 0;
}
