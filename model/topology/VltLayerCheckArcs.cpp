// The topology check of a layer: it removes coincident consecutive points, deletes
// degenerate and over-long arcs, checks that nodes and arc ends name each other, rebuilds
// every node when they do not, and can check that each polygon's boundary closes. It also
// counts what it cannot repair on its own: identical arcs and rings that cross themselves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "geometry/core/PointInPolygon.h"
#include "model/layer/ArcCheckStats.h"
#include "model/layer/VltLayer.h"
#include "model/topology/TopologyLists.h"

namespace {

constexpr int32_t kCheckArcPoints = 1;
constexpr int32_t kCheckPolygons = 2;

// Steps through one pass, polling the progress object where its step mask says.
class PassProgress {
 public:
  PassProgress(KwProgress* progress, int32_t total)
      : m_progress(progress),
        m_total(total),
        m_mask(progress ? progress->GetStepMask(uint64_t(std::max(total, 0)), 0) : 0) {}
  // True when the user asked to stop.
  bool Stop(int32_t id) const {
    return m_progress && (uint32_t(id) & m_mask) == 1 && m_progress->SetPos(id, m_total) != 0;
  }

 private:
  KwProgress* m_progress;
  int32_t m_total;
  uint32_t m_mask;
};

// Drops every point that coincides with the point after it (x and y within t, z strictly
// within t), always the earlier of the first such pair, until none is left; the stack
// form gives the same points as rescanning from the start after each removal.
int32_t RemoveCoincidentPoints(VltArc& arc, double t) {
  int32_t kept = 0;
  for (int32_t i = 0; i < arc.PointCount; ++i) {
    const _FPOINT p = arc.Points[i];
    while (kept > 0) {
      const _FPOINT& top = arc.Points[kept - 1];
      if (!(std::fabs(top.x - p.x) <= t && std::fabs(top.y - p.y) <= t && std::fabs(top.z - p.z) < t)) break;
      --kept;
    }
    arc.Points[kept++] = p;
  }
  const int32_t removed = arc.PointCount - kept;
  arc.PointCount = kept;
  return removed;
}

// A hash of an arc's points (x and y) that does not depend on the direction of the arc.
uint64_t DirectionFreeHash(const VltArc& arc) {
  auto bits = [](double v) {
    v += 0.0;  // -0 and +0 compare equal, so they must hash alike
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  uint64_t h = uint64_t(arc.PointCount) * 0x9E3779B97F4A7C15ull;
  for (int32_t i = 0; i < arc.PointCount; ++i) {
    uint64_t k = bits(arc.Points[i].x) * 0xBF58476D1CE4E5B9ull ^ bits(arc.Points[i].y);
    k ^= k >> 31;
    k *= 0x94D049BB133111EBull;
    h += k ^ (k >> 29);
  }
  return h;
}

// The live arcs that run through the same points as a live arc with a lower id.
int32_t CountIdenticalArcs(const VltItemStore<VltArc>& arcs) {
  std::vector<std::pair<uint64_t, int32_t>> keys;
  for (int32_t id = 1; id <= arcs.Count; ++id) {
    const VltArc& arc = arcs.Items[id];
    if (arc.IsLive() && arc.Points && arc.PointCount >= 2) keys.emplace_back(DirectionFreeHash(arc), id);
  }
  std::sort(keys.begin(), keys.end());
  int32_t count = 0;
  for (size_t run = 0; run < keys.size();) {
    size_t end = run + 1;
    while (end < keys.size() && keys[end].first == keys[run].first) ++end;
    for (size_t i = run + 1; i < end; ++i)
      for (size_t j = run; j < i; ++j)
        if (topology::ArcsIdentical(arcs.Items[keys[i].second], arcs.Items[keys[j].second])) {
          ++count;
          break;
        }
    run = end;
  }
  return count;
}

}  // namespace

int VltLayer::CheckArcs(int32_t flags, ArcCheckStats* stats, KwProgress* progress) {
  ArcCheckStats local;
  ArcCheckStats& s = stats ? *stats : local;
  s = ArcCheckStats();
  const int32_t maxPoints = KwGetProfileInt(u"SystemEnvMgr", u"CheckMaxArcPos", 0);
  const double t2 = std::min(Data().Tolerance / 10, 1e-13);

  auto deleteArc = [&](VltArc& arc) {
    // Nothing reads a deleted arc's points; they are released at once.
    arc.State = 0;
    FreeBlock(arc.Points);
    arc.Points = nullptr;
    arc.PointCount = 0;
  };

  if (flags & kCheckArcPoints) {
    PassProgress pass(progress, m_arcs.Count);
    for (int32_t id = 1; id <= m_arcs.Count; ++id) {
      if (pass.Stop(id)) return 0;
      VltArc& arc = m_arcs.Items[id];
      if (!arc.IsLive()) continue;
      if (maxPoints > 0 && arc.PointCount > maxPoints) {
        deleteArc(arc);
        ++s.ArcsDeleted;
        continue;
      }
      if (arc.Points) s.PointsRemoved += RemoveCoincidentPoints(arc, t2);
      if (!arc.Points || arc.PointCount < 2) {
        deleteArc(arc);
        ++s.ArcsDeleted;
      }
    }
  }

  if (flags & kCheckArcPoints) s.IdenticalArcs = CountIdenticalArcs(m_arcs);

  {
    PassProgress pass(progress, m_nodes.Count);
    for (int32_t id = 1; id <= m_nodes.Count; ++id) {
      if (pass.Stop(id)) return 0;
      const VltNode& node = m_nodes.Items[id];
      if (!node.IsLive()) continue;
      if (node.ArcCount <= 0 || !node.Arcs) {
        ++s.NodeRefErrors;
        continue;
      }
      for (int32_t k = 0; k < node.ArcCount; ++k) {
        const int32_t e = node.Arcs[k];
        const int32_t a = e > 0 ? e : -e;
        if (a < 1 || a > m_arcs.Count || !m_arcs.Items[a].IsLive()) {
          ++s.NodeRefErrors;
          continue;
        }
        VltArc& arc = m_arcs.Items[a];
        if (!arc.Points || arc.PointCount < 2) {
          deleteArc(arc);
          ++s.NodeRefErrors;
          continue;
        }
        if ((e > 0 ? arc.N1 : arc.N2) != id || !KwIsNear(*this, *topology::ArcEnd(arc, e), node.Pos)) ++s.NodeRefErrors;
      }
    }
  }

  if (s.NodeRefErrors == 0) {
    PassProgress pass(progress, m_arcs.Count);
    // One end: its node must be live, at the end's position and list the end.
    auto endIsBad = [&](int32_t nodeId, int32_t signedId, const _FPOINT& at) {
      const VltNode* node = GetNode(nodeId);
      if (!node || nodeId < 1 || nodeId > m_nodes.Count || !KwIsNear(*this, node->Pos, at)) return true;
      return topology::FindEntry(node->Arcs, node->ArcCount, signedId) < 0;
    };
    for (int32_t id = 1; id <= m_arcs.Count; ++id) {
      if (pass.Stop(id)) return 0;
      const VltArc& arc = m_arcs.Items[id];
      if (!arc.IsLive()) continue;
      if (!arc.Points || arc.PointCount < 1 || arc.N1 < 1 || arc.N1 > m_nodes.Count) {
        ++s.ArcEndErrors;
        continue;
      }
      if (endIsBad(arc.N1, id, *topology::ArcEnd(arc, id))) ++s.ArcEndErrors;
      if (endIsBad(arc.N2, -id, *topology::ArcEnd(arc, -id))) ++s.ArcEndErrors;
    }
  }

  if (s.NodeRefErrors || s.ArcEndErrors || s.ArcsDeleted) {
    // Every node is discarded and built again from the arcs; their lists go with them.
    for (int32_t id = 1; id <= m_nodes.Count; ++id) {
      VltNode& node = m_nodes.Items[id];
      FreeBlock(node.Arcs);
      node = VltNode();
    }
    m_nodes.Count = 0;
    BuildNodes(1, nullptr);
    UpdateBounds();
    SetModified(1);
    return 1;
  }

  if ((flags & kCheckPolygons) && m_pols.Count > 0) {
    LinkArcsToPols(false);
    auto arcOf = [&](int32_t e) -> const VltArc* {
      const int32_t a = e > 0 ? e : -e;
      if (a < 1 || a > m_arcs.Count) return nullptr;
      const VltArc& arc = m_arcs.Items[a];
      return arc.IsLive() && arc.Points && arc.PointCount > 0 ? &arc : nullptr;
    };
    PassProgress pass(progress, m_pols.Count);
    for (int32_t id = 1; id <= m_pols.Count; ++id) {
      if (pass.Stop(id)) return 0;
      const VltPol& pol = m_pols.Items[id];
      if (!pol.IsLive()) continue;
      bool bad = !pol.PBA || pol.PBACount <= 0;
      for (int32_t k = 0; !bad && k < pol.PBACount; ++k) bad = arcOf(pol.PBA[k]) == nullptr;
      if (!bad) {
        // The ring closes when the first arc's start meets the last arc's end.
        const int32_t first = pol.PBA[0], last = pol.PBA[pol.PBACount - 1];
        bad = !KwIsNear(*this, *topology::ArcEnd(*arcOf(first), first), *topology::ArcEnd(*arcOf(last), -last));
      }
      if (bad) {
        DeletePol(id);
        ++s.PolsDeleted;
      }
    }
    std::vector<_FPOINT> ring;
    for (int32_t id = 1; id <= m_pols.Count; ++id) {
      const VltPol& pol = m_pols.Items[id];
      if (!pol.IsLive()) continue;
      ring.clear();
      if (GetPolRing(id, ring, false) && RingCrossesItself(ring.data(), ring.size())) ++s.CrossingRings;
      for (int32_t k = 0; pol.PCH && k < pol.PCHCount; ++k) {
        const int32_t c = pol.PCH[k];
        if (c >= 1 && c <= m_pols.Count) m_pols.Items[c].PAR = id;
      }
    }
  }
  // Deleted polygons have marked the layer; the other repairs alone do not.
  const bool wasModified = IsModified();
  UpdateBounds();
  SetModified(wasModified ? 1 : 0);
  return 0;
}
