// The header-only readers of the older image bodies and the counts of further images a
// body announces (every form), as the image header reading and page counting use them.
#include "FuzzRasterSupport.h"
#include "raster/image/NaiBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  {
    trh_fuzz::InputFile input(data, size);
    VltImage image;
    BITMAPINFOHEADER header;
    VltImage::ReadV6HeaderInfo(image, *input.get(), header);
    if (image.HasDib()) __builtin_trap();
  }
  {
    trh_fuzz::InputFile input(data, size);
    VltImage image;
    BITMAPINFOHEADER header;
    VltImage::ReadV2V1HeaderInfo(image, *input.get(), header);
  }
  trh_fuzz::InputFile input(data, size);
  if (CountSubImages(*input.get()) < 0) __builtin_trap();
  return 0;
}
