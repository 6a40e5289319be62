#include "app/shell/CMainProgress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "app/shell/AppMessages.h"
#include "app/shell/PaneProgress.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTypes.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"
#include "ui/dialogs/KwTaskbarProgress.h"

namespace {

int64_t NowMs() { return KwSteadyNanoseconds() / 1000000; }

PaneProgress* Panes() {
  PaneProgress* p = GetPaneProgress();
  return p && p->Host().HasWindow() ? p : nullptr;
}

KwTaskbarProgress* Taskbar() {
  PaneProgress* p = GetPaneProgress();
  return p ? p->Host().Taskbar() : nullptr;
}

}  // namespace

CMainProgress::CMainProgress() : m_lastPeekMs(NowMs()) {}

CMainProgress::~CMainProgress() {
  StopWaitThread();
  if (Panes()) End();
  if (m_pane == 1)
    if (KwTaskbarProgress* t = Taskbar()) t->Clear();
}

void CMainProgress::StopWaitThread() {
  if (!m_waitThread.joinable()) return;
  {
    std::lock_guard lock(m_waitMutex);
    m_waitStop = true;
  }
  m_waitWake.notify_all();
  // The thread waits on the condition only, so it ends at once; no thread is ever killed.
  m_waitThread.join();
  if (PaneProgress* p = GetPaneProgress()) p->SetWaitSource(m_pane, nullptr);
}

KwProgress* CMainProgress::CreateChild() {
  auto* child = new CMainProgress();
  child->m_confirmCancel = m_confirmCancel;
  child->m_pane = m_pane + 1;
  return child;
}

int32_t CMainProgress::Begin(int32_t flags, int32_t showText, int32_t barColour, int32_t barColourDest,
                             int32_t textColour) {
  m_cancelFlag = 0;
  PaneProgress* p = Panes();
  if (m_pane < 0 || m_pane > 3 || !p) return 0;
  PushPaneText();
  m_confirmCancel = (flags & 0x10) ? 1 : 0;
  if (m_pane == 1)
    if (KwTaskbarProgress* t = Taskbar()) t->SetNormal();
  return p->BeginPaneProgress(m_pane, flags & 0xF, showText, static_cast<COLORREF>(barColour),
                              static_cast<COLORREF>(barColourDest), static_cast<COLORREF>(textColour));
}

void CMainProgress::End() {
  PaneProgress* p = Panes();
  if (m_pane < 0 || m_pane > 3 || !p) return;
  if (m_pushed.size() <= 1) p->EndPaneProgress(m_pane);
  PopPaneText();
  if (m_pane == 1)
    if (KwTaskbarProgress* t = Taskbar()) t->Clear();
}

int32_t CMainProgress::BeginWait(int32_t) {
  if (!Begin(3, 1, -1, -1, -1)) return 0;
  const int interval = std::max(1, KwGetProfileInt(u"VltStatusBar", u"WaitProgInterval", 100));
  const int step = KwGetProfileInt(u"VltStatusBar", u"WaitProgStep", 4);
  if (m_waitThread.joinable()) return 1;
  m_waitStop = false;
  m_waitCounter = 25;
  if (PaneProgress* p = GetPaneProgress()) p->SetWaitSource(m_pane, &m_waitCounter);
  try {
    m_waitThread = std::thread([this, interval, step] {
      std::unique_lock lock(m_waitMutex);
      while (!m_waitWake.wait_for(lock, std::chrono::milliseconds(interval), [this] { return m_waitStop; }))
        m_waitCounter.fetch_add(step, std::memory_order_relaxed);
    });
  } catch (const std::system_error&) {
    if (PaneProgress* p = GetPaneProgress()) p->SetWaitSource(m_pane, nullptr);
    return 0;
  }
  return 1;
}

void CMainProgress::ResetTimer(int32_t) {
  if (m_pane < 0 || m_pane > 3) return;
  if (PaneProgress* p = GetPaneProgress()) p->ResetTimer(m_pane);
}

int32_t CMainProgress::SetRatio(double fraction) {
  // A ratio of a zero total is no position: the step then only polls Escape.
  if (!std::isfinite(fraction)) return StepTo(0, 0);
  fraction = std::clamp(fraction, -1e6, 1e6);
  return StepTo(KwRound(fraction * 100), 100);
}

uint32_t CMainProgress::GetStepMask(uint64_t n) {
  const uint64_t m = n / 511;
  if (m < 15) return 15;
  uint32_t mask = 1;
  while (mask < m && mask != 0xFFFFFFFFu) mask = (mask << 1) | 1;
  return mask;
}

