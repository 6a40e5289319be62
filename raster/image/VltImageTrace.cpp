// The image's entry points to thinning and tracing, which work on the bare DIB in the
// layer library and take the image's georeference as a pixel-to-map function.
#include "model/layer/VltLayer.h"
#include "model/topology/RasterThin.h"
#include "model/topology/RasterTrace.h"
#include "raster/image/VltImage.h"

namespace {

TracePixelToMap PixelToMapOf(VltImage& image) {
  return [&image](int32_t x, int32_t y, _FPOINT& out) {
    _LPOINT p;
    p.x = x;
    p.y = y;
    image.PixelToWorldInt(p, out);
  };
}

}  // namespace

int32_t VltImage::Thin(int32_t ringRows, KwProgress* progress) {
  PackedDib* dib = GetDib();
  if (!dib || ThinTwoColourDib(*dib, ringRows, progress) != 1) return 0;
  SetModified(1);
  return 1;
}

std::unique_ptr<VltLayer> VltImage::TraceToLayer(int32_t mode, double b, double c, double d, int32_t e, double f,
                                                 double g, int32_t toMap, KwProgress* progress) {
  const PackedDib* dib = GetDib();
  if (!dib) return nullptr;
  const TracePixelToMap convert = PixelToMapOf(*this);
  return TraceRasterToLayer(*dib, *this, mode, b, c, d, e, f, g, toMap ? &convert : nullptr, progress);
}

void VltImage::GeoreferenceLayer(VltLayer& layer) {
  if (!HasDib()) return;
  TracedLayerToMap(layer, GetHeight(), *this, PixelToMapOf(*this));
}
