#pragma once
// The surface drawers of one painting pass. Each reads the painter's state and the
// project's surfaces, draws into the painter's device context and leaves the painter's
// view transform, world clip rectangle, scale-control switch and current layer as it found
// them.
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"

class VltPaint;
class VltPaintSurfaceProject;
class VltWaiLayer;

// Every TIN of the project, the last first; the painter's current step (32 edges, 33 flat
// triangles, 34 point heights) chooses what is drawn of each.
void DrawTins(VltPaint& paint, VltPaintSurfaceProject& surfaces);
void DrawTin(VltPaint& paint, VltPaintSurfaceProject& surfaces, int32_t index);

// Every height-mesh manager as a colour image, the last first (step 31).
void DrawHMeshes(VltPaint& paint, VltPaintSurfaceProject& surfaces);
void DrawHMesh(VltPaint& paint, VltPaintSurfaceProject& surfaces, int32_t index);

// The heights (and attribute texts) of the visible height-mesh cells (steps 1991, 1992).
void DrawHMeshText(VltPaint& paint, VltPaintSurfaceProject& surfaces);

// Whether the project's LAS clouds are drawn at step 61, and drawing them over the view.
int32_t LasDisplayFlag(VltPaintSurfaceProject& surfaces);
void DrawLasPointClouds(VltPaint& paint, VltPaintSurfaceProject& surfaces);

// The labels of the painter's current layer's mesh cells (per-layer step 523):
// `elementFlag` the mesh-cell byte of the element flags, `other` 0 for the current layer.
void DrawMeshCellLabels(VltPaint& paint, int32_t elementFlag, int32_t other, int32_t code);

// The wide-area raster set's layers at step 21 (pass 0) or 22 (pass 1), each image drawn
// by `drawImage` (layer, image index, transparency mode; by default DrawWaiImage); and the
// tiles of their visible tiled images loaded before the drawing pass.
using WaiImageFn = std::function<void(VltWaiLayer&, int32_t, int32_t)>;
void DrawWaiLayers(VltPaint& paint, VltPaintSurfaceProject& surfaces, int32_t pass, const WaiImageFn& drawImage = {});
void PreloadWaiTiles(VltPaint& paint, VltPaintSurfaceProject& surfaces);
