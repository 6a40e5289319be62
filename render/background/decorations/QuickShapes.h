#pragma once
// The user's sketches on the map: the user-shapes draw step and the quick-shape set's
// lines, arrows, circles, rectangles, polygons, simple symbols, point patterns and free
// texts, drawn over the painter's device context.
#include <cstdint>

class VltPaint;
class VltQShape;
class RenderParams;

// Filter bits of DrawQuickShapes: kQShapeFilterOn switches filtering on; the others then
// let their kinds through.
inline constexpr int32_t kQShapeFilterOn = 0x80, kQShapeFilterLines = 0x40, kQShapeFilterAreas = 0x20,
                         kQShapeFilterSymbols = 0x10, kQShapeFilterTexts = 0x08;

// The user-shapes draw step: the project's quick shapes, filtered by the display mode's
// quick-shape byte (0: none).
void DrawUserShapesStep(VltPaint& paint);

// One quick-shape set. `params` gives the point patterns; none: those of the project's
// render parameters named like the set (point patterns are skipped without any).
void DrawQuickShapes(VltPaint& paint, const VltQShape* set, int32_t filter, const RenderParams* params);
