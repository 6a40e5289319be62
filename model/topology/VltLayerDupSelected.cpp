// A new layer holding copies of the marked items of a layer, with their records, as a layer
// of its own: the marked polygons bring their boundary arcs, the arcs their end nodes, and
// the hole polygons of a marked polygon come along as its holes. The source's arc and node
// marks are put back exactly as they were.
#include <cstdlib>
#include <cstring>

#include "model/layer/VltLayer.h"

namespace {

int32_t MapSigned(const std::vector<int32_t>& map, int32_t id) {
  const int32_t a = std::abs(id);
  const int32_t mapped = size_t(a) < map.size() ? map[size_t(a)] : 0;
  return id > 0 ? mapped : -mapped;
}

void CopyRecord(VltLayer& to, int32_t toId, VltLayer& from, int32_t fromId, int32_t kind) {
  VltDb* target = to.GetDb(kind);
  VltDb* source = from.GetDb(kind);
  if (target && source && fromId <= source->GetRecordCount()) target->CopyRecordFrom(toId, fromId, *source);
}

int32_t* CopyList(const int32_t* ids, int32_t n, const std::vector<int32_t>* map) {
  if (n <= 0) return nullptr;
  auto* list = static_cast<int32_t*>(VltLayer::AllocBlock(size_t(n) * sizeof(int32_t)));
  if (!list) return nullptr;
  for (int32_t i = 0; i < n; ++i) list[i] = map ? MapSigned(*map, ids[i]) : ids[i];
  return list;
}

}  // namespace

