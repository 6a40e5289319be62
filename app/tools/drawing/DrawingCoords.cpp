#include "app/tools/drawing/DrawingCoords.h"

#include <algorithm>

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

std::vector<_FPOINT> DrawingLonLatToView(VltMgr* project, const std::vector<_FPOINT>& lonLat) {
  std::vector<_FPOINT> out;
  out.reserve(lonLat.size());
  for (const _FPOINT& q : lonLat) out.push_back(DrawingLonLatToView(project, q));
  return out;
}

_FRECT DrawingLonLatRectToView(VltMgr* project, const _FRECT& b) {
  const _FPOINT corners[4] = {DrawingLonLatToView(project, _FPOINT(b.minx, b.miny)),
                              DrawingLonLatToView(project, _FPOINT(b.minx, b.maxy)),
                              DrawingLonLatToView(project, _FPOINT(b.maxx, b.maxy)),
                              DrawingLonLatToView(project, _FPOINT(b.maxx, b.miny))};
  _FRECT out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const _FPOINT& c : corners) {
    out.minx = std::min(out.minx, c.x), out.maxx = std::max(out.maxx, c.x);
    out.miny = std::min(out.miny, c.y), out.maxy = std::max(out.maxy, c.y);
  }
  return out;
}
