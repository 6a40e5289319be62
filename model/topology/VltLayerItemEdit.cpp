// The road by which nodes, arcs, points and normal points enter and leave a layer: each
// operation keeps the item arrays, the item's attribute record, the time stamps, the
// project's undo store and the layer's modified state in step, and redraws nothing.
#include <cstring>

#include "model/layer/VltLayer.h"
#include "model/topology/TopologyLists.h"

namespace {

// How additions and attribute records are named to the project's undo hook, beside the
// plain item kinds with which items are recorded before they change.
constexpr int32_t kUndoAddedBase = 100;  // + item kind: the item was added
constexpr int32_t kUndoRecordBase = 10;  // + item kind: the item's attribute record

// Gives the kind's table the new record count and applies the template rule: a template
// above -999 copies that record (auto numbers renumbered; a record outside the table
// clears it), a lower one leaves the row as the table allocated it.
void InitItemRecord(VltDb* db, int32_t id, int32_t templateRecord) {
  if (!db) return;
  db->SetRecordCount(id);
  if (templateRecord > -999) db->InitRecordFrom(id, templateRecord, true);
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------

int32_t VltLayer::AddNode(uint8_t state, int32_t arcSlots, const _FPOINT* position, int32_t templateRecord) {
  if (!ReserveNodes(1)) return 0;
  int32_t* list = nullptr;
  if (arcSlots > 0 && !(list = topology::NewZeroBlock<int32_t>(arcSlots))) return 0;
  const int32_t id = m_nodes.Count + 1;
  m_nodes.Count = id;
  InitItemRecord(GetDb(kVltKindNode), id, templateRecord);
  VltNode& node = m_nodes.Items[id];
  node = VltNode();
  node.State = state;
  if (list) {
    node.ArcCount = arcSlots;
    node.Arcs = list;
  }
  if (position) node.Pos = *position;
  SetArcTime(node, 0);
  SetModified(1);
  return id;
}

int32_t VltLayer::AddArcRecord(uint8_t state, int32_t pointSlots, int32_t startNode, int32_t endNode,
                               int32_t templateRecord) {
  if (!ReserveArcs(1)) return 0;
  _FPOINT* points = nullptr;
  if (pointSlots > 0 && !(points = topology::NewZeroBlock<_FPOINT>(pointSlots))) return 0;
  const int32_t id = m_arcs.Count + 1;
  m_arcs.Count = id;
  InitItemRecord(GetDb(kVltKindArc), id, templateRecord);
  VltArc& arc = m_arcs.Items[id];
  arc = VltArc();
  arc.State = state;
  if (points) {
    arc.PointCount = pointSlots;
    arc.Points = points;
  }
  arc.N1 = startNode;
  arc.N2 = endNode;
  SetArcTime(arc, 0);
  SetModified(1);
  return id;
}

int32_t VltLayer::AddPnt(uint8_t state, const _FPOINT* position, int32_t templateRecord) {
  if (!ReservePnts(1)) return 0;
  const int32_t id = m_pnts.Count + 1;
  m_pnts.Count = id;
  InitItemRecord(GetDb(kVltKindPnt), id, templateRecord);
  VltPnt& pnt = m_pnts.Items[id];
  pnt = VltPnt();
  pnt.State = state;
  if (position) pnt.Pos = *position;
  SetArcTime(pnt, 0);
  SetModified(1);
  return id;
}

int32_t VltLayer::AddNrmPnt(const _FPOINT* position, const _FPOINT* reference) {
  if (!position) return 0;
  // One control point per position: a second one at the same place is the first.
  for (int32_t id = 1; id <= m_nrmPnts.Count; ++id) {
    const VltNrmPnt& p = m_nrmPnts.Items[id];
    if (p.IsLive() && KwIsNear(*this, p.P, *position)) return id;
  }
  if (!ReserveNrmPnts(1)) return 0;
  const int32_t id = m_nrmPnts.Count + 1;
  m_nrmPnts.Count = id;
  VltNrmPnt& p = m_nrmPnts.Items[id];
  p = VltNrmPnt();
  p.State = kVltLive;
  p.Mark = Data().Type;
  p.W = 1.0;
  p.P = *position;
  p.R = reference ? *reference : *position;
  SetArcTime(p, 0);
  UndoAddedNrmPnt(id);
  SetModified(1);
  return id;
}

int VltLayer::MovePnt(int32_t id, const _FPOINT* position) {
  if (!position || !GetPnt(id) || id < 1) return 0;
  UndoSavePnt(id);
  VltPnt& pnt = m_pnts.Items[id];
  pnt.Pos = *position;
  SetArcTime(pnt, 0);
  SetModified(1);
  return 1;
}

int VltLayer::DeletePnt(int32_t id) {
  if (!GetPnt(id) || id < 1) return 0;
  UndoSavePnt(id);
  VltPnt& pnt = m_pnts.Items[id];
  SetArcTime(pnt, 0);
  pnt.State = 0;
  SetModified(1);
  return 1;
}

int VltLayer::DeleteNrmPnt(int32_t id) {
  if (!GetNrmPnt(id) || id < 1) return 0;
  UndoSaveNrmPnt(id);
  m_nrmPnts.Items[id].State = 0;
  SetModified(1);
  return 1;
}

int32_t VltLayer::AddArc(const _FPOINT* points, int32_t count, int32_t templateRecord) {
  if (!points || count < 2 || !ReserveArcs(1) || !ReserveNodes(2)) return 0;
  const bool closed = KwIsNear(*this, points[0], points[count - 1]);
  auto* copy = static_cast<_FPOINT*>(AllocBlock(size_t(count) * sizeof(_FPOINT)));
  int32_t* startList = topology::NewZeroBlock<int32_t>(2);
  int32_t* endList = closed ? nullptr : topology::NewZeroBlock<int32_t>(1);
  if (!copy || !startList || (!closed && !endList)) {
    FreeBlock(copy);
    FreeBlock(startList);
    FreeBlock(endList);
    return 0;
  }
  std::memcpy(static_cast<void*>(copy), points, size_t(count) * sizeof(_FPOINT));

  const int32_t arcId = m_arcs.Count + 1;
  m_arcs.Count = arcId;
  if (VltDb* db = GetDb(kVltKindArc)) {
    db->SetRecordCount(arcId);
    db->InitRecordFrom(arcId, templateRecord, true);
  }
  VltArc& arc = m_arcs.Items[arcId];
  arc = VltArc();
  arc.State = kVltLive;
  arc.Points = copy;
  arc.PointCount = count;
  UpdateArc(arcId, true);
  UndoAddedArc(arcId);
  SetArcTime(m_arcs.Items[arcId], 0);

  // A node per end; the ends of a ring share one, listing the arc once each way.
  auto addEndNode = [&](int32_t* list, int32_t signedId, const _FPOINT& at) {
    const int32_t nodeId = m_nodes.Count + 1;
    m_nodes.Count = nodeId;
    InitItemRecord(GetDb(kVltKindNode), nodeId, 0);
    VltNode& node = m_nodes.Items[nodeId];
    node = VltNode();
    node.State = kVltLive;
    node.ArcCount = 1;
    node.Arcs = list;
    list[0] = signedId;
    node.Pos = at;
    UndoAddedNode(nodeId);
    SetArcTime(node, 0);
    return nodeId;
  };
  const int32_t n1 = addEndNode(startList, arcId, copy[0]);
  m_arcs.Items[arcId].N1 = n1;
  if (closed) {
    VltNode& node = m_nodes.Items[n1];
    node.Arcs[1] = -arcId;
    node.ArcCount = 2;
    m_arcs.Items[arcId].N2 = n1;
  } else {
    m_arcs.Items[arcId].N2 = addEndNode(endList, -arcId, copy[count - 1]);
  }
  SetModified(1);
  return arcId;
}

int32_t VltLayer::AddArcFromArray(const KwPointArray& points, int32_t templateRecord) {
  return AddArc(points.GetData(), static_cast<int32_t>(points.GetSize()), templateRecord);
}

// ---- deletion ------------------------------------------------------------------------------

void VltLayer::DetachArcFromNode(int32_t nodeId, int32_t signedArcId) {
  if (nodeId <= 0) return;
  VltNode* node = GetNode(nodeId);
  // A node that is gone, or does not list the arc end, has nothing to detach: dropping its
  // count anyway would cut off another arc's entry.
  if (!node) return;
  const int32_t at = topology::FindEntry(node->Arcs, node->ArcCount, signedArcId);
  if (at < 0) return;
  UndoSaveNode(nodeId);
  node = GetNode(nodeId);
  topology::RemoveEntry(node->Arcs, node->ArcCount, at);
  SetArcTime(*node, 0);
  if (node->ArcCount <= 0) {
    // An orphan node dies with its last arc.
    FreeBlock(node->Arcs);
    node->Arcs = nullptr;
    node->ArcCount = 0;
    node->State = 0;
  }
}

int VltLayer::DeleteArc(int32_t id) {
  VltArc* arc = GetArc(id);
  if (!arc || id < 1) return 0;
  const int32_t n1 = arc->N1, n2 = arc->N2;
  DetachArcFromNode(n1, id);
  DetachArcFromNode(n2, -id);
  UndoSaveArc(id);
  arc = &m_arcs.Items[id];
  SetArcTime(*arc, 0);
  arc->State = 0;
  FreeBlock(arc->Points);
  arc->Points = nullptr;
  m_arcCurves->Remove(id);
  // An arc bounds at most two polygons; both go with it.
  int32_t deleted = 0;
  for (int32_t polId = 1; polId <= m_pols.Count && deleted < 2; ++polId) {
    const VltPol* pol = GetPol(polId);
    if (!pol || topology::FindEither(pol->PBA, pol->PBACount, id) < 0) continue;
    UndoSavePol(polId);
    DeletePol(polId);
    ++deleted;
  }
  SetModified(1);
  return 1;
}
