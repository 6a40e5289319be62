#pragma once
// Conversions between longitude/latitude in degrees and the tile numbers of the XYZ (Web
// Mercator) scheme, and the choice of the XYZ zoom for a view. Every caller that draws,
// downloads or exports tiles uses these, so their clamps and roundings are part of the
// interface: two callers must agree on the tiles of one view.
//
// Tile x counts eastward from longitude -180, tile y southward from latitude
// 85.05112877980658; both come back as doubles (integer part the tile, fraction the place
// inside it). 2^z is the integer 1 shifted left by z modulo 32; the conversions are meant
// for zooms 0 to 26.
#include <vector>

#include "foundation/KwTypes.h"

inline constexpr double kCJMaxLatitude = 85.05112877980658;
inline constexpr int kCJMaxTileZoom = 26;

// (lon + 180) / 360 x 2^z, neither clamped nor wrapped.
double TileXFromLon(double lon, int z);
// The row of a latitude (clamped to +-85.05112877980658).
double TileYFromLat(double lat, int z);
// Both of the above; false, with nothing written, for a zoom outside 0 to 26.
bool LonLatToTile(double lon, double lat, int z, double* tx, double* ty);
// Both corners converted and each axis ordered; the result is that of the second corner.
bool LonLatRectToTileRange(const _FRECT& rect, int z, double* minX, double* minY, double* maxX, double* maxY);
// The (west, south, east, north) rectangle of tile (x, y); longitudes are not wrapped, rows
// are clamped to the world. False for a zoom outside 0 to 26.
bool TileToLonLatRect(int x, int y, int z, _FRECT* out);
// Appends the latitudes of the centres of `count` equal slices (in row units) of tile row
// y, from south to north; returns count, or 0 (out untouched) for a zoom outside 0 to 26
// or a count below 1.
int TileRowLatitudes(int y, int z, int count, std::vector<double>* out);

// Flags of ZoomFromSpan.
inline constexpr int kCJZoomNoLowerFive = 0x1;     // lower bound 3 instead of 5
inline constexpr int kCJZoomNoLowerBound = 0x2;    // with bit 0: no lower bound at all
inline constexpr int kCJZoomOneAbove = 0x1000;     // allow the highest zoom + 1
inline constexpr int kCJZoomOwnHighest = 0x10000;  // the highest zoom is (flags >> 8) & 0xFF

// The XYZ zoom at which a view `pixels` wide showing `span` degrees of longitude shows
// tiles near their native size; -1 when the view is too small (or the span zero).
int ZoomFromSpan(double span, int pixels, int flags);
// The same choice kept within [lowest, highest].
int ZoomFromSpanClamped(double span, int pixels, int lowest, int highest);
