#pragma once
// The anchored controls of a resizable dialog: unlike the window-wide layout in
// ui/base/KwAnchorLayout.h, each control keeps the client size it was added at (a dialog may
// anchor controls after it has been resized), adding an id again replaces its entry, and
// ratios outside 0..100 are taken as the nearest bound. Placement is the shared rule
// (KwAnchorPlace).
//
//   KwDialogAnchors anchors;
//   anchors.Add(1001, RECT{10, 10, 110, 30}, SIZE{300, 200}, 1, 0, {100, 0}, {0, 0});  // keeps right edge distance
//   for (auto& [id, r] : anchors.Arrange(SIZE{400, 200})) ...                         // id 1001 at x 110
#include <cstdint>
#include <map>

#include "platform/KwRecords.h"
#include "ui/base/KwAnchorLayout.h"

class KwDialogAnchors {
 public:
  // False (nothing added) for a type outside 0..3.
  bool Add(int32_t id, const RECT& rect, SIZE client, int moveType, int sizeType, POINT moveRatio, POINT sizeRatio);
  bool Has(int32_t id) const { return m_items.count(id) != 0; }
  bool Empty() const { return m_items.empty(); }
  void Remove(int32_t id) { m_items.erase(id); }
  // Every control's rectangle for a client area of `client`.
  std::map<int32_t, RECT> Arrange(SIZE client) const;

 private:
  struct Item {
    KwAnchorItem anchor;
    SIZE client;
  };
  std::map<int32_t, Item> m_items;
};
