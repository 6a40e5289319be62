#pragma once
// The main frame's pane progress: one state entry for each of the six status panes and the
// operations that begin, step and end a progress bar, a time text or a wait animation in a
// pane. It is plain code over a host (the frame's status bar and the desktop), so the rules run
// headless against a fake host; the wx frame supplies the real one (CMainFrame).
//
// How later code uses it: not directly; long operations use CMainProgress, which finds the
// frame's PaneProgress through GetPaneProgress().
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class KwTaskbarProgress;

// What the pane progress needs of the status bar and the desktop.
class PaneProgressHost {
 public:
  virtual ~PaneProgressHost() = default;
  // False while the frame has no window (every operation then does nothing).
  virtual bool HasWindow() = 0;
  virtual KwString GetPaneText(int pane) = 0;
  // Sets a pane's text and redraws it.
  virtual void SetPaneText(int pane, const KwString& text) = 0;
  // Starts (range >= 0) or removes (range < 0) the progress bar of a pane.
  virtual void BeginBar(int pane, int range, int showText, COLORREF bar, COLORREF barDest, COLORREF text) = 0;
  virtual void SetBar(int pane, int pos) = 0;
  // Shows one frame of the wait animation in a pane.
  virtual void AnimateWait(int pane, int64_t counter) = 0;
  virtual void InvalidatePane(int pane) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // The frame's taskbar-progress object, or null.
  virtual KwTaskbarProgress* Taskbar() = 0;
};

// The clock of the elapsed time, in milliseconds (replaceable in tests).
using PaneClock = std::function<int64_t()>;

struct PaneProgressState {
  int mode = 0;
  int64_t last = -999999;
  int active = 0;
  int timerValid = 0;
  int64_t startMs = 0;
  KwString savedText;
  KwString savedPane0Text;
};

class PaneProgress {
 public:
  explicit PaneProgress(PaneProgressHost& host, PaneClock clock = {});

  // Refused (0) for a pane outside 0 to 5, outside 0 to 3 in modes 0 to 2, and for an
  // active pane. Waits at most 2 s, pumping, for Escape to be released.
  int BeginPaneProgress(int pane, int mode, int showText, COLORREF barColour, COLORREF barColourDest,
                        COLORREF textColour);
  int EndPaneProgress(int pane);
  // 1 when Escape is down or was pressed since the last query.
  int StepPaneProgress(int pane, int64_t pos, int64_t total, int textPane);
  void ResetTimer(int pane);

  PaneProgressState& State(int pane) { return m_states[pane]; }

  // The wait animation of a waiting progress object: its thread only advances the counter; the
  // frame's timer calls PollWaitSources on the main thread, which draws every pane whose
  // counter moved. A source is set and cleared on the main thread.
  void SetWaitSource(int pane, const std::atomic<int64_t>* counter);
  // The number of panes drawn.
  int PollWaitSources();
  PaneProgressHost& Host() { return m_host; }

 private:
  PaneProgressHost& m_host;
  PaneClock m_clock;
  PaneProgressState m_states[6];
  const std::atomic<int64_t>* m_waitSources[6] = {};
  int64_t m_waitDrawn[6] = {};
};

// The elapsed and estimated time text of a mode-2 step ("%s経過 ..." or its English form).
KwString FormatProgressTime(const KwString& prefix, int64_t elapsedMs, int64_t estimatedMs, bool japanese);

// Whether one of the program's windows is active (set by the window layer; empty: always).
std::function<bool()>& ProgramWindowActiveHook();
// An Escape meant for the program: pressed since the last poll or held down, while one of the
// program's windows is active. With another program in front, waiting events are handled
// once and the question asked again; an Escape typed into another program never counts.
bool EscapeForProgram();

// The frame's pane progress, or null without a frame (set by the frame, or by a test).
PaneProgress* GetPaneProgress();
void SetPaneProgress(PaneProgress* progress);
