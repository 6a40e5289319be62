#pragma once
// The map grids: the driver that the painter runs at its grid step, and the line drawers
// it dispatches to. Up to two grids are drawn, grid 2 over grid 1; each takes its pen from
// the project's rendering parameters (code 143 for lines, 144 for crosses), its colours,
// label size and (grid 2) pen style and width from the project's keys.
#include <cstdint>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "render/layout/grid/GridParams.h"

class VltPaint;
class VltDispMode;

inline constexpr int32_t kGridLinePen = 143, kGridCrossPen = 144;

// Both grids of the painter's display mode.
void DrawGrids(VltPaint& paint);
// Grid `index` (0 or 1) of `mode`; writes the drawn type and the intervals back.
void DrawGridSet(VltPaint& paint, VltDispMode& mode, int32_t index);

// The label colour and label height (a LOGFONT) of the grid being drawn go with the pen.
struct GridStyle {
  ArcPen pen;
  COLORREF labelColor = 0;
  LOGFONTW font{};
};
void DrawPlaneGrid(VltPaint& paint, GridBlock& params, const GridStyle& style);
// The UTM grid in the zone of the view centre, and the paper grid in paper millimetres.
void DrawUtmGrid(VltPaint& paint, GridBlock& params, const GridStyle& style);
void DrawPaperGrid(VltPaint& paint, GridBlock& params, const GridStyle& style);
// Variant bit 0: two-line labels at the crossings; bit 1: degree and decimal-minute steps.
void DrawLonLatGrid(VltPaint& paint, GridBlock& params, const GridStyle& style, uint32_t variant);

// Frames of named cells: mesh levels 1-3, DM map sheets (scale 2500, 1000, 500, 250) and
// longitude/latitude cells named by their corner (variant 0: 30 seconds, 1: 15 minutes).
void DrawMeshFrames(VltPaint& paint, const GridBlock& params, const GridStyle& style, int32_t level);
void DrawMapSheetFrames(VltPaint& paint, const GridBlock& params, const GridStyle& style, int32_t scale);
void DrawSecondCellFrames(VltPaint& paint, const GridBlock& params, const GridStyle& style, int32_t variant);
// The XYZ web-map tiles of the view's background zoom (or of the fixed zoom in GridSpace x),
// each labelled "zoom-row-column".
void DrawTileGrid(VltPaint& paint, GridBlock& params, const GridStyle& style);
// The UTM grid of square cells labelled with the grid-square reference of their south-west
// corner (span in metres, 0 automatic; style 0 dashed, 2 compact, 3 short references); a
// view across two adjacent zones gets a grid for each.
void DrawUtmRefGrid(VltPaint& paint, GridBlock& params, const GridStyle& style, int32_t span, int32_t refStyle);
