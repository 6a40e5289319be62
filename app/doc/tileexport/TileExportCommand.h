#pragma once
// The tile export command: the zoom tool's tile-export mode hands it the dragged rectangle;
// it asks for the root folder and the zoom levels, checks the estimate against the limit,
// asks to go on, runs the zoom levels with progress and cancel, and reports.
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CTrHoundDoc;

// The dialog's values, kept in the settings section "V4TileExportDlg" ("BKEnable" in
// "V4TileExport").
struct TileExportDialogValues {
  KwString dir;
  uint32_t zoomMask = 0;  // bit k: zoom k + 2
  int32_t background = 0;
  int32_t fill = 0;       // 0..6
  int32_t backgroundAllowed = 1;
  bool optimizerFound = true;  // the dialog notes when the optimiser pass will be skipped

  void Load();
  void Save() const;
  // "すべてON" and "すべてOFF": zoom 2 to 15; 16 to 18 stay as they are.
  void AllOn() { zoomMask |= 0x3FFF; }
  void AllOff() { zoomMask &= ~0x3FFFu; }
};

// Shows the dialog over the values; true on OK (the caller saves).
using TileExportDialogFn = std::function<bool(TileExportDialogValues&)>;
// The dialog the command shows; the window side's by default, replaceable by tests.
TileExportDialogFn& GetTileExportDialog();
// The window side's dialog, and its registration under its id 2044.
bool RunTileExportDialog(TileExportDialogValues& values);
void RegisterTileExportDialog();

// The command: the rectangle in longitude/latitude of the current layer. Nothing without a
// project.
void RunTileExport(CTrHoundDoc& doc, const _FRECT& rect);
