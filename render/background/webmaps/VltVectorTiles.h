#pragma once
// The agency's experimental vector tiles of road, railway and river centre lines under the
// wide-area vector steps: the zoom-16 tiles that cover the view are made present as
// layers of the wide-area slots named after their themes (downloaded into the tile cache
// once, then read from their files), and the wide-area steps draw them like any other
// wide-area data. Nothing is drawn here.
#include <cstdint>
#include <memory>

#include "platform/KwString.h"

class VltLayer;
class VltPaint;

// The themes' switches of the web tile layer.
inline constexpr uint8_t kVectorTileRoads = 1, kVectorTileRailways = 2, kVectorTileRivers = 4;

// Makes the tiles of the painter's view present in their slots ("CJMulti" download
// workers, one at a time when 1). The painter's view transform is as it was afterwards.
void VltDrawVectorTiles(VltPaint& paint);
// One tile file loaded as a layer of the theme (1 roads, 2 railways, 3 rivers), styled by
// the vector-tile loader; null when it does not load.
std::unique_ptr<VltLayer> VltLoadVectorTileLayer(VltPaint& paint, const KwString& path, int32_t theme);
