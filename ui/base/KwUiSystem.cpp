#include "ui/base/KwUiSystem.h"

#include <chrono>

#include "platform/Runtime.h"

KwUiProviders& KwUiProvidersOf(Runtime& runtime) { return runtime.Get<KwUiProviders>(); }

KwUiProviders& KwGetUiProviders() {
  if (Runtime* runtime = Runtime::Current()) return KwUiProvidersOf(*runtime);
  static KwUiProviders none;
  return none;
}

void KwGetMessageFont(LOGFONTW& out) {
  const KwUiProviders& p = KwGetUiProviders();
  if (p.messageFont) {
    out = p.messageFont();
    return;
  }
  out = LOGFONTW();
  out.lfHeight = -12;
  out.lfWeight = 400;
  out.lfCharSet = 128;  // SHIFTJIS_CHARSET
  out.SetFaceName(u"Yu Gothic UI");
}

COLORREF KwGetSysColor(int index) {
  const KwUiProviders& p = KwGetUiProviders();
  if (p.sysColor) return p.sysColor(index);
  // The classic light theme.
  static constexpr COLORREF kClassic[kSysColorCount] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
      RGB(240, 240, 240),
  };
  if (index < 0 || index >= kSysColorCount || index == 25) return 0xFFFFFFFF;
  return kClassic[index];
}

void KwPumpMessagesN(uint32_t count) {
  const KwUiProviders& p = KwGetUiProviders();
  if (p.pumpSafeEvents) p.pumpSafeEvents(count);
}

void KwWaitPumping(uint32_t milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do KwPumpMessages();
  while (std::chrono::steady_clock::now() < end);
}

bool KwShowHelp(uint32_t helpId) {
  const KwUiProviders& p = KwGetUiProviders();
  if (!p.help) return false;
  p.help(helpId);
  return true;
}

bool KwEscapePressed() {
  KwUiProviders& p = KwGetUiProviders();
  // Ask the window system first: a press waiting in its queue is noted in the state.
  const bool down = p.escapeDown && p.escapeDown();
  return p.escape.TakePress() || down;
}
