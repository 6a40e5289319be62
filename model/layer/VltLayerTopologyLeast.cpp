// The least forms of the topology operations the layer's own geometry relies on: polygon
// deletion, the arc-to-polygon links and closing a ring from a set of arcs. The topology
// library supplies the complete operations (the label point of a polygon is its own).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/layer/VltLayer.h"

namespace {

// Appends ids to a polygon's child list, growing it as a list block of the layer.
bool AppendChildren(VltLayer& layer, VltPol& pol, const std::vector<int32_t>& ids) {
  if (ids.empty()) return true;
  const size_t oldBytes = size_t(pol.PCHCount) * sizeof(int32_t);
  const size_t newBytes = oldBytes + ids.size() * sizeof(int32_t);
  auto* grown =
      static_cast<int32_t*>(pol.PCH ? layer.ReallocBlock(pol.PCH, oldBytes, newBytes) : VltLayer::AllocBlock(newBytes));
  if (!grown) return false;
  std::memcpy(grown + pol.PCHCount, ids.data(), ids.size() * sizeof(int32_t));
  pol.PCH = grown;
  pol.PCHCount += static_cast<int32_t>(ids.size());
  return true;
}

int32_t StartNode(const VltArc& arc, int32_t signedId) { return signedId > 0 ? arc.N1 : arc.N2; }
int32_t EndNode(const VltArc& arc, int32_t signedId) { return signedId > 0 ? arc.N2 : arc.N1; }

// Orients a closed chain so its ring has non-negative area.
template <class Chain>
void Orient(const VltLayer& layer, Chain& chain) {
  KwPointArray ring;
  KwIntArray ids;
  for (int32_t id : chain) ids.Add(id);
  if (!layer.ArcsToPoints(ids, ring) || KwPolygonArea(ring) >= 0) return;
  std::reverse(chain.begin(), chain.end());
  for (auto& id : chain) id = -id;
}

// Greedy walk from `start` over candidates (signed ids) until the chain returns to its
// start node. Each arc is used at most once, in whichever direction it was taken: the
// boundary of a set of faces meets every node an even number of times, so a walk that
// never takes an arc twice can only stop where it started (walking an arc back would use
// up the way out of a node that touches the boundary twice and strand the walk there).
bool WalkChain(const VltLayer& layer, int32_t start, const std::vector<int32_t>& candidates,
               std::vector<int32_t>& chain) {
  const VltArc* first = layer.GetArc(std::abs(start));
  if (!first) return false;
  chain.assign(1, start);
  const int32_t startNode = StartNode(*first, start);
  int32_t node = EndNode(*first, start);
  // The candidates leaving each node, in candidate order.
  std::unordered_map<int32_t, std::vector<int32_t>> leaving;
  for (const int32_t c : candidates)
    if (const VltArc* arc = layer.GetArc(std::abs(c))) leaving[StartNode(*arc, c)].push_back(c);
  std::unordered_set<int32_t> used{std::abs(start)};
  while (node != startNode) {
    const auto at = leaving.find(node);
    if (at == leaving.end()) return false;
    bool moved = false;
    for (const int32_t c : at->second) {
      if (!used.insert(std::abs(c)).second) continue;
      chain.push_back(c);
      node = EndNode(*layer.GetArc(std::abs(c)), c);
      moved = true;
      break;
    }
    if (!moved) return false;
  }
  return true;
}

}  // namespace

