#pragma once
// Fonts and theme colours between the program's records and wx. A stored LOGFONTW becomes a
// wxFont of the same family the drawing layer's font resolver picks for its face name (so a
// dialog and the map show "ＭＳ ゴシック" in one font), at the same pixel height; a wxFont
// becomes a LOGFONTW with a negative (character) height in pixels.
//
// How later code uses it: KwFontFromLogFont(lf) for a control's font; the start-up installs
// KwWxMessageFont and KwWxSysColor as the providers of KwGetMessageFont and KwGetSysColor.
#include <wx/colour.h>
#include <wx/font.h>

#include "platform/KwRecords.h"

// At the screen's dpi (96 when unknown) unless `dpi` is given.
wxFont KwFontFromLogFont(const LOGFONTW& lf, int dpi = 0);
LOGFONTW KwLogFontFromFont(const wxFont& font);
// The desktop's interface font as a LOGFONTW.
LOGFONTW KwWxMessageFont();
// The theme's colour of a system colour index (0xFFFFFFFF for an unknown index).
COLORREF KwWxSysColor(int index);

inline wxColour KwToWxColour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF KwFromWxColour(const wxColour& c) { return RGB(c.Red(), c.Green(), c.Blue()); }

// Face names the interface uses that the resolver's table does not know yet join it here.
void KwRegisterUiFaceNames();
