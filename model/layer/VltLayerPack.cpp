// Renumbering the items of a layer: packing drops dead items and closes the gaps, the
// reorders move a range of one kind into a new order. Every reference (node arc lists,
// arc end nodes, polygon boundaries, parents and children, union members, arc curves) and
// every attribute record moves with its item.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "model/layer/VltLayer.h"

namespace {

KwIntArray ToArray(const std::vector<int32_t>& v) {
  KwIntArray a;
  a.SetSize(static_cast<intptr_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) a[static_cast<intptr_t>(i)] = v[i];
  return a;
}

// Signed reference through an id map: +a -> +map[a], -a -> -map[a]; 0 <-> 0.
bool MapSigned(int32_t& e, const std::vector<int32_t>& map, int32_t count) {
  if (e >= 1 && e <= count) {
    e = map[size_t(e)];
    return true;
  }
  if (e <= 0 && e >= -count) {
    e = -map[size_t(-e)];
    return true;
  }
  return false;
}

// Live items of a store get the ids 1, 2, ... in id order; dead ones map to 0.
template <class T>
std::vector<int32_t> LiveMap(const VltItemStore<T>& s, int32_t& live, std::vector<uint8_t>& keep) {
  std::vector<int32_t> map(size_t(s.Count) + 1, 0);
  keep.assign(size_t(s.Count) + 1, 0);
  live = 0;
  for (int32_t id = 1; id <= s.Count; ++id)
    if (s.Items[id].IsLive()) {
      map[size_t(id)] = ++live;
      keep[size_t(id)] = 1;
    }
  return map;
}

// Moves each live record down to its new id and zeroes every slot above the new count,
// so that no stale slot shares a list block with the record that moved down.
template <class T>
void CloseGaps(VltItemStore<T>& s, const std::vector<int32_t>& map, int32_t live) {
  for (int32_t id = 1; id <= s.Count; ++id) {
    const int32_t to = map[size_t(id)];
    if (to > 0 && to != id) s.Items[to] = s.Items[id];
  }
  for (int32_t id = live + 1; id <= s.Count && id < s.Capacity; ++id) s.Items[id] = T{};
  s.Count = live;
}

// True when order[0..n) lists every id of first..first + n - 1 exactly once.
bool IsPermutation(const int32_t* order, int32_t first, int32_t n) {
  if (!order) return false;
  std::vector<uint8_t> seen(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const int64_t k = int64_t(order[i]) - first;
    if (k < 0 || k >= n || seen[size_t(k)]) return false;
    seen[size_t(k)] = 1;
  }
  return true;
}

}  // namespace

int VltLayer::CompactDb(int32_t kind, const std::vector<uint8_t>& keep, int32_t count) {
  VltDb* db = GetDb(kind);
  if (!db) return 0;
  db->SetLayerLink(nullptr, 0);
  db->ResetSelection();
  db->SetLayerLink(this, kind);
  const int r = db->CompactRecords(keep.data(), count);
  db->SetModified(0);
  return r;
}

