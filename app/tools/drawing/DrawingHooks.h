#pragma once
// What the drawing tools need of the window side, reached through hooks of the current
// Runtime so that the tools themselves stay free of wx: the attribute dialog's window, the
// circle settings and symbol dialogs, the size tip's popup, the geocoding window and the
// layers panel. Without hooks (tests, a program without windows) the attribute dialog gets
// a window-less stand-in, the modal dialogs answer "cancelled" and the rest does nothing.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/KwString.h"

class CAttrTrackMenuDlg;
class CircleRecord;
class KwTipWindow;
class RenderParams;

// The attribute dialog's window as its logic sees it.
class AttrTrackMenuWindow {
 public:
  virtual ~AttrTrackMenuWindow() = default;
  virtual bool Exists() = 0;
  virtual void Show(bool show) = 0;
  virtual void Destroy() = 0;
  // The dialog's button state or its rows changed: show them.
  virtual void UpdateButtons() = 0;
  virtual void UpdateRows() = 0;
  // The values the user typed go back into the dialog's rows.
  virtual void StoreRows() = 0;
};

// The choice of the point symbol dialog.
struct SymbolChoice {
  RenderParams* params = nullptr;
  int32_t code = 0;
  double size = 1;
  bool hasSize = false;
};

struct DrawingToolHooks {
  std::function<std::unique_ptr<AttrTrackMenuWindow>(CAttrTrackMenuDlg&)> makeMenuWindow;
  // Modal circle settings over the record; true on OK (the record then holds the choice).
  std::function<bool(CircleRecord&)> runCircleDialog;
  // Modal symbol choice; true on OK.
  std::function<bool(SymbolChoice&)> runSymbolDialog;
  std::function<std::unique_ptr<KwTipWindow>()> makeTipWindow;
  // The geocoding window of a table, when open: writes latitude and longitude into row `row`;
  // false when no window of that table is open.
  std::function<bool(int32_t tableId, int32_t row, double lat, double lon)> putLatLonToRow;
  // The requesting geocoding window's current record; false when that window is gone.
  std::function<bool(int32_t requester, double lat, double lon)> putLatLonToRecord;
  std::function<void()> refreshLayersPanel;
  // An item's entry in the layers panel added (true) or removed.
  std::function<void(int32_t layerId, int32_t kind, int32_t itemId, bool add)> layerItemEntry;
};

// The hooks of the current Runtime (a detached set when there is none).
DrawingToolHooks& GetDrawingToolHooks();
