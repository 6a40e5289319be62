#pragma once
// Commands and their update state. Every ribbon button, menu item and accelerator names a
// numeric command id; the command goes to the first window of the chain view -> document ->
// frame -> application whose table has a handler for it. Before a command's button or menu
// item is shown, its update state is asked the same way: the first update handler decides
// enabled, checked and text; without one, the command is enabled exactly when some window
// handles it, so a command whose handler has not landed is disabled, never silent.
//
// How later code uses it: each window that handles commands owns a KwCommandTable and fills
// it in its constructor,
//   m_commands.On(ID_FILE_OPEN, [this] { OnFileOpen(); });
//   m_commands.OnRange(41078, 41082, [this](uint32_t id) { OnImport(id); });   // both ends included
//   m_commands.OnUpdate(ID_EDIT_UNDO, [this](KwCmdUI& ui) { ui.Enable(CanUndo()); });
// The main frame owns the KwCommandRouter, keeps its chain current (Set(kView, ...) when the
// active view changes) and routes wx events through it from its TryBefore
// (KwRouteCommandEvent, ui/base/wx/KwWxCommands.h); ribbon clicks arrive there as commands.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/KwString.h"

// The update state of one command, filled by an update handler.
struct KwCmdUI {
  uint32_t id = 0;
  bool enabled = false;
  int check = 0;  // 0 clear, 1 checked, 2 indeterminate
  std::optional<KwString> text;
  void Enable(bool on = true) { enabled = on; }
  void SetCheck(int state = 1) { check = state; }
  void SetText(KwStringView t) { text = KwString(t); }
};

class KwCommandTable {
 public:
  using Handler = std::function<void(uint32_t id)>;
  using UpdateHandler = std::function<void(KwCmdUI&)>;

  void On(uint32_t id, std::function<void()> handler);
  // Ids first to last, both included; a range given backwards is taken in order.
  void OnRange(uint32_t first, uint32_t last, Handler handler);
  void OnUpdate(uint32_t id, UpdateHandler handler);
  void OnUpdateRange(uint32_t first, uint32_t last, UpdateHandler handler);

  bool HandlesCommand(uint32_t id) const { return FindCommand(id) != nullptr; }
  // Runs the first handler (in the order added) whose range holds the id; false when none.
  bool Execute(uint32_t id) const;
  // Runs the first update handler for ui.id; false when none.
  bool Update(KwCmdUI& ui) const;

 private:
  template <class H>
  struct Entry {
    uint32_t first, last;
    H handler;
  };
  const Handler* FindCommand(uint32_t id) const;
  std::vector<Entry<Handler>> m_commands;
  std::vector<Entry<UpdateHandler>> m_updates;
};

class KwCommandRouter {
 public:
  // The windows of the chain, in routing order.
  enum Level { kView, kDocument, kFrame, kApplication, kLevelCount };

  // The table of a level (null: no window there). Tables are borrowed: the window that
  // owns one clears its level before it goes away.
  void Set(Level level, const KwCommandTable* table) { m_chain[level] = table; }
  const KwCommandTable* Get(Level level) const { return m_chain[level]; }

  // Runs the command at the first level that handles it; false when none does.
  bool Route(uint32_t id) const;
  // The command's update state (see the header comment).
  KwCmdUI UpdateState(uint32_t id) const;

 private:
  std::array<const KwCommandTable*, kLevelCount> m_chain{};
};
