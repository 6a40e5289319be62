#pragma once
// Drawing shapes keep x = longitude and y = latitude in degrees, whatever the project's view
// shows; the view's world is its current layer's coordinates. These convert between the two
// at a drawing tool's edges, as the map converts the drawings it draws: views in degrees or
// on paper take the degrees as they are. A point the layer cannot convert is kept as it is.
#include <vector>

#include "foundation/KwTypes.h"

class VltMgr;

_FPOINT DrawingViewToLonLat(VltMgr* project, const _FPOINT& world);
_FPOINT DrawingLonLatToView(VltMgr* project, const _FPOINT& lonLat);
std::vector<_FPOINT> DrawingLonLatToView(VltMgr* project, const std::vector<_FPOINT>& lonLat);
// The view's box around a box in degrees: the images of its corners, as the view's axes need
// not follow the meridians.
_FRECT DrawingLonLatRectToView(VltMgr* project, const _FRECT& lonLat);
