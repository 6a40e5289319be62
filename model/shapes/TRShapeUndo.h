#pragma once
// Undo and redo of drawing-shape edits: two stacks shared by every drawing-shape set of
// the Runtime. A step groups the recorded actions of one user action under a label;
// replaying a step on one stack records the opposite actions as a step on the other, which
// is how redo works. The stacks are made with the first set and go with the last one.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class TRShapeUndo {
 public:
  enum Op : int32_t { kModify = 1, kAdd = 101, kRemove = 102 };
  struct Step {
    KwString label;
    int32_t start = 0;
  };
  struct Action {
    int32_t index = 0;
    int32_t setId = 0;
    int32_t op = 0;
    std::vector<uint8_t> buffer;
  };

  // ---- the Runtime's pair (all 0 / nothing while the stacks do not exist) ----
  static int32_t BeginStep(const char16_t* label);
  static int32_t Undo();
  static int32_t Redo();
  static int32_t GetUndoLabel(KwString* label);
  static int32_t GetRedoLabel(KwString* label);
  static void ClearAll();
  static TRShapeUndo* UndoStack();
  static TRShapeUndo* RedoStack();

  // ---- one stack ----
  int32_t BeginStepOn(const KwString& label);
  // Ops 1 and 102 copy element `index` of the set as it is now; nothing is recorded (and
  // the action count is returned unchanged) when the set or the element does not exist.
  int32_t PushModify(int32_t index, int32_t setId);
  int32_t PushAdd(int32_t index, int32_t setId);
  int32_t PushRemove(int32_t index, int32_t setId);
  int32_t Replay();
  void Clear();
  int32_t GetTopLabel(KwString* label) const;

  const std::vector<Step>& Steps() const { return m_steps; }
  const std::vector<Action>& Actions() const { return m_actions; }

  TRShapeUndo* partner = nullptr;

 private:
  int32_t PushCopy(int32_t index, int32_t setId, int32_t op);
  std::vector<Step> m_steps;
  std::vector<Action> m_actions;
};
