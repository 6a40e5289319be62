#pragma once
// The grid phase of symbol fills: symbols of neighbouring polygons lie on one grid
// anchored at a reference coordinate (the device rectangle's corner).
#include <cstdint>

// The offset (0 or less) that, added to `corner`, gives the grid line at or before it on
// the grid through `reference` with spacing `cell` (one cell further out when the corner
// lies exactly on a line before the reference); 0 for a cell of 0 or less. The exact cell
// is used, so that cells of fractional size still meet on one grid.
double SymbolGridPhase(int32_t reference, int32_t corner, double cell);
