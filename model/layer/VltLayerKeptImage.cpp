#include "model/layer/VltLayerKeptImage.h"

#include "model/base/VltSection.h"

VltLayerKeptImage::VltLayerKeptImage() : m_xml(std::make_unique<VltKeptObject>(u"VltImage")) {}

bool VltLayerKeptImage::WriteBody(CFile& file) {
  if (m_body.empty()) return false;
  file.Write(m_body.data(), static_cast<uint32_t>(m_body.size()));
  return true;
}

bool VltLayerKeptImage::ReadBody(CFile& file, int64_t length) {
  // A body above 2 GB is not a layer's background image; nothing is kept then.
  if (length <= 0 || uint64_t(length) > VltBytesLeft(file) || length > int64_t(0x7FFFFFFF)) return false;
  std::vector<uint8_t> body(static_cast<size_t>(length));
  if (!VltReadExact(file, body.data(), body.size())) return false;
  m_body = std::move(body);
  return true;
}

std::unique_ptr<VltLayerImage> VltLayerCreateImage() {
  if (VltLayerServices* services = VltLayerServicesFind())
    if (services->imageFactory)
      if (auto image = services->imageFactory->CreateImage()) return image;
  return std::make_unique<VltLayerKeptImage>();
}
