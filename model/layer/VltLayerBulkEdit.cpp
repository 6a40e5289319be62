// Edits over many items built on the single-item primitives: deleting the marked arcs and
// points or every item of chosen kinds, and copying one arc of another layer into this
// one with its end nodes, their attributes and the curve the arc was made from. Each
// primitive reports its own change to the project's undo store.
#include <algorithm>
#include <vector>

#include "model/layer/VltLayer.h"

namespace {

// The longest cell text carried from one table to the other.
constexpr int32_t kCopyTextLength = 10000;

// Copies a record's cells into a record of another table, field by field name, through
// their canonical texts: the target field parses the text for its own type. Fields
// without a namesake in the target are skipped.
void CopyCellsByName(VltDb* from, int32_t fromRow, VltDb* to, int32_t toRow) {
  if (!from || !to) return;
  KwString text;
  for (int32_t i = 0; i < from->GetFieldCount(); ++i) {
    const VltDbField* field = from->GetField(i);
    if (!field) continue;
    const int32_t target = to->FindField(field->Name.c_str());
    if (target < 0) continue;
    from->GetValueText(i, fromRow, text, kCopyTextLength, false);
    to->SetValueText(target, toRow, text.c_str(), 0);
  }
}

// Walks the live items of one store, deleting through `remove`; the successes.
template <class T, class Remove>
int32_t DeleteLive(VltItemStore<T>& store, Remove remove) {
  int32_t deleted = 0;
  for (int32_t id = 1; id <= store.Count; ++id)
    if (store.Items[id].IsLive() && remove(id)) ++deleted;
  return deleted;
}

// Deletes the live marked items of one store and clears their marks, whether the deletion
// succeeded or not; dead items keep their flags.
template <class T, class Remove>
int32_t DeleteMarkedOf(VltItemStore<T>& store, KwIntArray* deletedIds, Remove remove) {
  int32_t deleted = 0;
  for (int32_t id = 1; id <= store.Count; ++id) {
    if (!store.Items[id].IsLive() || !(store.Items[id].Flags & kVltFlagMark)) continue;
    if (remove(id)) {
      if (deletedIds) deletedIds->Add(id);
      ++deleted;
    }
    store.Items[id].Flags &= ~uint32_t(kVltFlagMark);
  }
  return deleted;
}

}  // namespace

int32_t VltLayer::DeleteMarked(int32_t kindBits) {
  if (kindBits == 0) return DeleteMarkedArcs() + DeleteMarkedPnts();
  int32_t deleted = 0;
  if (kindBits & kVltDeleteArcs) deleted += DeleteLive(m_arcs, [this](int32_t id) { return DeleteArc(id); });
  if (kindBits & kVltDeletePols) deleted += DeleteLive(m_pols, [this](int32_t id) { return DeletePol(id); });
  if (kindBits & kVltDeletePnts) deleted += DeleteLive(m_pnts, [this](int32_t id) { return DeletePnt(id); });
  if (kindBits & kVltDeleteNrmPnts) deleted += DeleteLive(m_nrmPnts, [this](int32_t id) { return DeleteNrmPnt(id); });
  return deleted;
}

int32_t VltLayer::DeleteMarkedArcs(KwIntArray* deletedIds) {
  return DeleteMarkedOf(m_arcs, deletedIds, [this](int32_t id) { return DeleteArc(id); });
}

int32_t VltLayer::DeleteMarkedPnts(KwIntArray* deletedIds) {
  return DeleteMarkedOf(m_pnts, deletedIds, [this](int32_t id) { return DeletePnt(id); });
}

int32_t VltLayer::CopyArcWithNodes(VltLayer* source, int32_t sourceArcId) {
  if (!source || sourceArcId < 1 || sourceArcId > source->m_arcs.Count) return 0;
  const VltArc* arc = source->GetArc(sourceArcId);
  if (!arc || !arc->Points) return 0;
  // The points and end nodes are taken first: adding may move the source's arrays when the
  // source is this layer.
  const std::vector<_FPOINT> points(arc->Points, arc->Points + std::max(0, arc->PointCount));
  const int32_t sourceN1 = arc->N1, sourceN2 = arc->N2;
  const int32_t id = AddArc(points.data(), static_cast<int32_t>(points.size()), 0);
  if (id == 0) return 0;

  CopyCellsByName(source->GetDb(kVltKindArc), sourceArcId, GetDb(kVltKindArc), id);
  const int32_t n1 = m_arcs.Items[id].N1, n2 = m_arcs.Items[id].N2;
  CopyNodeFrom(n1, source, sourceN1);
  CopyNodeFrom(n2, source, sourceN2);

  // The curve goes along whatever its age; the store drops a clone that is not valid.
  if (const ArcCurve* curve = source->GetArcCurves().Find(sourceArcId)) {
    std::unique_ptr<ArcCurve> copy = curve->Clone();
    if (copy) {
      copy->ArcId = id;
      GetArcCurves().Set(std::move(copy));
    }
  }
  return id;
}

int32_t VltLayer::CopyNodeFrom(int32_t nodeId, VltLayer* source, int32_t sourceNodeId) {
  if (!source || sourceNodeId < 1 || sourceNodeId > source->m_nodes.Count || !source->GetNode(sourceNodeId)) return 0;
  CopyCellsByName(source->GetDb(kVltKindNode), sourceNodeId, GetDb(kVltKindNode), nodeId);
  return nodeId;
}
