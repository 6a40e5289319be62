#pragma once
// Conversions between the rectangle forms of views and frames.
#include "foundation/KwTypes.h"

struct VltViewRect {
  // The unrotated rectangle of an extent: centre in the middle, width max x - min x and
  // height max y - min y (negative for an inverted extent, which is kept as it is).
  static void FromExtent(_ROTRECT& out, const _FRECT& extent) {
    out.cx = (extent.minx + extent.maxx) / 2;
    out.cy = (extent.miny + extent.maxy) / 2;
    out.width = extent.maxx - extent.minx;
    out.height = extent.maxy - extent.miny;
    out.angle = 0;
  }
};
