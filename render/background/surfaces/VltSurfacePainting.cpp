#include "render/background/surfaces/VltSurfacePainting.h"

#include "raster/widearea/VltWai.h"
#include "render/background/surfaces/SurfaceDrawing.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"

// The project manager's surfaces as far as this library knows their classes.
class VltSurfacePainting::MgrView : public VltPaintSurfaceProject {
 public:
  VltWai* GetWai() const override { return VltWai::FromProject(mgr); }
  VltMgr* mgr = nullptr;
};

VltSurfacePainting::VltSurfacePainting(SourceFn source)
    : m_source(std::move(source)), m_mgrView(std::make_unique<MgrView>()) {}
VltSurfacePainting::~VltSurfacePainting() = default;

VltPaintSurfaceProject* VltSurfacePainting::Sources(VltPaint& paint) {
  if (m_source) return m_source(paint);
  VltPaintProject* project = paint.GetProject();
  if (auto* own = dynamic_cast<VltPaintSurfaceProject*>(project)) return own;
  if (auto* view = dynamic_cast<VltMgrPaintProject*>(project)) {
    m_mgrView->mgr = &view->GetMgr();
    return m_mgrView.get();
  }
  return nullptr;
}

void VltSurfacePainting::DrawWaiLayers(VltPaint& paint, int32_t set) {
  if (VltPaintSurfaceProject* s = Sources(paint)) ::DrawWaiLayers(paint, *s, set);
}

void VltSurfacePainting::PreloadWaiTiles(VltPaint& paint) {
  if (VltPaintSurfaceProject* s = Sources(paint)) ::PreloadWaiTiles(paint, *s);
}

void VltSurfacePainting::DrawHMeshes(VltPaint& paint) {
  if (VltPaintSurfaceProject* s = Sources(paint)) ::DrawHMeshes(paint, *s);
}

void VltSurfacePainting::DrawTins(VltPaint& paint) {
  if (VltPaintSurfaceProject* s = Sources(paint)) ::DrawTins(paint, *s);
}

int32_t VltSurfacePainting::LasDisplayFlag(VltPaint& paint) {
  VltPaintSurfaceProject* s = Sources(paint);
  return s ? ::LasDisplayFlag(*s) : 0;
}

void VltSurfacePainting::DrawLasPointClouds(VltPaint& paint) {
  if (VltPaintSurfaceProject* s = Sources(paint)) ::DrawLasPointClouds(paint, *s);
}

void VltSurfacePainting::DrawMeshCells(VltPaint& paint, const uint8_t* frameGroup, int32_t set, int32_t code) {
  // The mesh-cell switch is the fourth byte of the layer frame group.
  DrawMeshCellLabels(paint, frameGroup ? frameGroup[3] : 0, set, code);
}

void VltSurfacePainting::DrawHMeshText(VltPaint& paint) {
  if (VltPaintSurfaceProject* s = Sources(paint)) ::DrawHMeshText(paint, *s);
}

void InstallSurfacePainting(Runtime& runtime) {
  VltPaintNeighbours::Of(runtime).Install(std::make_shared<VltSurfacePainting>());
}
