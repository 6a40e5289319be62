#pragma once
// Small geometry the element classes share.
#include <cstddef>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

// The smallest box holding the points' x and y (all 0 for no points).
_FRECT EShapeBounds(const KwArray<_FPOINT>& points);
_FRECT EShapeBounds(const _FPOINT* points, size_t count);
