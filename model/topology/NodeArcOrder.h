#pragma once
// The angular order of the arcs at a node, which the ring walkers follow to trace the
// faces of a layer's arc network, and the scratch state of one ring walk.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"

// Angle of a vector in radians in [0, 2 pi); tiny components count as zero.
double AngleOfVectorEps(double dx, double dy);
// The point of the arc next to the node: the second point for +id, the second-to-last for -id.
_FPOINT NodeArcNeighbourPoint(const VltArc* arcs, int32_t entry);
// The k-th point counted from the node end of the arc (k clamped to the last point).
_FPOINT NodeArcPointAt(const VltArc* arcs, int32_t entry, int32_t k);

// Sort predicate of a node's signed arc list: counter-clockwise from the positive x axis,
// arcs that leave in the same direction ordered by their later points.
// Entries naming no arc of the array (beyond arcCount) sort as if they left upwards.
struct NodeArcLess {
  const VltArc* arcs = nullptr;
  int32_t arcCount = 0;
  _FPOINT node;
  bool operator()(int32_t a, int32_t b) const;
  _FPOINT PointAt(int32_t entry, int32_t k) const;
};

// Lookup tables of one walk (node id and arc id to their position in the paths), kept
// across walks so that tracing every ring of a layer costs no per-walk allocation.
struct VltRingWalk {
  std::vector<int32_t> nodeAt;
  std::vector<int32_t> arcAt;
  std::vector<int32_t> nodes;
  std::vector<int32_t> path;
  void Size(int32_t nodeCount, int32_t arcCount);
};
