#pragma once
// Histogram equalisation of a packed device-independent bitmap in place: the 40-byte header,
// biClrUsed colour-table entries, then the rows (padded to 4 bytes). An 8-bit image has its
// pixel values equalised (the colour table stays); a 24-bit image has each of its three
// channels equalised with its own histogram. The row order (bottom-up or top-down) does not
// matter.
#include <cstddef>
#include <cstdint>

#include "graphics/KwDib.h"

// 1 when done; 0 for a null or short block, a header other than the 40-byte form, a bit
// depth other than 8 and 24, a negative width, or a colour table or rows that reach past
// the block (the last error says which).
int EqualizeDib(uint8_t* dib, size_t size);
inline int EqualizeDib(PackedDib* dib) { return dib ? EqualizeDib(dib->data(), dib->size()) : EqualizeDib(nullptr, 0); }
