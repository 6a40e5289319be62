#pragma once
// JPEG 2000 files of 24-bit pictures through openjpeg.
#include <cstdint>
#include <vector>

#include "graphics/KwDib.h"

// Encodes a 24-bit DIB at the compression ratio (below 1: lossless) as a JP2 file (`jp2`)
// or a bare codestream; 0 with `out` filled, else a kit error.
int32_t KitWriteJ2k(const PackedDib& dib, int32_t ratio, bool jp2, std::vector<uint8_t>& out);
