#pragma once
// What the colour selection dialog shows and where it opens: the chosen colour's
// components as text (R,G,B or C,M,Y,K percentages) and the corner of a dialog placed at a
// point so that it stays on that point's monitor.
#include <array>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// Whole C, M, Y, K percentages (0-100, rounded); pure black is K 100 alone.
std::array<int, 4> KwRgbToCmyk(COLORREF color);
// "%d,%d,%d,%d" of the CMYK percentages, or "%d,%d,%d" of red, green and blue.
KwString ColorComponentsText(COLORREF color, bool cmyk);
// The top-left corner of a dialog of `size` opened at `point` (screen pixels), moved onto
// the monitor that holds the point.
POINT PlaceDialogAtPoint(POINT point, SIZE size);
