#pragma once
// Clipping a polygon ring to an axis-aligned rectangle. The stage-wise clip returns one
// closed ring that runs along the rectangle's border where the polygon leaves it and
// comes back; the ring-set clip cuts such a ring apart into the separate rings that lie
// in the rectangle.
#include <cstdint>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

// The number of points in out (a closed ring), or 0 when nothing is left. The input is
// expected closed (its last point repeating its first). Crossing points have z 0.
int ClipPolygonToRect(const _FPOINT* points, int32_t n, const _FRECT& rect, KwArray<_FPOINT>& out);
// The same on integer points; crossing points are rounded halves away from zero.
int ClipLPolygonToRect(const _LPOINT* points, int32_t n, const _FRECT& rect, KwArray<_LPOINT>& out);

// Tolerance of the border reconnection, in map units.
constexpr double kClipBorderTolerance = 1e-13;

// A point on the rectangle's border (edge code and p0), or a run along the border from
// p0 to p1, or from p0 over the corner p1 to p2 when the corner flag is set.
// Edge codes: 1 left, 2 top, 3 right, 4 bottom. Corner codes: 1 (x0, y0), 2 (x0, y1),
// 3 (x1, y1), 4 (x1, y0).
struct ClipBoundaryRun {
  int32_t edge = 0;
  int32_t corner = 0;
  _FPOINT p0, p1, p2;
};

using ClipRing = std::vector<_FPOINT>;

// The number of rings in out; 0 when nothing is left, and 0 as well when the whole clip
// lies on the border, in which case out holds that one ring.
int ClipPolygonSetToRect(const _FPOINT* points, int32_t n, const _FRECT& rect, std::vector<ClipRing>& out);
int ClipRingVectorToRect(const ClipRing& ring, const _FRECT& rect, std::vector<ClipRing>& out);
int ClipRingsToRect(const std::vector<ClipRing>& rings, const _FRECT& rect, std::vector<ClipRing>& out);

// 1 left, 2 top, 3 right, 4 bottom when both ends lie on that edge (tested in this
// order, within the tolerance); else 0.
int SegmentOnRectEdge(const _FPOINT& a, const _FPOINT& b, const _FRECT& rect, double tolerance);
// 1..4 when the point is exactly a corner; the tolerance is not applied.
int RectCornerIndex(const _FPOINT& p, const _FRECT& rect, double tolerance);
int NearValue(double a, double b, double tolerance);
// Appends the two ends of a border segment in the edge's counter-clockwise direction.
void AddBoundaryPair(std::vector<ClipBoundaryRun>& border, int edge, const _FPOINT& a, const _FPOINT& b);
// 2 (corner run) or 1 (plain run) when the run was attached to an end of the piece.
int AttachBoundaryRun(ClipRing& piece, const ClipBoundaryRun& run);
// Counter-clockwise order round the rectangle from its lower-left corner.
bool BoundaryPointLess(const ClipBoundaryRun& a, const ClipBoundaryRun& b);
