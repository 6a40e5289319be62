#pragma once
// Thinning polylines while keeping them within a distance tolerance of the input:
// Douglas-Peucker and the one-pass cone method keep a subset of the input points; the
// strip method replaces each run that fits in a strip of width 2 * tolerance by that
// strip's centre line. All work in x and y; z is carried as stated per function.
// The output buffer must hold as many points as the input.
#include "foundation/KwTypes.h"

// Number of points written (0 when count < 2). A point exactly at the tolerance from its
// chord is dropped.
int SimplifyPolylineDP(const _FPOINT* points, int count, double tolerance, _FPOINT* out);
// Number of points written: 0 when count < 2, -1 when memory is short, count (the input
// copied unchanged) when the tolerance is below 1e-13. out may be the input array. Output
// point k takes the z of the input point spread proportionally over the output.
int SimplifyPolylineCone(const _FPOINT* points, int count, double tolerance, _FPOINT* out);
// Number of points written: 0 when count < 2 or fewer than 2 points result, -1 when
// memory is short. Re-entrant: all working state belongs to the call.
int SimplifyPolylineStrip(const _FPOINT* points, int count, double tolerance, _FPOINT* out);

// The directions from the origin that pass within radius of (dx, dy), as the wedge
// [lo, hi] in [0, 2pi) (hi <= lo wraps through 0). 1; 0 for a radius below 1e-13 (lo =
// hi = the direction); -1 when the origin lies within the circle (the full turn).
int ConeWedge(double dx, double dy, double radius, double& lo, double& hi);
// Squared distance from p to the segment a-b.
double SquaredDistanceToSegment(const _FPOINT& a, const _FPOINT& b, const _FPOINT& p);