std::unique_ptr<VltLayer> VltLayer::DupSelected(int32_t emptyCopyOptions) {
  std::unique_ptr<VltLayer> copy = Dup(emptyCopyOptions & 0x8000);
  if (!copy) return nullptr;
  VltLayer& N = *copy;

  KwIntArray markedArcs, markedNodes;
  CollectFlagged(kVltKindArc, kVltFlagMark, markedArcs);
  CollectFlagged(kVltKindNode, kVltFlagMark, markedNodes);

  // Marked polygons bring their arcs; the node marks become the ends of the marked arcs.
  FlagPolArcs(kVltFlagMark);
  SetAllItemFlags(kVltKindNode, kVltFlagMark, 0);
  for (int32_t a = 1; a <= m_arcs.Count; ++a) {
    const VltArc* arc = GetArc(a);
    if (!arc || !(arc->Flags & kVltFlagMark)) continue;
    SetItemFlags(kVltKindNode, arc->N1, 0, kVltFlagMark);
    SetItemFlags(kVltKindNode, arc->N2, 0, kVltFlagMark);
  }

  std::vector<int32_t> nodeMap(size_t(m_nodes.Count) + 1, 0);
  for (int32_t i = 1; i <= m_nodes.Count; ++i) {
    const VltNode* node = GetNode(i);
    if (!node || !(node->Flags & kVltFlagMark)) continue;
    const int32_t id = N.AddNode(kVltLive, node->ArcCount, &node->Pos, -1000);
    if (!id) continue;
    if (node->ArcCount > 0 && node->Arcs) std::memcpy(N.m_nodes.Items[id].Arcs, node->Arcs, size_t(node->ArcCount) * 4);
    CopyRecord(N, id, *this, i, kVltKindNode);
    nodeMap[size_t(i)] = id;
  }

  m_arcCurves->Prune();
  std::vector<int32_t> arcMap(size_t(m_arcs.Count) + 1, 0);
  for (int32_t i = 1; i <= m_arcs.Count; ++i) {
    const VltArc* arc = GetArc(i);
    if (!arc || !(arc->Flags & kVltFlagMark)) continue;
    const int32_t n1 = arc->N1 >= 1 && arc->N1 <= m_nodes.Count ? nodeMap[size_t(arc->N1)] : 0;
    const int32_t n2 = arc->N2 >= 1 && arc->N2 <= m_nodes.Count ? nodeMap[size_t(arc->N2)] : 0;
    const int32_t id = N.AddArcRecord(kVltLive, arc->PointCount, n1, n2, -1000);
    if (!id) continue;
    VltArc& made = N.m_arcs.Items[id];
    if (arc->PointCount > 0 && arc->Points)
      std::memcpy(made.Points, arc->Points, size_t(arc->PointCount) * sizeof(_FPOINT));
    made.Label = arc->Label;
    CopyRecord(N, id, *this, i, kVltKindArc);
    arcMap[size_t(i)] = id;
    if (const ArcCurve* curve = m_arcCurves->Find(i)) {
      std::unique_ptr<ArcCurve> clone = curve->Clone();
      clone->ArcId = id;
      clone->Time = made.TM;
      N.m_arcCurves->Set(std::move(clone));
    }
  }

  // The copied nodes list only the copied arcs.
  for (int32_t i = 1; i <= N.m_nodes.Count; ++i) {
    VltNode& node = N.m_nodes.Items[i];
    int32_t kept = 0;
    for (int32_t k = 0; k < node.ArcCount; ++k) {
      const int32_t e = MapSigned(arcMap, node.Arcs[k]);
      if (e != 0 && std::abs(e) <= N.m_arcs.Count) node.Arcs[kept++] = e;
    }
    node.ArcCount = kept;
  }

  // Parents follow the child lists of the source.
  for (int32_t p = 1; p <= m_pols.Count; ++p)
    if (const VltPol* pol = GetPol(p))
      for (int32_t k = 0; k < pol->PCHCount; ++k)
        if (VltPol* child = pol->PCH[k] >= 1 ? GetPol(pol->PCH[k]) : nullptr) child->PAR = p;

  int32_t holes = 0;
  auto appendPol = [&](const VltPol& from, uint32_t flags) -> int32_t {
    if (!N.ReservePols(1)) return 0;
    const int32_t id = N.m_pols.Count + 1;
    N.m_pols.Count = id;
    VltPol& made = N.m_pols.Items[id];
    made = VltPol();
    made.State = kVltLive;
    made.Flags = flags;
    made.PBA = CopyList(from.PBA, from.PBACount, &arcMap);
    made.PBACount = made.PBA ? from.PBACount : 0;
    made.Label = from.Label;
    return id;
  };
  for (int32_t p = 1; p <= m_pols.Count; ++p) {
    const VltPol* pol = GetPol(p);
    if (!pol || !(pol->Flags & kVltFlagMark)) continue;
    if ((pol->Flags & kVltFlagExcluded) && pol->PAR != 0) continue;
    const int32_t id = appendPol(*pol, pol->Flags & kVltFlagExcluded);
    if (!id) continue;
    N.m_pols.Items[id].Bounds = pol->Bounds;
    if (pol->Flags & kVltFlagExcluded) ++holes;
    for (int32_t k = 0; k < pol->PCHCount; ++k) {
      const int32_t c = pol->PCH[k];
      const VltPol* child = c >= 1 ? GetPol(c) : nullptr;
      if (!child || (!(child->Flags & kVltFlagExcluded) && PolType == 0)) continue;
      const int32_t hole = appendPol(*child, kVltFlagExcluded);
      if (!hole) continue;
      N.m_pols.Items[hole].PAR = id;
      VltPol& parent = N.m_pols.Items[id];
      if (int32_t* grown = static_cast<int32_t*>(
              parent.PCH ? N.ReallocBlock(parent.PCH, size_t(parent.PCHCount) * 4, size_t(parent.PCHCount + 1) * 4)
                         : AllocBlock(4))) {
        parent.PCH = grown;
        parent.PCH[parent.PCHCount++] = hole;
      }
      ++holes;
    }
    CopyRecord(N, id, *this, p, kVltKindPol);
  }
  if (VltDb* db = N.GetDb(kVltKindPol)) db->SetRecordCount(N.m_pols.Count);

  if (N.m_pols.Count > 0) {
    if (PolType == 0 && holes == 0)
      for (int32_t i = 0; i <= N.m_pols.Count; ++i) {
        VltPol& pol = N.m_pols.Items[i];
        N.FreeBlock(pol.PCH);
        pol.PCH = nullptr;
        pol.PCHCount = 0;
      }
    N.m_pols.Items[0] = VltPol();
    N.UpdateBounds();
    N.PolType = holes ? 1 : PolType;
    N.BuildPolNesting(nullptr);
    N.PolType = PolType;
  }
  N.LinkArcsToPols(false);
  N.UpdateBounds();

  for (int32_t i = 1; i <= m_pnts.Count; ++i) {
    const VltPnt* pnt = GetPnt(i);
    if (!pnt || !(pnt->Flags & kVltFlagMark)) continue;
    if (const int32_t id = N.AddPnt(kVltLive, &pnt->Pos, -1000)) CopyRecord(N, id, *this, i, kVltKindPnt);
  }
  N.CheckArcs(1, nullptr, nullptr);
  N.SetAllFlags(~uint32_t(0x18), 0);

  FlagItemsByIdArray(kVltKindArc, kVltFlagMark, markedArcs, 0);
  FlagItemsByIdArray(kVltKindNode, kVltFlagMark, markedNodes, 0);
  return copy;
}
