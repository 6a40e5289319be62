#include "ui/dialogs/KwFontScale.h"

#include <algorithm>
#include <limits>

int32_t KwScaleFontField(int32_t value, int multiplier, int divisor) {
  if (divisor <= 0) return value;
  const int64_t scaled = static_cast<int64_t>(value) * multiplier / divisor;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void KwFontToScreen(LOGFONTW& font, int dpi) {
  if (dpi <= 0) return;
  font.lfHeight = KwScaleFontField(font.lfHeight, dpi, 96);
  font.lfWidth = KwScaleFontField(font.lfWidth, dpi, 96);
}

void KwFontFromScreen(LOGFONTW& font, int dpi) {
  if (dpi <= 0) return;
  font.lfHeight = KwScaleFontField(font.lfHeight, 96, dpi);
  font.lfWidth = KwScaleFontField(font.lfWidth, 96, dpi);
}
