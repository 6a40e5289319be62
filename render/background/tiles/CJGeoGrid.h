#pragma once
// The geometry and naming of the geographic tile grid: cells of 7.5 x step arc-seconds
// (3 at step 0), 300 pixels wide, each row as high as its south edge's cosine makes it.
#include <cstdint>

#include "platform/KwString.h"

// The cell size of a step in arc-seconds.
double CJGeoCellSeconds(int32_t step);
// The west (or south) edge of column (or row) `index` in hundredths of an arc-second.
int32_t CJGeoCellCode(int32_t index, int32_t step);
// The pixel height of row `row`: 300 over the cosine of its south edge, truncated.
int32_t CJGeoRowHeight(int32_t row, int32_t step);
// The cache file name of a tile: the SHA-1 of its plain path's UTF-16 code units (low byte
// first) in 40 lower-case hexadecimal digits; empty when the digest fails.
KwString CJGeoCacheName(KwStringView plainPath);
