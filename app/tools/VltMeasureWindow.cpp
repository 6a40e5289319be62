#include "app/tools/VltMeasureWindow.h"

#include <algorithm>

#include "foundation/KwProfile.h"

bool MeasureMsgPlaceUsable(int32_t x, int32_t y, const RECT& screen) {
  return x >= screen.left && y >= screen.top && x < screen.right - 32 && y < screen.bottom - 32;
}

KwString MeasureMsgCopyText(const std::array<KwString, 3>& values, const std::array<bool, 3>& visible) {
  KwString text;
  for (size_t i = 0; i < 3; ++i) {
    if (!visible[i]) continue;
    text += values[i];
    text += i == 2 ? u"\r\n" : u"\t";
  }
  return text;
}

void RangeOpSettings::Load() {
  rubber = std::clamp(KwGetProfileInt(kRangeOpSection, u"Rubber", 3), 1, 7);
  arcLenZFactor = KwGetProfileDouble(kRangeOpSection, u"ArcLenZFactor", 0);
  check1 = KwGetProfileInt(kRangeOpSection, u"Check1", 1);
  check2 = KwGetProfileInt(kRangeOpSection, u"Check2", 1);
  check3 = KwGetProfileInt(kRangeOpSection, u"Check3", 1);
  tick = KwGetProfileInt(kRangeOpSection, u"Tick", 0);
}

void RangeOpSettings::Save() const {
  KwWriteProfileInt(kRangeOpSection, u"Check1", check1 ? 1 : 0);
  KwWriteProfileInt(kRangeOpSection, u"Check2", check2 ? 1 : 0);
  KwWriteProfileInt(kRangeOpSection, u"Check3", check3 ? 1 : 0);
  KwWriteProfileInt(kRangeOpSection, u"Tick", tick ? 1 : 0);
  KwWriteProfileInt(kRangeOpSection, u"Rubber", std::clamp(rubber, 1, 7));
}
