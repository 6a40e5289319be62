#pragma once
// The values the painter's image drawer shares with its callers: the palette edit of a
// picture, the visible part of an image, the draw modes and the drawer's flags.
#include <array>
#include <cstdint>

#include "platform/KwRecords.h"

// Recolouring of a palette image (at most 8 bits per pixel). Indices with any bit of
// `hideMask` set show the colour of the index with those bits cleared; with bit R of
// `planeMask` set, the colour-table entries 2^R to 2^(R+1) - 1 take `planeColours[R]`.
struct PaletteEdit {
  uint8_t hideMask = 0;
  uint8_t planeMask = 0;
  std::array<COLORREF, 8> planeColours{};
};

// The visible part of an image, in image pixel coordinates (x to the right, y down from
// the top edge).
struct ImageSourceRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// How an image meets what lies below it.
enum ImageDrawMode : int32_t {
  kImageOpaque = 0,
  kImageAlpha = 1,     // blended with the given alpha (also any value other than 0, 2 and 3)
  kImageMultiply = 2,  // multiplied into the map; white leaves it unchanged
  kImageFaded = 3,     // faded toward white by the alpha, then drawn opaque
};

// Flags of VltPaint::DrawDib (DrawDibRotated knows the first two).
enum : uint32_t {
  kDrawDibNearest = 0x20,        // the anti-aliased path samples the nearest pixel
  kDrawDibOwnAlpha = 0x200,      // a 32-bit image drawn by the 32-bit drawer, never the anti-aliased path
  kDrawDibLatitudeRows = 0x100,  // rows equally spaced in latitude (reprojected on Web Mercator views)
  kDrawDibMercatorRows = 0x400,  // rows equally spaced in Web Mercator y (reprojected on other views)
  kDrawDibOutline = 0x1000,      // a selection outline round the image afterwards
};

// Bits of the transparency argument: a tolerant key carries its tolerance (0-63, in tens
// of colour levels) in the low six bits.
constexpr int32_t kTransparencyTolerant = 0x40;

// Options of VltPaint::PlaceImageByRect and PlaceImageByPoints.
enum : uint32_t {
  kPlaceAffineCentre = 1,  // device points by the view's affine matrix, not its projection
  kPlaceGrownClip = 2,     // the clip rectangle enlarged 1.2 times about its centre
};

// Options of VltPaint::DrawMetafile.
enum : uint32_t {
  kMetafileMayUseGdiPlus = 1,
  kMetafileClearBackground = 2,  // the picture's area filled with the map background first
  kMetafileForceGdiPlus = 4,     // the anti-aliased path even when images may not use it
};

// True for the headers the drawers accept: 40 bytes, 1 to 1,000,000 pixels wide and
// high (bottom-up rows).
bool IsDrawableDibHeader(const BITMAPINFOHEADER& header);
