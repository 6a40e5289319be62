#pragma once
// The background drawers of the web tiles as the painter's neighbour: draw step 42 (the
// agency's tiles under the user's layers) and draw step 45 (the images handed to a paint).
// Installed on a Runtime by `InstallTileDrawers`.
#include "render/paint/VltPaintNeighbours.h"

class VltTileDrawers : public VltPaintTiles {
 public:
  // Step 42: the grid of the display mode's tile mode, inside the agency tiles' overprint
  // scope. Tile modes 20 to 29 draw the zoom-band XYZ tiles.
  void DrawCJTiles(VltPaint& paint) override;
  // Step 42's link pass: the tile layer's KML and bounding-box links over the tiles, drawn
  // also without a tile background but not into a composed tile background.
  void DrawCJTiles2(VltPaint& paint) override;
  void DrawPaintImages(VltPaint& paint) override;
  // Step 41: the project's WMS maps, WMTS tiles and map-API tiles.
  void DrawWebMapLayers(VltPaint& paint) override;
  // Step 43: the tile layer's URL-template tile layers and WMTS links.
  void DrawWMTSLayers(VltPaint& paint) override;
  // Steps 511 and 512: the drawing layer's background image or keyed map image.
  void DrawKeyLinkedLayer(VltPaint& paint, const uint8_t* frameGroup, int32_t set, int32_t code) override;
  // Before the wide-area vector steps: the agency's vector tiles of the view into their slots.
  void DrawVectorTiles(VltPaint& paint) override;
};

void InstallTileDrawers(Runtime& runtime);
