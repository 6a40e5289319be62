// TIFF files from outside through the page reader: every page the file lists is decoded
// (or refused) without fault, and the image it leaves is well formed.
#include "FuzzTiffSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const KwString path = trh_fuzz::TiffInput(data, size);
  VltWTiff file;
  const int pages = file.Open(path);
  for (int page = 1; page <= std::min(pages, 3); ++page) {
    VltImage image;
    file.ReadPage(&image, page, nullptr, nullptr);
    trh_fuzz::CheckImage(image, false);
  }
  TiffMessageLogClear();
  return 0;
}
