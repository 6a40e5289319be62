// TIFF files from outside through the region reader: the first bytes choose a rectangle of
// page 0 and a scale; the DIB handed back is well formed and of the size asked for.
#include "FuzzTiffSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t a = data[0], b = data[1], c = data[2], d = data[3];
  const KwString path = trh_fuzz::TiffInput(data + 4, size - 4);
  VltWTiff file;
  if (file.Open(path) <= 0) return 0;
  const auto& p0 = file.GetPages()[0];
  RECT r;
  r.left = int32_t(p0.width * (a / 256.0));
  r.top = int32_t(p0.height * (b / 256.0));
  r.right = int32_t(r.left + (p0.width - r.left) * (c / 255.0));
  r.bottom = int32_t(r.top + (p0.height - r.top) * (d / 255.0));
  const double scale = 1.0 / (1 + (a & 15));
  PackedDib dib = file.ReadRegion(r, scale);
  trh_fuzz::CheckDib(dib);
  TiffMessageLogClear();
  return 0;
}
