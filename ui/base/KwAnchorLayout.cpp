#include "ui/base/KwAnchorLayout.h"

namespace {
bool ValidType(int t) { return t >= kKwAnchorNone && t <= kKwAnchorBoth; }
bool ValidRatio(int r) { return r >= 0 && r <= 100; }
int Share(int delta, int ratio) { return static_cast<int>(static_cast<int64_t>(delta) * ratio / 100); }
}  // namespace

bool KwAnchorLayout::Add(const KwAnchorItem& item) {
  if (!ValidType(item.moveType) || !ValidType(item.sizeType)) return false;
  if (!ValidRatio(item.moveRatio.x) || !ValidRatio(item.moveRatio.y) || !ValidRatio(item.sizeRatio.x) ||
      !ValidRatio(item.sizeRatio.y))
    return false;
  m_items.push_back(item);
  return true;
}

RECT KwAnchorPlace(const KwAnchorItem& item, SIZE startSize, SIZE clientSize) {
  const int dx = clientSize.cx - startSize.cx, dy = clientSize.cy - startSize.cy;
  RECT r = item.initial;
  const int mx = item.moveType & kKwAnchorHorizontal ? Share(dx, item.moveRatio.x) : 0;
  const int my = item.moveType & kKwAnchorVertical ? Share(dy, item.moveRatio.y) : 0;
  const int gx = item.sizeType & kKwAnchorHorizontal ? Share(dx, item.sizeRatio.x) : 0;
  const int gy = item.sizeType & kKwAnchorVertical ? Share(dy, item.sizeRatio.y) : 0;
  r.left += mx;
  r.top += my;
  r.right += mx + gx;
  r.bottom += my + gy;
  // A window made smaller than its start never turns a control inside out.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}
