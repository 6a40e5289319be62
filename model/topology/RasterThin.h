#pragma once
// Thinning of a two-colour, 1-bit raster to lines one pixel wide (Hilditch's rule with the
// 8-connectivity number), run as a pipeline over a ring of unpacked rows so that the whole
// picture is never held unpacked at once. Used by the centre-line tracer and, through it,
// by the mouse tools' snap onto scanned line work.
#include <cstdint>

#include "graphics/KwDib.h"

class KwProgress;

// True when the DIB has 1 bit per pixel and exactly two colour-table entries.
bool IsTwoColourDib(const PackedDib* dib);
// Index (0 or 1) of the foreground colour: entry 1 when blue + green + red of entry 1 is
// below that of entry 0, else entry 0 (ties included).
int DibForegroundIndex(const PackedDib& dib);

// Thins the foreground of `dib` in place with a ring of max(ringRows, 64) rows; pixels
// beyond the border read as background. 1 when done; 0 when the DIB is not two-colour
// 1-bit (untouched), the ring cannot be allocated (untouched) or the progress object
// cancels (rows already written back stay thinned, the rest keep their pixels).
int ThinTwoColourDib(PackedDib& dib, int ringRows, KwProgress* progress);
