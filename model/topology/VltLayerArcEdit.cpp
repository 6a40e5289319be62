// Changing the shape of existing arcs while nodes, arcs and polygons keep naming each
// other: dropping coincident points, reversing an arc, moving a node with the arc ends
// that meet there, and splitting an arc in two at a vertex or at a new point.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/layer/VltLayer.h"

namespace {

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }
bool SameXYZ(const _FPOINT& a, const _FPOINT& b) { return SameXY(a, b) && a.z == b.z; }

// Replaces the first entry `from` of a node's arc list by `to`.
void ReplaceFirst(VltNode& node, int32_t from, int32_t to) {
  for (int32_t i = 0; node.Arcs && i < node.ArcCount; ++i)
    if (node.Arcs[i] == from) {
      node.Arcs[i] = to;
      return;
    }
}

}  // namespace

int VltLayer::RemoveDupArcPoints(int32_t arcId) {
  if (arcId < 1 || arcId > m_arcs.Count || !GetArc(arcId)) return 0;
  VltArc& arc = m_arcs.Items[arcId];
  bool removed = false;
  for (int32_t i = 0; arc.Points && i < arc.PointCount - 1;) {
    if (!KwIsNear(*this, arc.Points[i], arc.Points[i + 1])) {
      ++i;
      continue;
    }
    // The first point of the arc survives its run; elsewhere the last of a run does, so
    // both ends keep their exact coordinates.
    if (i == 0) arc.Points[1] = arc.Points[0];
    std::memmove(arc.Points + i, arc.Points + i + 1, size_t(arc.PointCount - i - 1) * sizeof(_FPOINT));
    --arc.PointCount;
    removed = true;
  }
  if (!removed) {
    SnapArcCP(arcId);
    return 0;
  }
  const bool collapsed =
      arc.PointCount <= 1 || (arc.PointCount == 2 && KwIsNear(*this, arc.Points[0], arc.Points[1]));
  SetArcTime(arc, 0);
  if (collapsed) {
    // The end nodes keep naming the arc until the topology check repairs them.
    arc.State = 0;
    FreeBlock(arc.Points);
    arc.Points = nullptr;
    arc.PointCount = 0;
    return 1;
  }
  RefreshArc(arcId, true);
  SetModified(1);
  SnapArcCP(arcId);
  return 1;
}

int VltLayer::ReverseArc(int32_t arcId) {
  if (arcId < 1 || arcId > m_arcs.Count || !GetArc(arcId)) return 0;
  const uint32_t t = VltItemTimeNow();
  UndoSaveArc(arcId);
  VltArc& arc = m_arcs.Items[arcId];
  if (arc.Points) std::reverse(arc.Points, arc.Points + arc.PointCount);
  std::swap(arc.RA, arc.LA);
  const bool keepCurve = GetArcCurves().DropIfOlder(arcId, arc.TM) != 0;
  arc.TM = t;
  if (keepCurve) GetArcCurves().ReverseArc(arcId, t);
  for (const auto& [nodeId, from] : {std::pair{arc.N1, arcId}, std::pair{arc.N2, -arcId}}) {
    if (!GetNode(nodeId) || nodeId < 1) continue;
    UndoSaveNode(nodeId);
    VltNode& node = m_nodes.Items[nodeId];
    node.TM = t;
    ReplaceFirst(node, from, -from);
  }
  std::swap(arc.N1, arc.N2);
  bool plus = false, minus = false;
  for (int32_t p = 1; p <= m_pols.Count && !(plus && minus); ++p) {
    VltPol* pol = GetPol(p);
    if (!pol) continue;
    for (int32_t i = 0; pol->PBA && i < pol->PBACount; ++i) {
      if (pol->PBA[i] == arcId) {
        plus = true;
        pol->PBA[i] = -arcId;
      } else if (pol->PBA[i] == -arcId) {
        minus = true;
        pol->PBA[i] = arcId;
      }
    }
  }
  SetModified(1);
  return 1;
}

int VltLayer::MoveNode(int32_t nodeId, const _FPOINT* position, int32_t flags) {
  if (!position || nodeId < 1 || nodeId > m_nodes.Count || !GetNode(nodeId)) return 0;
  const bool is3d = (flags & 4) != 0, endsFlat = is3d && (flags & 8);
  const uint32_t t = VltItemTimeNow();
  const _FPOINT& to = *position;
  int result = 0;
  {
    VltNode& node = m_nodes.Items[nodeId];
    if (!(is3d ? SameXYZ(node.Pos, to) : SameXY(node.Pos, to))) {
      UndoSaveNode(nodeId);
      VltNode& moved = m_nodes.Items[nodeId];
      moved.TM = t;
      moved.Pos = is3d ? to : _FPOINT(to.x, to.y, moved.Pos.z);
      result = 1;
    }
  }
  const VltNode& node = m_nodes.Items[nodeId];
  const std::vector<int32_t> entries(node.Arcs, node.Arcs + (node.Arcs ? node.ArcCount : 0));
  for (int32_t e : entries) {
    const int32_t a = std::abs(e);
    if (a < 1 || a > m_arcs.Count || !GetArc(a) || !m_arcs.Items[a].Points) {
      result = 0;
      continue;
    }
    {
      const VltArc& arc = m_arcs.Items[a];
      const _FPOINT& end = e > 0 ? arc.Points[0] : arc.Points[arc.PointCount - 1];
      if (is3d ? SameXYZ(end, to) : SameXY(end, to)) continue;
    }
    UndoSaveArc(a);
    VltArc& arc = m_arcs.Items[a];
    _FPOINT& end = e > 0 ? arc.Points[0] : arc.Points[arc.PointCount - 1];
    end = is3d && !endsFlat ? to : _FPOINT(to.x, to.y, end.z);
    arc.TM = t;
    RefreshArc(a, true);
    result = 1;
  }
  if (result == 1) SetModified(1);
  return result;
}

