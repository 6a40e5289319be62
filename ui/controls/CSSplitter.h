#pragma once
// A splitter that divides its own rectangle between two panes, side by side (a vertical bar)
// or stacked (a horizontal bar), and lets the user drag the division. It moves the panes
// itself; the owner reads or sets the division with Get/SetSplitPosition. Each pane has a
// minimum size; when both minimums cannot be met, the left or top one wins. A resize keeps the
// left pane's width (side by side) or the bottom pane's height (stacked). While dragging, a
// band shows where the division will go; Escape cancels the drag and gives the focus back.
// The window is ui/controls/wx/CSSplitterWnd.h; this is its logic.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/KwRecords.h"

class CSSplitter {
 public:
  static constexpr int kBarWidth = 4;
  static constexpr uint32_t kSideBySide = 1;
  static constexpr uint32_t kStacked = 2;
  enum Pane { kLeft, kRight, kTop, kBottom };
  enum Cursor { kSizeWE, kSizeNS };

  struct Host {
    std::function<RECT()> clientRect;
    std::function<bool(Pane)> hasPane;
    std::function<void(Pane, const RECT&)> movePane;
    // The drag band in client coordinates; nothing removes it.
    std::function<void(std::optional<RECT>)> showTracker;
    std::function<void(bool take)> capture;
    // Takes the focus and answers a token for the window that had it; restores it.
    std::function<uintptr_t()> takeFocus;
    std::function<void(uintptr_t)> restoreFocus;
    std::function<void(Cursor)> setCursor;
  };

  explicit CSSplitter(Host host) : m_host(std::move(host)) {}

  // Sets up the split (style bit 0 side by side, bit 1 stacked; with both, stacked) with the
  // first pane's minimum (left or top) and the second's (right or bottom).
  void Create(uint32_t style, int firstMinimum, int secondMinimum);
  // 1 side by side, 2 stacked, 0 before Create.
  int GetSplitMode() const { return m_stacked ? 2 : m_sideBySide ? 1 : 0; }
  // Side by side the left pane's right edge; stacked the bottom pane's top edge.
  int GetSplitPosition() const;
  // Moves the division there, without limits.
  void SetSplitPosition(int position);

  void OnSize();
  void OnLButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnLButtonUp(POINT point);
  // Escape: cancels a drag (true) and leaves the panes where they were.
  bool OnEscape();

  bool IsDragging() const { return m_dragging; }
  RECT PaneRect(Pane pane) const { return m_panes[pane]; }
  RECT BarRect() const { return m_stacked ? m_hBar : m_vBar; }

 private:
  void LayoutSide(int x);
  void LayoutStacked(int y);
  int Limit(POINT point) const;  // the coordinate of the active direction, within the limits
  RECT Band() const;
  void MovePane(Pane pane);

  Host m_host;
  int m_min[4] = {0, 0, 0, 0};
  RECT m_panes[4] = {};
  RECT m_vBar{}, m_hBar{};
  int m_leftWidth = 0;
  int m_bottomHeight = 0;
  bool m_stacked = false, m_sideBySide = false;
  bool m_pressed = false, m_dragging = false;
  int m_start = 0, m_last = 0;  // the drag's coordinate of the active direction
  uintptr_t m_focusBefore = 0;
};
