#pragma once
// Helpers of the display texts of attribute cells (the texts themselves are made by
// VltDbField::FormatValue and VltDbField::FormatValueEx).
#include <cstdint>

#include "platform/KwString.h"

// The format "%s%<width>s%s": a text right-aligned in `width` between two texts.
KwString VltMakePaddedFormat(int32_t width);
// Replaces every U+0020 and U+3000 of the text by the character.
void VltReplaceBlanks(KwString& text, char16_t c);
