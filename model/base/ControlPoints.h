#pragma once
// Control points of georeferencing: the similarity fit of measured points to their map
// positions, and turning points placed on lines of known target Y or known target X into
// ordinary control points at the lines' crossings.
#include <cstdint>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "geometry/fit/KwTransform2D.h"

// Placements of a control point (the second byte of its record).
enum : uint8_t { kPlacementBoth = 1, kPlacementKnownY = 4, kPlacementKnownX = 5 };

// Fits a similarity transform from each point's position (its weight carried as z) to
// its target; flags as KwTransform2D::FitHelmert. Without a transform a local one is
// used. False, with nothing written, below two points.
bool FitHelmertToControlPoints(const KwArray<_BPOS>& points, KwTransform2D* transform, KwArray<_FPOINT>* residuals,
                               int flags);

// 1 and the crossing when the closed segments p1-p2 and q1-q2 cross; a shared first end
// point q1, parallel and degenerate segments give 0.
int SegmentsCross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& q1, const _FPOINT& q2, _FPOINT& crossing);

// `points` are a layer's normal points in id order (element i has id i + 1). The result
// holds the live control points that are not line points, then one placed point for
// every crossing of a known-Y line with a known-X line; `lineEnds`, when given, receives
// the known-Y segment ends followed by the known-X ones (z = the point's id). Returns
// the size of the result.
intptr_t BuildControlPointCrossings(const KwArray<_BPOS>& points, KwArray<_BPOS>& result, KwArray<_FPOINT>* lineEnds);
