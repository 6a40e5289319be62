// Tracing one closed ring through the arcs a caller has counted: the hole outlines of a
// polygon whose holes have several boundary arcs each. Arcs shared by two touching holes
// are counted twice and so never take part, which joins touching holes into one ring.
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

#include "model/layer/VltLayer.h"

int VltLayer::TraceArcRing(const std::map<int32_t, int32_t>& counts, std::vector<int32_t>& ring) const {
  ring.clear();
  // The usable arcs by the node they leave from, in either direction.
  std::unordered_multimap<int32_t, int32_t> leaving;
  std::vector<int32_t> starts;
  for (const auto& [arcId, count] : counts) {
    if (count != 1) continue;
    const VltArc* arc = GetArc(std::abs(arcId));
    if (!arc) continue;
    const int32_t id = std::abs(arcId);
    leaving.emplace(arc->N1, id);
    leaving.emplace(arc->N2, -id);
    starts.push_back(id);
  }
  auto startNode = [this](int32_t s) {
    const VltArc* a = GetArc(std::abs(s));
    return s > 0 ? a->N1 : a->N2;
  };
  auto endNode = [this](int32_t s) {
    const VltArc* a = GetArc(std::abs(s));
    return s > 0 ? a->N2 : a->N1;
  };
  for (int32_t first : starts) {
    for (int32_t start : {first, -first}) {
      std::vector<int32_t> chain{start};
      std::map<int32_t, bool> used{{first, true}};
      const int32_t home = startNode(start);
      int32_t node = endNode(start);
      bool stuck = false;
      // Each arc is taken at most once, so the walk ends within the number of arcs.
      while (node != home && !stuck) {
        stuck = true;
        auto [lo, hi] = leaving.equal_range(node);
        for (auto it = lo; it != hi; ++it) {
          const int32_t next = it->second;
          if (used[std::abs(next)]) continue;
          used[std::abs(next)] = true;
          chain.push_back(next);
          node = endNode(next);
          stuck = false;
          break;
        }
      }
      if (!stuck) {
        ring = std::move(chain);
        return 1;
      }
    }
  }
  return 0;
}
