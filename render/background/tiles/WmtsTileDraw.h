#pragma once
// What the WMTS drawers of steps 41 and 43 share: one tile of a client drawn at its own
// coordinates, and the limit on how many tiles one client may fetch for a view.
#include <cstdint>

#include "foundation/KwTypes.h"

class VltImage;
class VltPaint;
class VltWMTSclient;

// Views needing more tiles than this from one client draw nothing of it.
inline constexpr double kWmtsMaxTiles = 65536;

// The tile (georeferenced by the client) drawn with the client's transparency (the tile's
// own transparent colour when the client sets none), draw mode and alpha, its corners moved
// by `offset`; then handed back to the client. The painter's coordinate conversion is left
// on the tile's system: the caller restores the view transform.
void DrawWmtsTile(VltPaint& paint, VltWMTSclient& client, VltImage* tile, const _FPOINT& offset, uint32_t flags);

// The fractional tile range of a box at a matrix: false when the client cannot place it.
struct WmtsTileRange {
  double c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  double Count() const { return (c1 - c0) * (r0 - r1); }
};
bool WmtsRangeOf(VltWMTSclient& client, const _FRECT& box, int32_t matrix, WmtsTileRange& out);
