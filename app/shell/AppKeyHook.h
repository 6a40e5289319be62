#pragma once
// Keys that mean the same everywhere in the program, looked at before any window sees them
// (also while a dialog box or menu has the keyboard): function keys and Alt go to the active
// mouse tool first, F5 redraws the main window, and PrintScreen and Pause take a snapshot of
// a window or the screen. The logic has no window-system include; the binding feeds it the
// key presses and supplies the services.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/KwString.h"

class VltImage;

// What a snapshot shows: the active window (a dialog of the program when one has the
// keyboard), the main window, or the whole screen.
enum class AppSnapshotTarget { ActiveWindow, MainWindow, Screen };

// Alt: the active window; otherwise Shift the main window, Ctrl the screen (Shift wins),
// and no modifier the active window.
AppSnapshotTarget AppChooseSnapshotTarget(bool alt, bool shift, bool ctrl);

struct AppKeyPress {
  int vk = 0;             // the virtual key
  bool repeat = false;    // auto-repeat of a key held down
  bool alt = false, shift = false, ctrl = false;
};

class AppKeyHook {
 public:
  struct Services {
    // The active mouse tool's answer to the key (above 0: it used the key); unset or
    // without a tool, nothing uses it.
    std::function<int(int vk)> toolKey;
    std::function<void()> redrawMainWindow;
    std::function<bool(int vk, AppSnapshotTarget target)> snapshot;
    std::function<uint32_t()> ticks;  // a millisecond counter that may wrap
  };
  explicit AppKeyHook(Services services) : m_services(std::move(services)) {}

  // A key going down; true when the key goes no further.
  bool OnKeyDown(const AppKeyPress& key);

 private:
  Services m_services;
  uint32_t m_lastSnapshot = 0;
  bool m_snapshotTaken = false;
};

// The snapshot itself: the captured image goes to the clipboard (PrintScreen) with the
// program's image information, or (Pause) is saved as "TrHound2.png" in the program's
// private temporary folder, registered for deletion at exit and handed to the printing
// service. False when there was nothing to capture or the copy, save or print failed.
struct AppSnapshotServices {
  std::function<std::unique_ptr<VltImage>(AppSnapshotTarget)> capture;
  std::function<KwString()> privateTempFolder;     // with a trailing separator
  std::function<void(const KwString&)> addTempFile;
  std::function<bool(const KwString& png)> printImage;  // unset: printing is not available
};
bool AppSaveScreenSnapshot(int vk, AppSnapshotTarget target, const AppSnapshotServices& services);
