#include "ui/controls/KwDockingBar.h"

#include <gtest/gtest.h>

namespace {
// Restores the process-wide values after each test.
struct DockingSettings : ::testing::Test {
  KwDockingBarSettings saved = KwGetDockingBarSettings();
  ~DockingSettings() override { KwSetDockingBarSettings(saved); }
};
}  // namespace

TEST_F(DockingSettings, StartSizeLiesBetweenTheMinimumAndTheMaximum) {
  KwSetDockingBarSettings({500, 16, ~0u});
  const KwDockingBar bar;
  EXPECT_EQ(bar.MinSize(), (SIZE{500, 16}));
  EXPECT_EQ(bar.MaxSize(), (SIZE{2048, 2048}));
  EXPECT_EQ(bar.InitialSize({200, 300}), (SIZE{500, 300}));
  EXPECT_EQ(bar.InitialSize({3000, 5}), (SIZE{2048, 16}));
  // A bar keeps the minimum it was built with when the settings change later.
  KwSetDockingBarSettings({128, 16, ~0u});
  EXPECT_EQ(bar.InitialSize({200, 300}).cx, 500);
  // A minimum above the maximum wins rather than giving an undefined clamp.
  KwSetDockingBarSettings({4000, 16, ~0u});
  EXPECT_EQ(KwDockingBar().InitialSize({100, 100}).cx, 4000);
}

TEST_F(DockingSettings, CaptionButtonsFollowTheMask) {
  struct Case {
    uint32_t mask;
    bool close, menu;
  } cases[] = {{~0u, true, true},
               {~kDockingCloseButton, false, true},
               {~kDockingMenuButton, true, false},
               {~(kDockingCloseButton | kDockingMenuButton), false, false}};
  for (const Case& c : cases) {
    KwSetDockingBarSettings({128, 16, c.mask});
    const KwDockingBar bar;
    EXPECT_EQ(bar.CanBeClosed(), c.close) << c.mask;
    EXPECT_EQ(bar.HasPaneMenu(), c.menu) << c.mask;
  }
}
