#pragma once
// The size and caption-button rules of the program's docking panes (the layer panel is one).
// Every pane starts between the process-wide minimum and 2048 pixels in each direction, and
// shows its close button and its pane menu only while the caption-button mask allows them.
// The window is ui/controls/wx/KwDockingBarWnd.h.
//
// How later code uses it: the main frame's start-up copies the "SystemEnvMgr" values once,
//   KwSetDockingBarSettings({ui.dockBarMinWidth, ui.dockBarMinHeight, ui.paneButtons});
// before it creates its panes; every bar constructed afterwards takes those values. There is
// no auto-hide in this window system, so the auto-hide delay has nothing to act on here.
#include <cstdint>

#include "platform/KwRecords.h"

// Caption buttons of docking panes (the same bits the settings use).
inline constexpr uint32_t kDockingCloseButton = 1u << 2;
inline constexpr uint32_t kDockingMenuButton = 1u << 4;

struct KwDockingBarSettings {
  int minWidth = 32;   // until the settings are applied
  int minHeight = 16;
  uint32_t captionButtons = ~0u;
};

// The process-wide values new bars copy (KwDockingBarMinWidth and ...Height among them).
const KwDockingBarSettings& KwGetDockingBarSettings();
void KwSetDockingBarSettings(const KwDockingBarSettings& settings);
inline int KwDockingBarMinWidth() { return KwGetDockingBarSettings().minWidth; }
inline int KwDockingBarMinHeight() { return KwGetDockingBarSettings().minHeight; }

class KwDockingBar {
 public:
  static constexpr int kMaxSize = 2048;

  // Copies the current minimum sizes; the maximum is 2048 × 2048.
  KwDockingBar();

  SIZE MinSize() const { return m_min; }
  SIZE MaxSize() const { return m_max; }
  // The size a bar created with `requested` starts with: each side limited to min..max.
  SIZE InitialSize(SIZE requested) const;
  // Whether the caption offers closing and the pane menu (read from the mask when asked).
  bool CanBeClosed() const;
  bool HasPaneMenu() const;

 private:
  SIZE m_min;
  SIZE m_max{kMaxSize, kMaxSize};
};
