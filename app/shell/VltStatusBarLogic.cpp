#include "app/shell/VltStatusBarLogic.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwProfile.h"
#include "graphics/colour/KwColorConv.h"

VltStatusBarSettings VltStatusBarSettings::Read() {
  VltStatusBarSettings s;
  const char16_t* section = u"VltStatusBar";
  KwString image;
  s.imageFile = KwGetProfileString(image, section, u"ImageFn", s.imageFile.c_str());
  s.text = KwGetProfileInt(section, u"Text", s.text);
  s.textColor = static_cast<COLORREF>(KwGetProfileInt(section, u"TextColor", static_cast<int>(s.textColor)));
  s.progressBarColor =
      static_cast<COLORREF>(KwGetProfileInt(section, u"ProgressBarColor", static_cast<int>(s.progressBarColor)));
  s.waitProgMode = KwGetProfileInt(section, u"WaitProgMode", s.waitProgMode);
  s.waitProgWidth = KwGetProfileInt(section, u"WaitProgWidth", s.waitProgWidth);
  s.waitProgColorBase = KwGetProfileInt(section, u"WaitProgColorBase", s.waitProgColorBase);
  s.waitProgColorDelta = KwGetProfileInt(section, u"WaitProgColorDelta", s.waitProgColorDelta);
  s.waitProgColorMask = KwGetProfileInt(section, u"WaitProgColorMask", s.waitProgColorMask);
  s.waitProgGamma = KwGetProfileDouble(section, u"WaitProgGamma", s.waitProgGamma);
  s.waitProgInterval = KwGetProfileInt(section, u"WaitProgInterval", s.waitProgInterval);
  s.waitProgStep = KwGetProfileInt(section, u"WaitProgStep", s.waitProgStep);
  return s;
}

std::vector<COLORREF> BuildWaitStrip(const VltStatusBarSettings& s) {
  // A width from the settings file is kept to what a status pane can use.
  const int w = std::min(s.waitProgWidth, 4096);
  if (w < 1) return {};
  std::vector<COLORREF> strip(2 * static_cast<size_t>(w));
  if (s.waitProgMode != 0) {
    for (int j = 0; j < w; ++j) {
      double r = 0, g = 0, b = 0;
      HsvToRgb(static_cast<double>(j) / w, 0.7, 1.0, &r, &g, &b);
      strip[j] = RGB(static_cast<uint8_t>(static_cast<int>(r * 255)), static_cast<uint8_t>(static_cast<int>(g * 255)),
                     static_cast<uint8_t>(static_cast<int>(b * 255)));
    }
  } else {
    const int centre = w / 2;
    const int sigma = std::max(w / 6, 1);
    for (int i = 0; i < w; ++i) {
      const double d = i - centre;
      double g = std::exp(-(d * d) / (static_cast<double>(sigma) * sigma));
      g = std::pow(g, s.waitProgGamma);
      const uint8_t v = static_cast<uint8_t>(static_cast<int>(g * s.waitProgColorDelta + s.waitProgColorBase));
      const uint8_t blue = (s.waitProgColorMask & 1) ? 220 : v;
      const uint8_t green = (s.waitProgColorMask & 2) ? 220 : v;
      const uint8_t red = (s.waitProgColorMask & 4) ? 220 : v;
      strip[i] = RGB(red, green, blue);
    }
  }
  for (int i = 0; i < w; ++i) strip[w + i] = strip[i];
  return strip;
}

int WaitStripFirstColumn(int64_t counter, int halfWidth) {
  if (halfWidth < 1) return 0;
  int64_t r = counter % halfWidth;
  if (r < 0) r += halfWidth;
  return static_cast<int>(halfWidth - 1 - r);
}

ImageProgressSplit SplitImageProgress(int barWidth, int imageWidth, int64_t pos, int64_t total) {
  if (total <= 0) return {};
  const double r = static_cast<double>(pos) / static_cast<double>(total);
  return {static_cast<int>(barWidth * r), static_cast<int>(imageWidth * r)};
}

int StatusPaneCommand(int pane) {
  if (pane < 0 || pane > 5) return -1;
  return pane == 0 ? 0 : 33300 + pane;
}
