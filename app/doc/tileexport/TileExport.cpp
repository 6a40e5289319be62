#include "app/doc/tileexport/TileExport.h"

#include <cmath>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "online/tiles/CJTileMath.h"
#include "platform/KwFormat.h"
#include "raster/files/PngOptimizer.h"
#include "raster/kit/KitFiles.h"
#include "render/tile/VltTileRender.h"

TileRange TileRangeFor(const _FRECT& lonLat, int z) {
  TileRange r;
  r.z = z;
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (!LonLatToTile(lonLat.minx, lonLat.miny, z, &ax, &ay) || !LonLatToTile(lonLat.maxx, lonLat.maxy, z, &bx, &by))
    return r;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  r.x0 = int64_t(std::floor(ax));
  r.x1 = int64_t(std::floor(bx)) + 1;
  r.y0 = int64_t(std::floor(ay));
  r.y1 = int64_t(std::floor(by)) + 1;
  return r;
}

uint64_t EstimateTileCount(const _FRECT& lonLat, uint32_t zoomMask, std::vector<std::pair<int, int64_t>>* perZoom) {
  uint64_t total = 0;
  for (int z = kTileExportMinZoom; z <= kTileExportMaxZoom; ++z) {
    if (!(zoomMask & (1u << (z - kTileExportMinZoom)))) continue;
    const int64_t count = TileRangeFor(lonLat, z).Count();
    if (perZoom) perZoom->emplace_back(z, count);
    total += uint64_t(std::max<int64_t>(count, 0));
    if (total > kTileExportLimit) break;
  }
  return total;
}

std::vector<TileXY> TileIndex(const _FRECT& lonLat, int z) {
  std::vector<TileXY> tiles;
  const TileRange r = TileRangeFor(lonLat, z);
  // x1 and y1 are one past the last tile the rectangle touches.
  const int64_t world = int64_t(1) << z;
  for (int64_t ty = std::max<int64_t>(r.y0, 0); ty < r.y1 && ty < world; ++ty)
    for (int64_t tx = std::max<int64_t>(r.x0, 0); tx < r.x1 && tx < world; ++tx)
      tiles.push_back(TileXY{int(tx), int(ty)});
  return tiles;
}

KwString TileFilePath(const KwString& root, int z, int x, int y) {
  return KwFormat(u"%s%d/%d/%d.png", root, z, x, y);
}

bool TileOptimizerAvailable() { return PngOptimizer().ProgramFound != 0; }

TileZoomResult ExportTileZoom(VltMgr& project, int z, const TileExportSettings& settings, KwProgress* progress) {
  TileZoomResult result;
  VltTileRenderer renderer(project, settings.fill);
  if (!renderer.IsReady()) {
    result.failed = true;
    result.log = renderer.Error();
    return result;
  }
  std::unique_ptr<PngOptimizer> optimizer;
  if (settings.optimize) {
    optimizer = std::make_unique<PngOptimizer>();
    if (!optimizer->ProgramFound) optimizer.reset();
  }
  const double scale = TileScaleForZoom(z);
  const std::vector<TileXY> tiles = TileIndex(settings.rect, z);
  const int64_t n = int64_t(tiles.size());
  for (int64_t k = 0; k < n; ++k) {
    if (progress && progress->SetPos(k, n)) {
      result.cancelled = true;
      break;
    }
    const TileXY t = tiles[size_t(k)];
    std::vector<uint8_t> background;
    if (settings.background) background = settings.background(z, t.x, t.y);
    TileImage image;
    if (!renderer.Render(t.x, t.y, z, scale, settings.dpi, background.empty() ? nullptr : &background, image)) {
      result.log += KwFormat(u"ZOOM:%d  %07d%07d  タイル画像(%d X %d)生成失敗\r\n", z, t.x, t.y, kTileSize, kTileSize);
      continue;
    }
    if (image.IsBlank()) continue;
    const KwString folder = KwFormat(u"%s%d/%d", settings.root, z, t.x);
    const KwString path = TileFilePath(settings.root, z, t.x, t.y);
    std::vector<uint8_t> png;
    const KitPngResolution resolution{settings.dpi / 0.0254, settings.dpi / 0.0254, 1};  // pixels a metre
    bool ok = KitWritePng(image.ToPackedDib(settings.dpi), 0, resolution, png) == kKitOk;
    if (ok) ok = KwCreateDirectories(folder);
    // The tile is written beside its place and moved in whole.
    if (ok)
      ok = KwWriteFileReplacing(path, [&](KwFile& file) {
             file.Write(png.data(), uint32_t(png.size()));
             return true;
           }) == 1;
    if (!ok) {
      result.log += KwFormat(u"ZOOM:%d  タイル画像保存失敗(%s)\r\n", z, path);
      continue;
    }
    if (optimizer) optimizer->Optimize(path, PngOptimizer::kWait);
    result.files.push_back(path);
    ++result.written;
  }
  return result;
}
