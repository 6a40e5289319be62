#pragma once
// What one polygon rebuild of a layer found (VltLayer::MakePolLabels).
#include <array>
#include <cstdint>

struct MakePolStats {
  // 0 polygons made, 1 broken rings, 2 reserved, 3 dead ends, 4 walks that met an arc
  // twice, 5 rings mixing old polygons, 6 micro polygons, 7 polygons left without label.
  std::array<int32_t, 8> Counters{};
};
