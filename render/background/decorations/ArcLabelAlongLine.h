#pragma once
// Arc labels set along the arc: each character placed on the arc's device polyline at an
// even pitch, turned to the local direction of the line.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"

// The point at a signed distance (millimetres, the unit of `lengths`) along the polyline
// from vertex `start`, forwards for distance >= 0, backwards otherwise; the direction of the
// segment it falls on (radians, atan2 of its travel) is put into out.z. Past an end: that end
// point, z the segment's unoriented angle, and 0; 1 when found.
int32_t PointAlongPolyline(const std::vector<_FPOINT>& points, const std::vector<double>& lengths, int32_t start,
                           double distance, _FPOINT& out);
