#pragma once
// Anchor layout of a resizable dialog: each registered control keeps its rectangle from the
// moment it was added and, when the dialog's client area grows or shrinks by (dx, dy), moves
// and grows by a share of that change. Move and size types: 0 none, 1 horizontal, 2 vertical,
// 3 both; the ratios are percentages (0..100) of the change per direction.
//
//   KwAnchorLayout layout;
//   layout.Add(1001, RECT{10, 10, 110, 30}, SIZE{300, 200}, 1, 0, {100, 0}, {0, 0});  // keeps right edge distance
//   for (auto& [id, r] : layout.Arrange(SIZE{400, 200})) ...                         // id 1001 at x 110
#include <cstdint>
#include <map>

#include "platform/KwRecords.h"

class KwAnchorLayout {
 public:
  // False (nothing added) for a type outside 0..3. Ratios outside 0..100 are taken as the
  // nearest bound. Adding an id again replaces its entry.
  bool Add(int32_t id, const RECT& rect, SIZE client, int moveType, int sizeType, POINT moveRatio, POINT sizeRatio);
  bool Has(int32_t id) const { return m_items.count(id) != 0; }
  bool Empty() const { return m_items.empty(); }
  void Remove(int32_t id) { m_items.erase(id); }
  // Every control's rectangle for a client area of `client`.
  std::map<int32_t, RECT> Arrange(SIZE client) const;

 private:
  struct Item {
    RECT rect;
    SIZE client;
    int moveType, sizeType;
    POINT moveRatio, sizeRatio;
  };
  std::map<int32_t, Item> m_items;
};
