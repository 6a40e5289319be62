#pragma once
// Pictures in memory, as image bodies store them: JPEG (written and read), JPEG XR (written
// and read) and PNG (read, for older bodies).
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/KwDib.h"

class KwProgress;

// JPEG modes (the low two bits of an image's JpegMode).
enum : int32_t {
  kKitJpegBaseline = 0,             // baseline, 4:2:0 chroma
  kKitJpegProgressive = 1,          // progressive, 4:2:0 chroma
  kKitJpegBaseline444 = 2,          // baseline, full chroma
  kKitJpegProgressive444 = 3,       // progressive, full chroma
};

// Encodes a 24- or 32-bit DIB, or an 8-bit one whose table is grey (as grey levels), with
// quality 0..100 and the mode (AND 3). 0 with `out` filled, else a kit error. The progress
// object hears the rows; an encode is not stopped half-way.
int32_t KitJpegEncode(const PackedDib& dib, int32_t quality, int32_t mode, KwProgress* progress,
                      std::vector<uint8_t>& out);
// Decodes JPEG bytes into a 24-bit DIB (8-bit with a grey table for grey pictures). 0 with
// `out` filled, else a kit error (kKitErrCancelled when the progress object stopped it).
int32_t KitJpegDecode(std::span<const uint8_t> bytes, KwProgress* progress, PackedDib& out);

// PNG bytes into a DIB; 0 or a kit error.
int32_t KitPngDecode(std::span<const uint8_t> bytes, PackedDib& out);
// JPEG XR of a 24- or 32-bit DIB with quality 0..1 (1 lossless); 0 or a kit error.
int32_t KitJpegXrEncode(const PackedDib& dib, double quality, std::vector<uint8_t>& out);
// JPEG XR bytes into a 24-bit DIB; 0 or a kit error.
int32_t KitJpegXrDecode(std::span<const uint8_t> bytes, PackedDib& out);

// A one-bit DIB as a CCITT group 4 TIFF file image (white where the table says white); 0
// or a kit error.
int32_t KitTiffG4Encode(const PackedDib& dib, std::vector<uint8_t>& out);
