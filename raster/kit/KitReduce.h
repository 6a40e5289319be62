#pragma once
// The kit's colour reductions of 24-bit pictures to 8-bit palette pictures: an adaptive
// palette (median cut over a 15-bit histogram) and the fixed 16- and 256-colour palettes,
// with ordered dithering or error diffusion. Each takes its progress object per call.
#include <cstdint>

#include "graphics/KwDib.h"

class KwProgress;

// Pixel assignment of the adaptive reduction: each pixel the nearest palette colour, or
// the nearest after Floyd-Steinberg error diffusion.
enum : int32_t { kKitAssignNearest = 2, kKitAssignDiffuse = 3 };

// An 8-bit DIB with a 256-entry table of which the first `colours` (2 to 256) entries are
// the adaptive palette of the 24-bit source. kKitOk, kKitErrUnsupported for another depth
// or count, kKitErrNoMemory, kKitErrCancelled.
int32_t KitReduceAdaptive(const gfx::DibView& source, int32_t colours, int32_t mode, PackedDib& out,
                          KwProgress* progress);

// The fixed palettes: the 16 colours of the standard 4-bit display table (type 4), or a
// 6 x 6 x 6 colour cube followed by 40 greys (type 8). Table of 256 entries, of which the
// first 16 or all are used.
int32_t KitFixedPaletteReduce(const gfx::DibView& source, int32_t type, bool diffuse, PackedDib& out,
                              KwProgress* progress);

// Cuts an 8-bit or smaller DIB's colour table to `count` entries, moving the rows down
// over the dropped entries. False (unchanged) when the table is already no longer.
bool DibShrinkPalette(PackedDib& dib, uint32_t count);
