#pragma once
// What the user interface asks of the desktop that plain code may ask too: the message font,
// the theme's colours, a pump that keeps windows painted during a long operation, the help
// hook, and the Escape key. The window-system answers come from providers that the wx start-up
// installs on the Runtime (KwWxUiStartup, ui/base/wx/KwWxStartup.h); without them (headless
// tests, tools) every call answers a fixed, documented default, so logic classes run anywhere.
//
// How later code uses it: call the free functions (KwGetMessageFont, KwGetSysColor,
// KwPumpMessages, KwShowHelp, KwEscapePressed); a test that needs other answers installs its
// own providers on its Runtime (KwUiProvidersOf(runtime).messageFont = ...).
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/KwRecords.h"
#include "platform/gfx/CancelPoller.h"

class Runtime;

// System colour indexes of the theme (the numbering the stored settings use).
enum KwSysColor : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
  kSysColorCount = 31,
};

// The Escape presses noticed so far: the key filter of the wx binding and the safe pump note
// each press; a cancel poll takes them. One state serves the painters and the progress display.
class KwEscapeState {
 public:
  void NotePress() { m_presses.fetch_add(1, std::memory_order_relaxed); }
  // True when a press was noted since the last take (and forgets them).
  bool TakePress() { return m_presses.exchange(0, std::memory_order_relaxed) != 0; }
  void Clear() { m_presses.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_presses{0};
};

// The desktop's answers. Empty members fall back to the defaults of the functions below.
struct KwUiProviders {
  std::function<LOGFONTW()> messageFont;
  std::function<COLORREF(int index)> sysColor;  // CLR_INVALID-like 0xFFFFFFFF for an unknown index
  // Lets paint and timer events through, never user input; at most about `count` of them.
  std::function<void(uint32_t count)> pumpSafeEvents;
  // True while Escape is held, or when a press waits in the window system's queue (it is taken).
  std::function<bool()> escapeDown;
  // Opens the help page of a help id (a dialog's template id).
  std::function<void(uint32_t helpId)> help;
  KwEscapeState escape;
};

// The providers of a Runtime, or of the current one (made on first use; a process without a
// Runtime shares one empty set).
KwUiProviders& KwUiProvidersOf(Runtime& runtime);
KwUiProviders& KwGetUiProviders();

// The system's message font; without a provider -12 px, weight 400, the Japanese charset and
// the face "Yu Gothic UI" (which the font resolver maps to the installed Gothic family).
void KwGetMessageFont(LOGFONTW& out);
// The theme colour of an index (0xFFFFFFFF when the index is unknown); without a provider the
// classic light theme's values.
COLORREF KwGetSysColor(int index);

// Dispatches waiting paint and timer events (at most count + 1), never user input: a command
// cannot start again while one runs. Without a provider it does nothing.
void KwPumpMessagesN(uint32_t count);
inline void KwPumpMessages() { KwPumpMessagesN(1000); }
// Pumps once, then keeps pumping until `milliseconds` have passed; it never sleeps, so callers
// use it for short waits only.
void KwWaitPumping(uint32_t milliseconds);

// Shows the help of a help id; nothing without a provider. False when no provider is set.
bool KwShowHelp(uint32_t helpId);

// The embedded browser needs no emulation level here: every request answers 1 (done).
inline int32_t KwSetBrowserEmulation(int32_t) { return 1; }

// True when the user pressed Escape since the last poll or holds it down now.
bool KwEscapePressed();

// The cancel poller of the painters and the progress display: Escape from the one state
// above, safe pumping from the installed pump.
class KwUiCancelPoller : public gfx::CancelPoller {
 public:
  bool EscapePressed() override { return KwEscapePressed(); }
  void PumpSafeEvents() override { KwPumpMessagesN(100); }
  void FlushKeyInput() override { KwGetUiProviders().escape.Clear(); }
};
