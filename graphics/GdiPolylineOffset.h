#pragma once
// Lines drawn beside their geometry on a device context: the offset copy of a polyline,
// or the polyline itself when the offset is unusable.
#include "foundation/KwArray.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

constexpr int kOffsetSidePlus = 1;   // flags bit 0: draw the +offset side
constexpr int kOffsetSideMinus = 2;  // flags bit 1: draw the -offset side

// The offset copy of a polyline by `distance` into `out`, or false when it cannot be drawn
// (offset failed, fewer than two points, a closed line whose ring kept three points or
// fewer, or with `checkTurn` a closed line whose ring turned over). Both drawing paths
// decide by this.
bool UsableOffset(const POINT* pts, int count, double distance, int flags, bool checkTurn, KwArray<POINT>& out);

void GdiPolylineOffset(gfx::DC& dc, const POINT* pts, int count, int offset);
void GdiPolylineOffsetSides(gfx::DC& dc, const POINT* pts, int count, int offset, int flags);
double PolygonSignedAreaPt(const KwArray<POINT>& ring);
