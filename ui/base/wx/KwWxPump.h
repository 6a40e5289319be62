#pragma once
// The guarded yield of long operations on GTK, and the window system's side of the Escape
// key. A long operation runs on the user-interface thread; to keep windows painted it pumps
// with KwPumpMessagesN, which here lets paint, expose, size and timer events through and
// drops user input (clicks, keys, scrolling, close requests), so no command starts again while
// one runs. An Escape press found on the way is noted in the one Escape state
// (KwEscapeState); a window registered with KwAllowInputDuringPump (the running operation's
// own progress window with its cancel button) still gets its input.
//
// How later code uses it: nothing directly; the start-up installs KwWxPumpSafeEvents and
// KwWxEscapeDown as providers, and code calls KwPumpMessages / KwEscapePressed
// (ui/base/KwUiSystem.h). The progress window calls KwAllowInputDuringPump(this, true) while
// it is shown.
#include <wx/window.h>

#include <cstdint>

// Dispatches at most count + 1 waiting paint and timer events, dropping user input.
void KwWxPumpSafeEvents(uint32_t count);
// True while Escape is held down, or when an Escape press waits in the display's queue (the
// press is taken from the queue).
bool KwWxEscapeDown();
// Waits until the display server has done everything asked of it so far (for measuring and
// for reading the screen back).
void KwWxSyncDisplay();
// Lets (or stops letting) input reach `window` and its children during a safe pump.
void KwAllowInputDuringPump(wxWindow* window, bool allow);
