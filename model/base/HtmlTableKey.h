#pragma once
// The key text that turns point labels into an HTML attribute table: "@HtmlTable" with
// the table kind, then optional "@Size=" (or "@Width=") with the width in millimetres,
// "@BG=" with the background colour in hexadecimal and "@QD=".
#include <cstdint>

#include "platform/KwString.h"

// Zeroed by its users before parsing.
struct HtmlTableSpec {
  int32_t kind = 0;
  int32_t width = 0;       // millimetres; 0 not given
  int32_t background = 0;  // six hexadecimal digits written, up to eight read; 0 not given
  int32_t QD = 0;          // 1 when "@QD=" is absent from a key text
};

// 1 when the text holds "@HtmlTable" anywhere (the record filled as far as the text gives
// values), else 0 with the record unchanged.
int ParseHtmlTableKey(KwStringView text, HtmlTableSpec& spec);
// "@HtmlTable%d", then "@Size=%d" when the width is not 0 and "@BG=%06x" when the
// background is not 0; QD is not written.
KwString FormatHtmlTableKey(const HtmlTableSpec& spec);
