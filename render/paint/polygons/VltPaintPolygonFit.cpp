// Labels fitted into a polygon: the polygon cut to the visible map, each visible piece
// labelled along its best edge, shrunk or shortened when the text does not fit, or at the
// polygon's stored label point.
#include "render/paint/VltPaint.h"

int32_t VltPaint::DrawFittedPolygonLabels(const ItemLabelArgs& a, int32_t) { return DrawItemLabels(a); }
