#pragma once
// Helpers of the coordinate descriptor's frame operations: a point inside a quadrilateral
// by side fractions, squaring four corners, and reading a grid square code or a national
// base map sheet number from a text.
#include "foundation/KwTypes.h"

// The point at fraction a along the side 0->3 and b along the side 0->1 of q.
void QuadBilinearPoint(const _FPOINT q[4], double a, double b, _FPOINT& out);
// The axis-aligned rectangle that holds the four corners, in frame corner order (heights
// kept).
void AxisAlignCorners(_FPOINT q[4]);
// Level 1..4 of the grid square code in the text (4, 6, 7 or 8 digits after any leading
// non-digits) and its rectangle; 0 when there is none.
int ParseMeshCode(const char16_t* text, _FRECT& rect);
// 1 with the sheet's rectangle, zone and scale for a map-sheet number after any leading
// non-digits; 0 when the text is not one.
int ParseMapSheetFrame(const char16_t* text, _FRECT& rect, int& zone, int& scale);
