#pragma once
// The document's editing commands: undo and redo of the recorded editing steps, the history
// popups that jump back or forward several steps at once, the choice of the layer the point
// tools edit ("編集対象レイヤー") and the switch of the current layer when a point tool
// starts or ends, and the start of the rectangle tool that saves the view as an image.
// Every command does nothing without a project and shows no message.
#include <cstdint>
#include <utility>
#include <vector>

#include "app/doc/DocCommands.h"
#include "platform/KwString.h"

class CTrHoundDoc;
class KwCommandTable;
struct KwCmdUI;
struct UndoInfo;

inline constexpr uint32_t kUndoHistoryFirstId = 36300;
inline constexpr uint32_t kRedoHistoryFirstId = 36350;
inline constexpr int32_t kHistoryEntries = 50;
inline constexpr uint32_t kEditLayerMenuId = 36500;
inline constexpr uint32_t kEditLayerFirstId = 36501;
inline constexpr uint32_t kEditLayerLastId = 36598;
inline constexpr uint32_t kEditOffId = 36599;

// Undoes (redoes) n + 1 steps; the count applied. With a step applied the views are redrawn
// and the active view moves to where the last applied step was made.
int32_t DocUndo(CTrHoundDoc& doc, int32_t n);
int32_t DocRedo(CTrHoundDoc& doc, int32_t n);
// 36300..36349 undo back to that history entry, 36350..36399 redo forward to it.
void DocOnCommandHistory(CTrHoundDoc& doc, uint32_t id);
// The title of the step undo (redo) would apply; false without a project, without such a
// step or while undo is switched off.
bool DocGetUndoTitle(CTrHoundDoc& doc, KwString* out);
bool DocGetRedoTitle(CTrHoundDoc& doc, KwString* out);
// The recorded steps, oldest first; null without a project or while undo is switched off.
const std::vector<UndoInfo>* DocGetUndoSteps(CTrHoundDoc& doc);
const std::vector<UndoInfo>* DocGetRedoSteps(CTrHoundDoc& doc);
// Opens an undo step with the title and the active view's rectangle: 1 opened, 0 not.
int32_t DocBeginUndoStep(CTrHoundDoc& doc, const char16_t* title);

// The history popup: newest step first, at most 50 entries "n: title (hh:mm:ss)" with ids
// from `firstId`, a second column from the 26th. The title ends at its first tab.
std::vector<DocMenuItem> BuildHistoryMenu(const std::vector<UndoInfo>& steps, uint32_t firstId);

// The edit-layer popup: "編集OFF" (checked when editing is off), a separator, then every
// layer with "@Editable" > 0 and live points in layer order from id 36501, the edit layer
// checked. The ids end at 36598: past 97 layers the last item says how many more there are
// and is not selectable. Rebuilds the document's id -> layer map. `listed` gets the number
// of layers listed.
std::vector<DocMenuItem> BuildEditLayerMenu(CTrHoundDoc& doc, int32_t* listed = nullptr);
// 36599 turns editing off; 36501..36598 choose the mapped layer (an unmapped id changes
// nothing).
void DocSelectEditLayer(CTrHoundDoc& doc, uint32_t id);
// The update state of 36500..36599.
void DocUpdateEditLayerRange(CTrHoundDoc& doc, KwCmdUI& ui);
// Makes a layer (by id, or by flat index with `byIndex`) the current one for point editing:
// switches its point symbols and the foreground point display on, ends the mouse tool that
// cannot stay over a layer change, optionally zooms to the layer and redraws. Nothing
// happens for the layer that already is current.
void DocOnEditPoint(CTrHoundDoc& doc, int32_t key, bool byIndex, bool zoom, bool redraw);
// Starts the rectangle tool whose end saves the area as an image: 1 started, -2 without
// layers or map view.
int32_t DocOnSaveViewImage(CTrHoundDoc& doc);

// The dispatcher entries of these commands ("Undo", "Redo", "OnSaveViewImage").
std::vector<std::pair<KwString, DocCommandHandler>> DocEditCommandHandlers();
// The history and edit-layer ranges in the document's command table.
void AddEditCommands(KwCommandTable& table, CTrHoundDoc& doc);
