#include <gtest/gtest.h>

#include "app/shell/CTrHound2App.h"
#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"
#include "foundation/ProfileFixture.h"
#include "ui/controls/KwDockingBar.h"

namespace {

class SysEnvTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    UseSettings();
  }
  static void Set(const char16_t* key, int value) { KwWriteProfileInt(u"SystemEnvMgr", key, value); }
};

TEST_F(SysEnvTest, DefaultsGiveTheStandardKitSettings) {
  const KwSysEnvUi ui = ApplySysEnvUiSettings();
  EXPECT_EQ(ui.menuAnimationSpeed, 5);
  EXPECT_EQ(ui.menuAnimation, KwMenuAnimation::Unfold);
  EXPECT_FALSE(ui.menuShadow);
  EXPECT_EQ(ui.autoHideDelay, 400);
  // Only the close button remains.
  EXPECT_TRUE(ui.paneButtons & kPaneButtonClose);
  EXPECT_FALSE(ui.paneButtons & kPaneButtonPin);
  EXPECT_FALSE(ui.paneButtons & kPaneButtonMenu);
  EXPECT_EQ(ui.smartDockingTone, 0xFF0000u);
  EXPECT_EQ(ui.dockBarMinWidth, 128);
  EXPECT_EQ(ui.dockBarMinHeight, 16);
  EXPECT_EQ(ui.hoverTime, 0);
  EXPECT_EQ(SysEnvUiCurrent().dockBarMinWidth, 128);
  EXPECT_DOUBLE_EQ(GetSysEnvScrollStepPage(), 0.25);
  EXPECT_EQ(GetSysEnvDragTime(), 250);
}

TEST_F(SysEnvTest, AnimationIsLimited) {
  const struct {
    int step, speed, kind;
    KwMenuAnimation animation;
  } cases[] = {{0, 1, 4, KwMenuAnimation::None},
               {-1, 1, -1, KwMenuAnimation::None},
               {250, 199, 3, KwMenuAnimation::Fade},
               {199, 199, 2, KwMenuAnimation::Slide}};
  for (const auto& c : cases) {
    Set(u"MenuAnimationStep", c.step);
    Set(u"MenuAnimation", c.kind);
    const KwSysEnvUi ui = ApplySysEnvUiSettings();
    EXPECT_EQ(ui.menuAnimationSpeed, c.speed) << c.step;
    EXPECT_EQ(ui.menuAnimation, c.animation) << c.kind;
  }
}

TEST_F(SysEnvTest, TranslucentMenusSwitchShadowsOffForGood) {
  Set(u"MenuShadow", 1);
  EXPECT_TRUE(ApplySysEnvUiSettings().menuShadow);
  Set(u"MenuAlpha", 1);
  EXPECT_FALSE(ApplySysEnvUiSettings().menuShadow);
  Set(u"MenuAlpha", 0);
  EXPECT_FALSE(ApplySysEnvUiSettings().menuShadow);
  EXPECT_EQ(GetSysEnvMenuShadow(), 0);
}

TEST_F(SysEnvTest, ButtonSwitchesAutoHideAndButtonImages) {
  for (int hide : {0, 1}) {
    Set(u"BCGHideCloseBtn", hide);
    Set(u"BCGHidePinBtn", hide);
    Set(u"BCGHideContextMenuBtn", hide);
    const uint32_t shown = ApplySysEnvUiSettings().paneButtons & (kPaneButtonClose | kPaneButtonPin | kPaneButtonMenu);
    EXPECT_EQ(shown, hide ? 0u : (kPaneButtonClose | kPaneButtonPin | kPaneButtonMenu));
  }
  Set(u"AutoHideDelay", 900);
  EXPECT_EQ(ApplySysEnvUiSettings().autoHideDelay, 900);
  Set(u"AutoHideMode", 0);
  EXPECT_EQ(ApplySysEnvUiSettings().autoHideDelay, 0);
  Set(u"IDBOK", 77);
  Set(u"IDBHELP", 78);
  ApplySysEnvUiSettings();
  EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"IDBOK", 0), 3003);
  EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"IDBCANCEL", 0), 3004);
  EXPECT_EQ(KwGetProfileInt(u"SystemEnvMgr", u"IDBHELP", 0), 3005);
}

TEST_F(SysEnvTest, DockingPanesFollowTheSettings) {
  const KwDockingBarSettings saved = KwGetDockingBarSettings();
  Set(u"DockBarMinWidth", 500);
  ApplySysEnvUiSettings();
  EXPECT_EQ(KwDockingBar().InitialSize({200, 300}).cx, 500);
  EXPECT_EQ(KwDockingBar().InitialSize({3000, 300}).cx, 2048);
  // The close button is hidden on request; the pane menu is hidden by default.
  EXPECT_TRUE(KwDockingBar().CanBeClosed());
  EXPECT_FALSE(KwDockingBar().HasPaneMenu());
  Set(u"BCGHideCloseBtn", 1);
  ApplySysEnvUiSettings();
  EXPECT_FALSE(KwDockingBar().CanBeClosed());
  KwSetDockingBarSettings(saved);
}

TEST_F(SysEnvTest, ProcessWideQueriesAreStable) {
  EXPECT_FALSE(GetExePath().empty());
  EXPECT_EQ(GetExePath(), GetExePath());
  EXPECT_EQ(GetAppTitle(), GetAppTitle());
}

TEST_F(SysEnvTest, TestCommandsRunTheirSlotsInTheirRangeOnly) {
  CTrHound2App app(u"/x/trhound2");
  int ran = 0;
  app.TestCommands()[40901] = [&] { ++ran; };
  EXPECT_TRUE(app.OnTestCommand(40901));
  EXPECT_TRUE(app.OnTestCommand(40999));
  EXPECT_FALSE(app.OnTestCommand(41000));
  EXPECT_EQ(ran, 1);
}

}  // namespace
