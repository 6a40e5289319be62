#pragma once
// The rows of the symbology lists, painted on a device context the size of one row: a
// colour class (swatch or hidden box, then its text), and an icon with its name.
#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/DC.h"

// The swatch of a class from (3,3) to (36, h-3): its colour, or for a hidden class a light
// grey box with a black outline and its top-left to bottom-right diagonal.
void DrawClassSwatch(gfx::DC& dc, const RECT& row, COLORREF color, bool hidden);

// A colour class row: white, selected rows orange inside a 1-pixel margin, the swatch, the
// text at x = 52, and a silver diagonal cross hatch over a disabled list's rows.
void DrawColorClassRow(gfx::DC& dc, const RECT& row, COLORREF color, bool hidden, KwStringView text, bool selected,
                       bool disabled);

// An icon row of the icon picker: navy when selected, a white box (5,5)-(65,h-5), the icon at
// (35, h/2) fitted to the box, and the text at x = 80 (white on navy when selected). Without
// a pattern only the background, or with textAlways the text too.
void DrawIconRow(gfx::DC& dc, const RECT& row, const PntPat* pat, KwStringView text, bool selected,
                 bool textAlways = false);
