#include "app/tiles/TileDownloadCore.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/KwProgress.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"

bool TileRangeOf(const _FRECT& area, int z, TileRange& out) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (!LonLatToTile(area.minx, area.miny, z, &ax, &ay) || !LonLatToTile(area.maxx, area.maxy, z, &bx, &by))
    return false;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  out.x0 = int64_t(std::floor(ax));
  out.x1 = int64_t(std::floor(bx)) + 1;
  out.y0 = int64_t(std::floor(ay));
  out.y1 = int64_t(std::floor(by)) + 1;
  return true;
}

int32_t TileHttpDownload(const KwString& url, CFile& file) {
  // CJHttpGet answers 0 for anything but http and https without sending a request.
  return CJHttpGet(url, &file) == 200 ? 1 : 0;
}

int32_t TileProgressStep(uint64_t done, uint64_t total, int zoom, KwProgress* progress) {
  if (!progress) return 0;
  progress->SetStatusText(KwFormat(u"Tile[%I64d/%I64d] Zoom %2d 処理中...　", int64_t(done), int64_t(total), zoom));
  const double ratio = total > 0 ? double(done) / double(total) : 0.0;
  if (progress->SetRatio(ratio) != 0) progress->SetCancelFlag(1);
  return progress->GetCancelFlag() != 0 ? 1 : 0;
}

bool TilePassWord(int32_t mapWord, int pass, int32_t& word) {
  if (pass == 0) {
    word = mapWord;
    return true;
  }
  const int32_t low = mapWord & 0xFF;
  if (!(mapWord & 0x10000000) || low < 2 || low > 4) return false;
  word = (mapWord & ~0xFF) | 1;
  return true;
}

bool ZoomBandTileUrl(VltCJBK& layer, int64_t x, int64_t y, int z, int32_t word, int32_t bandWord, KwString& url,
                     KwString& mapId, KwString& ext) {
  KwString tail;
  const int kind = layer.GetXyzTileName(int(x), int(y), z, &tail, &mapId, &ext, word, bandWord);
  if (kind < 1 || mapId.empty()) return false;
  url = CJBKGetUrlBase(kind, nullptr) + tail;
  return true;
}

KwString WithTrailingSeparator(const KwString& folder) {
  if (folder.empty() || folder.back() == u'/') return folder;
  return folder + u'/';
}

bool IsJpegPath(const KwString& path) {
  return path.size() >= 4 && KwAsciiEqualNoCase(KwStringView(path).substr(path.size() - 4), u".jpg");
}

namespace {

// Hands finished requests to `done` while `more` holds; when none is finished it returns
// once nothing runs or `idleEnough` holds, else naps `napMs`.
void PollFinishedTiles(VltCJBK& layer, int32_t& pending, const std::function<void(CJTileRequest&)>& done,
                       const std::function<bool()>& more, const std::function<bool()>& idleEnough, int napMs) {
  while (more()) {
    CJTileRequest request;
    int32_t running = 0;
    if (layer.GetFinishedDownload(request, running)) {
      --pending;
      done(request);
      continue;
    }
    if (running < 1 || idleEnough()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(napMs));
  }
}

}  // namespace

void CollectFinishedTiles(VltCJBK& layer, int32_t threads, int32_t& pending,
                          const std::function<void(CJTileRequest&)>& done) {
  PollFinishedTiles(
      layer, pending, done, [&] { return pending > 0; }, [&] { return pending < threads; }, 10);
}

void DrainFinishedTiles(VltCJBK& layer, int32_t& pending, const std::function<void(CJTileRequest&)>& done) {
  PollFinishedTiles(
      layer, pending, done, [&] { return layer.GetPendingCount() > 0; }, [] { return false; }, 100);
}
