// Putting lines that arrive split at idle nodes back together: joining the two arcs of
// one node, joining at every suitable node, and merging one node into another.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/KwProgress.h"
#include "geometry/core/PointInPolygon.h"
#include "model/layer/VltLayer.h"
#include "model/topology/TopologyLists.h"

namespace {

constexpr char16_t kJoinSeparatorKey[] = u"アーク連結文字セパレーター";
constexpr char16_t kIdHistoryField[] = u"@@ID履歴";
// Room of the texts a join concatenates, in characters with the terminator.
constexpr int32_t kJoinTextRoom = 8192;
constexpr int32_t kAbsorbedTextRoom = 4096;

// The two entries of a node that can be joined: exactly two, not the ends of one arc.
bool IsJoinable(const VltNode& node) {
  return node.IsLive() && node.ArcCount == 2 && node.Arcs && node.Arcs[0] + node.Arcs[1] != 0 &&
         node.Arcs[0] != node.Arcs[1];
}

}  // namespace

int VltDb::AppendIdHistory(int32_t keepRecord, int32_t absorbedRecord) {
  const int32_t field = FindField(kIdHistoryField);
  if (field < 0) return 0;
  KwString absorbed, kept;
  GetValueText(field, absorbedRecord, absorbed, kJoinTextRoom, false);
  if (absorbed.empty()) return 0;
  GetValueText(field, keepRecord, kept, kJoinTextRoom, false);
  const KwString joined = kept.empty() ? absorbed : kept + u" " + absorbed;
  // Through the text setter, so that a history field of another type is parsed, not
  // overwritten with raw text bytes.
  SetValueText(field, keepRecord, joined.c_str(), 1);
  return 1;
}

