#include "raster/image/VltRasterStartup.h"

#include <memory>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "graphics/image/KwWIC.h"
#include "model/base/CoordInitSettings.h"
#include "model/base/VltFileError.h"
#include "model/base/VltImageFiles.h"
#include "model/base/VltKeptObject.h"
#include "model/base/VltSection.h"
#include "model/layer/VltLayerServices.h"
#include "model/shapes/TRShapeIcons.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "raster/image/GeoRefSidecar.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitCodecs.h"
#include "raster/kit/KitImage.h"
#include "raster/widearea/VltWai.h"

namespace {

// A layer's background image as the layer drives it.
class LayerRasterImage : public VltLayerImage {
 public:
  bool HasDib() const override { return m_image.HasDib(); }
  // A ".nai" file is an image body; any other picture file is read with its sidecar files.
  bool LoadFile(const KwString& path) override { return m_image.LoadFile(path, nullptr, nullptr); }
  void SetCoordParam(const CoordInfoData& data) override {
    m_image.CoordInfo::SetCoordParam(data);
    m_image.ResetGeoCache();
  }
  bool IsTransparent() const override { return m_image.IsTransparent(); }
  uint32_t GetTransparentColor() const override { return m_image.GetTransparentColor(); }
  void SetTransparentColor(uint32_t colour) override { m_image.SetTransparentColor(colour); }
  bool IsModified() const override { return m_image.IsModified(); }
  void SetModified(bool modified) override { m_image.VltBase::SetModified(modified ? 1 : 0); }
  bool SaveFile(const KwString& path) override {
    const KwSplitPath parts(path);
    if (!KwAsciiEqualNoCase(parts.extension, u".nai")) return false;
    return m_image.WriteFile(path, 0, nullptr, nullptr);
  }
  bool WriteBody(CFile& file) override { return m_image.WriteBody(file, nullptr, nullptr); }
  bool ReadBody(CFile& file, int64_t length) override {
    if (length <= 0 || uint64_t(length) > VltBytesLeft(file)) return false;
    try {
      return m_image.ReadBody(file, nullptr, nullptr);
    } catch (const CFileException&) {
      return false;
    }
  }
  VltBase* GetXmlObject() override { return &m_image; }

 private:
  VltImage m_image;
};

class LayerImageFactory : public VltLayerImageFactory {
 public:
  std::unique_ptr<VltLayerImage> CreateImage() override { return std::make_unique<LayerRasterImage>(); }
};

// The picture files of XML documents: one-bit pictures asked for as group 4 TIFF are
// written as such; everything else goes to the codec that was installed before.
class RasterImageFileCodec : public VltImageFileCodec {
 public:
  explicit RasterImageFileCodec(VltImageFileCodec& fallback) : m_fallback(fallback) {}
  PackedDib Load(const KwString& path) override { return m_fallback.Load(path); }
  bool Save(const PackedDib& dib, const KwString& path, int32_t tiffCompress) override {
    const KwSplitPath parts(path);
    const bool tiff = KwAsciiEqualNoCase(parts.extension, u".tif") || KwAsciiEqualNoCase(parts.extension, u".tiff");
    if (!tiff || tiffCompress != 4 || dib.size() < BITMAPINFOHEADER::kSize || DibHeader(dib).biBitCount != 1)
      return m_fallback.Save(dib, path, tiffCompress);
    std::vector<uint8_t> bytes;
    if (const int32_t kit = KitTiffG4Encode(dib, bytes); kit != kKitOk) {
      KwSetLastError(kKwErrBadFormat, u"the one-bit picture could not be coded as group 4");
      return false;
    }
    return KwWriteFileReplacing(path, [&](KwFile& file) {
             file.Write(bytes.data(), uint32_t(bytes.size()));
             return true;
           }) == 1;
  }

 private:
  VltImageFileCodec& m_fallback;
};

// What the raster library keeps in the Runtime; its codec is taken out again when it goes.
// The layers' services are made before it, so they outlive it.
struct RasterServices {
  LayerImageFactory layerImages;
  VltLayerServices* layers = nullptr;
  std::unique_ptr<RasterImageFileCodec> codec;
  VltImageFileCodec* previousCodec = nullptr;
  ~RasterServices() {
    if (layers && layers->imageFactory == &layerImages) layers->imageFactory = nullptr;
    if (codec && &VltGetImageFileCodec() == codec.get()) VltSetImageFileCodec(previousCodec);
  }
};

}  // namespace

void VltRasterStartup(Runtime& runtime) {
  VltLayerServices& layers = runtime.Get<VltLayerServices>();
  RasterServices* raster = runtime.Add(std::make_unique<RasterServices>());
  if (!raster) return;  // already started in this Runtime
  if (KwClassRegistry* classes = runtime.Find<KwClassRegistry>()) classes->Register(VltImage::ClassVltImage());
  VltRegisterHandoff(u"VltImage", [] { return std::unique_ptr<VltBase>(new VltImage()); });
  VltWideAreaStartup(runtime);
  raster->layers = &layers;
  layers.imageFactory = &raster->layerImages;
  raster->codec = std::make_unique<RasterImageFileCodec>(VltGetImageFileCodec());
  raster->previousCodec = VltSetImageFileCodec(raster->codec.get());
  SetCoordImageDefaultReceiver(&VltImage::SetDefaultCoordInfo);
  // Icons of drawing shapes that are no BMP files: PNG, else JPEG.
  TRShapeSetIconDecoder([](std::span<const uint8_t> bytes) {
    PackedDib dib;
    if (KitPngDecode(bytes, dib) == 0 && !dib.empty()) return dib;
    dib.clear();
    if (KitJpegDecode(bytes, nullptr, dib) == 0 && !dib.empty()) return dib;
    return PackedDib();
  });
}
