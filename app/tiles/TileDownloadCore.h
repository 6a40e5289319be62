#pragma once
// What the tile download commands share: the tile range of an area at a zoom, the
// synchronous fetch of one tile into an open file, the progress step with its status text,
// the thread count and the zoom-band passes. The downloads run on the main thread inside
// a progress object and are polled for cancel after every tenth tile and every row.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CFile;
class KwProgress;
class VltCJBK;

// Tiles x0..x1-1, y0..y1-1 of one zoom.
struct TileRange {
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  uint64_t Count() const { return uint64_t(x1 - x0) * uint64_t(y1 - y0); }
  int64_t Width() const { return x1 - x0; }
  int64_t Height() const { return y1 - y0; }
};
// The tiles that cover the longitude/latitude rectangle (corners in any order) at zoom z:
// per axis floor of the smaller coordinate to floor of the larger plus one, so an area
// that crosses a tile edge by a hair counts both tiles. False for a zoom outside 0 to 26.
bool TileRangeOf(const _FRECT& area, int z, TileRange& out);

// Fetches the URL into the open file: 1 when the server answered 200 (the body written),
// else 0 (only http and https are tried).
int32_t TileHttpDownload(const KwString& url, CFile& file);

// "Tile[done/total] Zoom z 処理中..." to the progress object's text pane and the ratio to
// its bar; 1 when the run is cancelled (also when the progress was cancelled earlier).
int32_t TileProgressStep(uint64_t done, uint64_t total, int zoom, KwProgress* progress);

// The map word of pass 0 or 1 of the zoom-band source: pass 0 the word itself; pass 1
// only for a 2012 word (flag 0x10000000) whose low byte is 2, 3 or 4, with the low byte
// replaced by 1. False when the pass does not run.
bool TilePassWord(int32_t mapWord, int pass, int32_t& word);

// A tile's URL, map id and extension (with its dot) from the layer's zoom-band naming;
// false when the layer names no map for the tile.
bool ZoomBandTileUrl(VltCJBK& layer, int64_t x, int64_t y, int z, int32_t word, int32_t bandWord, KwString& url,
                     KwString& mapId, KwString& ext);

// A folder text with one trailing separator.
KwString WithTrailingSeparator(const KwString& folder);

// True when the path's extension is ".jpg", case ignored.
bool IsJpegPath(const KwString& path);

struct CJTileRequest;
// The queued-download loop of the commands on the layer's pool. Collect: hands every
// finished request to `done` while requests are pending, returning once fewer than
// `threads` are pending or nothing runs (10 ms naps between polls). Drain: the same until
// the layer holds no request (100 ms naps). `pending` counts the caller's queued requests.
void CollectFinishedTiles(VltCJBK& layer, int32_t threads, int32_t& pending,
                          const std::function<void(CJTileRequest&)>& done);
void DrainFinishedTiles(VltCJBK& layer, int32_t& pending, const std::function<void(CJTileRequest&)>& done);
