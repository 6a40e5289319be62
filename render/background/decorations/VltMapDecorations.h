#pragma once
// The map decorations the painter calls on: item charts, circle-display fields, layer
// frames, highlight and range-scan marks, control points and arc labels along the line. Installed on a Runtime by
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
};

void InstallMapDecorations(Runtime& runtime);
