#include "render/layout/print/PrintLayoutPainting.h"

#include <memory>

#include "render/layout/grid/GridDraw.h"
#include "render/layout/picture/PicturePainting.h"
#include "render/layout/picture/PolygonCentreMarks.h"
#include "render/layout/print/FrameText.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"

void PrintLayoutPainting::DrawGrid(VltPaint& paint) { DrawGrids(paint); }

KwString PrintLayoutPainting::ExpandFrameText(VltPaint& paint, KwStringView text) {
  // Painters over a project manager know their project; others expand without one.
  const auto* view = dynamic_cast<const VltMgrPaintProject*>(paint.GetProject());
  return ::ExpandFrameText(text, view ? &view->GetMgr() : nullptr, paint.GetScale(), nullptr);
}

void PrintLayoutPainting::DrawPictures(VltPaint& paint, int32_t level) { picture_paint::DrawPictures(paint, level); }

void PrintLayoutPainting::DrawPolygonLabelPoints(VltPaint& paint, int32_t set) {
  picture_paint::DrawPolygonCentreMarks(paint, set);
}

void PrintLayoutPainting::DrawItemCharts(VltPaint& paint, const uint8_t* polygonGroup, int32_t set) {
  constexpr int32_t kPolygons = 3;
  paint.DrawItemChartsOfKind(kPolygons, polygonGroup, set);
}

void InstallPrintLayoutPainting(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<PrintLayoutPainting>());
}
