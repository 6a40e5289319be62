#include "ui/controls/KwPopupMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/KwPopupMenuDialogLogic.h"

namespace {

struct FakeOwner {
  bool alive = true;
  std::vector<uint32_t> commands;
  int repaints = 0;
  KwPopupMenuOwner Hooks() {
    return {[this] { return alive; },
            [this](uint32_t id) {
              commands.push_back(id);
              return true;
            },
            [this] { ++repaints; }};
  }
};

}  // namespace

TEST(KwPopupMenu, CommandsReachOnlyALivingOwner) {
  FakeOwner owner;
  KwPopupMenu menu;
  menu.SetOwner(owner.Hooks());
  EXPECT_TRUE(menu.RouteCommand(32801));
  owner.alive = false;
  EXPECT_FALSE(menu.RouteCommand(32802));
  menu.OnClose();
  EXPECT_EQ(owner.commands, std::vector<uint32_t>{32801});
  EXPECT_EQ(owner.repaints, 0);
}

TEST(KwPopupMenu, KeptStatesAreNotRefreshedAndTheOwnerRepaintsUnlessTold) {
  FakeOwner owner;
  KwPopupMenu menu;
  menu.SetOwner(owner.Hooks());
  EXPECT_TRUE(menu.RefreshesItems());
  EXPECT_EQ(menu.GetMenuBar().m_skipIdleUpdate, 0);
  menu.m_keepItemStates = 1;
  EXPECT_FALSE(menu.RefreshesItems());
  EXPECT_EQ(menu.GetMenuBar().m_skipIdleUpdate, 1);
  EXPECT_FALSE(menu.GetMenuBar().ShouldUpdateItems(false, true));
  menu.OnClose();
  menu.m_keepOwnerUnpainted = 1;
  menu.OnClose();
  EXPECT_EQ(owner.repaints, 1);
}

TEST(KwPopupMenu, BothClassesAreKnownByName) {
  EXPECT_EQ(KwPopupMenu::ClassKwPopupMenu().name, u"KwPopupMenu");
  EXPECT_EQ(KwPopupMenu::ClassKwPopupMenu().schema, 1u);
  EXPECT_TRUE(KwPopupMenu::ClassKwPopupMenu().versionable);
  EXPECT_EQ(KwPopupMenuBar::ClassKwPopupMenuBar().schema, 1u);
  EXPECT_FALSE(KwPopupMenuBar::ClassKwPopupMenuBar().versionable);
}

namespace {

// A 100 × 50 dialog with a label (id 10) at x 0..19 and a forwarded button (id 2301) at x 80..99,
// both y 0..19; the rest is background.
struct PopupFixture {
  std::vector<std::string> log;
  int result = 0;
  int moves = 0;
  bool capture = false;
  std::vector<std::pair<uint32_t, POINT>> sent;
  KwPopupMenuDialogLogic logic{MakeHost()};

  PopupFixture() {
    logic.isForwardedControl = [](int32_t id) { return id >= 2301 && id <= 2319; };
  }
  KwPopupMenuDialogLogic::Host MakeHost() {
    KwPopupMenuDialogLogic::Host h;
    h.capture = [this](bool take) { capture = take; };
    h.trackLeave = [] {};
    h.clientSize = [] { return SIZE{100, 50}; };
    h.childAt = [](POINT p, int32_t& id) {
      if (p.x < 0 || p.y < 0 || p.x >= 100 || p.y >= 50) return KwPopupMenuDialogLogic::Hit::kOutside;
      if (p.y < 20 && p.x < 20) return id = 10, KwPopupMenuDialogLogic::Hit::kChild;
      if (p.y < 20 && p.x >= 80) return id = 2301, KwPopupMenuDialogLogic::Hit::kChild;
      return KwPopupMenuDialogLogic::Hit::kBackground;
    };
    h.startMove = [this] { ++moves; };
    h.sendToChild = [this](int32_t, uint32_t message, POINT p) { sent.push_back({message, p}); };
    h.end = [this](int r) { result = r; };
    h.moveTo = [](POINT) {};
    return h;
  }
};

}  // namespace

TEST(KwPopupMenuDialogLogic, HowTheDialogIsDismissed) {
  struct Case {
    const char* what;
    POINT press;
    POINT release;
    int result;
    int moves;
  } cases[] = {
      {"press and release outside", {-5, 10}, {200, 10}, kPopupResultOutside, 0},
      {"press and release on a label", {5, 5}, {5, 5}, kPopupResultOutside, 0},
      {"press on the background moves", {50, 30}, {50, 30}, 0, 2},
      {"a forwarded control takes both", {90, 5}, {90, 5}, 0, 0},
  };
  for (const Case& c : cases) {
    PopupFixture f;
    f.logic.OnShow();
    EXPECT_TRUE(f.capture) << c.what;
    f.logic.OnLButtonDown(c.press);
    f.logic.OnLButtonUp(c.release);
    EXPECT_EQ(f.result, c.result) << c.what;
    EXPECT_EQ(f.moves, c.moves) << c.what;
  }
}

TEST(KwPopupMenuDialogLogic, TheOpeningReleaseDoesNotCloseButARightReleaseCancels) {
  PopupFixture f;
  f.logic.OnShow();
  f.logic.OnLButtonUp({-20, -20});
  EXPECT_EQ(f.result, 0);
  f.logic.OnRButtonUp();
  EXPECT_EQ(f.result, kPopupResultCancel);
}

TEST(KwPopupMenuDialogLogic, CaptureIsReleasedInsideEdgesIncludedAndTakenAgainOnLeaving) {
  struct Case {
    POINT at;
    bool released;
  } cases[] = {{{100, 50}, true}, {{0, 0}, true}, {{101, 10}, false}, {{10, -1}, false}};
  for (const Case& c : cases) {
    PopupFixture f;
    f.logic.OnShow();
    f.logic.OnMouseMove(c.at);
    EXPECT_EQ(f.capture, !c.released) << c.at.x << "," << c.at.y;
    EXPECT_EQ(f.logic.m_captured, c.released ? 0 : 1);
    f.logic.OnMouseLeave();
    EXPECT_TRUE(f.capture);
  }
  PopupFixture noCapture;
  noCapture.logic.m_captureOnShow = 0;
  noCapture.logic.OnShow();
  noCapture.logic.OnMouseLeave();
  EXPECT_FALSE(noCapture.capture);
}

TEST(KwPopupMenuDialogLogic, AForwardedControlGetsTheMessageWithItsPoint) {
  PopupFixture f;
  f.logic.OnShow();
  f.logic.OnLButtonDown({85, 7});
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0].first, kWmLButtonDown);
  EXPECT_EQ(f.sent[0].second, (POINT{85, 7}));
  EXPECT_FALSE(f.capture);
  EXPECT_EQ(f.logic.m_captured, 0);
  EXPECT_TRUE(f.logic.OnLButtonDblClk({85, 7}));
  EXPECT_FALSE(f.logic.OnLButtonDblClk({5, 5}));  // a label: the default handling runs
}
