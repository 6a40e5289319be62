#include "render/background/decorations/VltMapDecorations.h"

#include "render/background/decorations/VltItemChartPainter.h"

std::unique_ptr<VltPaintChart> VltMapDecorations::MakeChartPainter() { return std::make_unique<VltItemChartPainter>(); }

void InstallMapDecorations(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<VltMapDecorations>());
}
