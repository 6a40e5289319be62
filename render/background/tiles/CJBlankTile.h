#pragma once
// The built-in blank tile ("BLANKTILE" of type "IMAGEPNG"): a white 256 x 256 tile marked
// NODATA, drawn where the tile server says a tile does not exist.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

// The named "IMAGEPNG" resource of the current Runtime's resource modules, decoded into
// `out`; `out` is empty when there is no such resource or it does not decode.
std::vector<uint8_t>& CJLoadPngResource(std::vector<uint8_t>& out, KwStringView name);
