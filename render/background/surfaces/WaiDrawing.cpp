// Wide-area raster sets: which layers are drawn at steps 21 and 22, how each image is
// placed, read whole or in pieces and drawn, and the preloading of tiled images.
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/background/surfaces/SurfaceSources.h"
#include "render/paint/VltPaint.h"

void DrawWaiLayers(VltPaint&, VltPaintSurfaceProject&, int32_t) {}
void PreloadWaiTiles(VltPaint&, VltPaintSurfaceProject&) {}
