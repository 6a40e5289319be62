#pragma once
// The image kit: the codecs and sample conversions the raster images stand on, with the
// error numbers the image code turns into its own status codes. It grows with the image
// code (files, colour reduction, resampling); every call takes its progress object as an
// argument, so coding calls may run side by side.
#include <cstdint>

#include "graphics/KwDib.h"

class KwProgress;

// Error numbers of the kit's calls (0 success).
enum KitError : int32_t {
  kKitOk = 0,
  kKitErrBadData = -1,      // the data is broken or of a kind the kit does not read
  kKitErrWrite = -3,        // a write failed
  kKitErrOpen = -4,         // a file cannot be opened
  kKitErrCreate = -10,      // a file cannot be created
  kKitErrUnsupported = -11, // a format or depth the kit does not handle
  kKitErrNoMemory = -14,    // too little memory for the picture
  kKitErrCancelled = -60,   // the progress object stopped the call
  kKitErrUnknown = -999,    // any other failure
};

// The program's status code of a kit error: -999 gives 1011; -38, -24, -23, -22, -21, -20
// and -14 give 90 (no memory); -11 gives 1009; -10 gives 101; -4 gives 100; -3 gives 103;
// a cancel gives 9; every other number 1003.
int32_t KitErrorToCode(int32_t kitError);

// How the kit reports to a progress object: a = -1 asks for the step mask of b items,
// otherwise SetPos(a, b) whose nonzero answer asks the kit to stop. 0 without a progress
// object.
int32_t KitProgressCallback(KwProgress* progress, int32_t a, int32_t b);

// A picture as the kit hands it over after reading a file.
struct KitImage {
  PackedDib dib;
};

// Flags of KitImageReduceSamples.
enum : int32_t {
  kKitReduceKeep = 0x1,      // return the DIB unchanged
  kKitReduceScale = 0x2,     // scale by the largest sample
  kKitReduceContrast = 0x4,  // stretch the contrast of a converted result
};
// Shift count of KitImageReduceSamples' flags when kKitReduceScale is clear.
constexpr int32_t KitReduceShift(int32_t flags) { return (flags >> 16) & 0xF; }

// Turns the kit image's 16-bit grey DIB into an 8-bit grey one (256-entry grey table), or
// its 48- and 64-bit DIB into a 24-bit one (samples 0, 1, 2 as red, green, blue), and hands
// it over; other depths are handed over unchanged. A cancel through the progress object
// hands the DIB back wholly unconverted.
PackedDib KitImageReduceSamples(KitImage& image, int32_t flags, KwProgress* progress);

// Stretches the levels of an 8-bit (its indices) or 24-bit DIB so that the darkest and
// the brightest sample become 0 and 255; false (nothing changed) for other DIBs.
bool DibAutoContrast(PackedDib& dib);
