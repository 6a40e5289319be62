#pragma once
// Pixels of 16 bits per sample made into 8 bits: the value rules and the row conversion
// behind the two reductions of 16-bit DIBs (the kit's, after a file is read, and the image
// code's DibNormalize16Bit).
#include <cstdint>

#include "graphics/KwDib.h"

// How one 16-bit sample becomes 8 bits.
struct SampleRule {
  enum Kind { kShift, kScale, kStretch };
  Kind kind = kShift;
  int shift = 8;        // kShift: right shift, the result cut to 8 bits
  uint32_t low = 0;     // kStretch: the smallest sample
  uint32_t high = 1;    // kScale, kStretch: the largest sample

  uint8_t operator()(uint32_t v) const {
    switch (kind) {
      case kScale: return uint8_t(v * 255 / high);
      case kStretch: return uint8_t(int((double(v) - low) * 255 / (double(high) - low)));
      default: return uint8_t(v >> shift);
    }
  }
};

// The smallest (from 0xFFFF) and largest (from 1) sample of a 16-, 48- or 64-bit DIB's
// pixels; for 48 and 64 bits only the three colour samples of each pixel count.
void ScanSamples(const PackedDib& dib, uint32_t& low, uint32_t& high);

// Converts one row of `width` pixels of `bits` (16, 48, 64) into 8-bit grey or 24-bit
// blue, green, red bytes. `swap` takes samples 0, 1, 2 as red, green, blue (else blue,
// green, red). `out` may be `in` or lie before it in the same block: each pixel is read
// before its bytes are written.
void ReduceRow(const uint8_t* in, uint8_t* out, int32_t width, int bits, const SampleRule& rule, bool swap);

// Writes the 40 header bytes of a DIB (which holds at least 40 bytes).
void KitWriteHeader(PackedDib& dib, const BITMAPINFOHEADER& header);

// The 256 grey entries (i, i, i, 0) of an 8-bit grey table.
void WriteGreyTable(uint8_t* table);
