#pragma once
// The sample layout of a TIFF page and the conversion of its decoded rows into the rows
// of a packed DIB (blue-green-red order, palette indices packed most significant first).
#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"

namespace tiffpx {

struct Layout {
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = 1, compression = 1, planar = 1, sampleFormat = 0, extra = 0;
  uint32_t rowsPerStrip = 0;
  bool tiled = false;
  uint32_t tileWidth = 0, tileLength = 0;
  int bits = 1;          // the image's bits per pixel
  bool packed12 = false;  // three 12-bit samples per pixel
  bool rgba = false;      // decoded through libtiff's RGBA reader
  float xres = 72;
  uint64_t srcRowBytes = 0;  // a decoded row of the page (one band row)
  uint32_t bandRows = 0;     // rows per strip or tile length
};

// The image bit count of BitsPerSample b and SamplesPerPixel s (steps 1 and 2).
int BitCount(int b, int s);
// A bits-per-pixel product raised to 1, 4, 8, 16, 24 (up to 31) or 32; above 32 as it is.
int RoundBitCount(int raw);
// Reads the page's tags into `l`. False when width or height is missing or the page is
// not one this reader can lay out.
bool ReadLayout(TIFF* tif, Layout& l);
// The colour table of a page of 8 bits or less per pixel (entries filled as the page's
// photometric interpretation says); false when the page has no table of its own.
bool ColorTable(TIFF* tif, const Layout& l, RGBQUAD* table, int entries);
// A decoded page row into a DIB row of l.bits per pixel.
void ConvertRow(const uint8_t* src, uint8_t* dst, const Layout& l);
// A row of libtiff's RGBA values (red in the lowest byte) into a DIB row.
void ConvertRgbaRow(const uint32_t* src, uint8_t* dst, uint32_t width, int bits);

}  // namespace tiffpx
