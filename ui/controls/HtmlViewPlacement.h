#pragma once
// Where the web page window opens and what it remembers (section "HtmlViewFrame"): the saved
// place and size ("XPos", "YPos", "XSize", "YSize", -1 when never saved) when they lie well on
// the virtual screen, otherwise half the primary screen wide and three quarters high, centred.
// On closing the window saves its rectangle unless it is maximised (then only "Zoom" 1) or
// minimised (then nothing). ".hta" pages are shown as inert documents with scripts off.
#include "platform/KwRecords.h"
#include "platform/KwString.h"

// The window rectangle for a saved placement: `virtualScreen` has inclusive right and bottom
// edges; `primary` is the primary screen's size.
RECT HtmlViewInitialRect(int x, int y, int width, int height, const RECT& virtualScreen, SIZE primary);
// The same from the settings and the current screens.
RECT HtmlViewLoadRect();
// Saves the placement of a closing window.
void HtmlViewSavePlacement(bool minimized, bool maximized, const RECT& window);
// True for an address whose file is an ".hta" application page (any case).
bool HtmlViewIsApplicationPage(KwStringView address);
