#include "model/layer/LayerElmDispFlags.h"

int32_t LayerElmDispFlags::GetRangeValue(int32_t code) const {
  for (const _ELMDISPRANGE& r : ranges)
    if (r.from <= code && code <= r.to) return r.value;
  return defaultValue;
}

bool LayerElmDispFlags::GetFont(int32_t code, _ELMFONT& out) const {
  for (const _ELMFONT& f : fonts)
    if (f.From() <= code && code <= f.To()) {
      out = f;
      return true;
    }
  return false;
}
