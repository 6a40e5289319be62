#include "ui/controls/CCheckComboBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Box {
  CCheckComboBox logic;
  std::vector<KwMessage> sent;
  int invalidated = 0;
  Box() {
    logic.Attach([this](const KwMessage& m) { sent.push_back(m); return intptr_t{0}; }, [this] { ++invalidated; }, 2301,
                 0x55);
    for (const char16_t* text : {u"A", u"B", u"C"}) logic.AddString(text);
  }
};
}  // namespace

TEST(CCheckComboBox, TheTextJoinsTheTickedItemsWithCommaAndSpace) {
  Box box;
  EXPECT_EQ(box.logic.GetWindowText(), u"");
  EXPECT_EQ(box.logic.SetCheck(0, 1), 0);
  EXPECT_EQ(box.logic.SetCheck(2, 1), 0);
  EXPECT_EQ(box.logic.GetWindowText(), u"A, C");
  EXPECT_TRUE(box.sent.empty());  // code changes tell nobody
  // A bad index changes nothing.
  EXPECT_EQ(box.logic.SetCheck(3, 1), CB_ERR);
  EXPECT_EQ(box.logic.SetCheck(-1, 1), CB_ERR);
  EXPECT_EQ(box.logic.GetCheck(7), CB_ERR);
  EXPECT_EQ(box.logic.GetWindowText(), u"A, C");
  // New texts show only after the next check change.
  box.logic.SetItemText(0, u"甲");
  box.logic.AddString(u"D");
  EXPECT_EQ(box.logic.GetWindowText(), u"A, C");
  box.logic.SetCheck(3, 1);
  EXPECT_EQ(box.logic.GetWindowText(), u"甲, C, D");
}

TEST(CCheckComboBox, SpaceAndClicksToggleAndNotifyOncePerToggle) {
  Box box;
  EXPECT_TRUE(box.logic.OnListChar(u' ', 1));
  EXPECT_EQ(box.logic.GetCheck(1), 1);
  EXPECT_FALSE(box.logic.OnListChar(u'x', 1));
  ASSERT_EQ(box.sent.size(), 1u);
  EXPECT_EQ(box.sent[0], KwCommandMessage(2301, CBN_SELCHANGE, 0x55));
  // Items 20 high, list 100 × 100 scrolled by one: y 25 is item 2; y 50 lies below the last item.
  struct Case {
    POINT at;
    int toggled;
  } cases[] = {{{10, 25}, 2}, {{10, 50}, -1}, {{150, 5}, -1}, {{10, 5}, 1}};
  for (const Case& c : cases) EXPECT_EQ(box.logic.OnListLButtonDown(c.at, {100, 100}, 1, 20), c.toggled) << c.at.y;
  EXPECT_EQ(box.logic.GetCheck(1), 0);
  EXPECT_EQ(box.logic.GetCheck(2), 1);
  EXPECT_EQ(box.sent.size(), 3u);
  EXPECT_EQ(box.logic.GetWindowText(), u"C");
}
