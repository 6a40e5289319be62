// Snapping to the line work of the one-bit images of the project's wide-area raster set:
// each one-bit record whose extent holds the point is loaded through its layer (the set's
// cache keeps the pixels) and searched as an image of its own.
#include <memory>

#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackServices.h"
#include "model/base/CoordInfo.h"
#include "model/layer/VltLayer.h"
#include "raster/image/VltImage.h"
#include "raster/widearea/VltWai.h"

namespace {

// A georeferenced raster image as image snapping reads it.
class ImageSnapRaster : public VltSnapRaster {
 public:
  explicit ImageSnapRaster(std::unique_ptr<VltImage> image) : m_image(std::move(image)) {}
  int32_t GetBitCount() const override { return m_image->GetBitCount(); }
  int32_t GetWidth() const override { return m_image->GetWidth(); }
  int32_t GetHeight() const override { return m_image->GetHeight(); }
  bool WorldToPixel(const _FPOINT& world, int32_t& column, int32_t& row) const override {
    return m_image->WorldToPixelIndex(world, column, row);
  }
  std::unique_ptr<VltSnapRaster> Crop(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const override {
    std::unique_ptr<VltImage> crop = m_image->Crop(x0, y0, x1, y1);
    return crop ? std::make_unique<ImageSnapRaster>(std::move(crop)) : nullptr;
  }
  void Thin(int32_t windowRows) override { m_image->Thin(windowRows, nullptr); }
  std::unique_ptr<VltLayer> TraceToLayer(int32_t mode, double t1, double t2, double t3) override {
    std::unique_ptr<VltLayer> layer = m_image->TraceToLayer(mode, t1, t2, t3, 0, 0, 0, 0, nullptr);
    if (layer) m_image->GeoreferenceLayer(*layer);
    return layer;
  }

 private:
  std::unique_ptr<VltImage> m_image;
};

}  // namespace

bool VltTrackServices::SnapWideAreaRasters(VltTrack& tool, VltMgr& project, _FPOINT& p, const _FPOINT& size,
                                           bool ellipse) {
  VltWai* set = VltWai::FromProject(&project);
  if (!set) return false;
  for (int i = 0; i < set->GetLayerCount(); ++i) {
    VltWaiLayer* layer = set->GetLayer(i);
    for (int k = 0; layer && k < layer->GetImageCount(); ++k) {
      const _VltWaiImage* record = layer->GetImage(k);
      if (!record || record->header.biSize != BITMAPINFOHEADER::kSize || record->header.biBitCount != 1) continue;
      CoordInfo placement;
      placement.SetCoordParam(record->placement);
      _FRECT extent;
      placement.GetExtent(extent);
      if (p.x < extent.minx || p.x > extent.maxx || p.y < extent.miny || p.y > extent.maxy) continue;
      if (!layer->LoadImage(k) || !layer->GetImage(k)->dib) continue;
      auto image = std::make_unique<VltImage>();
      image->SetCoordParam(record->placement);
      image->SwapDibPointer(*layer->GetImage(k)->dib);
      image->ResetGeoCache();
      ImageSnapRaster raster(std::move(image));
      if (tool.SnapImageLines(&raster, p, size, ellipse)) return true;
    }
  }
  return false;
}
