#pragma once
// Per-layer decorations of polygons: a filled circle at every polygon's centre point, in
// the highlight colour for highlighted polygons.
#include <cstdint>

class VltPaint;

namespace picture_paint {

// The marks of the painter's drawing layer; `set` 0 the current layer, 1 the others.
void DrawPolygonCentreMarks(VltPaint& paint, int32_t set);

}  // namespace picture_paint
