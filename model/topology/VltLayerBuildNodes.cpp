// Node building: every arc end is attached to a node at its position; ends within the
// coordinate tolerance share one node (found through a hash of rounded positions) and
// nodes left without arcs disappear.
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"
#include "model/topology/TopologyLists.h"

namespace {

constexpr int32_t kFlag3D = 1;
constexpr int32_t kFlagKeepUndo = 0x10;

// A node build records no undo: the owner project's undo is off while it runs, and on
// every way out (a cancel included) it is switched on again with a cleared history,
// since the steps recorded before no longer match the renumbered nodes.
class UndoPause {
 public:
  UndoPause(VltLayerProjectHooks* hooks, uint32_t project) : m_hooks(project ? hooks : nullptr), m_project(project) {
    if (m_hooks) m_hooks->EnableUndo(m_project, false);
  }
  ~UndoPause() {
    if (!m_hooks) return;
    m_hooks->EnableUndo(m_project, false);
    m_hooks->EnableUndo(m_project, true);
  }
  UndoPause(const UndoPause&) = delete;
  UndoPause& operator=(const UndoPause&) = delete;

 private:
  VltLayerProjectHooks* m_hooks;
  uint32_t m_project;
};

// Rounds halves away from zero; positions beyond the 64-bit range saturate so that no
// coordinate is undefined behaviour (they only ever share a bucket).
int64_t RoundKey(double v) {
  if (!(v < 9.0e18)) return INT64_MAX / 4;
  return std::llround(v);
}

class NodeHash {
 public:
  NodeHash(int32_t nodeCount, bool degrees) : m_scale(degrees ? 3600000.0 : 1000.0) {
    size_t size = 4096;
    while (size < size_t(nodeCount > 0 ? nodeCount : 0) && size <= 1048576) size *= 2;
    m_buckets.resize(size);
  }
  std::vector<int32_t>& Bucket(const _FPOINT& p) {
    const uint64_t key = uint64_t(RoundKey(std::fabs(p.x) * m_scale)) + uint64_t(RoundKey(std::fabs(p.y) * m_scale));
    return m_buckets[size_t(key & (m_buckets.size() - 1))];
  }

 private:
  double m_scale;
  std::vector<std::vector<int32_t>> m_buckets;
};

// Polls the progress object at every 256th id; true when it asks to stop.
bool Stop(KwProgress* progress, int32_t id, int32_t total) {
  return progress && (id & 255) == 1 && progress->SetPos(id, total) != 0;
}

}  // namespace

int VltLayer::BuildNodes(int32_t flags, KwProgress* progress) {
  const UndoPause pause((flags & kFlagKeepUndo) ? nullptr : Hooks(), GetOwnerId());
  NodeHash hash(m_nodes.Count, IsDegree());

  for (int32_t id = 1; id <= m_nodes.Count; ++id) {
    if (Stop(progress, id, m_nodes.Count)) break;
    VltNode& node = m_nodes.Items[id];
    if (!node.IsLive()) continue;
    hash.Bucket(node.Pos).push_back(id);
    FreeBlock(node.Arcs);
    node.Arcs = nullptr;
    node.ArcCount = 0;
  }
  if (progress && progress->GetCancelFlag()) return 0;
  if (progress) progress->RestartStage();

  const bool in3D = (flags & kFlag3D) != 0;
  for (int32_t id = 1; id <= m_arcs.Count; ++id) {
    if (Stop(progress, id, m_arcs.Count)) break;
    if (!m_arcs.Items[id].IsLive()) continue;
    if (!m_arcs.Items[id].Points || m_arcs.Items[id].PointCount < 1) {
      m_arcs.Items[id].State = 0;
      continue;
    }
    for (const int32_t signedId : {id, -id}) {
      const _FPOINT end = *topology::ArcEnd(m_arcs.Items[id], signedId);
      std::vector<int32_t>& bucket = hash.Bucket(end);
      int32_t found = 0;
      for (const int32_t nodeId : bucket) {
        const VltNode& node = m_nodes.Items[nodeId];
        if (in3D ? KwIsNear3(*this, node.Pos, end) : KwIsNear(*this, node.Pos, end)) {
          found = nodeId;
          break;
        }
      }
      if (found) {
        VltNode& node = m_nodes.Items[found];
        int32_t* grown = topology::GrowList(*this, node.Arcs, node.ArcCount, 1);
        if (!grown) continue;
        node.Arcs = grown;
        node.Arcs[node.ArcCount++] = signedId;
      } else {
        found = AddNode(kVltLive, 1, &end, 0);
        if (!found) continue;
        m_nodes.Items[found].Arcs[0] = signedId;
        bucket.push_back(found);
      }
      (signedId > 0 ? m_arcs.Items[id].N1 : m_arcs.Items[id].N2) = found;
    }
  }
  if (progress && progress->GetCancelFlag()) return 0;
  if (progress) progress->RestartStage();

  // The first end that reached a node fixed its position; every other end moves onto it.
  for (int32_t id = 1; id <= m_nodes.Count; ++id) {
    if (Stop(progress, id, m_nodes.Count)) break;
    VltNode& node = m_nodes.Items[id];
    if (!node.IsLive()) continue;
    if (node.ArcCount <= 0) {
      FreeBlock(node.Arcs);
      node.Arcs = nullptr;
      node.ArcCount = 0;
      node.State = 0;
      continue;
    }
    for (int32_t k = 0; k < node.ArcCount; ++k) {
      const int32_t e = node.Arcs[k];
      const int32_t a = e > 0 ? e : -e;
      if (a < 1 || a > m_arcs.Count) continue;
      VltArc& arc = m_arcs.Items[a];
      if (_FPOINT* end = topology::ArcEnd(arc, e)) *end = node.Pos;
    }
  }
  return 1;
}
