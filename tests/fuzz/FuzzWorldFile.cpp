// World files beside images: the six values of any text, with or without an EPSG code
// (first byte), on an image whose size comes from the next two bytes; and the writer of
// whatever frame they gave.
#include "FuzzRasterSupport.h"
#include "raster/image/GeoRefSidecar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  trh_fuzz::Splitter in(data, size);
  static constexpr int32_t kCodes[] = {0, 3857, 6677, 3100, 32754, 4612, 2451, 12345};
  const int32_t epsg = kCodes[in.Byte() % 8];
  const uint32_t width = in.Byte() % 64 + 1, height = in.Byte() % 64 + 1;
  trh_fuzz::Env().WriteFile("photo.jgw", in.data(), in.size());
  VltImage image;
  image.CreateEx(width, height, 24, 0, nullptr, 0, 0);
  if (ReadWorldFile(trh_fuzz::Env().Path("photo.jpg"), &image, epsg)) {
    _FPOINT map, pixel;
    image.PixelToWorld(_FPOINT(1, 1), map);
    image.WorldToPixel(map, pixel);
    VltImage::WriteWorldFile(&image, trh_fuzz::Env().Path("out.tfw"));
  }
  return 0;
}
