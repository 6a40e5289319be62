#pragma once
// The grid phase of symbol fills: symbols of neighbouring polygons lie on one grid
// anchored at a reference coordinate (the device rectangle's corner).
#include <cstdint>

// The offset (0 or less) that, added to `corner`, gives the grid line at or before it on
// the grid through `reference` with spacing `cell` truncated to an integer; 0 for a cell
// under one pixel.
int32_t SymbolGridPhase(int32_t reference, int32_t corner, double cell);
