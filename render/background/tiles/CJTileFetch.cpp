#include "render/background/tiles/CJTileFetch.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "online/tiles/CJDownloadQueue.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "render/background/tiles/TileHttpRead.h"
#include "render/paint/VltPaint.h"

const CJGridTraits kCJGeoGridTraits{1, 1, false, false, false, false, false, true};
const CJGridTraits kCJMapSetTraits{1, 0, false, false, true, false, false, false};
const CJGridTraits kCJZoomBandTraits{1, 0, true, true, true, true, true, false};
// A file written by a worker may still be settling when the drain reads it: one retry.
const CJGridTraits kCJCombinedMapTraits{1, 0, true, true, true, true, true, true, false, 1000};
// Tiles the server does not have are remembered, not drawn; nothing is logged, and only
// queued failures are counted.
const CJGridTraits kCJUrlTileTraits{1,     0,    false, true, false, true, false, false,
                                    true,  0,    false, true, true,  false, true};

namespace {

constexpr uint32_t kPollMs = 100;

}  // namespace

bool CJIsJpegExtension(KwStringView ext) {
  return KwAsciiEqualNoCase(ext, u".jpg");
}

CJTileFetch::CJTileFetch(VltPaint& paint, VltCJBK& layer, const CJGridTraits& traits,
                         const std::vector<uint8_t>& blank)
    : m_paint(paint), m_layer(layer), m_traits(traits), m_blank(blank) {}

const std::vector<uint8_t>* CJTileFetch::DecodeFresh(const KwString& path, bool jpeg) {
  std::vector<uint8_t> bytes;
  CJReadTileFile(path, bytes);
  uint32_t word = 0;
  PackedDib dib = bytes.empty() ? PackedDib() : CJDecodeTile(bytes, jpeg, &word);
  if (dib.empty()) return nullptr;
  dib = CJConvertTileDib(std::move(dib), nullptr, nullptr, word);
  auto owned = std::make_unique<CJTileImage>(std::move(dib));
  const CJTileImage* result = owned.get();
  // The memory cache owns the tile from here, replacing what it held for the file.
  CJMemCacheAdd(&m_layer, path, std::move(owned), static_cast<int32_t>(word));
  return CJMemCacheGet() ? result : nullptr;
}

void CJTileFetch::Place(const std::vector<uint8_t>* tile, bool blank, bool fromCache, const int32_t tags[4],
                        const CJPlaceTile& place) {
  CJPlacedTile t;
  t.blank = blank;
  t.fromCache = fromCache;
  for (int i = 0; i < 4; ++i) t.tag[i] = tags[i];
  if (blank) {
    t.drawn = &m_blank;
  } else {
    t.tile = tile;
    int applied = 0;
    std::optional<PackedDib> copy;
    if (m_traits.applyEffects) copy = m_layer.ApplyTileEffects(tile, &applied);
    if (copy) {
      t.copy = std::make_shared<PackedDib>(std::move(*copy));
      t.drawn = t.copy.get();
    } else {
      t.drawn = tile;
    }
  }
  place(t);
}

