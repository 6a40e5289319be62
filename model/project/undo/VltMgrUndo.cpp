// The project's undo and redo: it opens the steps, moves them between its two histories
// and forwards the model's recording calls into the undo history.
#include "model/project/VltMgr.h"

namespace {

// Holds the project's replay flag for the length of one replay.
class ReplayScope {
 public:
  explicit ReplayScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
  ~ReplayScope() { m_flag = m_was; }

 private:
  bool& m_flag;
  bool m_was;
};

}  // namespace

int VltMgr::UndoBeginStep(const char16_t* title, const _ROTRECT* view) {
  if (!m_undo->IsOn()) return 0;
  m_redo->Reset();
  const UndoInfo info = VltUndoMakeInfo(title, view);
  return m_undo->BeginStep(&info) ? 1 : 0;
}

int VltMgr::Undo(std::vector<_UNDOHDR>* headers, UndoInfo* info) {
  ReplayScope scope(m_undoReplaying);
  return m_undo->Replay(headers, m_redo.get(), info);
}

int VltMgr::Redo(std::vector<_UNDOHDR>* headers, UndoInfo* info) {
  ReplayScope scope(m_undoReplaying);
  return m_redo->Replay(headers, m_undo.get(), info);
}

int VltMgr::UndoNoRedo(std::vector<_UNDOHDR>* headers, UndoInfo* info) {
  ReplayScope scope(m_undoReplaying);
  return m_undo->Replay(headers, nullptr, info);
}

bool VltMgr::EnableUndo(bool on) {
  const bool was = m_undo->IsOn();
  if (was != on) {
    m_undo->Reset();
    m_redo->Reset();
    m_undo->SetOn(on);
    m_redo->SetOn(on);
  }
  return was;
}

void VltMgr::ResetUndo() {
  const bool was = m_undo->IsOn();
  m_undo->Reset();
  m_redo->Reset();
  m_undo->SetOn(was);
  m_redo->SetOn(was);
}

// ---- forwarding ------------------------------------------------------------------------------
// A replay changes items directly; anything the model reports meanwhile (a free-drawing
// layer's move records its own step) would be recorded a second time beside the reverse
// record the replay writes, so nothing is forwarded while a step replays.

int VltMgr::UndoSaveNode(int32_t layerId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveNode(layerId, id);
}
int VltMgr::UndoSaveArc(int32_t layerId, int32_t id) { return !m_undoReplaying && m_undo->SaveArc(layerId, id); }
int VltMgr::UndoSavePol(int32_t layerId, int32_t id) { return !m_undoReplaying && m_undo->SavePol(layerId, id); }
int VltMgr::UndoSavePnt(int32_t layerId, int32_t id) { return !m_undoReplaying && m_undo->SavePnt(layerId, id); }
int VltMgr::UndoSaveNrmPnt(int32_t layerId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveNrmPnt(layerId, id);
}
int VltMgr::UndoSaveUnion(int32_t layerId, int32_t memberKind, int32_t id) {
  return !m_undoReplaying && m_undo->SaveUnion(layerId, memberKind, id);
}
int VltMgr::UndoSaveDbRecord(int32_t layerId, int32_t itemKind, int32_t record,
                             const std::vector<int32_t>* fields) {
  return !m_undoReplaying && m_undo->SaveDbRecord(layerId, itemKind, record, fields);
}
int VltMgr::UndoAddedNode(int32_t layerId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveNodeAdded(layerId, id);
}
int VltMgr::UndoAddedArc(int32_t layerId, int32_t id) { return !m_undoReplaying && m_undo->SaveArcAdded(layerId, id); }
int VltMgr::UndoAddedNrmPnt(int32_t layerId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveNrmPntAdded(layerId, id);
}
int VltMgr::UndoAddedUnion(int32_t layerId, int32_t memberKind, int32_t id) {
  return !m_undoReplaying && m_undo->SaveUnionAdded(layerId, memberKind, id);
}
int VltMgr::UndoAddedQShapeElm(int32_t index) { return !m_undoReplaying && m_undo->SaveQShapeElmAdded(index); }
int VltMgr::UndoSaveEShapeHead(int32_t eshapeId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveEShapeHead(eshapeId, id);
}
int VltMgr::UndoSaveEShapeElm(int32_t eshapeId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveEShapeElm(eshapeId, id);
}
int VltMgr::UndoAddedEShapeElm(int32_t eshapeId, int32_t id) {
  return !m_undoReplaying && m_undo->SaveEShapeElmAdded(eshapeId, id);
}
int VltMgr::UndoSaveEShapeMove(int32_t eshapeId, int32_t from, int32_t to) {
  return !m_undoReplaying && m_undo->SaveEShapeMove(eshapeId, from, to);
}
