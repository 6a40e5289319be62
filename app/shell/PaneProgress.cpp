#include "app/shell/PaneProgress.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "foundation/KwProgress.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwTypes.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiSystem.h"

namespace {

PaneProgress*& CurrentPaneProgress() {
  static PaneProgress* current = nullptr;
  return current;
}

int64_t SteadyMs() { return KwSteadyNanoseconds() / 1000000; }

bool ModeHasBar(int mode) { return mode >= 0 && mode <= 2; }

}  // namespace

std::function<bool()>& ProgramWindowActiveHook() {
  static std::function<bool()> hook;
  return hook;
}

bool EscapeForProgram() {
  if (!KwEscapePressed()) return false;
  const auto& active = ProgramWindowActiveHook();
  if (active && !active()) {
    KwPumpMessages();
    if (!active()) return false;
  }
  return true;
}

PaneProgress* GetPaneProgress() { return CurrentPaneProgress(); }
void SetPaneProgress(PaneProgress* progress) { CurrentPaneProgress() = progress; }

PaneProgress::PaneProgress(PaneProgressHost& host, PaneClock clock)
    : m_host(host), m_clock(clock ? std::move(clock) : PaneClock(SteadyMs)) {}

int PaneProgress::BeginPaneProgress(int pane, int mode, int showText, COLORREF barColour, COLORREF barColourDest,
                                    COLORREF textColour) {
  if (!m_host.HasWindow() || pane < 0 || pane > 5) return 0;
  if (ModeHasBar(mode) && pane > 3) return 0;
  PaneProgressState& s = m_states[pane];
  if (s.active) return 0;
  s.savedText = m_host.GetPaneText(pane);
  s.savedPane0Text = m_host.GetPaneText(0);
  if (ModeHasBar(mode)) m_host.BeginBar(pane, 100, showText, barColour, barColourDest, textColour);
  // The Escape that may have ended the previous operation must not cancel this one: wait for
  // its release, but never for more than 2 s.
  const int64_t until = m_clock() + 2000;
  KwUiProviders& ui = KwGetUiProviders();
  while (ui.escapeDown && ui.escapeDown() && m_clock() < until) KwPumpMessagesN(10);
  ui.escape.Clear();
  s.mode = mode;
  s.last = -999999;
  s.active = 1;
  s.timerValid = 1;
  s.startMs = m_clock();
  m_host.SetWaitCursor(true);
  return 1;
}

int PaneProgress::EndPaneProgress(int pane) {
  if (!m_host.HasWindow() || pane < 0 || pane > 5) return 0;
  PaneProgressState& s = m_states[pane];
  if (ModeHasBar(s.mode) && pane > 3) return 0;
  if (ModeHasBar(s.mode)) m_host.BeginBar(pane, -1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  m_host.SetPaneText(pane, s.savedText);
  if (s.mode == 2) m_host.SetPaneText(0, s.savedPane0Text);
  s = PaneProgressState{};
  s.last = -999999;
  m_host.InvalidatePane(pane);
  m_host.SetWaitCursor(false);
  return 1;
}

void PaneProgress::SetWaitSource(int pane, const std::atomic<int64_t>* counter) {
  if (pane < 0 || pane > 5) return;
  m_waitSources[pane] = counter;
  m_waitDrawn[pane] = INT64_MIN;
}

int PaneProgress::PollWaitSources() {
  int drawn = 0;
  if (!m_host.HasWindow()) return 0;
  for (int pane = 0; pane < 6; ++pane) {
    if (!m_waitSources[pane]) continue;
    const int64_t counter = m_waitSources[pane]->load(std::memory_order_relaxed);
    if (counter == m_waitDrawn[pane]) continue;
    m_waitDrawn[pane] = counter;
    m_host.AnimateWait(pane, counter);
    ++drawn;
  }
  return drawn;
}

void PaneProgress::ResetTimer(int pane) {
  if (pane < 0 || pane > 5) return;
  m_states[pane].startMs = m_clock();
  m_states[pane].timerValid = 1;
}

int PaneProgress::StepPaneProgress(int pane, int64_t pos, int64_t total, int textPane) {
  if (!m_host.HasWindow() || pane < 1 || pane > 5) return 0;
  PaneProgressState& s = m_states[pane];
  if (s.mode == 0) return 0;
  if (s.mode == 3) {
    m_host.AnimateWait(pane, s.last);
    ++s.last;
  } else if (total > 0) {
    int64_t p = KwRound(static_cast<double>(pos) * 100.0 / static_cast<double>(total));
    p = std::clamp<int64_t>(p, 0, 100);
    if (p != s.last || s.mode == 2) {
      m_host.SetBar(pane, static_cast<int>(p));
      s.last = p;
    }
    if (pos > 0 && s.mode == 2 && s.timerValid) {
      const int64_t e = static_cast<int32_t>(m_clock() - s.startMs);
      if (e > 0) {
        const int64_t estimated = std::llround(static_cast<double>(e) * static_cast<double>(total) / static_cast<double>(pos));
        const KwString prefix = textPane == 0 ? s.savedPane0Text + u' ' : KwString();
        if (textPane >= 0 && textPane <= 5)
          m_host.SetPaneText(textPane, FormatProgressTime(prefix, e, estimated, KwIsJapanese() != 0));
      }
    }
  }
  return EscapeForProgram() ? 1 : 0;
}

KwString FormatProgressTime(const KwString& prefix, int64_t elapsedMs, int64_t estimatedMs, bool japanese) {
  const int64_t e = elapsedMs / 1000, t = estimatedMs / 1000;
  const int eh = static_cast<int>(e / 3600), em = static_cast<int>(e / 60 % 60), es = static_cast<int>(e % 60);
  const int th = static_cast<int>(t / 3600), tm = static_cast<int>(t / 60 % 60), ts = static_cast<int>(t % 60);
  if (japanese)
    return KwFormat(u"%s経過 %2d:%02d:%02d   推定所要 %2d:%02d:%02d", prefix, eh, em, es, th, tm, ts);
  return KwFormat(u"%sElapsed %2d:%02d:%02d  Total Estimated %2d:%02d:%02d", prefix, eh, em, es, th, tm, ts);
}
