// The layer's undo hooks: every item change is reported to the owner project's undo
// store through them. They keep no state; the store captures, groups and replays. Also
// what the attribute tables ask of their layer: the members of an item's union and the
// item time stamps of a record touch.
#include <algorithm>

#include "model/layer/VltLayer.h"

namespace {

// The three steps every hook takes: recording on, an owner, the store's answer.
template <class Call>
int Record(const VltLayer& layer, int32_t recording, VltLayerProjectHooks* hooks, Call call) {
  if (!recording || layer.GetOwnerId() == 0 || !hooks) return 0;
  return call(*hooks, layer.GetOwnerId(), layer.GetId());
}

}  // namespace

int VltLayer::UndoSaveNode(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordNode(p, l, id); });
}

int VltLayer::UndoSaveArc(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordArc(p, l, id); });
}

int VltLayer::UndoSavePnt(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordPnt(p, l, id); });
}

int VltLayer::UndoSaveNrmPnt(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordNrmPnt(p, l, id); });
}

int VltLayer::UndoSavePol(int32_t polId) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordPol(p, l, polId); });
}

int VltLayer::UndoSaveUnion(int32_t memberKind, int32_t unionId) {
  return Record(*this, m_undoRecording, Hooks(), [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) {
    return h.UndoRecordUnion(p, l, memberKind, unionId);
  });
}

int VltLayer::UndoSaveDbRecord(int32_t itemKind, int32_t record, const std::vector<int32_t>* fields) {
  return Record(*this, m_undoRecording, Hooks(), [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) {
    return h.UndoRecordDbCells(p, l, itemKind, record, fields);
  });
}

int VltLayer::UndoAddedNode(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordNodeAdded(p, l, id); });
}

int VltLayer::UndoAddedArc(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordArcAdded(p, l, id); });
}

int VltLayer::UndoAddedNrmPnt(int32_t id) {
  return Record(*this, m_undoRecording, Hooks(),
                [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) { return h.UndoRecordNrmPntAdded(p, l, id); });
}

int VltLayer::UndoAddedUnion(int32_t memberKind, int32_t unionId) {
  return Record(*this, m_undoRecording, Hooks(), [&](VltLayerProjectHooks& h, uint32_t p, uint32_t l) {
    return h.UndoRecordUnionAdded(p, l, memberKind, unionId);
  });
}

// ---- for the attribute tables ----

void VltLayer::StampItem(int32_t kind, int32_t id) {
  SetItemTime(kind, id, 0);
  if (kind == kVltKindArc) SetItemTime(kVltKindArcCurve, id, 0);
}

bool VltLayer::IsFileLinkedOrWordC() { return IsFileLinked() || GetLinkWordC() != 0; }