int VltLayer::PackItems() {
  if (LinkWordB != 0 || LinkWordA != 0 || LinkWordC != 0) return 0;
  for (int32_t k : {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt}) PurgeUnionMembers(k, true);

  std::vector<uint8_t> keep;
  int32_t live = 0;
  if (m_pnts.Count > 0) {
    const std::vector<int32_t> map = LiveMap(m_pnts, live, keep);
    if (live != m_pnts.Count) {
      CompactDb(kVltKindPnt, keep, m_pnts.Count);
      CloseGaps(m_pnts, map, live);
    }
    RemapUnionMembers(kVltKindPnt, ToArray(map));
  }
  if (m_nrmPnts.Count > 0) {
    const std::vector<int32_t> map = LiveMap(m_nrmPnts, live, keep);
    CloseGaps(m_nrmPnts, map, live);
  }

  int32_t liveNodes = 0, liveArcs = 0;
  std::vector<uint8_t> keepNodes, keepArcs;
  const std::vector<int32_t> nodeMap = LiveMap(m_nodes, liveNodes, keepNodes);
  const std::vector<int32_t> arcMap = LiveMap(m_arcs, liveArcs, keepArcs);
  CompactDb(kVltKindNode, keepNodes, m_nodes.Count);
  CompactDb(kVltKindArc, keepArcs, m_arcs.Count);

  const int32_t oldNodes = m_nodes.Count, oldArcs = m_arcs.Count;
  for (int32_t id = 1; id <= oldNodes; ++id) {
    VltNode& node = m_nodes.Items[id];
    if (!node.IsLive()) continue;
    for (int32_t i = 0; i < node.ArcCount; ++i)
      MapSigned(node.Arcs[i], arcMap, oldArcs);  // other values are left as they are
  }
  for (int32_t id = 1; id <= oldArcs; ++id) {
    VltArc& arc = m_arcs.Items[id];
    if (!arc.IsLive()) continue;
    for (int32_t* n : {&arc.N1, &arc.N2})
      if (*n >= 1 && *n <= oldNodes) *n = nodeMap[size_t(*n)];
  }

  // Polygon boundaries: a polygon naming a dead or missing arc drops out.
  int32_t passed = 0;
  std::vector<int32_t> dropped;
  for (int32_t p = 1; p <= m_pols.Count; ++p) {
    VltPol& pol = m_pols.Items[p];
    if (!pol.IsLive()) continue;
    bool ok = true;
    for (int32_t i = 0; i < pol.PBACount && ok; ++i) {
      const int32_t e = pol.PBA[i], a = std::abs(e);
      const int32_t to = a >= 1 && a <= oldArcs ? arcMap[size_t(a)] : 0;
      if (to >= 1 && to <= liveArcs && m_arcs.Items[a].IsLive())
        pol.PBA[i] = e > 0 ? to : -to;
      else
        ok = false;
    }
    if (ok) {
      ++passed;
    } else {
      pol.State = 0;
      dropped.push_back(p);
    }
  }
  const bool polsPacked = passed != m_pols.Count;
  std::vector<int32_t> polMap;
  if (polsPacked) {
    const int32_t oldPols = m_pols.Count;
    polMap = LiveMap(m_pols, live, keep);
    auto remapPol = [&](VltPol& pol) {
      pol.PAR = pol.PAR >= 1 && pol.PAR <= oldPols ? polMap[size_t(pol.PAR)] : 0;
      int32_t kept = 0;
      for (int32_t i = 0; i < pol.PCHCount; ++i) {
        const int32_t c = pol.PCH[i];
        if (c >= 1 && c <= oldPols && polMap[size_t(c)] > 0) pol.PCH[kept++] = polMap[size_t(c)];
      }
      pol.PCHCount = kept;
    };
    for (int32_t p : dropped) {
      VltPol& pol = m_pols.Items[p];
      FreeBlock(pol.PBA);
      FreeBlock(pol.PCH);
      pol.PBA = pol.PCH = nullptr;
      pol.PBACount = pol.PCHCount = 0;
    }
    if (m_pols.Items) remapPol(m_pols.Items[0]);
    for (int32_t p = 1; p <= oldPols; ++p)
      if (m_pols.Items[p].IsLive()) remapPol(m_pols.Items[p]);
    CloseGaps(m_pols, polMap, live);
    CompactDb(kVltKindPol, keep, oldPols);
  }

  CloseGaps(m_nodes, nodeMap, liveNodes);
  RemapUnionMembers(kVltKindArc, ToArray(arcMap));
  RemapUnionMembers(kVltKindNode, ToArray(nodeMap));
  if (polsPacked) RemapUnionMembers(kVltKindPol, ToArray(polMap));
  m_arcCurves->Renumber(arcMap);
  CloseGaps(m_arcs, arcMap, liveArcs);
  if (polsPacked) LinkArcsToPols(false);

  PackMeshCells(nullptr);
  const std::pair<int32_t, bool> empties[] = {{kVltKindArc, HasArcs()},
                                              {kVltKindNode, HasNodes()},
                                              {kVltKindPol, HasPols()},
                                              {kVltKindPnt, HasPnts()},
                                              {kVltKindMeshCell, HasMeshCells()}};
  for (const auto& [kind, has] : empties)
    if (!has)
      if (VltDb* db = GetDb(kind)) db->SetRecordCount(0);
  SetModified(1);
  return 1;
}

// ---- reordering ---------------------------------------------------------------------------