int32_t VltLayer::SplitArc(int32_t arcId, int32_t vertex, const _FPOINT* insertPoint, int32_t* newArcOut,
                           uint32_t flags) {
  const VltArc* old = arcId >= 1 ? GetArc(arcId) : nullptr;
  if (!old || !old->Points) return 0;
  const int32_t n = old->PointCount;
  bool insertion = insertPoint != nullptr;
  if (insertion ? !(vertex >= 0 && vertex < n - 1) : !(vertex > 0 && vertex < n - 1)) return 0;
  if (insertion) {
    if (KwIsNear(*this, *insertPoint, old->Points[vertex])) {
      if (!(flags & 8) || vertex == 0) return 0;
      insertion = false;
    } else if (KwIsNear(*this, *insertPoint, old->Points[vertex + 1])) {
      if (!(flags & 8) || vertex >= n - 2) return 0;
      insertion = false;
      ++vertex;
    }
  }
  _FPOINT split = old->Points[vertex];
  if (insertion) {
    split = *insertPoint;
    if (!(flags & 2)) split.z = old->Points[vertex].z;
  }
  const int32_t kept = insertion ? vertex + 2 : vertex + 1;
  const int32_t moved = n - vertex;
  const _FPOINT label = old->Label;
  const int32_t endNode = old->N2;

  // Both new items first: when either cannot be made the layer stays as it was.
  const int32_t nodeId = AddNode(1, 2, &split, 0);
  if (!nodeId) return 0;
  const int32_t newArc = AddArcRecord(1, moved, nodeId, endNode, arcId);
  if (!newArc) {
    VltNode& orphan = m_nodes.Items[nodeId];
    FreeBlock(orphan.Arcs);
    orphan = VltNode();
    m_nodes.Count = nodeId - 1;
    if (VltDb* db = GetDb(kVltKindNode)) db->SetRecordCount(nodeId - 1);
    return 0;
  }
  UndoSaveArc(arcId);
  UndoAddedNode(nodeId);
  UndoAddedArc(newArc);
  const uint32_t t = VltItemTimeNow();

  VltArc& a = m_arcs.Items[arcId];
  VltArc& b = m_arcs.Items[newArc];
  b.Points[0] = split;
  std::copy(a.Points + vertex + 1, a.Points + n, b.Points + 1);
  b.Flags = a.Flags;
  b.RA = a.RA;
  b.LA = a.LA;
  b.TM = t;
  a.N2 = nodeId;
  a.PointCount = kept;
  a.Points[kept - 1] = split;
  a.TM = t;
  if (label.z > 0) {
    UpdateArcBounds(a);
    if (!GetArcCP(arcId, label)) {
      UpdateArcBounds(b);
      GetArcCP(newArc, label);
    }
  }
  VltNode& node = m_nodes.Items[nodeId];
  node.Arcs[0] = -arcId;
  node.Arcs[1] = newArc;
  node.TM = t;
  if (endNode >= 1 && GetNode(endNode)) {
    UndoSaveNode(endNode);
    VltNode& end = m_nodes.Items[endNode];
    ReplaceFirst(end, -arcId, -newArc);
    end.TM = t;
  }
  RefreshArc(arcId, (flags & 1) != 0);
  RefreshArc(newArc, (flags & 1) != 0);

  if (flags & 4) {
    int changed = 0;
    for (int32_t p = 1; p <= m_pols.Count && changed < 2; ++p) {
      VltPol* pol = GetPol(p);
      if (!pol || !pol->PBA) continue;
      int32_t at = -1;
      for (int32_t i = 0; i < pol->PBACount && at < 0; ++i)
        if (pol->PBA[i] == arcId || pol->PBA[i] == -arcId) at = i;
      if (at < 0) continue;
      UndoSavePol(p);
      pol = GetPol(p);
      const size_t bytes = size_t(pol->PBACount) * sizeof(int32_t);
      auto* list = static_cast<int32_t*>(ReallocBlock(pol->PBA, bytes, bytes + sizeof(int32_t)));
      if (!list) continue;
      std::memmove(list + at + 1, list + at, size_t(pol->PBACount - at) * sizeof(int32_t));
      // Walked forwards the old part comes first; backwards the new one does.
      if (list[at] > 0)
        list[at + 1] = newArc;
      else
        list[at] = -newArc;
      pol->PBA = list;
      ++pol->PBACount;
      ++changed;
    }
  }
  if (newArcOut) *newArcOut = newArc;
  SetModified(1);
  return nodeId;
}
