#include <gtest/gtest.h>

#include "app/shell/VltRegistry.h"
#include "app/shell/VltStatusBarLogic.h"

TEST(VltStatusBarLogic, WaitFramesShowHalfTheStripFromTheCounter) {
  struct Case {
    int64_t counter;
    int first;
  } cases[] = {{25, 102}, {128, 127}, {-63, 62}, {0, 127}, {127, 0}, {256 + 25, 102}};
  for (const Case& c : cases) EXPECT_EQ(WaitStripFirstColumn(c.counter, 128), c.first) << c.counter;
}

TEST(VltStatusBarLogic, PulseStripWithDefaultsAndWithEveryChannelFixed) {
  VltStatusBarSettings s;
  const std::vector<COLORREF> strip = BuildWaitStrip(s);
  ASSERT_EQ(strip.size(), 256u);
  // Green fixed at 220; blue and red rise from about 50 at the edge to 200 at the centre.
  EXPECT_EQ(GetGValue(strip[0]), 220);
  EXPECT_NEAR(GetRValue(strip[0]), 50, 2);
  EXPECT_EQ(GetRValue(strip[64]), 200);
  EXPECT_EQ(GetBValue(strip[64]), 200);
  EXPECT_EQ(strip[128 + 10], strip[10]);  // the second half repeats the first

  s.waitProgColorMask = 7;
  for (COLORREF c : BuildWaitStrip(s)) ASSERT_EQ(c, RGB(220, 220, 220));

  s.waitProgMode = 1;  // rainbow
  const std::vector<COLORREF> rainbow = BuildWaitStrip(s);
  EXPECT_EQ(rainbow[0], RGB(255, 76, 76));
  s.waitProgWidth = 0;
  EXPECT_TRUE(BuildWaitStrip(s).empty());
}

TEST(VltStatusBarLogic, ImageProgressAtZeroAndAtTotal) {
  EXPECT_EQ(SplitImageProgress(200, 256, 0, 100).barPixels, 0);
  const ImageProgressSplit full = SplitImageProgress(200, 256, 100, 100);
  EXPECT_EQ(full.barPixels, 200);
  EXPECT_EQ(full.imageColumns, 256);
  const ImageProgressSplit half = SplitImageProgress(200, 256, 50, 100);
  EXPECT_EQ(half.barPixels, 100);
  EXPECT_EQ(half.imageColumns, 128);
  EXPECT_EQ(SplitImageProgress(200, 256, 5, 0).barPixels, 0);
}

TEST(VltStatusBarLogic, PaneClicksPostThePaneCommand) {
  EXPECT_EQ(StatusPaneCommand(0), 0);
  EXPECT_EQ(StatusPaneCommand(1), 33301);
  EXPECT_EQ(StatusPaneCommand(5), 33305);
  EXPECT_EQ(StatusPaneCommand(6), -1);
  EXPECT_EQ(StatusPaneCommand(-1), -1);
}

TEST(VltRegistry, KeyboardKeysAreNeitherMadeNorOpened) {
  KwRegKey root;
  VltRegistry registry(false, &root);
  EXPECT_EQ(registry.CreateKey(u"Workspace\\Keyboard-0"), 0);
  EXPECT_EQ(registry.CreateKey(u"Workspace\\MainFrame\\BCGKeyboard.dat"), 0);
  EXPECT_EQ(root.FindKey(u"Workspace\\Keyboard-0"), nullptr);
  EXPECT_EQ(registry.CreateKey(u"Workspace\\Keyboard\\Pane"), 1);  // only the last name counts
  EXPECT_EQ(registry.CreateKey(u"Workspace\\MainFrame"), 1);
  EXPECT_EQ(registry.WriteInt(u"Value", 5), 1);
  EXPECT_EQ(registry.Open(u"Workspace\\MainFrame"), 1);
  root.GetOrCreateKey(u"Workspace\\Keyboard-0", 0);  // made by someone else
  EXPECT_EQ(registry.Open(u"Workspace\\Keyboard-0"), 0);
  VltRegistry readOnly(true, &root);
  EXPECT_EQ(readOnly.CreateKey(u"Workspace\\Other"), 0);
}
