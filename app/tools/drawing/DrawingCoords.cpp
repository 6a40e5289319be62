#include "app/tools/drawing/DrawingCoords.h"

#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"

namespace {

// The layer whose world the view shows, when it is not already in degrees (nor paper,
// which the map draws the drawings on unconverted).
VltLayer* ConvertingLayer(VltMgr* project) {
  VltLayer* layer = project ? project->GetCurrentLayer() : nullptr;
  return layer && !layer->IsDegree() && !layer->IsPaper() ? layer : nullptr;
}

}  // namespace

_FPOINT DrawingViewToLonLat(VltMgr* project, const _FPOINT& world) {
  VltLayer* layer = ConvertingLayer(project);
  _FPOINT ll;
  if (!layer || !layer->NativeToLonLat(world, ll)) return world;
  ll.z = world.z;
  return ll;
}

_FPOINT DrawingLonLatToView(VltMgr* project, const _FPOINT& lonLat) {
  VltLayer* layer = ConvertingLayer(project);
  _FPOINT w;
  if (!layer || !layer->LonLatToNative(lonLat, w)) return lonLat;
  w.z = lonLat.z;
  return w;
}
