#include "render/paint/VltPaintNeighbours.h"

#include "platform/Runtime.h"
#include "render/paint/polygons/VltPaintChart.h"

std::unique_ptr<VltPaintChart> VltPaintDecorations::MakeChartPainter() { return nullptr; }

VltPaintNeighbours::VltPaintNeighbours() { Reset(); }

void VltPaintNeighbours::Reset() {
  m_tiles = std::make_shared<VltPaintTiles>();
  m_surfaces = std::make_shared<VltPaintSurfaces>();
  m_wideArea = std::make_shared<VltPaintWideAreaSource>();
  m_decorations = std::make_shared<VltPaintDecorations>();
  m_layout = std::make_shared<VltPaintLayout>();
  m_lineSymbols = std::make_shared<VltPaintLineSymbols>();
  m_pointClouds = std::make_shared<VltPaintPointClouds>();
  m_ui = std::make_shared<VltPaintUi>();
}

const VltPaintNeighbours& VltPaintNeighbours::Current() {
  if (Runtime* runtime = Runtime::Current()) return Of(*runtime);
  static const VltPaintNeighbours defaults;
  return defaults;
}

VltPaintNeighbours& VltPaintNeighbours::Of(Runtime& runtime) { return runtime.Get<VltPaintNeighbours>(); }
