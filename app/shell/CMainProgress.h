#pragma once
// The on-screen progress of long operations: a bar, a percentage or a wait animation in a pane
// of the main frame's status bar, elapsed and estimated time in a text pane, the same progress
// on the taskbar button, and cancellation by the Escape key with an optional question.
//
// How later code uses it:
//   CMainProgress progress;
//   progress.Begin(0x11, 1, -1, -1, -1);          // bar in pane 1, ask before cancelling
//   for (i ...) if ((i & mask) == 0 && progress.StepTo(i, n)) break;
//   progress.End();
// and for a block that only waits: CMainWaitProgress wait(3, nullptr, 0);
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/KwProgress.h"

class CMainProgress : public KwProgress {
 public:
  CMainProgress();
  ~CMainProgress() override;

  KwProgress* CreateChild() override;
  int32_t BeginWait(int32_t mode) override;
  int32_t Begin(int32_t flags, int32_t showText, int32_t barColour, int32_t barColourDest, int32_t textColour) override;
  void End() override;
  void ResetTimer(int32_t value) override;
  int32_t SetRatio(double fraction) override;
  void SetText(const KwString& text) override;
  int32_t IsCancelled() override;
  void SetPane(int32_t pane) override { m_pane = pane; }
  int32_t GetPane() override { return m_pane; }
  int32_t MessageBox(const KwString& text, int32_t type) override;
  void SetStatusText(const KwString& text) override;
  int32_t GetStatusText(KwString& out) override;
  void SetTextPane(int32_t pane) override { m_textPane = pane; }
  int32_t GetTextPane() override { return m_textPane; }
  void PushPaneText() override;
  void PopPaneText() override;

  // The mask a loop over n items reports with ((i & mask) == 0): about every 511th item, at
  // least every 16th.
  static uint32_t GetStepMask(uint64_t n);
  using KwProgress::GetStepMask;
  // Shows a position; nonzero when the user cancelled at this step.
  int32_t StepTo(int64_t pos, int64_t total);

  // The animation counter the wait thread advances (25, then + step every interval).
  int64_t WaitCounter() const { return m_waitCounter.load(); }

 private:
  int32_t PollCancel();
  bool ConfirmCancel();
  void StopWaitThread();

  int32_t m_pane = 1;
  int32_t m_textPane = 0;
  std::vector<KwString> m_pushed;
  int64_t m_lastPeekMs;

  std::thread m_waitThread;
  std::mutex m_waitMutex;
  std::condition_variable m_waitWake;
  bool m_waitStop = false;
  std::atomic<int64_t> m_waitCounter{25};
};

// A wait cursor and a wait animation for the lifetime of a block.
class CMainWaitProgress {
 public:
  CMainWaitProgress(int pane, const char16_t* text, int waitFlag);
  ~CMainWaitProgress();
  CMainWaitProgress(const CMainWaitProgress&) = delete;
  CMainWaitProgress& operator=(const CMainWaitProgress&) = delete;

  void Start(int pane, const char16_t* text, int waitFlag);
  CMainProgress* Progress() { return m_progress.get(); }

 private:
  std::unique_ptr<CMainProgress> m_progress;
};

// Deletes the progress object, clears the pointer and the taskbar's progress.
void EndTaskbarProgress(KwProgress** progress);

inline constexpr char16_t kConfirmCancelText[] = u"処理を中止しますか？";