int32_t VltLayer::JoinArcsAtNode(int32_t nodeId, int32_t mode, int32_t removeFromPolygons,
                                 const KwIntArray* compareFields, const KwIntArray* concatFields) {
  const VltNode* node = GetNode(nodeId);
  if (!node || nodeId < 1 || !IsJoinable(*node)) return 0;
  const int32_t eK = node->Arcs[0], eD = node->Arcs[1];
  const int32_t k = eK > 0 ? eK : -eK, d = eD > 0 ? eD : -eD;
  VltDb* arcDb = GetDb(kVltKindArc);
  if (mode <= 0) {
    VltDb* nodeDb = GetDb(kVltKindNode);
    if (nodeDb && nodeDb->HasAnyValue(nodeId)) return 0;
  }
  if (mode <= 1 && arcDb) {
    int differ;
    if (!compareFields || compareFields->IsEmpty())
      differ = arcDb->CompareRecords(k, d);
    else
      differ = arcDb->CompareRecordsBy(k, d, compareFields->Vector());
    if (differ != 0) return 0;
  }
  if (!GetArc(k) || !GetArc(d) || k > m_arcs.Count || d > m_arcs.Count) return 0;
  const int32_t countK = m_arcs.Items[k].PointCount, countD = m_arcs.Items[d].PointCount;
  if (!m_arcs.Items[k].Points || !m_arcs.Items[d].Points || countK < 1 || countD < 1) return 0;
  const int32_t joinedCount = countK + countD - 1;
  auto* joined = static_cast<_FPOINT*>(AllocBlock(size_t(joinedCount) * sizeof(_FPOINT)));
  if (!joined) return 0;

  UndoSaveNode(nodeId);
  UndoSaveArc(k);
  UndoSaveArc(d);
  m_arcCurves->Remove(k);
  m_arcCurves->Remove(d);

  if (concatFields && arcDb) {
    UndoSaveDbRecord(kVltKindArc, k);
    const KwString separator = GetKey(kJoinSeparatorKey, u" ");
    for (const int32_t field : *concatFields) {
      KwString kept, absorbed;
      arcDb->GetValueText(field, k, kept, kJoinTextRoom, false);
      arcDb->GetValueText(field, d, absorbed, kAbsorbedTextRoom, false);
      // A result that would not fit leaves the kept value as it was.
      if (kept.size() + separator.size() + absorbed.size() + 1 >= size_t(kJoinTextRoom)) continue;
      const KwString text = kept + separator + absorbed;
      arcDb->SetValueText(field, k, text.c_str(), 0);
    }
  }
  if (arcDb) arcDb->AppendIdHistory(k, d);

  VltArc& arcK = m_arcs.Items[k];
  VltArc& arcD = m_arcs.Items[d];
  const int32_t farNode = eD > 0 ? arcD.N2 : arcD.N1;
  const int32_t farEntry = eD > 0 ? -d : d;  // how the far node lists D
  UndoSaveNode(farNode);
  // D's points in the order that runs away from the joint, for appending after K's end.
  std::vector<_FPOINT> away(arcD.Points, arcD.Points + countD);
  if (eD < 0) std::reverse(away.begin(), away.end());
  int32_t newFarEntry;
  if (eK > 0) {
    // K starts at the joint: D comes first, running towards the joint.
    for (int32_t i = 0; i < countD; ++i) joined[i] = away[size_t(countD - 1 - i)];
    std::memcpy(static_cast<void*>(joined + countD), arcK.Points + 1, size_t(countK - 1) * sizeof(_FPOINT));
    arcK.N1 = farNode;
    newFarEntry = k;
  } else {
    std::memcpy(static_cast<void*>(joined), arcK.Points, size_t(countK) * sizeof(_FPOINT));
    for (int32_t i = 1; i < countD; ++i) joined[countK - 1 + i] = away[size_t(i)];
    arcK.N2 = farNode;
    newFarEntry = -k;
  }
  if (VltNode* far = GetNode(farNode); far && farNode >= 1) {
    const int32_t at = topology::FindEntry(far->Arcs, far->ArcCount, farEntry);
    if (at >= 0) far->Arcs[at] = newFarEntry;
    SetArcTime(*far, 0);
  }

  VltNode& joint = m_nodes.Items[nodeId];
  FreeBlock(arcK.Points);
  FreeBlock(arcD.Points);
  FreeBlock(joint.Arcs);
  joint.Arcs = nullptr;
  joint.ArcCount = 0;
  joint.State = 0;
  SetArcTime(joint, 0);
  arcD.Points = nullptr;
  arcD.PointCount = 0;
  arcD.State = 0;
  SetArcTime(arcD, 0);
  arcK.Points = joined;
  arcK.PointCount = joinedCount;

  if (removeFromPolygons) {
    int32_t changed = 0;
    for (int32_t polId = m_pols.Count; polId >= 1 && changed < 2; --polId) {
      VltPol* pol = GetPol(polId);
      if (!pol) continue;
      const int32_t at = topology::FindEither(pol->PBA, pol->PBACount, d);
      if (at < 0) continue;
      topology::RemoveEntry(pol->PBA, pol->PBACount, at);
      SetArcTime(*pol, 0);
      ++changed;
    }
  }

  SetArcTime(m_arcs.Items[k], 0);
  RefreshArcCP(k);
  UpdateArc(k, false);
  SetModified(1);
  return k;
}

int32_t VltLayer::JoinArcsAtNodes(int32_t onlyMarkedArcs, int32_t onlyMarkedNodes, const KwPointArray* region,
                                  int32_t mode, int32_t removeFromPolygons, const KwIntArray* compareFields,
                                  const KwIntArray* concatFields, KwProgress* progress) {
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(std::max(m_nodes.Count, 0)), 0) : 0;
  int32_t joins = 0;
  // The count is read afresh each round; a join never adds nodes, so one walk suffices.
  for (int32_t id = 1; id <= m_nodes.Count; ++id) {
    if (progress && (uint32_t(id) & mask) == 1 && progress->SetPos(id, m_nodes.Count) != 0) break;
    const VltNode& node = m_nodes.Items[id];
    if (!IsJoinable(node)) continue;
    if (onlyMarkedNodes && !(node.Flags & kVltFlagMark)) continue;
    if (onlyMarkedArcs) {
      bool marked = true;
      for (int32_t i = 0; i < 2 && marked; ++i) {
        const int32_t a = node.Arcs[i] > 0 ? node.Arcs[i] : -node.Arcs[i];
        if (a >= 1 && a <= m_arcs.Count) marked = ItemHasFlags(kVltKindArc, a, kVltFlagMark);
      }
      if (!marked) continue;
    }
    if (region && PointInPolygon(node.Pos, *region) != 1) continue;
    if (JoinArcsAtNode(id, mode, removeFromPolygons, compareFields, concatFields) > 0) ++joins;
  }
  return joins;
}

