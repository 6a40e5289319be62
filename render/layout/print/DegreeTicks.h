#pragma once
// The two generated layers of a print template: ticks where whole multiples of a step in
// longitude and latitude cross the map frame's edges (the end ticks labelled in degrees and
// minutes), and the magnetic-north and true-north marks. Both are added as arcs, points and
// polygons of the template's own layers, so its symbology draws them.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CoordInfo;
class VltLayer;
class VltMgr;

// The native x between a and b (at native y) whose longitude is `lon`; false outside.
bool FindNativeXForLon(CoordInfo& info, double a, double b, double y, double lon, double& out);
// The native y between a and b (at native x) whose latitude is `lat`; false outside.
bool FindNativeYForLat(CoordInfo& info, double a, double b, double x, double lat, double& out);
// Labels the first and last tick of a list (each a two-point line whose second point
// carries the angle in its z), shortens them to a third and adds every tick as an arc.
void AddDegreeTickLabels(VltLayer& layer, std::vector<std::vector<_FPOINT>>& ticks, int32_t anchor, double angle,
                         int32_t flags);
// "３５°３０′００″" (flags bit 0: " ３５°３０′", degrees and minutes only).
KwString FormatDmsFullWidth(double degrees, int32_t decimals, int32_t flags);
// The 11 points of a five-pointed star, first tip at +y, closed.
void MakeStarPolygon(std::vector<_FPOINT>& points, double outer, double inner);

// Fills the layer found by "@DegTick" and the one found by "@MDeg" for the printed frame.
void AddTemplateDegreeTicks(VltMgr& templ, VltMgr& document, const _ROTRECT& viewFrame);
void AddTemplateNorthMarks(VltMgr& templ, VltMgr& document);
