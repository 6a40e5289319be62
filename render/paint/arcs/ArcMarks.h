#pragma once
// Shared pieces of the arc painter that the node and point painters use as well: the halo
// colour of marks and the extent of a pen's vector pattern.
#include <cstdint>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"

// A colour far from `colour` for the outline drawn round marks and arrow heads: each
// channel moved by 126 (mod 256).
COLORREF HaloColor(COLORREF colour);

// Width and height (symbol units) of the pen's vector pattern; false without one.
bool VectorPatternExtent(const ArcPen& pen, double& width, double& height);
