#pragma once
// The system environment's limits on texts drawn in pixels: a height outside them is
// brought to the limit when the limit is fixed, else the text is left out; texts of two
// pixels or less are never drawn.
#include <cmath>
#include <cstdint>

#include "render/paint/VltPaintProject.h"

// `h` is a signed font height in pixels; false when the text is not drawn.
inline bool ApplyTextHeightLimits(const VltPaintSysEnv& env, int32_t dpi, double& h) {
  const double minH = env.minTextMm * dpi / 25.4, maxH = env.maxTextMm * dpi / 25.4;
  const double sign = h < 0 ? -1.0 : 1.0;
  if (env.minTextFix && minH > std::fabs(h)) {
    h = sign * minH;
  } else if (env.maxTextFix && maxH > 0 && std::fabs(h) > maxH) {
    h = sign * maxH;
  } else if (std::fabs(h) <= 2 || minH > std::fabs(h) || (maxH > 0 && std::fabs(h) > maxH)) {
    return false;
  }
  return std::fabs(h) > 2;
}
