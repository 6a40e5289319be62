#include "app/layers/symbology/ColorSelLogic.h"

#include <algorithm>
#include <cmath>

#include "platform/KwFormat.h"
#include "ui/dialogs/CMonitors.h"

std::array<int, 4> KwRgbToCmyk(COLORREF color) {
  const double r = 1 - GetRValue(color) / 255.0, g = 1 - GetGValue(color) / 255.0, b = 1 - GetBValue(color) / 255.0;
  const double k = std::min({r, g, b});
  if (k >= 1) return {0, 0, 0, 100};
  auto part = [k](double v) { return static_cast<int>(std::lround(100 * (v - k) / (1 - k))); };
  return {part(r), part(g), part(b), static_cast<int>(std::lround(100 * k))};
}

KwString ColorComponentsText(COLORREF color, bool cmyk) {
  if (cmyk) {
    const auto p = KwRgbToCmyk(color);
    return KwFormat(u"%d,%d,%d,%d", p[0], p[1], p[2], p[3]);
  }
  return KwFormat(u"%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
}

POINT PlaceDialogAtPoint(POINT point, SIZE size) {
  return FitRectToMonitor(point, RECT{0, 0, size.cx, size.cy}, nullptr);
}
