#pragma once
// What one polygon rebuild of a layer found (VltLayer::MakePolLabels).
#include <array>
#include <cstdint>

#include "model/layer/VltLayerItems.h"

struct MakePolStats {
  // 0 polygons made, 1 broken rings, 2 reserved, 3 dead ends, 4 walks that met an arc
  // twice, 5 rings mixing old polygons, 6 micro polygons, 7 polygons left without label.
  std::array<int32_t, 8> Counters{};
};

// Orders polygon records of a rebuild by their area, ascending; the rebuild keeps the area
// in the label point's z while the records are sorted.
inline bool ComparePolArea(const VltPol& a, const VltPol& b) { return a.Label.z < b.Label.z; }
