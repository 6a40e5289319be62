#pragma once
// Crossings of polylines, as snapping to the intersection of two lines uses them.
#include <vector>

#include "foundation/KwTypes.h"

// The crossing of segment (a-b) with segment (c-d): the point on the lines, t its parameter
// along the first segment from a and u along the second measured from its end point d.
// False for parallel or degenerate segments.
bool SegmentIntersect(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d, _FPOINT& point,
                      double& t, double& u);

// Appends every point where a segment of A meets a segment of B (both parameters in [0, 1],
// end points included); true when any was found.
bool PolylineIntersections(const _FPOINT* a, int32_t na, const _FPOINT* b, int32_t nb, std::vector<_FPOINT>& out);