template <class T>
bool VltLayer::MoveRange(VltItemStore<T>& s, int32_t first, int32_t last, const int32_t* order,
                         std::vector<int32_t>& map) {
  if (first < 0 || last < first || last >= s.Capacity || !s.Items) return false;
  const int32_t n = last - first + 1;
  // Anything but a permutation of the range would duplicate some records (and the list
  // blocks they own) and lose others.
  if (!IsPermutation(order, first, n)) return false;
  map.resize(size_t(s.Count) + 1);
  std::iota(map.begin(), map.end(), 0);
  std::vector<T> block(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = order[i];
    if (v >= 1 && v <= s.Count) map[size_t(v)] = first + i;
    block[size_t(i)] = s.Items[v];
  }
  std::copy(block.begin(), block.end(), s.Items + first);
  return true;
}

void VltLayer::FollowNodeMap(const std::vector<int32_t>& map) {
  const int32_t count = static_cast<int32_t>(map.size()) - 1;
  for (int32_t a = 1; a <= m_arcs.Count; ++a) {
    VltArc& arc = m_arcs.Items[a];
    if (!arc.IsLive()) continue;
    for (int32_t* n : {&arc.N1, &arc.N2})
      if (*n >= 1 && *n <= count) *n = map[size_t(*n)];
  }
}

void VltLayer::FollowArcMap(const std::vector<int32_t>& map) {
  const int32_t count = static_cast<int32_t>(map.size()) - 1;
  auto follow = [&](int32_t& e) {
    const int32_t a = std::abs(e);
    if (a >= 1 && a <= count) e = e > 0 ? map[size_t(a)] : -map[size_t(a)];
  };
  for (int32_t id = 1; id <= m_nodes.Count; ++id) {
    VltNode& node = m_nodes.Items[id];
    if (node.IsLive())
      for (int32_t i = 0; i < node.ArcCount; ++i) follow(node.Arcs[i]);
  }
  for (int32_t id = 1; id <= m_pols.Count; ++id) {
    VltPol& pol = m_pols.Items[id];
    if (pol.IsLive())
      for (int32_t i = 0; i < pol.PBACount; ++i) follow(pol.PBA[i]);
  }
  LinkArcsToPols(false);
}

void VltLayer::FollowPolMap(const std::vector<int32_t>& map) {
  const int32_t count = static_cast<int32_t>(map.size()) - 1;
  for (int32_t id = 0; id <= m_pols.Count && m_pols.Items; ++id) {
    VltPol& pol = m_pols.Items[id];
    if (id > 0 && !pol.IsLive()) continue;
    if (pol.PAR > 0 && pol.PAR <= count) pol.PAR = map[size_t(pol.PAR)];
    for (int32_t i = 0; i < pol.PCHCount; ++i)
      if (pol.PCH[i] >= 1 && pol.PCH[i] <= count) pol.PCH[i] = map[size_t(pol.PCH[i])];
  }
  LinkArcsToPols(false);
}

int VltLayer::ReorderRange(int32_t kind, int32_t first, int32_t last, const int32_t* order) {
  VltDb* db = GetDb(kind);
  if (db && last >= 0 && !db->GrowRows(last)) return 0;
  std::vector<int32_t> map;
  std::vector<std::unique_ptr<ArcCurve>> curves;
  bool moved = false;
  switch (kind) {
    case kVltKindArc:
      if (first < 0 || last < first || last >= m_arcs.Capacity || !IsPermutation(order, first, last - first + 1))
        return 0;
      // Current curves go with their arcs.
      for (int32_t i = 0; i <= last - first; ++i) {
        const int32_t v = order[i];
        if (v < 1 || v > m_arcs.Count) continue;
        if (ArcCurve* c = m_arcCurves->FindCurrent(v, m_arcs.Items[v].TM)) {
          std::unique_ptr<ArcCurve> copy = c->Clone();
          copy->ArcId = first + i;
          curves.push_back(std::move(copy));
          m_arcCurves->Remove(v);
        }
      }
      moved = MoveRange(m_arcs, first, last, order, map);
      break;
    case kVltKindNode:
      moved = MoveRange(m_nodes, first, last, order, map);
      break;
    case kVltKindPol:
      moved = MoveRange(m_pols, first, last, order, map);
      break;
    case kVltKindPnt:
      moved = MoveRange(m_pnts, first, last, order, map);
      break;
    default:
      return 0;
  }
  if (!moved) return 0;
  for (auto& c : curves) m_arcCurves->Set(std::move(c));
  if (db) db->PermuteRecordRange(first, last, order);
  RemapUnionMembers(kind, ToArray(map));
  if (kind == kVltKindNode) FollowNodeMap(map);
  if (kind == kVltKindArc) FollowArcMap(map);
  if (kind == kVltKindPol) FollowPolMap(map);
  SetModified(1);
  return 1;
}

