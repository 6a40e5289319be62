#pragma once
// Packed CMYK colours: percentages 0-100 with C in bits 24-31, M in 16-23, Y in 8-15 and
// K in 0-7, beside the COLORREF 0x00BBGGRR words of the rest of the program.
#include <cstdint>

#include "platform/KwRecords.h"

// The CMYK percentages of a colour (integer arithmetic); pure black is K 100 alone.
uint32_t VltRgbToCmyk(COLORREF color);
// The colour of packed CMYK percentages.
COLORREF VltCmykToRgb(uint32_t cmyk);
