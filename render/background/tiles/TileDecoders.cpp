// Tile files into packed DIBs, and the painter's web tile layer.
#include "foundation/KwResourceModules.h"
#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwImageStream.h"
#include "graphics/image/KwWIC.h"
#include "online/tiles/CJTileDiskCache.h"
#include "platform/Runtime.h"
#include "platform/gfx/Bitmap.h"
#include "render/background/tiles/CJBlankTile.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int32_t kDecodeFailed = -1;

// The decoder's transparency word as a colour: the keyed table entry of an indexed
// picture, the colour itself of a 24-bit one; 0 without a key.
uint32_t KeyColour(const KwImageFrame& frame) {
  if (!(frame.transparency & 0x80000000u)) return 0;
  const auto view = ViewDib(&frame.dib);
  if (view && view->BitCount() <= 8) return view->PaletteColor(frame.transparency & 0xFF) & 0xFFFFFF;
  return frame.transparency & 0xFFFFFF;
}

}  // namespace

VltCJBK* VltPaint::GetCJBK() const {
  if (m_cjbkOverride) return m_cjbkOverride;
  return m_project ? m_project->GetCJBK() : nullptr;
}

int32_t VltPaint::LoadTileJpeg(const KwString& path, std::vector<uint8_t>& out, int32_t) {
  out.clear();
  if (m_codec) {
    out = m_codec->LoadFile(path);
    if (!out.empty()) return 0;
  }
  std::vector<uint8_t> bytes;
  if (!CJReadTileFile(path, bytes)) return kDecodeFailed;
  KwMemoryStream stream(bytes);
  KwImageFrame frame;
  const int status = kwimage::DecodeJpeg(stream, frame);
  if (status != 0) return status;
  out = std::move(frame.dib);
  return 0;
}

int32_t VltPaint::LoadTilePng(const KwString& path, std::vector<uint8_t>& out, uint32_t* transparent) {
  out.clear();
  std::vector<uint8_t> bytes;
  if (CJReadTileFile(path, bytes)) {
    KwMemoryStream stream(bytes);
    KwImageFrame frame;
    if (kwimage::DecodePng(stream, frame) == 0 && !frame.dib.empty()) {
      if (transparent) *transparent = KeyColour(frame);
      out = std::move(frame.dib);
      return 0;
    }
  }
  // A tile server may answer a ".png" name with another format.
  if (m_codec) {
    out = m_codec->LoadFile(path);
    if (!out.empty()) return 0;
  }
  return kDecodeFailed;
}

std::vector<uint8_t>& CJLoadPngResource(std::vector<uint8_t>& out, KwStringView name) {
  out.clear();
  Runtime* runtime = Runtime::Current();
  const KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
  if (!modules) return out;
  size_t size = 0;
  const uint8_t* png = modules->LockResource(name, u"IMAGEPNG", &size);
  if (!png) return out;
  KwMemoryStream stream(std::span<const uint8_t>(png, size));
  KwImageFrame frame;
  if (kwimage::DecodePng(stream, frame) == 0) out = std::move(frame.dib);
  return out;
}
