// BMP files from outside through the system's own BMP reader: a file it cannot use gives
// one of its codes and no DIB; a DIB it hands back is one the image code can hold.
#include "FuzzRasterSupport.h"
#include "raster/files/VltImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::InputFile input(data, size);
  int32_t error = 0;
  PackedDib dib;
  try {
    dib = DibReadBmpFile(*input.get(), &error, nullptr);
  } catch (const CFileException&) {
    return 0;
  }
  if (dib.empty() == (error == 0)) __builtin_trap();
  if (!dib.empty() && !DibIsValid(dib)) __builtin_trap();
  return 0;
}
