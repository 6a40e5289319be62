#pragma once
// Where a dialog opens and what it keeps of its place. A dialog with a placement section and
// position mode 1 (position) or 2 (position, size and maximised state) opens where the user
// last left it, when that place lies well inside a monitor, and saves its place when it
// closes; any other mode leaves the toolkit's placement alone and saves nothing. The rules
// are plain code over the monitor service, so they are tested on fake monitors; the dialog
// base (ui/dialogs/wx/KwDialogBase.h) applies what they answer.
//
// Settings: "SystemEnvMgr"/"DlgPosMode" (default of every dialog's own "DlgPosMode": 1 restores
// only on the main window's monitor), and in the placement section "XPos", "YPos", "XSize",
// "YSize" (-1 until saved) and "Zoom" (1 when closed maximised).
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class KwDialogPlacement {
 public:
  KwDialogPlacement() = default;
  // Mode 0: the toolkit's placement; 1 and 2 as above; below 0: the table's own place, not
  // centred, nothing saved.
  KwDialogPlacement(int mode, KwString section) : m_mode(mode), m_section(std::move(section)) {}

  int Mode() const { return m_mode; }
  const KwString& Section() const { return m_section; }
  // Whether the place is restored and saved at all.
  bool Keeps() const { return !m_section.empty() && (m_mode == 1 || m_mode == 2); }
  // Whether the toolkit centres the dialog: mode 0 keeps its own answer.
  bool AutoCenter(bool toolkitAnswer) const { return m_mode == 0 ? toolkitAnswer : m_mode > 0; }

  struct Restore {
    bool accepted = false;   // move (and in mode 2 size) the window to rect
    RECT rect{};             // left, top, and in mode 2 the saved size
    bool resize = false;     // mode 2
    bool maximise = false;   // mode 2 with "Zoom" > 0, whether or not the place was accepted
  };
  // What opening does, for a window of `windowSize`. `mainWindow` is the main window's
  // rectangle, null when there is none (or it is this dialog).
  Restore PlanRestore(SIZE windowSize, const RECT* mainWindow) const;
  // After an accepted restore: the window's rectangle as it now stands is written back.
  void WriteRestored(const RECT& windowRect) const;
  // On close: a shown, not minimised window writes "Zoom" = 1 alone when maximised, else its
  // place (mode 2: and size, "Zoom" = 0).
  void Save(const RECT& windowRect, bool maximised, bool minimised, bool shown) const;

 private:
  int m_mode = 0;
  KwString m_section;
};

// The size a dialog takes when it is taller than the screen allows (window height above
// screen height - 64): screen height - 128 high and a vertical bar + 6 wider; nothing for a
// dialog that fits or that has a sizing frame.
struct KwScrollFit {
  bool scrolls = false;
  SIZE size{};
};
KwScrollFit KwFitDialogToScreen(SIZE window, int screenHeight, bool sizingFrame, int vscrollWidth);

// The height of the primary monitor (the screen height dialogs fit themselves to).
int KwPrimaryScreenHeight();

// A resizable window's size change kept at its minimum: each enforced minimum that is
// positive raises a smaller new width or height to it.
SIZE KwKeepMinimumSize(SIZE proposed, SIZE minimum, bool enforceWidth, bool enforceHeight);
