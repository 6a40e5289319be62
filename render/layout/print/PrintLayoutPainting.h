#pragma once
// What the print layout lends the painter: the map grids, the placeholders of the credit
// text it writes on the map, expanded for the painter's project and scale, the project's
// background pictures of each picture level, and the centre marks and charts of a layer's
// polygons.
#include "render/paint/VltPaintNeighbours.h"

class Runtime;

class PrintLayoutPainting : public VltPaintLayout {
 public:
  void DrawGrid(VltPaint& paint) override;
  KwString ExpandFrameText(VltPaint& paint, KwStringView text) override;
  void DrawPictures(VltPaint& paint, int32_t level) override;
  void DrawPolygonLabelPoints(VltPaint& paint, int32_t set) override;
  void DrawItemCharts(VltPaint& paint, const uint8_t* polygonGroup, int32_t set) override;
};

void InstallPrintLayoutPainting(Runtime& runtime);
