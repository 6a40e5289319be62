#pragma once
// Font sizes are kept in units of a 96-dpi screen; the font dialog shows them at the screen's
// resolution. Height and width are scaled with integer arithmetic, the quotient truncated
// toward zero (-15 at 144 dpi shows -22, which comes back as -14), computed in 64 bits and
// kept to the field's range so that no stored size overflows.
#include <cstdint>

#include "platform/KwRecords.h"

// The font dialog's flags, as callers pass them.
inline constexpr uint32_t CF_SCREENFONTS = 0x1;
inline constexpr uint32_t CF_SHOWHELP = 0x4;
inline constexpr uint32_t CF_INITTOLOGFONTSTRUCT = 0x40;
inline constexpr uint32_t CF_EFFECTS = 0x100;
inline constexpr uint32_t CF_SCALABLEONLY = 0x20000;
inline constexpr uint32_t CF_NOSCRIPTSEL = 0x800000;

int32_t KwScaleFontField(int32_t value, int multiplier, int divisor);
// 96-dpi units to the screen's (x dpi / 96) and back (x 96 / dpi); a dpi of 0 or less changes nothing.
void KwFontToScreen(LOGFONTW& font, int dpi);
void KwFontFromScreen(LOGFONTW& font, int dpi);
