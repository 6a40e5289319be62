#pragma once
// The kit's resampling of 8- and 24-bit pictures into a prepared destination DIB of the
// same depth: 24-bit pixels are area averages of the source pixels each covers, 8-bit
// (palette) pixels take the source pixel at the centre of their area, as indexes cannot
// be averaged. The progress object is the call's own.
#include <cstdint>

#include "graphics/KwDib.h"

class KwProgress;

// kKitOk; kKitErrUnsupported for other depths or a malformed destination;
// kKitErrCancelled when the progress object stops it (the destination is then partly
// written).
int32_t KitResampleArea(const gfx::DibView& source, PackedDib& destination, KwProgress* progress);
