#include "app/doc/tileexport/TileBackground.h"

#include <span>

#include "foundation/KwFile.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"
#include "platform/gfx/Bitmap.h"
#include "raster/kit/KitFiles.h"
#include "raster/kit/KitImage.h"

std::vector<uint8_t> DecodeBackgroundTile(std::span<const uint8_t> bytes) {
  KitImage image;
  uint32_t transparency = 0;
  KitPngResolution resolution;
  int32_t mode = 0, dpi = 0;
  if (KitReadPng(bytes, image, transparency, resolution) != kKitOk &&
      KitReadJpeg(bytes, image, nullptr, mode, dpi) != kKitOk)
    return {};
  // A web map tile is 256 or 512 pixels square; anything far larger is no tile.
  const auto decoded = gfx::DibView::Parse(image.dib.data(), image.dib.size());
  if (!decoded || decoded->Width() > kMaxBackgroundSide || decoded->Height() > kMaxBackgroundSide) return {};
  auto bitmap = gfx::Bitmap::FromPackedDib(image.dib.data(), image.dib.size());
  if (!bitmap) return {};
  std::vector<uint8_t> dib = bitmap->ToPackedDib(32);
  // A picture without alpha of its own is opaque.
  if (auto view = gfx::DibView::Parse(dib.data(), dib.size())) {
    if (decoded->BitCount() != 32)
      for (size_t i = dib.size() - view->bitsSize + 3; i < dib.size(); i += 4) dib[i] = 255;
  }
  return dib;
}

TileBackgroundFn MakeTileBackground(VltCJBK* layer, int selector) {
  // Only the XYZ maps of the tile layer are fetched under the tiles; the user's zoom-map
  // tables (selectors from 30) have no background here.
  if (!layer || selector >= 30) return {};
  const int mapWord = layer->xyzMapWord, bandWord = layer->zoomBandWord;
  return [layer, mapWord, bandWord](int z, int x, int y) -> std::vector<uint8_t> {
    KwString path, id, ext;
    const int type = layer->GetXyzTileName(x, y, z, &path, &id, &ext, mapWord, bandWord);
    if (type <= 0) return {};
    const KwString url = CJBKGetUrlBase(type, nullptr) + path;
    KwMemFile body;
    uint64_t bytes = 0;
    if (CJHttpGet(url, &body, &bytes) != 200 || bytes == 0) return {};
    return DecodeBackgroundTile(std::span<const uint8_t>(body.GetBuffer(), size_t(body.GetLength())));
  };
}
