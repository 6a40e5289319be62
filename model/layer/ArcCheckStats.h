#pragma once
// What one topology check of a layer found and repaired (VltLayer::CheckArcs): the
// counters are the check's only report.
#include <cstdint>

struct ArcCheckStats {
  int32_t NodeRefErrors = 0;  // node lists naming arcs that do not end at the node
  int32_t ArcEndErrors = 0;   // arc ends whose node does not list them
  int32_t ArcsDeleted = 0;
  int32_t PointsRemoved = 0;
  int32_t PolsDeleted = 0;
  // Reported, not repaired: arcs through the same points as an arc with a lower id (in
  // either direction), and live polygons whose ring crosses itself (these hold points of
  // their children only in part, and the topology check cannot tell which part is meant).
  int32_t IdenticalArcs = 0;
  int32_t CrossingRings = 0;
};
