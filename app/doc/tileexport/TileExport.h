#pragma once
// The tile export: writes a project as a tree of XYZ web-map tiles "z/x/y.png" (256 x 256
// RGBA) under a root folder for a longitude/latitude rectangle and a set of zoom levels.
// No window code: the command (TileExportCommand.cpp) asks, shows progress and reports.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class KwProgress;
class VltMgr;

inline constexpr uint64_t kTileExportLimit = 1000000;
inline constexpr int kTileExportMinZoom = 2;
inline constexpr int kTileExportMaxZoom = 18;

// The tiles a rectangle touches at zoom z, counted as the estimate counts them: columns
// x0..x1-1 and rows y0..y1-1 with x1 = floor(max) + 1 (a maximum exactly on a border counts
// one more column). Numbers may be negative or past the world; the export skips those.
struct TileRange {
  int z = 0;
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int64_t Count() const { return (x1 - x0) * (y1 - y0); }
};
TileRange TileRangeFor(const _FRECT& lonLat, int z);

// The estimated tiles of the zooms of the mask (bit k: zoom k + 2), summed in ascending
// zoom order; the sum stops as soon as it exceeds the limit. `perZoom` (optional) gets the
// count of each zoom summed.
uint64_t EstimateTileCount(const _FRECT& lonLat, uint32_t zoomMask, std::vector<std::pair<int, int64_t>>* perZoom);

// The tiles of one zoom that exist: the range without negative numbers or numbers past
// the world, row by row from the north.
struct TileXY {
  int x = 0, y = 0;
};
std::vector<TileXY> TileIndex(const _FRECT& lonLat, int z);

// The file of tile (z, x, y) under the root (which ends with a separator): "root/z/x/y.png".
KwString TileFilePath(const KwString& root, int z, int x, int y);

struct TileExportSettings {
  KwString root;         // ends with a separator
  _FRECT rect{};         // longitude/latitude
  int dpi = 96;
  int fill = 0;  // polygon fill choice: 0 as set, 1..6 a hatch (VltTileRenderer)
  // The optimiser pass over every written file (optipng); false skips it.
  bool optimize = true;
  // The background tile under tile (z, x, y) as a packed 32-bit DIB; empty for none.
  std::function<std::vector<uint8_t>(int z, int x, int y)> background;
};

// What one zoom level did.
struct TileZoomResult {
  int32_t written = 0;
  bool cancelled = false;
  bool failed = false;          // the project cannot be drawn as tiles (reason in `log`)
  KwString log;                 // failure lines of this zoom
  std::vector<KwString> files;  // every tile file written
};

// Draws and writes every tile of one zoom. Blank tiles are not written; each file is
// written beside its place and moved in when complete, so a cancelled or failed export
// leaves every tile complete or absent. The progress hears (k, n) per tile and stops the
// loop with a nonzero answer.
TileZoomResult ExportTileZoom(VltMgr& project, int z, const TileExportSettings& settings, KwProgress* progress);

// Whether the optimiser program is installed (the dialog says so when it is not).
bool TileOptimizerAvailable();
