#include "ui/dialogs/KwDialogAnchors.h"

#include <algorithm>

bool KwDialogAnchors::Add(int32_t id, const RECT& rect, SIZE client, int moveType, int sizeType, POINT moveRatio,
                          POINT sizeRatio) {
  if (moveType < kKwAnchorNone || moveType > kKwAnchorBoth || sizeType < kKwAnchorNone || sizeType > kKwAnchorBoth)
    return false;
  auto clamp = [](POINT p) { return POINT{std::clamp<int32_t>(p.x, 0, 100), std::clamp<int32_t>(p.y, 0, 100)}; };
  m_items[id] = Item{KwAnchorItem{id, rect, moveType, sizeType, clamp(moveRatio), clamp(sizeRatio)}, client};
  return true;
}

std::map<int32_t, RECT> KwDialogAnchors::Arrange(SIZE client) const {
  std::map<int32_t, RECT> out;
  for (const auto& [id, item] : m_items) out[id] = KwAnchorPlace(item.anchor, item.client, client);
  return out;
}
