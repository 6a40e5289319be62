// Raster ".tab" files: reference points and CoordSys lines of any text, applied to an image
// as a frame or as control points.
#include "FuzzRasterSupport.h"
#include "raster/image/GeoRefSidecar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::Env().WriteFile("scan.tab", data, size);
  VltImage image;
  image.CreateEx(16, 8, 8, 0, nullptr, 0, 0);
  KwString raster;
  ApplyTabFile(trh_fuzz::Env().Path("scan.png"), raster, &image);
  if (image.GetCtrlPointCount() < 4) __builtin_trap();
  return 0;
}
