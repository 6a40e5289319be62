#pragma once
// How the web map step asks a WMS server for the view: the pixel size of the request and
// its pieces when the view is larger than one request may be.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"

// The request's size for a view of W x H pixels: with `aspect`, the side across the
// request box's longer direction follows the box's shape.
void WmsRequestSize(int32_t W, int32_t H, const _FRECT& box, int32_t aspect, int32_t& width, int32_t& height);

struct WmsPiece {
  _FRECT box;
  int32_t width = 0, height = 0;
};
// The pieces of a W x H request of `box`, at most `maxPixels` each way, row by row from
// the box's minimum y; one piece when it fits.
std::vector<WmsPiece> WmsSplitRequest(const _FRECT& box, int32_t W, int32_t H, int32_t maxPixels);