int32_t VltLayer::MergeNodes(int32_t keepNode, int32_t dropNode, int32_t join, int32_t joinMode) {
  if (keepNode == dropNode || keepNode < 1 || dropNode < 1 || keepNode > m_nodes.Count || dropNode > m_nodes.Count)
    return -1;
  UndoSaveNode(keepNode);
  UndoSaveNode(dropNode);
  if (!m_nodes.Items[keepNode].IsLive() || !m_nodes.Items[dropNode].IsLive()) return -1;

  VltNode& keep = m_nodes.Items[keepNode];
  VltNode& drop = m_nodes.Items[dropNode];
  const int32_t dropCount = drop.Arcs ? drop.ArcCount : 0;
  if (dropCount > 0) {
    int32_t* grown = topology::GrowList(*this, keep.Arcs, keep.ArcCount, dropCount);
    if (!grown) return -1;
    keep.Arcs = grown;
    std::memcpy(keep.Arcs + keep.ArcCount, drop.Arcs, size_t(dropCount) * sizeof(int32_t));
    keep.ArcCount += dropCount;
  }
  for (int32_t i = 0; i < dropCount; ++i) {
    const int32_t e = drop.Arcs[i];
    const int32_t a = e > 0 ? e : -e;
    if (a < 1 || a > m_arcs.Count || !m_arcs.Items[a].IsLive()) continue;
    UndoSaveArc(a);
    VltArc& arc = m_arcs.Items[a];
    if (_FPOINT* end = topology::ArcEnd(arc, e)) *end = keep.Pos;
    (e > 0 ? arc.N1 : arc.N2) = keepNode;
    UpdateArc(a, true);
    SetArcTime(m_arcs.Items[a], 0);
  }
  FreeBlock(drop.Arcs);
  drop.Arcs = nullptr;
  drop.ArcCount = 0;
  drop.State = 0;
  SetArcTime(drop, 0);
  SetArcTime(keep, 0);

  auto deleteArc = [&](int32_t a) {
    const VltArc& arc = m_arcs.Items[a];
    const int32_t n1 = arc.N1, n2 = arc.N2;
    DetachArcFromNode(n1, a);
    DetachArcFromNode(n2, -a);
    UndoSaveArc(a);
    VltArc& dead = m_arcs.Items[a];
    dead.State = 0;
    FreeBlock(dead.Points);
    dead.Points = nullptr;
    SetArcTime(dead, 0);
  };
  // A two-point arc between the merged nodes has shrunk to nothing at the kept node; an
  // arc that now runs through the same points as another one at the kept node would bound
  // a face of no area and give the faces beside it twice: the later of the two goes.
  for (bool again = true; again;) {
    again = false;
    const VltNode& kept = m_nodes.Items[keepNode];
    if (!kept.IsLive()) break;
    for (int32_t i = 0; i < kept.ArcCount && !again; ++i) {
      const int32_t a = std::abs(kept.Arcs[i]);
      const VltArc* arc = GetArc(a);
      if (!arc || a < 1) continue;
      if (arc->PointCount == 2 && arc->N1 == arc->N2) {
        deleteArc(a);
        again = true;
        continue;
      }
      for (int32_t j = 0; j < i && !again; ++j) {
        const int32_t b = std::abs(kept.Arcs[j]);
        const VltArc* other = b != a ? GetArc(b) : nullptr;
        if (!other || !topology::ArcsIdentical(*arc, *other)) continue;
        deleteArc(std::max(a, b));
        again = true;
      }
    }
  }
  SetModified(1);
  return join ? JoinArcsAtNode(keepNode, joinMode, 0, nullptr, nullptr) : 0;
}
