#include "render/background/surfaces/SurfaceCommon.h"

#include "model/layer/VltLayer.h"
#include "model/render/VltDispMode.h"
#include "render/paint/VltPaint.h"

int32_t SyncLayerState(VltPaint& paint, const char16_t* key, KwStringView name) {
  VltPaintProject* project = paint.GetProject();
  if (!project || project->GetKeyInt(key, 0) == 0) return 0;
  VltDispModeProject* tree = project->GetLayerTree();
  VltLayer* layer = tree ? tree->FindLayer(name) : nullptr;
  if (!layer) return 0;
  return layer->GetStatus() == 0 ? -1 : 1;
}

bool InOwnScaleRange(VltPaint& paint, const ScaleDispControl& control) {
  const int32_t saved = paint.GetScaleRangeControl();
  paint.SetScaleRangeControl(1);
  const bool in = paint.IsInScaleRange(control) != 0;
  paint.SetScaleRangeControl(saved);
  return in;
}
