#pragma once
// The rules of the property list (ui/controls/wx/KwPropListWnd.h) that need no window: the
// name column's share of the width, the text-anchor codes of the alignment property with the
// pictures of its menu, the colour property's palette and column count, and the message the
// owner-action text property posts.
#include <array>
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

namespace gfx {
class DC;
}

// Posted to the list's parent when the button of an owner-action text property is clicked
// (wParam -1, lParam 0).
inline constexpr uint32_t kPropOwnerActionMessage = 0x0610;

// The name column's width as a fraction of the list's client width, kept across resizes.
class KwPropColumnRatio {
 public:
  double Ratio() const { return m_ratio; }
  void SetRatio(double ratio) { m_ratio = ratio; }
  // The name column's width for a new client width (truncated).
  int NameWidthFor(int clientWidth) const { return static_cast<int>(clientWidth * m_ratio); }
  // The name column was set to `width` (or its divider dragged there): the ratio follows while
  // the client width is above 0, and stays otherwise.
  void OnNameWidth(int width, int clientWidth) {
    if (clientWidth > 0) m_ratio = static_cast<double>(width) / clientWidth;
  }

 private:
  double m_ratio = 0.5;
};

// Text anchors: code 4 × row + column (row 0 top .. 2 bottom, column 0 left .. 2 right); 15 is
// hidden; 16, 20, 32 and 64 are special codes the menu does not offer.
struct KwTextAlign {
  static constexpr int kMenuItems = 10;
  static constexpr int kHidden = 15;
  static constexpr uint32_t kFirstMenuCommand = 1000;
  // The anchor turned half round (0↔10, 1↔9, 2↔8, 4↔6); every other code unchanged.
  static int FlipAlign(unsigned code);
  // The code of the first anchor name found anywhere in the text (fixed test order); 15 for an
  // empty text or one without any.
  static int AlignFromText(KwStringView text);
  // The code of menu index 0..9; -1 outside.
  static int CodeOfIndex(int index);
  // The menu index of a code, or -1 (special codes have none, so no item is checked).
  static int IndexOfCode(int code);
};

// How one item of the anchor menu is pictured.
struct KwAlignMenuItem {
  int index = 0;  // 0..9
  bool selected = false;
  bool checked = false;
};
// Item height and width of the anchor menu from the screen font's metrics.
SIZE KwAlignMenuItemSize(int textHeight, int averageCharWidth);
// The box of an item: three times as wide as high, inset from the item's left edge.
RECT KwAlignMenuBox(const RECT& item);
// The anchor dot's centre on the box for menu index 0..9.
POINT KwAlignMenuDot(const RECT& box, int index);
// Paints one item: background, box, dot and name.
void KwDrawAlignMenuItem(gfx::DC& dc, const RECT& item, const KwAlignMenuItem& state);
// The same with the box given (menus whose box has other proportions).
void KwDrawAlignMenuItemBox(gfx::DC& dc, const RECT& item, const RECT& box, const KwAlignMenuItem& state);

// The 20 colours of the default palette, the colour property's own table.
const std::array<COLORREF, 20>& KwDefaultPaletteColors();
// The colour popup's column count: "SystemEnvMgr" "ColorCustomNum" (10) limited to 10..40.
int KwPropColorColumns();