int32_t CMainProgress::StepTo(int64_t pos, int64_t total) {
  PaneProgress* p = Panes();
  if (m_pane < 0 || m_pane > 3 || !p) return 0;
  const int32_t wasCancelled = m_cancelFlag;
  int32_t r = p->StepPaneProgress(m_pane, pos, total, m_textPane);
  KwTaskbarProgress* taskbar = m_pane == 1 ? Taskbar() : nullptr;
  if (taskbar) taskbar->SetValue(static_cast<int>(pos), static_cast<int>(total));
  if (r == 0) r = PollCancel();
  if (r && !wasCancelled && m_confirmCancel) {
    if (taskbar) taskbar->SetPaused();
    if (!ConfirmCancel()) r = 0;
    if (taskbar) taskbar->SetNormal();
  }
  m_cancelFlag |= r;
  return r;
}

int32_t CMainProgress::IsCancelled() {
  if (!m_cancelFlag) m_cancelFlag |= PollCancel();
  return m_cancelFlag;
}

int32_t CMainProgress::PollCancel() {
  const bool pressed = EscapeForProgram();
  // Keep the windows painted now and then, so the desktop never takes the program as hung.
  const int64_t now = NowMs();
  if (now - m_lastPeekMs > 4000) {
    KwPumpMessagesN(10);
    m_lastPeekMs = now;
  }
  return pressed ? 1 : 0;
}

bool CMainProgress::ConfirmCancel() {
  return AppMessageBox(kConfirmCancelText, MB_YESNO | MB_ICONINFORMATION | 0x100 /*MB_DEFBUTTON2*/, 10) == IDYES;
}

void CMainProgress::SetText(const KwString& text) {
  PaneProgress* p = Panes();
  if (m_pane < 0 || m_pane > 3 || !p) return;
  p->State(m_pane).savedText = text;
  p->Host().SetPaneText(m_pane, text);
}

void CMainProgress::SetStatusText(const KwString& text) {
  PaneProgress* p = Panes();
  if (m_textPane < 0 || m_textPane > 3 || !p) return;
  p->State(m_textPane).savedText = text;
  if (m_textPane == 0)
    for (int i = 0; i < 6; ++i) p->State(i).savedPane0Text = text;
  p->Host().SetPaneText(m_textPane, text);
}

int32_t CMainProgress::GetStatusText(KwString& out) {
  PaneProgress* p = Panes();
  if (m_textPane < 0 || m_textPane > 3 || !p) return 0;
  out = p->Host().GetPaneText(m_textPane);
  return 1;
}

void CMainProgress::PushPaneText() {
  PaneProgress* p = Panes();
  if (m_textPane < 0 || m_textPane > 3 || !p) return;
  m_pushed.push_back(p->Host().GetPaneText(m_textPane));
}

void CMainProgress::PopPaneText() {
  PaneProgress* p = Panes();
  if (m_textPane < 0 || m_textPane > 3 || !p || m_pushed.empty()) return;
  p->Host().SetPaneText(m_textPane, m_pushed.back());
  m_pushed.pop_back();
}

int32_t CMainProgress::MessageBox(const KwString& text, int32_t type) {
  return AppMessageBox(text, static_cast<uint32_t>(type), 0);
}

// ---- wait progress

CMainWaitProgress::CMainWaitProgress(int pane, const char16_t* text, int waitFlag) {
  if (PaneProgress* p = GetPaneProgress()) p->Host().SetWaitCursor(true);
  Start(pane, text, waitFlag);
}

CMainWaitProgress::~CMainWaitProgress() {
  m_progress.reset();
  if (KwTaskbarProgress* t = Taskbar()) t->Clear();
  if (PaneProgress* p = GetPaneProgress()) p->Host().SetWaitCursor(false);
}

void CMainWaitProgress::Start(int pane, const char16_t* text, int waitFlag) {
  m_progress.reset();
  m_progress = std::make_unique<CMainProgress>();
  m_progress->SetPane(pane);
  m_progress->BeginWait(waitFlag);
  if (text) m_progress->SetStatusText(text);
  if (KwTaskbarProgress* t = Taskbar()) t->SetIndeterminate();
}

void EndTaskbarProgress(KwProgress** progress) {
  if (!progress) return;
  delete *progress;
  *progress = nullptr;
  if (KwTaskbarProgress* t = Taskbar()) t->Clear();
}
