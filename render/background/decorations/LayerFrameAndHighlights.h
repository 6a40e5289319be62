#pragma once
// Outlines and highlights drawn over the map: the frame of a layer's coordinate system,
// the highlight polygon or ellipse, the range-scan polyline with its vertex circles and
// the highlight polygons (the painter's `Highlights()`), in the project's styles.
#include <cstdint>

class VltPaint;

// Line style 141 frames the current layer (set 0), 142 the others (set 1).
void DrawLayerFrame(VltPaint& paint, uint8_t frameFlag, int32_t set);
void DrawHighlightShape(VltPaint& paint);
void DrawRangeScanVertices(VltPaint& paint);
void DrawHighlightPolygons(VltPaint& paint);
