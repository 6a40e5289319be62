#pragma once
// The control points of the current layer: step 1991 draws their symbols, the frames of
// marked ones, the oblique grid's lines and its derived points; step 1992 labels each with
// its reference coordinates and its name.
#include <cstdint>

#include "platform/KwString.h"

class VltPaint;
struct VltNrmPnt;

void DrawControlPoints(VltPaint& paint, int32_t code);
// A control point's label for a coordinate kind; degree decimals 0 or less give
// degrees-minutes-seconds.
KwString ControlPointLabel(const VltNrmPnt& point, int32_t degreeDecimals);
