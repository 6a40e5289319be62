// Image bodies of the oldest form, with their absolute positions.
#include "FuzzRasterSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::InputFile input(data, size);
  VltImage image;
  int32_t error = 0;
  const int32_t read = VltImage::ReadBodyV1(image, *input.get(), &error, nullptr);
  trh_fuzz::CheckImage(image, read != 0);
  return 0;
}
