#pragma once
// Writing a pane of the main frame's status bar from any window.
#include "platform/KwString.h"

// The main frame's SetPaneTextEx (pane, text, width), or 0 when there is no main frame.
int SetStatusPaneText(int pane, const char16_t* text, int width);
