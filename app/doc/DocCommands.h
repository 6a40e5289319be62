#pragma once
// The document's command dispatcher: the ribbon's commands 41000-41799 and 42000-42999 are
// routed through one table of id -> handler entry. Each entry is a named handler; the
// document's own (view commands, mouse tools, the small settings toggles, the data and
// bookmark popups) are built in, those of other parts are registered when those parts start:
//
//   RegisterDocCommandHandler(u"OnImportShp", [](CTrHoundDoc& doc, DocCommandCall& call) {
//     return ImportShapefiles(doc, call.args);
//   });
//
// A command whose entry has no handler (or whose mouse tool class is not registered) is
// disabled by the update handler, so no button silently does nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KwString.h"

class CTrHoundDoc;
class KwCommandTable;

// One dispatched command: its id, the values the table gives it, and a fresh argument list.
struct DocCommandCall {
  uint32_t id = 0;
  int32_t value = 0;
  int32_t value2 = 0;
  std::vector<KwString> args;
};
using DocCommandHandler = std::function<int32_t(CTrHoundDoc&, DocCommandCall&)>;

// One row of the table: a command id and the entry that handles it.
struct DocCommandRow {
  uint32_t id = 0;
  KwString entry;        // the handler's name
  int32_t value = 0;     // a mode, kind or index the entry takes
  int32_t value2 = 0;
  KwString toolClass;    // entries that start a mouse tool: the tool's class
};

// Every row of the dispatcher, in id order.
const std::vector<DocCommandRow>& DocCommandTable();
const DocCommandRow* FindDocCommandRow(uint32_t id);

// Registers (or with an empty handler removes) the handler of an entry. The built-in
// entries are present from the start; ResetDocCommandHandlers puts back exactly those.
void RegisterDocCommandHandler(KwStringView entry, DocCommandHandler handler);
const DocCommandHandler* FindDocCommandHandler(KwStringView entry);
void ResetDocCommandHandlers();
// Whether a command of the table can run now: its entry has a handler and its tool class,
// if any, is registered.
bool DocCommandAvailable(uint32_t id);

// Puts the document's commands into its command table: the two ribbon ranges through the
// dispatcher and its update handler, the Japan data and bookmark items, and the layers'
// tool range (offered while there are layers).
void AddDocumentCommands(KwCommandTable& table, CTrHoundDoc& doc);

// The ribbon ranges the document dispatches.
inline bool IsDocCommandId(uint32_t id) { return (id >= 41000 && id <= 41799) || (id >= 42000 && id <= 42999); }

// An item of a popup the document shows under a ribbon button: a command and its title, a
// separator (command 0), or an item that starts a new column.
struct DocMenuItem {
  uint32_t id = 0;
  KwString text;
  bool columnBreak = false;
  bool checked = false;
  bool disabled = false;  // shown greyed, never chosen
};
// The items of a popup of entries (the first 100 at most), ids from `firstId`: columns of
// 17 items, then 20 each. An empty title gives a separator when `emptyIsSeparator`.
std::vector<DocMenuItem> BuildEntryPopup(const std::vector<KwString>& titles, uint32_t firstId, bool emptyIsSeparator);