bool CJTileFetch::Fetch(const KwString& path, const KwString& ext, const std::function<KwString()>& url,
                        int32_t column, int32_t row, int32_t third, const CJPlaceTile& place, bool* downloadFailed) {
  const bool jpeg = CJIsJpegExtension(ext);
  const bool local = m_local >= 0 ? m_local != 0 : m_layer.IsLocalMode() != 0;
  const int32_t tags[4] = {column, row, third, jpeg ? 1 : 0};
  const int32_t check = local ? m_traits.cacheCheckOffline : m_traits.cacheCheckOnline;
  if (const PackedDib* cached = m_layer.LoadCachedTile(path, check, jpeg ? 1 : 0, nullptr)) {
    Place(cached, false, true, tags, place);
    return true;
  }
  if (local) return false;
  if (m_traits.skipKnownMissing && CJMemCacheFind(CJMemCacheGet(), path, nullptr) == CJMissingTile()) return false;
  // The stale or unreadable cache file goes; a download replaces it only when whole.
  KwDeleteFile(path, kKwDeleteOutright);
  const KwString address = url();
  if (address.empty()) return false;
  if (m_queued) {
    m_layer.QueueDownloadToFile(address, path, tags[0], tags[1], tags[2], tags[3]);
    return false;
  }
  int32_t status = 0;
  {
    CJReplacingFile file(path);
    if (!file.IsOpen()) return false;
    status = _HttpRead(address, file, nullptr);
    if (status == 200 && file.GetLength() > 0 && !file.Commit()) return false;
  }
  if (status == 200) {
    const PackedDib* tile = DecodeFresh(path, jpeg);
    if (!tile) return false;
    Place(tile, false, false, tags, place);
    return true;
  }
  if (status == 404 && m_traits.blankOn404) {
    if (m_blank.empty()) return false;
    Place(nullptr, true, false, tags, place);
    return true;
  }
  if (status == 404 && m_traits.missingOn404) CJMemCacheAdd(&m_layer, path, CJMissingTile(), 0);
  if (m_traits.countFailures && !m_traits.countQueuedOnly) m_paint.CountHttpFailure(status);
  KwDeleteFile(path, kKwDeleteOutright);
  if (downloadFailed) *downloadFailed = true;
  if (!m_traits.logFailures) return false;
  if (m_traits.logSingleStatus)
    KwLogPrint(u"_HttpRead [%s][%d] failed.", address, status);
  else
    KwLogPrint(u"_HttpRead [%s] failed.", address);
  return false;
}

void CJTileFetch::Drain(const CJPlaceTile& place) {
  while (m_layer.GetPendingCount() > 0) {
    if (m_traits.drainStopsOnEscape && m_paint.CheckCancel()) break;
    CJTileRequest request;
    int32_t pending = 0;
    if (!m_layer.GetFinishedDownload(request, pending)) {
      if (pending < 1) break;
      m_paint.Pause(kPollMs);
      continue;
    }
    KwString path = request.path;
    uint64_t length = 0;
    if (request.target) {
      if (auto* file = dynamic_cast<CJReplacingFile*>(request.target.get())) path = KwUtf8ToUtf16(file->TargetPath());
      length = request.target->GetLength();
      request.target.reset();
    }
    const int32_t status = request.result;
    const bool counts = m_traits.queuedNeeds200
                            ? (status == 200 && (length > 0 || !m_traits.queuedLengthTested)) || status == 404
                                                : status != 0 && length > 0;
    const int32_t tags[4] = {request.tag1, request.tag2, request.tag3, request.tag4};
    if (counts) {
      if (status == 404 && m_traits.blankOn404) {
        KwDeleteFile(path, kKwDeleteOutright);
        if (!m_blank.empty()) Place(nullptr, true, false, tags, place);
      } else if (status == 404 && m_traits.missingOn404) {
        KwDeleteFile(path, kKwDeleteOutright);
        CJMemCacheAdd(&m_layer, path, CJMissingTile(), 0);
      } else {
        const PackedDib* tile = DecodeFresh(path, request.tag4 == 1);
        if (!tile && m_traits.decodeRetryMs > 0) {
          m_paint.Pause(m_traits.decodeRetryMs);
          tile = DecodeFresh(path, request.tag4 == 1);
        }
        if (tile) Place(tile, false, false, tags, place);
      }
      continue;
    }
    if (m_traits.countFailures) m_paint.CountHttpFailure(status);
    KwDeleteFile(path, kKwDeleteOutright);
    if (!m_traits.logFailures) continue;
    if (m_traits.logQueuedBytes)
      KwLogPrint(u"_HttpRead [%s][%d] %d bytes failed.", request.url, status, int32_t(length));
    else
      KwLogPrint(u"_HttpRead [%s] failed.", request.url);
  }
  m_layer.EndDownloads();
}
