#include "render/layout/print/PrintLayoutPainting.h"

#include <memory>

#include "render/layout/picture/PicturePainting.h"
#include "render/layout/print/FrameText.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"

KwString PrintLayoutPainting::ExpandFrameText(VltPaint& paint, KwStringView text) {
  // Painters over a project manager know their project; others expand without one.
  const auto* view = dynamic_cast<const VltMgrPaintProject*>(paint.GetProject());
  return ::ExpandFrameText(text, view ? &view->GetMgr() : nullptr, paint.GetScale(), nullptr);
}

void PrintLayoutPainting::DrawPictures(VltPaint& paint, int32_t level) { picture_paint::DrawPictures(paint, level); }

void InstallPrintLayoutPainting(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<PrintLayoutPainting>());
}