int VltLayer::DeletePol(int32_t polId) {
  VltPol* pol = polId >= 1 && polId <= Pols().Count ? GetPol(polId, true) : nullptr;
  if (!pol || (pol->State != 1 && pol->State != 2)) return 0;
  UndoSavePol(polId);
  pol = GetPol(polId, true);
  pol->State = 0;
  const int32_t parentId = pol->PAR;
  // A dead polygon holds no lists, whatever becomes of its parent.
  auto releaseLists = [&] {
    FreeBlock(pol->PBA);
    FreeBlock(pol->PCH);
    pol->PBA = nullptr;
    pol->PCH = nullptr;
    pol->PBACount = 0;
    pol->PCHCount = 0;
  };
  if (parentId < 0 || parentId > Pols().Count) {
    releaseLists();
    return 0;
  }
  VltPol& parent = Pols().Items[parentId];
  // A parent that is gone, or lists no children, has nothing to hand the holes to.
  if ((parentId > 0 && !parent.IsLive()) || !parent.PCH) {
    releaseLists();
    return 1;
  }
  for (int32_t i = 0; i < parent.PCHCount; ++i) {
    if (parent.PCH[i] != polId) continue;
    std::memmove(parent.PCH + i, parent.PCH + i + 1, size_t(parent.PCHCount - i - 1) * sizeof(int32_t));
    --parent.PCHCount;
    break;
  }
  const std::vector<int32_t> children(pol->PCH, pol->PCH + pol->PCHCount);
  AppendChildren(*this, parent, children);
  for (int32_t c : children)
    if (c >= 1 && c <= Pols().Count) Pols().Items[c].PAR = parentId;
  SetArcTime(*pol, 0);
  releaseLists();
  pol->PAR = 0;
  if (VltDb* db = GetDb(kVltKindPol))
    for (int32_t f = 0; f < db->GetFieldCount(); ++f)
      if (const VltDbField* field = db->GetField(f); field && field->AutoNumber) db->SetInt(f, polId, 0);
  SetModified(1);
  return 1;
}

int VltLayer::LinkArcsToPols(bool keep) {
  VltItemStore<VltPol>& pols = Pols();
  VltItemStore<VltArc>& arcs = Arcs();
  if (pols.Count <= 0) return 0;
  if (!keep)
    for (int32_t a = 1; a <= arcs.Count; ++a) arcs.Items[a].RA = arcs.Items[a].LA = 0;
  for (int32_t p = 1; p <= pols.Count; ++p) {
    const VltPol* pol = GetPol(p);
    if (!pol) continue;
    for (int32_t i = 0; i < pol->PBACount; ++i) {
      const int32_t e = pol->PBA[i];
      const int32_t a = std::abs(e);
      if (a < 1 || a > arcs.Count) continue;
      (e > 0 ? arcs.Items[a].RA : arcs.Items[a].LA) = p;
    }
  }
  for (int32_t p = 0; p <= pols.Count; ++p) {
    const VltPol* pol = p == 0 ? &pols.Items[0] : GetPol(p);
    if (!pol) continue;
    for (int32_t k = 0; k < pol->PCHCount; ++k) {
      const VltPol* child = pol->PCH[k] >= 1 ? GetPol(pol->PCH[k]) : nullptr;
      if (!child) continue;
      for (int32_t i = 0; i < child->PBACount; ++i) {
        const int32_t e = child->PBA[i];
        const int32_t a = std::abs(e);
        if (a < 1 || a > arcs.Count) continue;
        int32_t& side = e < 0 ? arcs.Items[a].RA : arcs.Items[a].LA;
        if (side == 0) side = p;
      }
    }
  }
  return 1;
}

int VltLayer::ChainArcRing(const KwIntArray& set, KwIntArray& chain) {
  const std::vector<int32_t>& ids = set.Vector();
  for (int32_t direction : {1, -1}) {
    std::vector<int32_t> candidates;
    for (int32_t id : ids) candidates.push_back(id * direction);
    for (int32_t start : candidates) {
      std::vector<int32_t> walk;
      if (!WalkChain(*this, start, candidates, walk)) continue;
      Orient(*this, walk);
      chain.Vector() = std::move(walk);
      return 1;
    }
  }
  return 0;
}

int VltLayer::PolRegionFromParts(const std::map<int32_t, int32_t>& counts, std::vector<int32_t>& chain) {
  std::vector<int32_t> candidates;
  for (const auto& [arc, count] : counts)
    if (count == 1) {
      candidates.push_back(arc);
      candidates.push_back(-arc);
    }
  if (candidates.empty()) return 0;
  for (int32_t start : {candidates[0], candidates[1]}) {
    std::vector<int32_t> walk;
    if (!WalkChain(*this, start, candidates, walk)) continue;
    Orient(*this, walk);
    chain = std::move(walk);
    return 1;
  }
  return 0;
}
