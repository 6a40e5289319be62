// The polygon pass's calls into the label engine: the item filter, one polygon's labels
// and the union labels after the pass.
#include <map>
#include <vector>

#include "render/paint/VltPaint.h"
#include "render/paint/polygons/PolygonPass.h"
#include "render/paint/text/VltLabelText.h"

bool PolygonPassesFilter(VltPaint&, VltDb*, int32_t, bool) { return true; }

void LabelPolygon(VltPaint&, int32_t, const double[3], const double*, const double*, uint32_t, int32_t) {}

void LabelPolygonUnions(VltPaint&, std::map<int32_t, std::vector<UnionLabelPos>>&) {}
