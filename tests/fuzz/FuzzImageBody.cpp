// Image bodies from outside (".nai" files, project and layer files, the clipboard): the
// reader of the current form with its hand-over to the older ones, and the body an image
// read whole writes again.
#include "FuzzRasterSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::InputFile input(data, size);
  VltImage image;
  int32_t error = 0;
  bool read = false;
  try {
    read = image.ReadBody(*input.get(), &error, nullptr);
  } catch (const CFileException&) {
    read = false;
  }
  trh_fuzz::CheckImage(image, read);
  return 0;
}
