#pragma once
// Geometry of a vector line pattern's clipping: the integer band of one segment, and the
// end caps and corner (join) regions that extend or cut the band so that neighbouring
// segments meet cleanly. Device pixels, y down. A join builder also reports how far the
// pattern has to run past the segment end to fill its corner.
#include <optional>

#include "foundation/KwArray.h"
#include "platform/KwRecords.h"
#include "platform/gfx/GdiPlusContext.h"
#include "platform/gfx/Region.h"

using OptRegion = std::optional<gfx::Region>;

// Euclidean distance of two integer points.
double PointDistance(const POINT& a, const POINT& b);

// Moves p toward q by `length` pixels (past q when the length is longer than their
// distance); nothing happens for a length of 0 or less or when p equals q.
void PullPointBack(POINT& p, const POINT& q, double length);

// The unit vector from `from` to `to` (the points must differ).
void UnitVector2(const POINT& from, const POINT& to, gfx::PointF& out);

// Intersection of the line (x1, y1)-(x2, y2) with the line (x3, y3)-(x4, y4); 0 when they are
// parallel. The parameter t on the first line (0 at its first point) goes to outT; beyond
// -4..5 it is clamped when outT is given, and the call fails when it is not.
int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                   gfx::PointF& out, double* outT);

// The corner point K(d) at A of the segments P->A and A->B offset by d; 0 when parallel.
int OffsetCorner(const POINT& p, const POINT& a, const POINT& b, double d, gfx::PointF& out, double* outT);

// The five points Q0..Q4 (Q4 = Q0) of the band of half-width h round A->B; 0 when A = B.
int SegmentBand(const POINT& a, const POINT& b, double h, POINT out[5]);

// How far X lies beyond A along the direction P->A (absolute value).
double ProjectedDistance(const POINT& p, const POINT& a, const POINT& x);

// C moved by d toward G.
void PointToward(const gfx::PointF& c, double d, const gfx::PointF& g, gfx::PointF& out);

// Box of the circle with centre points[0] through points[1] (radius rounded); its outline
// (N + 1 points, truncated) goes to `outline` when given.
void RimCircle(const POINT points[2], int& left, int& top, int& width, int& height, KwArray<POINT>* outline);

// Join regions at the corner of three vertices; Q is the band of the segment whose end is
// built. The start builders build the corner at A of A->B (P the previous vertex), the end
// builders the corner at B of A->B, called as (A, B, C). None (and outExt 0) when the
// offset lines are parallel.
OptRegion MiterJoinStart(const POINT& p, const POINT& a, const POINT& b, double h, const POINT q[5], double& outExt);
OptRegion MiterJoinEnd(const POINT& a, const POINT& b, const POINT& c, double h, const POINT q[5], double& outExt);
OptRegion BevelJoinStart(const POINT& p, const POINT& a, const POINT& b, double h, const POINT q[5], double& outExt);
OptRegion BevelJoinEnd(const POINT& a, const POINT& b, const POINT& c, double h, const POINT q[5], double& outExt);
OptRegion RoundJoinStart(const POINT& p, const POINT& a, const POINT& b, double h, const POINT q[5], double& outExt);
OptRegion RoundJoinEnd(const POINT& a, const POINT& b, const POINT& c, double h, const POINT q[5], double& outExt);

// The polygon points a join builder uses for its region (for tests and callers that need
// the outline rather than the pixels); empty when the builder returns none.
enum class JoinKind { Miter, Bevel, Round };
std::vector<POINT> JoinPolygon(JoinKind kind, bool atStart, const POINT& p, const POINT& a, const POINT& b, double h,
                               const POINT q[5], double& outExt);
