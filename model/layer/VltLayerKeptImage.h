#pragma once
// The background image of a layer while the raster library is not linked in: the image's
// binary body or its XML element is held exactly as read and written back unchanged, so
// a layer file passes through with its embedded image intact.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/base/VltKeptObject.h"
#include "model/layer/VltLayerServices.h"

class VltLayerKeptImage : public VltLayerImage {
 public:
  VltLayerKeptImage();

  // Holds pixel data as far as the layer is concerned: it is written back.
  bool HasDib() const override { return !m_body.empty() || m_xml->HasElement(); }
  bool LoadFile(const KwString& /*path*/) override { return false; }
  void SetCoordParam(const CoordInfoData& /*data*/) override {}
  bool IsTransparent() const override { return false; }
  uint32_t GetTransparentColor() const override { return m_transparent; }
  void SetTransparentColor(uint32_t colour) override { m_transparent = colour; }
  bool IsModified() const override { return false; }
  void SetModified(bool /*modified*/) override {}
  bool WriteBody(CFile& file) override;
  bool ReadBody(CFile& file, int64_t length) override;
  VltBase* GetXmlObject() override { return m_xml.get(); }
  const std::vector<uint8_t>& GetBody() const { return m_body; }

 private:
  std::vector<uint8_t> m_body;
  std::unique_ptr<VltKeptObject> m_xml;
  uint32_t m_transparent = 0xFFFFFF;
};

// A new image for the layer: the raster library's when it is installed, else a kept one.
std::unique_ptr<VltLayerImage> VltLayerCreateImage();
