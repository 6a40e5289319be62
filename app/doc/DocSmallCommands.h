#pragma once
// Small helpers the document's import, export and tile commands share.
#include <cstdint>

#include "foundation/KwTypes.h"

class CTrHoundView;
class RenderParams;
class VltMgr;

// Ends the active mouse tool as long as there is one.
void EndAllMouseTools();
// Makes styles read from outside draw as their makers meant: a zero alpha becomes opaque
// (255), and a style flag word with bit 0 set takes the anti-aliased form (6 for pens, 2 for
// brushes and point patterns). Returns the object.
RenderParams& NormalizeRenderStyles(RenderParams& params);
// NormalizeRenderStyles, then the project takes the styles (owning them); their id.
uint32_t AddRenderParamsToProject(RenderParams* params, VltMgr& project);
// At least a minute of arc wide and high, around the same centre.
void WidenToAMinute(_FRECT& rect);
// A longitude/latitude box in the view's own coordinates; false when the view's current layer
// cannot take it.
bool LonLatRectToView(CTrHoundView& view, const _FRECT& lonLat, _FRECT& out);
