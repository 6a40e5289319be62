#pragma once
// The shortcut of the label and interior-point searches: a small convex polygon's label
// point is the mean of its corners, found without any scan.
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

// Only for a single ring (no flags) of fewer than 32 points without a clip: when the ring
// is convex and winds once, the label's x and y become the mean of its distinct corners (a
// last point repeating the first is not counted twice) and 1 is returned; z is left alone.
// Otherwise 0 and the label untouched.
int ConvexCentroid(const POINT* points, const uint8_t* flags, int32_t n, _FPOINT& label, const RECT* clip);
int ConvexCentroid(const _FPOINT* points, const uint8_t* flags, int32_t n, _FPOINT& label, const _FRECT* clip);
