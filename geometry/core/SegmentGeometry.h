#pragma once
// Small point-only helpers of the arc operations: where two lines meet, whether a point
// lies inside a segment, the alignment of two directions, the turn at a vertex and the
// wrap of a longitude across the 180th meridian.
#include "foundation/KwTypes.h"

// Parameters of the meeting point of the line through p1, p2 with the line through q1,
// q2: the point is p1 + t * (p2 - p1), and u * q1 + (1 - u) * q2. False when either line
// has two equal points or the lines are parallel (cross product exactly 0).
bool LineIntersectParams(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, double& t,
                         double& u);
// True when the line through p1, p2 meets the segment q1-q2, ends included; the meeting
// point goes to out.
bool LineSegmentIntersection(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, _FPOINT& out);
// True when p is collinear with the segment a-b (slopes equal within 1e-15) and strictly
// between its ends.
bool PointInsideSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p);
// |cos| of the angle between a1->a2 and b1->b2; 0 when either has no length.
double AbsCosAngle(const _FPOINT& a1, const _FPOINT& a2, const _FPOINT& b1, const _FPOINT& b2);
// Eastward: x below -90 becomes x + 360, x above 180 becomes x - 360; westward: x above
// 90 becomes x - 360, x below -180 becomes x + 360. True when x changed.
bool WrapLongitude(_FPOINT& p, bool eastward);
// The angle at p1 between the directions to p0 and p2, in radians. Flag 1: the points are
// longitude and latitude (measured on a plane through p1 on GRS80); flag 2: the signed
// difference of the directions, otherwise folded into [0, pi] (straight on gives pi).
double VertexTurnAngle(const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2, int flags);
