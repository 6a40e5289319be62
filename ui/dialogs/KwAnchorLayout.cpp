#include "ui/dialogs/KwAnchorLayout.h"

#include <algorithm>

namespace {
// The share of a change: truncated toward zero, as integer pixels.
int32_t Share(int32_t delta, int32_t percent) { return static_cast<int32_t>(static_cast<int64_t>(delta) * percent / 100); }
}  // namespace

bool KwAnchorLayout::Add(int32_t id, const RECT& rect, SIZE client, int moveType, int sizeType, POINT moveRatio,
                         POINT sizeRatio) {
  if (moveType < 0 || moveType > 3 || sizeType < 0 || sizeType > 3) return false;
  auto clamp = [](POINT p) { return POINT{std::clamp<int32_t>(p.x, 0, 100), std::clamp<int32_t>(p.y, 0, 100)}; };
  m_items[id] = Item{rect, client, moveType, sizeType, clamp(moveRatio), clamp(sizeRatio)};
  return true;
}

std::map<int32_t, RECT> KwAnchorLayout::Arrange(SIZE client) const {
  std::map<int32_t, RECT> out;
  for (const auto& [id, item] : m_items) {
    const int32_t dx = client.cx - item.client.cx, dy = client.cy - item.client.cy;
    const int32_t mx = (item.moveType & 1) ? Share(dx, item.moveRatio.x) : 0;
    const int32_t my = (item.moveType & 2) ? Share(dy, item.moveRatio.y) : 0;
    const int32_t sx = (item.sizeType & 1) ? Share(dx, item.sizeRatio.x) : 0;
    const int32_t sy = (item.sizeType & 2) ? Share(dy, item.sizeRatio.y) : 0;
    RECT r{item.rect.left + mx, item.rect.top + my, item.rect.right + mx + sx, item.rect.bottom + my + sy};
    // A shrinking dialog never turns a control inside out.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    out[id] = r;
  }
  return out;
}
