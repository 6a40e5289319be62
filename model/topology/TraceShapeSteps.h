#pragma once
// Point helpers of the shape steps for traced line work.
#include "foundation/KwTypes.h"

struct VltArc;

// The sum of the planar lengths of the arc's segments.
double ArcLength2D(const VltArc& arc);
// Where the line p1-p2 meets the line q1-q2 when both line parameters are below 5 in
// absolute value; otherwise (parallel, degenerate or far away) the midpoint of p2 and q2.
_FPOINT LineIntersectOrMid(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2);
// Squares the arc's short segments (shorter than d) that join two nearly perpendicular
// segments into their corner; true when a point was removed.
bool SquareShortCornerSegments(VltArc& arc, double d);
