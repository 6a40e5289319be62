#pragma once
// Control points of georeferencing: the similarity fit of measured points to their map
// positions, and turning points placed on lines of known target Y or known target X into
// ordinary control points at the lines' crossings.
#include <cstddef>
#include <cstdint>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "geometry/fit/KwTransform2D.h"

// The 76-byte record of a control point as files and copies store it (little-endian): 0 u8
// status, 1 u8 coordinate type, 2 two reserved bytes, 4 u32 flags, 8 i32 time, 12 position
// (3 x f64), 36 reference (3 x f64), 60 f64 weight, 68 eight reserved bytes.
inline constexpr size_t kBposSize = 76;
void BposWrite(const _BPOS& point, uint8_t* out);
_BPOS BposRead(const uint8_t* in);

// The 64-byte control point of older image bodies: 0 u8 status, 1 u8 coordinate type, 2
// two reserved bytes, 4 u32 flags, 8 a reserved word, 12 position as three int32, 24
// reference (3 x f64), 48 f64 weight, 56 eight reserved bytes.
struct LegacyCtrlPoint {
  static constexpr size_t kSize = 64;
  // The current record: the same fields, the integer position widened to doubles and every
  // other byte zero.
  static _BPOS ToBpos(const uint8_t* record);
};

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
