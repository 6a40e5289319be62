#include "render/paint/points/HtmlTableKey.h"

#include <algorithm>
#include <climits>
#include <cmath>

KwString ScaleHtmlTableText(KwStringView text, bool sizeFix, double layerScale, double symbolScale) {
  HtmlTableSpec key;
  if (sizeFix || symbolScale <= 0 || !ParseHtmlTableKey(text, key) || key.width == 0) return KwString(text);
  const double width = std::trunc(key.width * layerScale / symbolScale);
  key.width = int32_t(std::clamp(width, double(INT32_MIN), double(INT32_MAX)));
  return FormatHtmlTableKey(key);
}
