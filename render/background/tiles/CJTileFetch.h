#pragma once
// How every web tile grid gets one tile: from the memory tile cache or the cache file,
// else by a download made at once on the painter's thread or queued on the tile layer's
// pool and collected by the drain after the grid has been walked. What a grid does with a
// tile is its placing action; the grids' differences are the traits below.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class VltCJBK;
class VltPaint;

struct CJGridTraits {
  int32_t cacheCheckOnline = 1, cacheCheckOffline = 1;  // LoadCachedTile flags
  bool blankOn404 = false;        // a 404 gives the blank tile instead of a failure
  bool countFailures = false;     // failed statuses go to the painter's tally
  bool logSingleStatus = true;    // "_HttpRead [%s][%d] failed." instead of "_HttpRead [%s] failed."
  bool queuedNeeds200 = false;    // a finished download counts only with 200 (or 404) and a body
  bool logQueuedBytes = false;    // "_HttpRead [%s][%d] %d bytes failed."
  bool drainStopsOnEscape = false;
  bool queuedLengthTested = true;  // with queuedNeeds200: a 200 counts only with a body
  uint32_t decodeRetryMs = 0;      // a queued tile that does not decode is tried once more after this
  bool applyEffects = true;        // the tile layer's colour effects are applied to each tile
  bool missingOn404 = false;       // a 404 marks the path known missing in the memory cache
  bool skipKnownMissing = false;   // a path known missing is not requested again
  bool logFailures = true;         // failed downloads are logged
  bool countQueuedOnly = false;    // with countFailures: only queued downloads are counted
};
// The geographic grid, the map-set tiles and the zoom-band tiles.
extern const CJGridTraits kCJGeoGridTraits;
extern const CJGridTraits kCJMapSetTraits;
extern const CJGridTraits kCJZoomBandTraits;
extern const CJGridTraits kCJCombinedMapTraits;
// The user's URL-template tile layers.
extern const CJGridTraits kCJUrlTileTraits;

// A tile handed to the grid's placing action.
struct CJPlacedTile {
  const std::vector<uint8_t>* drawn = nullptr;  // what to draw: the blank tile, the tile, or
  std::shared_ptr<std::vector<uint8_t>> copy;   //   this colour-effect copy (when not null)
  const std::vector<uint8_t>* tile = nullptr;   // the tile as loaded (null for the blank tile)
  bool blank = false;
  bool fromCache = false;
  int32_t tag[4] = {0, 0, 0, 0};  // column, row, the grid's third value, 1 for JPEG
};
using CJPlaceTile = std::function<void(const CJPlacedTile&)>;

class CJTileFetch {
 public:
  // `blank`: the blank tile of the drawing (may be empty: nothing stands for a 404).
  CJTileFetch(VltPaint& paint, VltCJBK& layer, const CJGridTraits& traits, const std::vector<uint8_t>& blank);

  // Downloads are queued (true) or made at once.
  void SetQueued(bool queued) { m_queued = queued; }
  bool IsQueued() const { return m_queued; }
  // Whether the tiles come from a local folder (no download): 1 or 0; -1, the default,
  // follows the tile layer's local mode.
  void SetLocal(int32_t local) { m_local = local; }

  // One tile: its cache file `path`, extension `ext` (".jpg" in any case decodes as JPEG),
  // the URL made by `url` when a download is needed, and the column, row and third value.
  // True when a tile was placed; `downloadFailed` (when given) is set when a download made
  // at once failed.
  bool Fetch(const KwString& path, const KwString& ext, const std::function<KwString()>& url, int32_t column,
             int32_t row, int32_t third, const CJPlaceTile& place, bool* downloadFailed = nullptr);
  // Collects the queued downloads, placing each tile that arrived; then ends the batch.
  void Drain(const CJPlaceTile& place);

 private:
  void Place(const std::vector<uint8_t>* tile, bool blank, bool fromCache, const int32_t tags[4],
             const CJPlaceTile& place);
  const std::vector<uint8_t>* DecodeFresh(const KwString& path, bool jpeg);

  VltPaint& m_paint;
  VltCJBK& m_layer;
  const CJGridTraits& m_traits;
  const std::vector<uint8_t>& m_blank;
  bool m_queued = false;
  int32_t m_local = -1;
};

// ".jpg" without regard to case.
bool CJIsJpegExtension(KwStringView ext);
