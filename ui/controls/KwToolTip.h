#pragma once
// The map's attribute tooltip: the HTML tooltip with the item it describes, the owner's
// auto-hide choice and the last text, point and icon, shown only at a point that lies on a
// monitor. Tab, line feed and carriage return are not layout characters here: only tags
// lay the text out.
#include <memory>

#include "model/layer/VltLayerItems.h"
#include "ui/tooltip/CPPToolTip.h"

class KwToolTip : public CPPToolTip {
 public:
  explicit KwToolTip(std::unique_ptr<CPPToolTipWindow> window);

  // Nothing for a point on no monitor; otherwise keeps the text, point and icon and shows.
  void ShowAt(POINT screen, const KwString& html, std::shared_ptr<const KwIcon> icon = nullptr);
  void Show();
  // Hides (a hidden or disappearing tooltip is left as it is) and forgets the text.
  void Hide();
  bool IsShown() const { return GetState() == kAppearing || GetState() == kShown; }
  // Where the tooltip last stood on the screen (shadow included).
  RECT LastShownRect() const { return ScreenRect(); }

  _ITEMID currentItem{};
  int32_t autoHide = 1;

  const KwString& Text() const { return m_text; }

 private:
  KwString m_text;
  POINT m_anchor{};
  std::shared_ptr<const KwIcon> m_icon;
};

// Whether the screen point lies on one of the monitors.
bool KwPointOnMonitor(POINT screen);
