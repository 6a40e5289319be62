#pragma once
// Small geometry on arc segments shared by the label placement, the label snapping and
// the curve fitting of layer arcs.
#include <cstdint>

#include "foundation/KwTypes.h"

struct VltArc;

// 1 when the centre of the rectangle projects onto the segment a-b (x and y only): the
// foot and its squared distance to the centre are then set. 0 for a segment whose ends
// are equal or a foot outside the segment.
int ProjectRectCentreOnSegment(const _FPOINT& a, const _FPOINT& b, const _FRECT& rect, _FPOINT& foot, double& squared);

// The segment of the arc nearest to p among those p projects onto, within the squared
// bound of the arc's bounding-box diagonal: its 1-based index (the first of equal ones)
// and its foot, or 0 when no segment qualifies.
int32_t NearestArcSegmentFoot(const VltArc& arc, const _FPOINT& p, _FPOINT* foot);

// The turning angle in radians (0..pi) at the middle of three consecutive points; with
// degrees the points are first projected to a local plane around the middle point. 0
// when either leg has no length.
double PolylineVertexAngle(const _FPOINT* three, bool degrees);
