#pragma once
// What the Web Mercator tile grids share: the view in longitude and latitude with the
// zoom chosen for it, the tile root, the limits read from the settings, and the tile's
// corners.
#include <algorithm>
#include <cstdint>

#include "foundation/KwTypes.h"
#include "online/tiles/CJTileMath.h"
#include "platform/KwString.h"
#include "render/paint/VltPaint.h"

class VltCJBK;

inline constexpr int32_t kCJTilePixels = 256;
inline constexpr int32_t kCJMaxTileSpan = 1000;  // columns or rows of one drawing
inline constexpr uint32_t kCJWebMercatorTile = 0x401;
inline constexpr COLORREF kCJWhite = 0xFFFFFF;

struct CJWebTileView {
  KwString root;  // the tile root, ending with "/"
  bool offline = false;
  bool webMercator = false;  // the view itself is drawn in Web Mercator
  int32_t grid = 0;          // "CJTILE"/"GRID": outline every tile
  int32_t oneZoom = 18;      // "CJTILE"/"CJBKOneZOOM" (0 for a view in degrees)
  int64_t maxBytes = 0;      // "SystemEnvMgr"/"CJMaxDib" in bytes
  _FRECT extent{};           // the device rectangle in longitude and latitude
  int32_t zoom = -1;
};

// The lon/lat corners of tile (x, y) at z: bottom-left, top-left, top-right, bottom-right.
inline void CJTileCorners(int32_t x, int32_t y, int32_t z, _FPOINT out[4]) {
  _FRECT r{};
  TileToLonLatRect(x, y, z, &r);
  out[0] = {r.minx, r.miny, 0};
  out[1] = {r.minx, r.maxy, 0};
  out[2] = {r.maxx, r.maxy, 0};
  out[3] = {r.maxx, r.miny, 0};
}

// The corners of the tile range x0..x1 - 1, y0..y1 - 1 at z (order as CJTileCorners).
inline void CJTileRangeCorners(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, _FPOINT out[4]) {
  _FPOINT a[4], b[4];
  CJTileCorners(x0, y0, z, a);
  CJTileCorners(x1, y1, z, b);
  out[0] = {a[0].x, b[1].y, 0};
  out[1] = {a[0].x, a[1].y, 0};
  out[2] = {b[0].x, a[1].y, 0};
  out[3] = {b[0].x, b[1].y, 0};
}

// The bounding box in world coordinates of the painter's device rectangle.
inline _FRECT CJDeviceExtent(VltPaint& paint) {
  const _FRECT& d = paint.GetDeviceRect();
  _FRECT extent{1e300, 1e300, -1e300, -1e300};
  const _FPOINT device[4] = {{d.minx, d.miny, 0}, {d.minx, d.maxy, 0}, {d.maxx, d.maxy, 0}, {d.maxx, d.miny, 0}};
  for (const _FPOINT& p : device) {
    _FPOINT w;
    paint.DeviceToWorld(p, w);
    extent.minx = std::min(extent.minx, w.x), extent.maxx = std::max(extent.maxx, w.x);
    extent.miny = std::min(extent.miny, w.y), extent.maxy = std::max(extent.maxy, w.y);
  }
  return extent;
}

// Puts the view transform back on every way out.
struct CJViewRestore {
  VltPaint& paint;
  ~CJViewRestore() { paint.RestoreViewTransform(); }
};

// The tile layer's own scale range, tested with the painter's scale control on whatever
// the painter's switch says.
bool CJTileLayerInScale(VltPaint& paint, const VltCJBK& layer);

// The cache folder of a combined map's id: the id without a "-" and positive number at its
// end ("std-6" gives "std").
KwString CJCombinedMapFolder(const KwString& id);

// Where a map-set tile lies in a local tile folder: "latest", the zoom, then six folders of
// digit pairs (one digit of the column and one of the row each), then the tile name. With
// `rootIsFolder` the map code is left out and the folders start right under the root.
KwString CJMapSetLocalPath(const KwString& root, const KwString& code, int32_t zoom, const KwString& name,
                           bool rootIsFolder);

// Visits the tiles of columns x0 to x1 - 1 and rows y0 to y1 - 1, row by row, until the
// painter reports a cancel.
template <class Visit>
void CJForEachTile(VltPaint& paint, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      if (paint.CheckCancel()) return;
      visit(x, y);
    }
}