int VltLayer::ReorderNodes(int32_t first, int32_t last, const int32_t* order) {
  return ReorderRange(kVltKindNode, first, last, order);
}
int VltLayer::ReorderArcs(int32_t first, int32_t last, const int32_t* order) {
  return ReorderRange(kVltKindArc, first, last, order);
}
int VltLayer::ReorderPols(int32_t first, int32_t last, const int32_t* order) {
  return ReorderRange(kVltKindPol, first, last, order);
}
int VltLayer::ReorderPnts(int32_t first, int32_t last, const int32_t* order) {
  return ReorderRange(kVltKindPnt, first, last, order);
}
int VltLayer::ReorderItemRange(int32_t kind, int32_t first, int32_t last, const int32_t* order) {
  return ReorderRange(kind, first, last, order);
}

int VltLayer::ReorderUnions(int32_t memberKind, int32_t first, int32_t last, const int32_t* order) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s || s->Count <= 0) return 0;
  // The unions must partition the items of the kind: every id 1..d once.
  const int32_t d = GetItemCount(memberKind, true);
  std::vector<uint8_t> seen(size_t(d) + 1, 0);
  int32_t listed = 0;
  for (int32_t u = 1; u <= s->Count; ++u) {
    const VltUnion& un = s->Items[u];
    for (int32_t i = 0; i < un.MemberCount; ++i) {
      const int32_t m = un.Members[i];
      if (m < 1 || m > d || seen[size_t(m)]) return 0;
      seen[size_t(m)] = 1;
      ++listed;
    }
  }
  if (listed != d) return 0;
  std::vector<int32_t> unionMap;
  if (!MoveRange(*s, first, last, order, unionMap)) return 0;
  std::vector<int32_t> members;
  for (int32_t u = 1; u <= s->Count; ++u)
    for (int32_t i = 0; i < s->Items[u].MemberCount; ++i) members.push_back(s->Items[u].Members[i]);
  if (d > 0 && !ReorderRange(memberKind, 1, d, members.data())) return 0;
  SetModified(1);
  return 1;
}

int VltLayer::ReorderItems(int32_t kind, int32_t id, int32_t target) {
  int32_t n = 0;
  if (kind >= 1 && kind <= 4) {
    n = GetItemCount(kind, true);
  } else if (kind >= 21 && kind <= 24) {
    n = CountUnions(kind - 20);
    if (n <= 1) return 0;
  } else {
    return 0;
  }
  const int32_t p = target < 0 ? n : target == 0 ? 1 : target > n ? n : target;
  if (id == p || id < 1 || id > n) return 0;
  const int32_t lo = std::min(id, p), hi = std::max(id, p);
  std::vector<int32_t> order;
  if (id < p) {
    for (int32_t v = id + 1; v <= p; ++v) order.push_back(v);
    order.push_back(id);
  } else {
    order.push_back(id);
    for (int32_t v = p; v < id; ++v) order.push_back(v);
  }
  if (kind == kVltKindPol) return MovePolInSiblings(id, p);
  if (kind >= 21) return ReorderUnions(kind - 20, lo, hi, order.data());
  return ReorderRange(kind, lo, hi, order.data());
}

int VltLayer::MovePolInSiblings(int32_t a, int32_t b) {
  if (a == b) return 0;
  const VltPol* pol = GetPol(a);
  if (!pol || !m_pols.Items) return 0;
  VltPol& parent = m_pols.Items[pol->PAR >= 1 && pol->PAR <= m_pols.Count ? pol->PAR : 0];
  int32_t* begin = parent.PCH;
  int32_t* end = parent.PCH ? parent.PCH + parent.PCHCount : nullptr;
  int32_t* pa = std::find(begin, end, a);
  int32_t* pb = std::find(begin, end, b);
  if (pa == end || pb == end) return 0;
  if (pa < pb)
    std::rotate(pa, pa + 1, pb + 1);
  else
    std::rotate(pb, pa, pa + 1);
  return 1;
}

void VltLayer::ClearProjectUndo() {
  if (GetOwnerId() == 0) return;
  if (VltLayerProjectHooks* hooks = Hooks()) hooks->ClearUndo(GetOwnerId());
}
