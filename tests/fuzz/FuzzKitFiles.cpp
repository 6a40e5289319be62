// Image files from outside through the kit's readers (the first byte picks BMP, GIF, PCX,
// TGA, JPEG or PNG): broken bytes are refused with a kit error, a picture handed back is a
// DIB the image code can hold, and it writes again through the same format's writer.
#include "FuzzRasterSupport.h"
#include "graphics/image/KwImageCodecs.h"
#include "raster/kit/KitFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  static const bool limited = (KwImageSetPixelLimit(1u << 22), true);
  (void)limited;
  if (size < 1) return 0;
  const int which = data[0] % 6;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  KitImage image;
  int32_t r = kKitOk;
  uint32_t key = 0;
  int32_t a = 0, b = 0;
  KitPngResolution res;
  switch (which) {
    case 0: r = KitReadBmp(bytes, image); break;
    case 1: r = KitReadGif(bytes, image, key); break;
    case 2: r = KitReadPcx(bytes, image, a); break;
    case 3: r = KitReadTga(bytes, image); break;
    case 4: r = KitReadJpeg(bytes, image, nullptr, a, b); break;
    default: r = KitReadPng(bytes, image, key, res); break;
  }
  if ((r == kKitOk) != !image.dib.empty()) __builtin_trap();
  if (image.dib.empty()) return 0;
  if (!DibIsValid(image.dib)) __builtin_trap();
  std::vector<uint8_t> out;
  if (which == 2 && KitWritePcx(image.dib, a, out) != kKitOk) __builtin_trap();
  if (which == 3 && KitWriteTga(image.dib, out) != kKitOk) __builtin_trap();
  if (which == 5 && KitWritePng(image.dib, key, res, out) != kKitOk) __builtin_trap();
  return 0;
}
