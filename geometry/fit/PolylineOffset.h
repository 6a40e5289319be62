#pragma once
// Parallel offsets of polylines: the line beside a line at a given distance, with joined
// corners, optional square ends and the loops of tight bends removed. The wrappers
// offset in several small steps, which keeps each pass's corners small.
//
// The distances (dx, dy) scale the x and y components of the unit normal; with positive
// distances and y up the offset lies to the right of the direction of travel.
#include <cstdint>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

enum : int {
  kOffsetShortFifth = 1,         // pre-pass drops segments below d / 5; short segments kept
  kOffsetNoLoopRemoval = 2,      // keep self-intersections
  kOffsetSquareEnds = 4,         // extend an open line's ends by the offset
  kOffsetNoReversedPass = 8,     // closed lines: no second loop pass on the reversed ring
  kOffsetKeepRepeats = 0x10,     // keep repeated points
  kOffsetNoPrePass = 0x1000,     // no short-segment pre-pass; short segments kept
  kOffsetAltOuterJoin = 0x2000,  // the alternative outer-corner join
};

// Offsets line by (dx, dy) into out. The short-segment pre-pass removes points of line
// itself. Returns the number of output points, 0 on failure (dx or dy 0, fewer than two
// points).
int PolylineOffset(KwArray<_FPOINT>& line, double dx, double dy, KwArray<_FPOINT>& out, int flags);

// Stepwise wrappers; the input is left alone, the output only written on success.
int OffsetPolylineXY(const _FPOINT* points, int count, double dx, double dy, KwArray<_FPOINT>& out, int flags,
                     int stepMultiplier);
int OffsetPolylineL(const _LPOINT* points, int count, double dx, double dy, KwArray<_LPOINT>& out, int flags);
int OffsetPolylinePt(const POINT* points, int count, double dx, double dy, KwArray<POINT>& out, int flags);

_LPOINT MakeLPoint(const POINT& p);
// Unit vector from base to p in x and y, (0, 0) when they coincide.
void UnitDirection(const _FPOINT& base, const _FPOINT& p, _FPOINT& out);
// Intersection of the lines through P1-P2 and P3-P4; s runs from P1 (0) to P2 (1), u
// from P4 (0) to P3 (1). 0 when the lines are parallel or the segments share an end.
int IntersectLines(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4, _FPOINT& out, double& s,
                   double& u);
