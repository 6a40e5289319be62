#pragma once
// Measures of a point sequence taken as a ring: signed area, centroid, bounds,
// convexity and convex hull. The signed area S = 1/2 sum(x[i+1] y[i] - x[i] y[i+1]) is
// positive for a clockwise ring with y up; the centroid's area term has the opposite
// sign. A repeated closing point adds nothing to an area.
#include <cstddef>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

double PolygonSignedAreaXY(const _FPOINT* points, size_t n);
double PolygonSignedAreaVec(const std::vector<_FPOINT>& ring);
double PolygonSignedAreaOfVector(const std::vector<_FPOINT>& ring);
double PolygonSignedArea(const KwArray<_FPOINT>& ring);
// Negative when a -> b -> c turns left (y up), positive for a right turn, 0 collinear.
double TriangleSignedArea(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);

// 1 and out = (cx, cy, counter-clockwise-positive area) for a ring with area; else 0 and
// out = (0, 0, 0).
int PolygonCentroid(const std::vector<_FPOINT>& ring, _FPOINT* out = nullptr);
// out = (min x, min y, max x, max y); true when the box has width and height. An empty
// array gives (0, 0, 0, 0) and false.
bool PolylineBounds(const KwArray<_FPOINT>& points, _FRECT& out);
// Sets rect to the box of the points; an empty vector leaves rect unchanged.
void PointVectorBounds(const std::vector<_FPOINT>& points, _FRECT& rect);

// 1 when no two non-collinear turns of the ring go opposite ways.
int IsConvexPolygon(const KwArray<_FPOINT>& ring);
int IsConvexPolygonPts(const _FPOINT* points, size_t n);

// Convex hull, counter-clockwise (y up) from the leftmost point; returns its point count.
// With sort set, the points are first ordered by direction about their mean; without
// it, they are scanned in their given cyclic order, which the caller makes meaningful.
// Sources of three points or fewer come back unchanged.
int ConvexHull(const KwArray<_FPOINT>& source, KwArray<_FPOINT>& out, int sort);
// -1, 0 or 1 by the directions of a and b about centre (the hull's sort order).
int CompareAngleAboutCentre(const _FPOINT& a, const _FPOINT& b, const _FPOINT& centre);
