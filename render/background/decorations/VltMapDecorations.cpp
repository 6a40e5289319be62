#include "render/background/decorations/VltMapDecorations.h"

#include "render/background/decorations/EllipseSymbol.h"
#include "render/background/decorations/VltItemChartPainter.h"

std::unique_ptr<VltPaintChart> VltMapDecorations::MakeChartPainter() { return std::make_unique<VltItemChartPainter>(); }

int32_t VltMapDecorations::DrawCircleField(VltPaint& paint, int32_t item, const _FPOINT& world, VltDb* db,
                                           int32_t field) {
  return ::DrawCircleField(paint, item, world, db, field);
}

void InstallMapDecorations(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<VltMapDecorations>());
}
