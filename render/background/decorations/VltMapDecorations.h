#pragma once
// The map decorations the painter calls on: item charts, circle-display fields, layer
// frames, highlight and range-scan marks, control points, arc labels along the line,
// vertex and flag marks, the user's quick shapes and free drawings, the scale bar, the layer overlay and the QR code of the map
// position. Installed on a Runtime by
// `InstallMapDecorations`.
#include <memory>

#include "render/paint/VltPaintNeighbours.h"

class Runtime;

class VltMapDecorations : public VltPaintDecorations {
 public:
  std::unique_ptr<VltPaintChart> MakeChartPainter() override;
  void DrawRangePolygon(VltPaint& paint) override;
  void DrawRangeLine(VltPaint& paint) override;
  void DrawRangePolygons(VltPaint& paint) override;
  void DrawLayerFrame(VltPaint& paint, const uint8_t* frameGroup, int32_t set) override;
  void DrawControlPoints(VltPaint& paint, int32_t code) override;
  int32_t DrawCircleField(VltPaint& paint, int32_t item, const _FPOINT& world, VltDb* db, int32_t field) override;
  void DrawCurvedAnnotation(VltPaint& paint, const VltCurvedAnnotation& label) override;
  void DrawVertexMark(VltPaint& paint, double x, double y, int32_t blank) override;
  void DrawVertexMarks(VltPaint& paint, int32_t list) override;
  void DrawFlagMarks(VltPaint& paint) override;
  void DrawNumberedMarks(VltPaint& paint) override;
  void DrawScaleBar(VltPaint& paint, int32_t mode) override;
  void DrawLayerOverlay(VltPaint& paint) override;
  void DrawQRMap(VltPaint& paint) override;
  void DrawUserShapes(VltPaint& paint) override;
  void DrawEShapes(VltPaint& paint) override;
};

void InstallMapDecorations(Runtime& runtime);
