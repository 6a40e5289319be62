#include "model/shapes/TRShapeUndo.h"

#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeState.h"

TRShapeUndo* TRShapeUndo::UndoStack() {
  TRShapeState* state = TRShapeStateFind();
  return state ? state->undo.get() : nullptr;
}

TRShapeUndo* TRShapeUndo::RedoStack() {
  TRShapeState* state = TRShapeStateFind();
  return state ? state->redo.get() : nullptr;
}

int32_t TRShapeUndo::BeginStep(const char16_t* label) {
  TRShapeUndo* undo = UndoStack();
  return undo ? undo->BeginStepOn(label ? KwString(label) : KwString()) : 0;
}

int32_t TRShapeUndo::Undo() {
  TRShapeUndo* undo = UndoStack();
  return undo ? undo->Replay() : 0;
}

int32_t TRShapeUndo::Redo() {
  TRShapeUndo* redo = RedoStack();
  return redo ? redo->Replay() : 0;
}

int32_t TRShapeUndo::GetUndoLabel(KwString* label) {
  TRShapeUndo* undo = UndoStack();
  return undo ? undo->GetTopLabel(label) : 0;
}

int32_t TRShapeUndo::GetRedoLabel(KwString* label) {
  TRShapeUndo* redo = RedoStack();
  return redo ? redo->GetTopLabel(label) : 0;
}

void TRShapeUndo::ClearAll() {
  if (TRShapeUndo* undo = UndoStack()) undo->Clear();
  if (TRShapeUndo* redo = RedoStack()) redo->Clear();
}

int32_t TRShapeUndo::BeginStepOn(const KwString& label) {
  m_steps.push_back({label, int32_t(m_actions.size())});
  return int32_t(m_steps.size());
}

int32_t TRShapeUndo::PushCopy(int32_t index, int32_t setId, int32_t op) {
  TRShape* set = TRShape::FromId(uint32_t(setId));
  TRShape::TRElm* elm = set ? set->GetElement(index) : nullptr;
  // A copy of nothing could only rebuild nothing on replay: no action is recorded.
  if (!elm) return int32_t(m_actions.size());
  Action action{index, setId, op, {}};
  elm->SaveToBuffer(action.buffer);
  m_actions.push_back(std::move(action));
  return int32_t(m_actions.size());
}

int32_t TRShapeUndo::PushModify(int32_t index, int32_t setId) { return PushCopy(index, setId, kModify); }
int32_t TRShapeUndo::PushRemove(int32_t index, int32_t setId) { return PushCopy(index, setId, kRemove); }

int32_t TRShapeUndo::PushAdd(int32_t index, int32_t setId) {
  m_actions.push_back({index, setId, kAdd, {}});
  return int32_t(m_actions.size());
}

int32_t TRShapeUndo::Replay() {
  if (m_steps.empty() || !partner) return 0;
  const Step step = m_steps.back();
  m_steps.pop_back();
  partner->BeginStepOn(step.label);
  int32_t count = 0;
  const int32_t start = step.start < 0 ? 0 : step.start;
  while (int32_t(m_actions.size()) > start) {
    Action action = std::move(m_actions.back());
    m_actions.pop_back();
    ++count;
    TRShape* set = TRShape::FromId(uint32_t(action.setId));
    if (!set) continue;
    const int32_t b = action.index;
    switch (action.op) {
      case kAdd:
        partner->PushRemove(b, action.setId);
        // Only the copy on the other stack is used from now on.
        set->RemoveElement(b, 1);
        break;
      case kRemove:
        if (auto elm = TRShape::TRElm::CreateFromBuffer(action.buffer)) {
          const int32_t at = b > set->GetElementCount() ? set->GetElementCount() + 1 : b;
          if (set->InsertElement(at, elm) > 0) partner->PushAdd(at, action.setId);
        }
        break;
      case kModify:
        partner->PushModify(b, action.setId);
        if (auto elm = TRShape::TRElm::CreateFromBuffer(action.buffer)) set->SetElement(b, elm);
        break;
      default:
        break;
    }
  }
  return count;
}

void TRShapeUndo::Clear() {
  m_steps.clear();
  m_actions.clear();
}

int32_t TRShapeUndo::GetTopLabel(KwString* label) const {
  if (label && !m_steps.empty()) *label = m_steps.back().label;
  return int32_t(m_steps.size());
}

int32_t TRShape::RecordUndoModify(TRShape& set, int32_t i) {
  TRShapeUndo* undo = TRShapeUndo::UndoStack();
  return undo ? undo->PushModify(i, int32_t(set.GetId())) : 0;
}

int32_t TRShape::RecordUndoAdd(TRShape& set, int32_t i) {
  TRShapeUndo* undo = TRShapeUndo::UndoStack();
  return undo ? undo->PushAdd(i, int32_t(set.GetId())) : 0;
}

int32_t TRShape::RecordUndoRemove(TRShape& set, int32_t i) {
  TRShapeUndo* undo = TRShapeUndo::UndoStack();
  return undo ? undo->PushRemove(i, int32_t(set.GetId())) : 0;
}
