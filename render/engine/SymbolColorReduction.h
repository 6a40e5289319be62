#pragma once
// Colour reduction of point-symbol bitmaps before they are recoloured. The raster-image
// layer owns the real reduction and, living above this library, registers it here at
// start-up; until it does, a stand-in keeps palette DIBs as they are and reduces deeper
// ones to their own colours when there are at most 256 (16 for four bits), else to the
// most frequent colours, each pixel taking the nearest one.
#include "graphics/KwDib.h"

// bits is 8 or 4; returns a new palette DIB, or an empty one when the DIB cannot be reduced.
using SymbolColorReducer = PackedDib (*)(const PackedDib& dib, int bits);

// Registers the reduction (null: the stand-in again).
void SetSymbolColorReducer(SymbolColorReducer reducer);
// Reduces through the registered reduction or the stand-in.
PackedDib ReduceSymbolColors(const PackedDib& dib, int bits);
// The stand-in itself.
PackedDib ReduceSymbolColorsStandIn(const PackedDib& dib, int bits);
