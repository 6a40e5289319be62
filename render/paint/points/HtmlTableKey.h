#pragma once
// The attribute-table form of point labels, as the point database's "@HtmlAttr" key holds
// it: "@HtmlTable" and a table number, then optional "@Size=" (or "@Width="), "@BG=" (a
// hexadecimal colour) and "@QD=" parts.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

struct HtmlTableKey {
  int32_t table = 0;
  int32_t size = 0;
  COLORREF background = 0;
  int32_t qd = 1;  // 1 when the part is absent
};

// False (the record zeroed) when the text does not begin with "@HtmlTable".
bool ParseHtmlTableKey(KwStringView text, HtmlTableKey& out);
// "@HtmlTable%d", then "@Size=%d" when the size is non-zero and "@BG=%06x" when the
// background is.
KwString FormatHtmlTableKey(const HtmlTableKey& key);
// The "@HtmlAttr" text a label step hands on: with a size part and `sizeFix` off, the size
// is scaled by the layer's reference scale over the symbol reference scale (truncated) and
// the text rewritten; otherwise the text as it is.
KwString ScaleHtmlTableText(KwStringView text, bool sizeFix, double layerScale, double symbolScale);
