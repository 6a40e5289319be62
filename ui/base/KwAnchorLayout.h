#pragma once
// Controls that follow a resizable window: each item moves and grows with the window by a
// share of the size change. The move type and the size type say along which axes (none,
// horizontal, vertical, both: 0 to 3), the two ratio pairs how much in percent (100: the
// whole change). A control anchored to the right edge moves 100 % horizontally; a list that
// fills the window grows 100 % both ways; two side-by-side lists move 0 % and 50 % and each
// grows 50 %.
//
// How later code uses it: a dialog that turns its layout on adds its items in its
// initialisation (KwAnchorLayoutBinding::Add in ui/base/wx/KwWxLayout.h, which measures the
// control and repositions it on every size change); the arithmetic here is tested headless.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"

enum KwAnchorType : int { kKwAnchorNone = 0, kKwAnchorHorizontal = 1, kKwAnchorVertical = 2, kKwAnchorBoth = 3 };

struct KwAnchorItem {
  int32_t id = 0;
  RECT initial{};        // where the control sat when the window had its start size
  int moveType = kKwAnchorNone;
  int sizeType = kKwAnchorNone;
  POINT moveRatio{};     // percent of the width and height change the control moves by
  POINT sizeRatio{};     // percent of the width and height change the control grows by
};

// Where an item goes when the window's client area went from `startSize` to `clientSize`:
// each share is truncated toward zero; a shrinking window never turns a control inside out.
RECT KwAnchorPlace(const KwAnchorItem& item, SIZE startSize, SIZE clientSize);

class KwAnchorLayout {
 public:
  // The client size at which the items' rectangles are measured.
  void Start(SIZE clientSize) { m_start = clientSize; }
  SIZE StartSize() const { return m_start; }
  // False (nothing added) for a type outside 0..3 or a ratio outside 0..100.
  bool Add(const KwAnchorItem& item);
  const std::vector<KwAnchorItem>& Items() const { return m_items; }
  // Where an item goes at a client size: each share is truncated toward zero.
  RECT Place(const KwAnchorItem& item, SIZE clientSize) const { return KwAnchorPlace(item, m_start, clientSize); }

 private:
  SIZE m_start{};
  std::vector<KwAnchorItem> m_items;
};
