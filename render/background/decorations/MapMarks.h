#pragma once
// Small marks over the painted map, in device pixels: vertex marks (point symbol 301),
// the painter's flag marks (symbols 301 and 302, or numbered balloons) and numbered
// balloons at the live points of a marked point layer.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltPaint;
namespace gfx {
class DC;
}

// Point symbol 301 at a device point; `whiteOut` draws it in white.
void DrawVertexMarkAt(VltPaint& paint, POINT device, int32_t whiteOut);
// Symbol 301 at every point of the list, in list order.
void DrawVertexMarkList(VltPaint& paint, const std::vector<POINT>& points, int32_t whiteOut);
// The painter's flag marks: symbols for the unnumbered ones, then balloons for the
// numbered ones; leaves the stock null brush, black pen and system font selected (nothing
// is touched when the list is empty).
void DrawFlagMarkList(VltPaint& paint);
// One balloon pointing at `point`, drawn with the context's current pen, brush, font and
// text colour.
void DrawFlagBalloon(gfx::DC& dc, POINT point, KwStringView text, int32_t dpi);
// Balloons numbered by point id at the live points of the painter's marked point layer.
void DrawNumberedPoints(VltPaint& paint);
