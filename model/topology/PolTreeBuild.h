#pragma once
// What the insertion of every polygon into a new tree keeps between insertions, so that
// each insertion costs what its neighbourhood costs and not what the polygons already
// placed cost: the candidate flags of the polygon being placed (with the list of ids
// flagged, so that only those are cleared again), each polygon's place in its parent's
// child list (so that an adopted child leaves that list in constant time: its entry
// becomes 0 until the lists are compacted at the end), and the growth of the root's list.
#include <cstdint>
#include <vector>

class VltLayerCoverQuad;
struct _FRECT;

struct PolTreeBuild {
  explicit PolTreeBuild(int32_t polygonCount);

  // Flags the polygons whose widened box meets `box` (clearing those of the last call).
  void MarkCandidates(VltLayerCoverQuad& cover, const _FRECT& box);

  std::vector<uint8_t> candidates;  // one flag per polygon id
  std::vector<int32_t> marked;      // the ids flagged in candidates
  std::vector<int32_t> position;    // index of each polygon in its parent's child list, -1 none
  std::vector<int32_t> removed;     // entries set to 0 in each polygon's child list
  int32_t rootCapacity = 0;
  // Scratch lists of one insertion.
  std::vector<int32_t> siblings, adopted;
};
