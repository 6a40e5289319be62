#include "render/background/decorations/VltMapDecorations.h"

#include "render/background/decorations/ControlPoints.h"
#include "render/background/decorations/EllipseSymbol.h"
#include "render/background/decorations/LayerFrameAndHighlights.h"
#include "render/background/decorations/MapMarks.h"
#include "render/background/decorations/MapScaleBar.h"
#include "render/background/decorations/QRMap.h"
#include "render/background/decorations/FreeDrawing.h"
#include "render/background/decorations/QuickShapes.h"
#include "render/background/decorations/VltLayerOverlay.h"
#include "render/background/decorations/VltItemChartPainter.h"
#include "render/paint/VltPaint.h"

std::unique_ptr<VltPaintChart> VltMapDecorations::MakeChartPainter() { return std::make_unique<VltItemChartPainter>(); }

void VltMapDecorations::DrawRangePolygon(VltPaint& paint) { DrawHighlightShape(paint); }
void VltMapDecorations::DrawRangeLine(VltPaint& paint) { DrawRangeScanVertices(paint); }
void VltMapDecorations::DrawRangePolygons(VltPaint& paint) { DrawHighlightPolygons(paint); }

void VltMapDecorations::DrawLayerFrame(VltPaint& paint, const uint8_t* frameGroup, int32_t set) {
  if (frameGroup) ::DrawLayerFrame(paint, frameGroup[0], set);
}

void VltMapDecorations::DrawControlPoints(VltPaint& paint, int32_t code) { ::DrawControlPoints(paint, code); }

int32_t VltMapDecorations::DrawCircleField(VltPaint& paint, int32_t item, const _FPOINT& world, VltDb* db,
                                           int32_t field) {
  return ::DrawCircleField(paint, item, world, db, field);
}

void VltMapDecorations::DrawCurvedAnnotation(VltPaint& paint, const VltCurvedAnnotation& label) {
  if (!label.font) return;
  paint.DrawTextAlongLine(label.points, label.count, label.text, label.styleFields, label.spacing, label.offset,
                          label.position, label.db, label.arcId, *label.font);
}

void VltMapDecorations::DrawVertexMark(VltPaint& paint, double x, double y, int32_t blank) {
  POINT d;
  paint.WorldToDevicePt(_FPOINT{x, y, 0}, d);
  DrawVertexMarkAt(paint, d, blank);
}

void VltMapDecorations::DrawVertexMarks(VltPaint& paint, int32_t list) {
  if (list >= 0 && list <= 3) DrawVertexMarkList(paint, paint.SelectionMarks(list + 1), 0);
}

void VltMapDecorations::DrawFlagMarks(VltPaint& paint) { DrawFlagMarkList(paint); }
void VltMapDecorations::DrawNumberedMarks(VltPaint& paint) { DrawNumberedPoints(paint); }
void VltMapDecorations::DrawScaleBar(VltPaint& paint, int32_t mode) { DrawMapScaleBar(paint, mode, 0); }
void VltMapDecorations::DrawLayerOverlay(VltPaint& paint) { DrawPaintLayerOverlay(paint); }
void VltMapDecorations::DrawQRMap(VltPaint& paint) { DrawQRMapCode(paint); }
void VltMapDecorations::DrawUserShapes(VltPaint& paint) { DrawUserShapesStep(paint); }

void VltMapDecorations::DrawEShapes(VltPaint& paint) { DrawFreeDrawingStep(paint); }

void InstallMapDecorations(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<VltMapDecorations>());
}
