#include "ui/controls/CSSplitter.h"

#include <gtest/gtest.h>

#include <map>

namespace {
struct Fixture {
  SIZE client{200, 300};
  std::map<int, RECT> moved;
  std::optional<RECT> band;
  bool captured = false;
  uintptr_t focus = 7;  // the window that has the focus
  CSSplitter splitter{MakeHost()};

  CSSplitter::Host MakeHost() {
    CSSplitter::Host h;
    h.clientRect = [this] { return RECT{0, 0, client.cx, client.cy}; };
    h.hasPane = [](CSSplitter::Pane) { return true; };
    h.movePane = [this](CSSplitter::Pane p, const RECT& r) { moved[p] = r; };
    h.showTracker = [this](std::optional<RECT> r) { band = r; };
    h.capture = [this](bool take) { captured = take; };
    h.takeFocus = [this] {
      const uintptr_t before = focus;
      focus = 99;  // the splitter
      return before;
    };
    h.restoreFocus = [this](uintptr_t f) { focus = f; };
    h.setCursor = [](CSSplitter::Cursor) {};
    return h;
  }
  void Drag(POINT from, POINT to) {
    splitter.OnLButtonDown(from);
    splitter.OnMouseMove(to);
    splitter.OnLButtonUp(to);
  }
};
}  // namespace

TEST(CSSplitter, AStackedDragStopsAtTheTopMinimum) {
  Fixture f;
  f.splitter.Create(CSSplitter::kStacked, 256, 0);
  EXPECT_EQ(f.splitter.GetSplitMode(), 2);
  EXPECT_EQ(f.splitter.GetSplitPosition(), 300);  // the bottom pane starts empty
  f.Drag({50, 298}, {50, 100});
  EXPECT_EQ(f.splitter.GetSplitPosition(), 258);  // division at 256, bottom pane from 256 + w/2
  EXPECT_EQ(f.moved[CSSplitter::kTop].bottom, 254);
  EXPECT_FALSE(f.captured);
  EXPECT_FALSE(f.band);
  EXPECT_EQ(f.focus, 99u);  // the focus stays with the splitter after a drag
}

TEST(CSSplitter, CrossingMinimumsSitAtTheFirstOne) {
  Fixture f;
  f.client = {400, 300};
  f.splitter.Create(CSSplitter::kSideBySide, 250, 250);
  f.Drag({f.splitter.BarRect().left + 1, 10}, {390, 10});
  EXPECT_EQ(f.splitter.PaneRect(CSSplitter::kLeft).right, 250 - CSSplitter::kBarWidth / 2);
}

TEST(CSSplitter, EscapeCancelsTheDragAndAPressOffTheBarStartsNothing) {
  Fixture f;
  f.splitter.Create(CSSplitter::kStacked, 0, 0);
  f.splitter.SetSplitPosition(200);
  const RECT bottom = f.splitter.PaneRect(CSSplitter::kBottom);
  f.splitter.OnLButtonDown({10, 20});
  EXPECT_FALSE(f.splitter.IsDragging());
  f.splitter.OnLButtonDown({10, 199});
  ASSERT_TRUE(f.splitter.IsDragging());
  f.splitter.OnMouseMove({10, 120});
  ASSERT_TRUE(f.band);
  // The band follows the pointer's travel from the division (198): 79 up.
  EXPECT_EQ(f.band->top, 198 - 79 - CSSplitter::kBarWidth / 2);
  EXPECT_TRUE(f.splitter.OnEscape());
  EXPECT_FALSE(f.band);
  EXPECT_FALSE(f.captured);
  EXPECT_EQ(f.focus, 7u);
  f.splitter.OnLButtonUp({10, 120});
  EXPECT_EQ(f.splitter.PaneRect(CSSplitter::kBottom), bottom);
  EXPECT_FALSE(f.splitter.OnEscape());
}

TEST(CSSplitter, GrowingKeepsTheBottomHeightAndSideBySideTheLeftWidth) {
  Fixture f;
  f.splitter.Create(CSSplitter::kStacked, 50, 0);
  f.Drag({10, 298}, {10, 200});
  const int height = f.splitter.PaneRect(CSSplitter::kBottom).bottom - f.splitter.PaneRect(CSSplitter::kBottom).top;
  f.client = {200, 500};
  f.splitter.OnSize();
  const RECT bottom = f.splitter.PaneRect(CSSplitter::kBottom);
  EXPECT_EQ(bottom.bottom - bottom.top, height);
  EXPECT_EQ(f.moved[CSSplitter::kTop].bottom, bottom.top - CSSplitter::kBarWidth);

  Fixture side;
  side.client = {400, 100};
  side.splitter.Create(CSSplitter::kSideBySide, 0, 0);
  EXPECT_EQ(side.splitter.GetSplitPosition(), 200);
  side.client = {800, 100};
  side.splitter.OnSize();
  EXPECT_EQ(side.splitter.GetSplitPosition(), 200);
  EXPECT_EQ(side.moved[CSSplitter::kRight].right, 800);
}
