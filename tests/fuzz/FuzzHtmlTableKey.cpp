// The attribute-table key of point labels ("@HtmlAttr" of a point database, read from
// project files): parsed, scaled and written back.
#include <cstddef>
#include <cstdint>

#include "platform/KwString.h"
#include "render/paint/points/HtmlTableKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KwString text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  HtmlTableSpec key;
  if (ParseHtmlTableKey(text, key)) FormatHtmlTableKey(key);
  ScaleHtmlTableText(text, false, 1000, 2000);
  return 0;
}
