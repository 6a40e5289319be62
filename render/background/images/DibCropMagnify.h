#pragma once
// Cutting a rectangle out of a packed DIB and enlarging it by a whole factor by repeating
// pixels, so that an image shown strongly magnified keeps hard pixel edges and only its
// visible part is processed. Pixels outside the source take a no-data fill; 8- and 24-bit
// images grow their data by one pixel into that fill on every side.
#include <cstdint>
#include <span>

#include "graphics/KwDib.h"

// The result is w * f by h * f pixels of the source's depth, with its header fields and
// colour table, and two spare rows after the image rows. x0 and y0 count from the left and
// from the first stored row. `rows`: the source's pixel rows when they are not in the
// block itself. Empty for a null or malformed source, an empty result, a rectangle wholly
// right of or above the source, a result above 1 GiB or failed allocation.
PackedDib DibCropMagnify(int x0, int y0, int w, int h, int f, const PackedDib* source,
                         std::span<const uint8_t> rows = {});
