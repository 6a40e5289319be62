#pragma once
// Raster-to-vector tracing of a two-colour, 1-bit raster: centre lines of one-pixel lines
// (after thinning) or outlines of dark areas, followed through the 8-neighbourhood and
// cut into straight segments that stay inside a corridor around each segment's start.
#include <cstdint>

#include "graphics/KwDib.h"

class KwProgress;
class VltLayer;

// What is traced: kCentreLines follows one-pixel lines; kFramedOutlines traces the outlines
// of a copy one pixel wider and higher with the picture at column 1, row 1 from the top
// (a background frame on the left and top);
// kOutlines traces the outlines of the bitmap itself.
enum class RasterTraceKind { kCentreLines = 0, kFramedOutlines = 1, kOutlines = 2 };

// Adds the traced chains of `dib` to `layer` as arcs of points (column, row, 0) in pixel
// units, with no end nodes. `tolerance`: the corridor half-width in pixels; `minLength`:
// chains shorter than this (pixels) that end loose are dropped. 1 when done; 0 when the
// DIB is not 1 bit per pixel, memory runs out or the progress object cancels.
int TraceDibChains(const PackedDib& dib, RasterTraceKind kind, double tolerance, double minLength,
                   VltLayer& layer, KwProgress* progress);

// That framed copy (empty when the DIB is not two-colour 1-bit).
PackedDib FramedTwoColourCopy(const PackedDib& dib);
