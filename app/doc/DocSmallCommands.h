#pragma once
// Small helpers the document's import, export and tile commands share.
#include <cstdint>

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
