#pragma once
// Point and segment predicates: four point-in-polygon tests over one ring, the
// ray-crossing parity they fall back on, segment intersection, the foot of a
// perpendicular, line intersection parameters and the height of a point in a triangle.
//
// Rings are sequences of points (x and y used); edge i joins point i and point i + 1.
// The tolerant tests answer 1 inside, -1 outside, 0 on the boundary (coordinates within
// 1e-10 count as equal); the exact test answers 1 inside, 0 outside or on a vertex.
#include <cstddef>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

constexpr double kPolygonTolerance = 1e-10;

// 1 when |a - b| < 1e-10.
int NearlyEqual(double a, double b);

int PointInPolygon(const _FPOINT& p, const KwArray<_FPOINT>& ring);
int PointInPolygonXY(const _FPOINT& p, const _FPOINT* points, size_t n);
int PointInPolygonVec(const _FPOINT& p, const std::vector<_FPOINT>& ring);
int PointInPolygonTol(const _FPOINT& p, const KwArray<_FPOINT>& ring);
// PointInPolygonVec over a ring that is already closed (last point = first point), without
// the copy: for callers that test many points against one ring.
int PointInPolygonClosed(const _FPOINT& p, const _FPOINT* closed, size_t n);

// Parity (1 odd, 0 even) of the edges that the ray from p in direction (a, b) crosses.
// When the ray passes exactly through a vertex, p moves by 0.1 * (b, -a) for the rest of
// the count.
int RayCrossingParity(const _FPOINT& p, double a, double b, const _FPOINT* points, size_t n);
int RayCrossingParityVec(const _FPOINT& p, double a, double b, const std::vector<_FPOINT>& ring);
int RayCrossingParityArr(const _FPOINT& p, double a, double b, const KwArray<_FPOINT>& ring);

// -1 for a proper crossing, for a second segment lying within the first, or for the
// same segment; 1 when they touch at an end point; 0 otherwise. The point (z 0) is
// written for -1 and 1. Segments meeting only at q1 (p1 = q1 or p2 = q1) give 0: the
// self-crossing test of polylines relies on that for the joints of adjacent segments.
int SegmentIntersection(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2,
                        _FPOINT* out = nullptr);

// Whether two edges of the ring that do not follow one another cross or one lies along
// the other (SegmentIntersection -1 either way round); touching at a point is allowed, as
// a ring traced through one node twice does. The ring closes by itself: its last point
// joins its first. Edges are swept in x order, so a ring costs about its sorting.
bool RingCrossesItself(const _FPOINT* points, size_t n);

// Foot of the perpendicular from p on the infinite line a-b (z from b).
_FPOINT& ProjectPointOnLine(_FPOINT& out, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p);
// p + (q - f) with f the foot of p on the line a-b; z 0.
_FPOINT& MovePointByFootOffset(_FPOINT& out, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p,
                               const _FPOINT& q);
// Parameters of the meeting point of the lines p1-p2 (t) and q2-q1 (u); 1 when computed.
int LineIntersectionParams(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, double& t,
                           double& u);
// z at p inside the triangle a, b, c, from the corners' z.
double InterpolateZInTriangle(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, const _FPOINT& c,
                              double tolerance);
