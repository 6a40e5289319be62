// Making the faces around a set of new arcs again, leaving the polygons elsewhere with
// their ids, attributes and label points.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "model/layer/VltLayer.h"

int32_t VltLayer::BuildPolsFromArcSet(const std::vector<int32_t>& arcs) {
  for (int32_t a = 1; a <= m_arcs.Count; ++a) m_arcs.Items[a].Mark = 0;
  std::vector<uint8_t> inSet(size_t(std::max(m_arcs.Count, 0)) + 1, 0);
  for (int32_t id : arcs)
    if (std::abs(id) <= m_arcs.Count) inSet[size_t(std::abs(id))] = 1;
  int32_t made = 0;
  std::vector<int32_t> ring;
  for (int32_t j = 1; j <= m_nodes.Count; ++j) {
    if (!GetNode(j)) continue;
    for (int32_t k = 0; k < m_nodes.Items[j].ArcCount; ++k) {
      const int32_t e = m_nodes.Items[j].Arcs[k];
      const int32_t a = std::abs(e);
      if (a < 1 || a > m_arcs.Count || !inSet[size_t(a)] || !GetArc(a)) continue;
      if (m_arcs.Items[a].Mark & (e > 0 ? 1 : 2)) continue;
      if (TraceRingInSet(e, j, inSet, ring) != 1) continue;
      for (int32_t r : ring) m_arcs.Items[std::abs(r)].Mark |= r > 0 ? 1 : 2;
      double area = 0;
      if (!ArcRingArea(ring.data(), int32_t(ring.size()), area) || area < 0) continue;
      if (AddTracedPol(ring, 0) > 0) ++made;
    }
  }
  for (int32_t a = 1; a <= m_arcs.Count; ++a) m_arcs.Items[a].Mark = 0;
  return made;
}

int32_t VltLayer::RebuildPolsAroundArcs(const std::vector<int32_t>& arcs) {
  if (arcs.empty()) return 0;
  LinkArcsToPols(true);
  const int32_t n0 = m_pols.Count;
  std::vector<int32_t> list;
  for (int32_t id : arcs) list.push_back(std::abs(id));
  if (PolType == 0) {
    const std::set<int32_t> R(list.begin(), list.end());
    std::set<int32_t> S, W = R;
    for (int32_t id : R)
      if (const VltArc* arc = id >= 1 && id <= m_arcs.Count ? GetArc(id) : nullptr) {
        S.insert(arc->N1);
        S.insert(arc->N2);
      }
    auto affected = [&](const VltPol& pol) {
      for (int32_t i = 0; pol.PBA && i < pol.PBACount; ++i) {
        const int32_t a = std::abs(pol.PBA[i]);
        if (R.count(a)) return true;
        const VltArc* arc = a >= 1 && a <= m_arcs.Count ? GetArc(a) : nullptr;
        if (arc && (S.count(arc->N1) || S.count(arc->N2))) return true;
      }
      return false;
    };
    auto take = [&](int32_t p) {
      const VltPol& pol = m_pols.Items[p];
      for (int32_t i = 0; pol.PBA && i < pol.PBACount; ++i) W.insert(std::abs(pol.PBA[i]));
      DeletePol(p);
    };
    for (int32_t i = 1; i <= n0; ++i) {
      const VltPol* pol = GetPol(i);
      if (!pol || !affected(*pol)) continue;
      const std::vector<int32_t> children(pol->PCH, pol->PCH + (pol->PCH ? pol->PCHCount : 0));
      for (int32_t c : children)
        if (c >= 1 && c <= m_pols.Count && GetPol(c)) take(c);
      take(i);
    }
    list.assign(W.begin(), W.end());
  }
  const int32_t made = PolType == 1 ? AddPolsFromClosedArcs(list, 0) : BuildPolsFromArcSet(list);
  if (PolType == 0) {
    VltDb* db = GetDb(kVltKindPol);
    for (int32_t p = n0 + 1; p <= m_pols.Count; ++p) {
      const VltPol* pol = GetPol(p);
      if (!pol) continue;
      std::vector<std::pair<int32_t, int32_t>> counts;
      for (int32_t i = 0; pol->PBA && i < pol->PBACount; ++i) {
        const int32_t e = pol->PBA[i];
        const VltArc* arc = GetArc(std::abs(e));
        const int32_t side = arc ? (e > 0 ? arc->RA : arc->LA) : 0;
        if (side == 0) continue;
        auto it = std::find_if(counts.begin(), counts.end(), [side](const auto& c) { return c.first == side; });
        if (it == counts.end())
          counts.emplace_back(side, 1);
        else
          ++it->second;
      }
      int32_t source = 0, best = 0;
      for (const auto& [side, k] : counts)
        if (k > best || (k == best && side < source)) best = k, source = side;
      if (db) db->InitRecordFrom(p, source, true);
    }
  }
  if (made > 0) LinkArcsToPols(false);
  return made;
}
