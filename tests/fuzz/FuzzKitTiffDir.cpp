// TIFF directories from outside through the image kit road's own directory reader: every
// directory of the chain is read (or refused with its code) without fault.
#include "FuzzTiffSupport.h"
#include "model/base/GeoTiffInfo.h"
#include "raster/tiff/KitTiffGeo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  KitTiffMemorySource in(data, size);
  bool big = false;
  uint64_t offset = 0;
  if (KitReadTiffHeader(in, big, offset) != 0) return 0;
  KitTiffDir dir;
  GeoTiffInfo info;
  for (int i = 0; i < 8 && KitReadTiffDirGeo(in, big, offset, dir, info) == 0 && dir.nextDirectory; ++i) {
    CoordInfo c;
    info.ToCoordInfo(c, int(std::min<uint32_t>(dir.width, 1 << 20)), int(std::min<uint32_t>(dir.height, 1 << 20)));
    offset = dir.nextDirectory;
  }
  return 0;
}
