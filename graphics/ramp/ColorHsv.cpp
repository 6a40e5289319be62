#include "graphics/ramp/ColorHsv.h"

#include <algorithm>
#include <cmath>

void HsvToRgb(double hue, double saturation, double value, double* red, double* green, double* blue) {
  double r = value, g = value, b = value;
  if (saturation > 0) {
    double h = (hue - std::floor(hue)) * 6;
    if (!std::isfinite(h) || h >= 6) h = 0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    switch (sector) {
      case 0:
        r = value, g = t, b = p;
        break;
      case 1:
        r = q, g = value, b = p;
        break;
      case 2:
        r = p, g = value, b = t;
        break;
      case 3:
        r = p, g = q, b = value;
        break;
      case 4:
        r = t, g = p, b = value;
        break;
      default:
        r = value, g = p, b = q;
        break;
    }
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
}

void RgbToHsv(double red, double green, double blue, double* hue, double* saturation, double* value) {
  const double hi = std::max({red, green, blue}), lo = std::min({red, green, blue});
  const double spread = hi - lo;
  const double s = hi > 0 ? spread / hi : 0;
  double h = 0;
  if (s > 0) {
    if (red == hi)
      h = (green - blue) / spread;
    else if (green == hi)
      h = 2 + (blue - red) / spread;
    else
      h = 4 + (red - green) / spread;
    h /= 6;
    if (h < 0) h += 1;
    if (h >= 1) h -= 1;
  }
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (value) *value = hi;
}
