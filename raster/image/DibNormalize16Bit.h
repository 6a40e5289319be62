#pragma once
// Sixteen-bit samples of a packed DIB made into 8 bits, in place: 16-bit grey becomes 8-bit
// grey with a 256-entry grey table, 48- and 64-bit colour become 24-bit (the fourth sample
// of 64-bit pixels dropped). The wide-area image sets use it on tiles read from files.
#include <cstdint>

#include "graphics/KwDib.h"

class KwProgress;

// Flags of DibNormalize16Bit.
enum : int32_t {
  kNorm16Scale = 0x1,     // scale by the largest sample
  kNorm16Contrast = 0x2,  // DibAutoContrast on the result
  kNorm16Bgr = 0x4,       // 48/64-bit samples are already blue, green, red (no swap)
  kNorm16Stretch = 0x8,   // stretch the range from the smallest to the largest sample
};

// Converts a 16-, 48- or 64-bit DIB in place (the block is resized; `dib` refers to it
// afterwards). Without kNorm16Scale and kNorm16Stretch 16-bit samples are shifted right
// by sourceBits - 8 and colour samples keep their high byte. False (nothing changed) for
// any other DIB.
bool DibNormalize16Bit(PackedDib& dib, int32_t sourceBits, int32_t flags, KwProgress* progress);
