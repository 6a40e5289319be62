// Deleting one polygon from the polygon tree, and deriving every arc's right and left
// polygon from the polygons' boundary lists.
#include "model/layer/VltLayer.h"
#include "model/topology/TopologyLists.h"

int VltLayer::DeletePol(int32_t polId) {
  if (polId < 1 || polId > m_pols.Count || !m_pols.Items) return 0;
  VltPol& pol = m_pols.Items[polId];
  if (pol.State != 1 && pol.State != 2) return 0;
  pol.State = 0;
  const int32_t parentId = pol.PAR;
  if (parentId < 0 || parentId > m_pols.Count) return 0;
  VltPol& parent = m_pols.Items[parentId];
  if ((parentId > 0 && !parent.IsLive()) || !parent.PCH) return 1;

  // The deleted polygon's children move up to its parent.
  const int32_t at = topology::FindEntry(parent.PCH, parent.PCHCount, polId);
  if (at >= 0) topology::RemoveEntry(parent.PCH, parent.PCHCount, at);
  if (pol.PCHCount > 0 && pol.PCH) {
    int32_t* grown = topology::GrowList(*this, parent.PCH, parent.PCHCount, pol.PCHCount);
    if (grown) {
      parent.PCH = grown;
      for (int32_t i = 0; i < pol.PCHCount; ++i) {
        const int32_t child = pol.PCH[i];
        parent.PCH[parent.PCHCount++] = child;
        if (child >= 1 && child <= m_pols.Count) m_pols.Items[child].PAR = parentId;
      }
    }
  }
  SetArcTime(pol, 0);
  FreeBlock(pol.PCH);
  FreeBlock(pol.PBA);
  pol.PCH = pol.PBA = nullptr;
  pol.PCHCount = pol.PBACount = 0;
  pol.PAR = 0;
  if (VltDb* db = GetDb(kVltKindPol)) {
    for (int32_t f = 0; f < db->GetFieldCount(); ++f)
      if (db->GetField(f)->AutoNumber) db->SetInt(f, polId, 0);
  }
  SetModified(1);
  return 1;
}

int VltLayer::LinkArcsToPols(bool keep) {
  if (m_pols.Count <= 0 || !m_pols.Items) return 0;
  const int32_t arcCount = m_arcs.Count;
  if (!keep)
    for (int32_t a = 1; a <= arcCount; ++a) m_arcs.Items[a].RA = m_arcs.Items[a].LA = 0;
  auto inRange = [&](int32_t a) { return a != 0 && a >= -arcCount && a <= arcCount; };
  for (int32_t i = 1; i <= m_pols.Count; ++i) {
    const VltPol& pol = m_pols.Items[i];
    if (!pol.IsLive()) continue;
    for (int32_t k = 0; pol.PBA && k < pol.PBACount; ++k) {
      const int32_t a = pol.PBA[k];
      if (!inRange(a)) continue;
      if (a > 0)
        m_arcs.Items[a].RA = i;
      else
        m_arcs.Items[-a].LA = i;
    }
  }
  // The side of a hole's arc facing away from the hole belongs to the enclosing polygon.
  for (int32_t i = 0; i <= m_pols.Count; ++i) {
    const VltPol& pol = m_pols.Items[i];
    if (i > 0 && !pol.IsLive()) continue;
    for (int32_t k = 0; pol.PCH && k < pol.PCHCount; ++k) {
      const int32_t c = pol.PCH[k];
      if (c < 1 || c > m_pols.Count || !m_pols.Items[c].IsLive()) continue;
      const VltPol& child = m_pols.Items[c];
      for (int32_t j = 0; child.PBA && j < child.PBACount; ++j) {
        const int32_t a = child.PBA[j];
        if (!inRange(a)) continue;
        VltArc& arc = m_arcs.Items[a > 0 ? a : -a];
        int32_t& side = a < 0 ? arc.RA : arc.LA;
        if (side == 0) side = i;
      }
    }
  }
  return 1;
}
