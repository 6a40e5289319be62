// The map view's input: wheel zoom on the wheel timer, clicks and keys routed to the active
// tool or to the view's own navigation, the click that activated the frame, the quick menu,
// tooltip tracking and the requests made without a project.
#include <cmath>

#include "app/doc/DocTrackServices.h"
#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackZoom.h"
#include "foundation/KwProfile.h"
#include "model/project/VltSysEnv.h"
#include "tests/app/view/ViewTestSupport.h"
#include "ui/base/KwVirtualKeys.h"

using namespace view_test;

namespace {

// The window side with a clock the test moves, the frame's click flag, the posted commands,
// the pointer, the timers and the quick menu.
class InputHost : public PictureHost {
 public:
  uint32_t tick = 1000;
  bool clickActivated = false;
  POINT cursor{-1, -1};
  std::vector<uint32_t> posted;
  std::map<uint32_t, uint32_t> timers;  // running timers and their periods
  std::vector<std::pair<uint32_t, KwString>> menu;
  int menus = 0;
  uint32_t TickCount() override { return tick; }
  bool HasWindow() override { return true; }
  void PostFrameCommand(uint32_t id) override { posted.push_back(id); }
  bool IsClickActivated() override { return clickActivated; }
  void SetClickActivated(bool on) override { clickActivated = on; }
  POINT CursorClientPos() override { return cursor; }
  void SetCursorClientPos(const POINT& p) override { cursor = p; }
  void SetTimer(uint32_t id, uint32_t ms) override { timers[id] = ms; }
  void KillTimer(uint32_t id) override { timers.erase(id); }
  void ShowQuickMenu(const std::vector<std::pair<uint32_t, KwString>>& items, const POINT&) override {
    menu = items;
    ++menus;
  }
};

// A tool that records what reaches it.
class RecordingTool : public VltTrack {
 public:
  std::vector<std::string> log;
  _FPOINT last;
  void OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("L down", p); }
  void OnLButtonUp(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("L up", p); }
  void OnMButtonDown(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("M down", p); }
  void OnMButtonUp(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("M up", p); }
  void OnRButtonDown(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("R down", p); }
  void OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("R up", p); }
  void OnLButtonDblClk(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("L dbl", p); }
  void OnMouseMove(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("move", p); }
  void OnMouseHover(VltTrackView&, uint32_t, const _FPOINT& p) override { Note("hover", p); }
  void OnMouseLeave(VltTrackView&) override { log.push_back("leave"); }
  bool OnKeyDown(VltTrackView&, uint32_t key) override {
    log.push_back("key " + std::to_string(key));
    return true;
  }
  void OnEnterKey(const char16_t* text, int32_t a, int32_t b) override {
    log.push_back("enter " + std::to_string(text == nullptr) + std::to_string(a) + std::to_string(b));
  }
  void OnEscape() override { log.push_back("escape"); }
  void OnTimer(VltTrackView&, uint32_t id) override { log.push_back("timer " + std::to_string(id)); }

 private:
  void Note(const char* what, const _FPOINT& p) {
    log.push_back(what);
    last = p;
  }
};

class ViewInputTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    VltTrackRegisterClasses(*m_runtime);
    previous = VltSetTrackServices(*m_runtime, std::make_unique<DocTrackServices>(*doc));
    input.view = view.get();
    view->SetHost(&input);
    AddSampleData();
    ShowView();
  }
  void TearDown() override {
    KwTrack::EndAll();
    KwTrack::DeleteRetired();
    GetViewInputSlots() = ViewInputSlots{};
    VltSetTrackServices(*m_runtime, std::move(previous));
    ViewTest::TearDown();
  }
  bool Send(ViewInput kind, POINT p = {200, 150}, uint32_t flags = 0) {
    ViewInputEvent e;
    e.kind = kind;
    e.point = p;
    e.flags = flags;
    return view->HandleInput(e);
  }
  void Wheel(int32_t delta, uint32_t flags = 0) {
    ViewInputEvent e{ViewInput::MouseWheel};
    e.wheelDelta = delta;
    e.flags = flags;
    EXPECT_FALSE(view->HandleInput(e));  // never scrolls
  }
  void FireTimer(uint32_t id) {
    ViewInputEvent e{ViewInput::Timer};
    e.key = id;
    view->HandleInput(e);
  }
  bool Key(uint32_t key) {
    ViewInputEvent e{ViewInput::KeyDown};
    e.key = key;
    return view->HandleInput(e);
  }
  _ROTRECT Rect() {
    _ROTRECT r{};
    view->GetViewRotRect(r);
    return r;
  }
  _FPOINT WorldAt(POINT p) {
    _FPOINT w{};
    view->DevicePtToWorld(p, w);
    return w;
  }
  RecordingTool& StartTool() {
    auto* tool = new RecordingTool;
    EXPECT_EQ(KwTrack::Activate(tool), 1);
    return *tool;
  }

  InputHost input;
  std::unique_ptr<VltTrackServices> previous;
};

TEST_F(ViewInputTest, WheelNotchesAreCollectedAndZoomAtMostThreeStepsAfterThePause) {
  input.cursor = POINT{200, 150};
  const double width = Rect().width;
  Wheel(120);
  EXPECT_EQ(input.timers[kWheelTimerId], kWheelTimerMs);
  EXPECT_DOUBLE_EQ(Rect().width, width);  // nothing before the pause
  FireTimer(kWheelTimerId);
  EXPECT_FALSE(input.timers.count(kWheelTimerId));
  EXPECT_NEAR(Rect().width, width / 2, width * 1e-9);

  // Five fast notches out: three steps, nothing left over.
  for (int i = 0; i < 5; ++i) Wheel(-120);
  FireTimer(kWheelTimerId);
  EXPECT_NEAR(Rect().width, width * 4, width * 1e-9);
  EXPECT_EQ(view->WheelAccumulator(), 0);

  // Less than a notch waits for more.
  Wheel(60);
  FireTimer(kWheelTimerId);
  EXPECT_NEAR(Rect().width, width * 4, width * 1e-9);
  Wheel(70);
  FireTimer(kWheelTimerId);
  EXPECT_NEAR(Rect().width, width * 2, width * 1e-9);
  EXPECT_EQ(view->WheelAccumulator(), 10);
}

TEST_F(ViewInputTest, TheWheelAnchorsAtTheCursorKeepsTheCentreWithShiftAndRecentresWithCtrl) {
  struct Case {
    const char* name;
    POINT cursor;
    uint32_t flags;
    int anchor;  // 0 cursor point stays, 1 centre stays, 2 cursor point becomes the centre
  };
  const Case cases[] = {
      {"plain", {300, 80}, 0, 0},
      {"shift", {300, 80}, MK_SHIFT, 1},
      {"ctrl", {300, 80}, MK_CONTROL, 2},
      {"outside", {-1, -1}, 0, 1},
      {"on the edge", {0, 100}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->FitAll();
    input.cursor = c.cursor;
    const _ROTRECT before = Rect();
    const _FPOINT under = WorldAt(c.cursor);
    Wheel(120, c.flags);
    FireTimer(kWheelTimerId);
    const _ROTRECT after = Rect();
    EXPECT_NEAR(after.width, before.width / 2, before.width * 1e-9);
    const double eps = before.width * 1e-6;
    if (c.anchor == 0) {
      const _FPOINT now = WorldAt(c.cursor);
      EXPECT_NEAR(now.x, under.x, before.width / 300);
      EXPECT_NEAR(now.y, under.y, before.width / 300);
    } else if (c.anchor == 1) {
      EXPECT_NEAR(after.cx, before.cx, eps);
      EXPECT_NEAR(after.cy, before.cy, eps);
    } else {
      EXPECT_NEAR(after.cx, under.x, eps);
      EXPECT_NEAR(after.cy, under.y, eps);
      EXPECT_EQ(input.cursor.x, 200);  // the pointer follows to the centre
      EXPECT_EQ(input.cursor.y, 150);
    }
  }
}

TEST_F(ViewInputTest, AWheelStepReachingTheScaleLimitsIsNotMade) {
  input.cursor = POINT{200, 150};
  VltSysEnv* env = doc->GetMgr()->GetSysEnv();
  double scale = 0;
  ASSERT_TRUE(view->GetScale(scale));
  const double width = Rect().width;
  // In: the second step would land within 0.001 of the limit.
  env->MaxViewScaleDenomi = scale / 4 + 0.0005;
  for (int i = 0; i < 3; ++i) Wheel(120);
  FireTimer(kWheelTimerId);
  EXPECT_NEAR(Rect().width, width / 2, width * 1e-9);
  // Out: from there, the third step (twice the start) would pass the limit.
  env->MaxViewScaleDenomi = 0;
  env->MinViewScaleDenomi = scale * 2 - 0.0005;
  for (int i = 0; i < 3; ++i) Wheel(-120);
  FireTimer(kWheelTimerId);
  EXPECT_NEAR(Rect().width, width, width * 1e-9);
}

TEST_F(ViewInputTest, ClicksDragsAndKeysReachTheActiveTool) {
  RecordingTool& tool = StartTool();
  Send(ViewInput::LButtonDown, {100, 50});
  EXPECT_NEAR(tool.last.x, WorldAt({100, 50}).x, 1e-9);
  Send(ViewInput::MouseMove, {140, 60}, MK_LBUTTON);
  Send(ViewInput::LButtonUp, {140, 60});
  Send(ViewInput::LButtonDown, {140, 60}, MK_CONTROL);  // Ctrl + left acts as the middle button
  Send(ViewInput::LButtonUp, {140, 60}, MK_CONTROL);
  Send(ViewInput::LButtonDblClk, {140, 60});
  Send(ViewInput::RButtonDown, {140, 60});
  input.tick += 5000;
  Send(ViewInput::RButtonUp, {140, 60});
  Send(ViewInput::MouseHover, {140, 60});
  Send(ViewInput::MouseLeave);
  for (uint32_t key : {uint32_t(VK_PRIOR), uint32_t(VK_DELETE), uint32_t(VK_RETURN), uint32_t(VK_ESCAPE), 0x41u})
    EXPECT_TRUE(Key(key));
  FireTimer(kStatusTimerId);
  const std::vector<std::string> expected = {"L down", "move",  "L up",   "M down", "M up",       "L dbl",
                                             "R down", "R up",  "hover",  "leave",  "key 33",     "key 46",
                                             "enter 177", "escape", "timer 1001"};
  EXPECT_EQ(tool.log, expected);
  EXPECT_EQ(input.menus, 0);
  EXPECT_TRUE(input.posted.empty());
}

TEST_F(ViewInputTest, APlainClickStartsTheMoveToolThatPansTheMap) {
  const _ROTRECT before = Rect();
  const _FPOINT grabbed = WorldAt({200, 150});
  Send(ViewInput::LButtonDown, {200, 150}, MK_LBUTTON);
  auto* zoom = dynamic_cast<VltTrackZoom*>(KwTrack::GetActive());
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->mode, 3);
  ASSERT_EQ(zoom->args.size(), 2u);
  // The two coordinate texts bring the grabbed point.
  EXPECT_NEAR(zoom->start.x, grabbed.x, 1e-3);
  EXPECT_NEAR(zoom->start.y, grabbed.y, 1e-3);
  Send(ViewInput::MouseMove, {260, 150}, MK_LBUTTON);
  Send(ViewInput::LButtonUp, {260, 150});
  EXPECT_EQ(KwTrack::GetActive(), nullptr);  // one drag, then the tool ends
  const _ROTRECT after = Rect();
  EXPECT_NEAR(after.width, before.width, before.width * 1e-9);
  // The grabbed point followed the pointer.
  const _FPOINT now = WorldAt({260, 150});
  EXPECT_NEAR(now.x, grabbed.x, before.width / 200);
  EXPECT_NEAR(now.y, grabbed.y, before.width / 200);
}

TEST_F(ViewInputTest, TheClickThatActivatedTheFrameStartsNothingAndItsReleaseIsSwallowed) {
  input.clickActivated = true;
  EXPECT_TRUE(Send(ViewInput::LButtonDown, {200, 150}, MK_LBUTTON));
  EXPECT_EQ(KwTrack::GetActive(), nullptr);
  EXPECT_FALSE(Send(ViewInput::LButtonUp));
  EXPECT_FALSE(input.clickActivated);
  // With a tool, the release of the activating click is not routed either.
  RecordingTool& tool = StartTool();
  input.clickActivated = true;
  EXPECT_FALSE(Send(ViewInput::LButtonUp));
  EXPECT_TRUE(tool.log.empty());
}

TEST_F(ViewInputTest, AQuickRightClickOpensTheMenuAndASlowOneIsRouted) {
  Send(ViewInput::RButtonDown);
  input.tick += 1999;
  EXPECT_FALSE(Send(ViewInput::RButtonUp));
  ASSERT_EQ(input.menus, 1);
  ASSERT_EQ(input.menu.size(), 11u);
  EXPECT_EQ(input.menu[0], (std::pair<uint32_t, KwString>{40900, u"Test00"}));
  EXPECT_EQ(input.menu[10], (std::pair<uint32_t, KwString>{40910, u"Test-10"}));
  KwWriteProfileInt(u"V4Tile", u"DMENU", 1);
  Send(ViewInput::RButtonDown);
  EXPECT_FALSE(Send(ViewInput::RButtonUp));
  ASSERT_EQ(input.menu.size(), 12u);
  EXPECT_EQ(input.menu[0], (std::pair<uint32_t, KwString>{40909, u"指定領域タイル画像取得"}));

  Send(ViewInput::RButtonDown);
  input.tick += 2000;
  EXPECT_TRUE(Send(ViewInput::RButtonUp));  // routed: no menu
  EXPECT_EQ(input.menus, 2);
  // Ctrl + right zooms out about the point (the zoom tool in its zoom-out mode).
  const double width = Rect().width;
  Send(ViewInput::RButtonDown, {200, 150}, MK_CONTROL);
  EXPECT_GT(Rect().width, width * 2);
}

TEST_F(ViewInputTest, SmallMovesAndLeavingIntoTheTooltipKeepIt) {
  int hides = 0, tips = 0;
  bool showing = false;
  ViewInputSlots& slots = GetViewInputSlots();
  slots.hideToolTip = [&](CTrHoundView&) { ++hides; };
  slots.toolTipShowing = [&](CTrHoundView&, const POINT*) { return false; };
  slots.anyToolTipShowing = [&](CTrHoundView&) { return showing; };
  slots.showAttributeTip = [&](CTrHoundView&, const POINT&) { ++tips; };
  Send(ViewInput::MouseMove, {100, 100});
  EXPECT_EQ(hides, 1);
  Send(ViewInput::MouseMove, {120, 112});  // 32 pixels away
  EXPECT_EQ(hides, 1);
  Send(ViewInput::MouseMove, {120, 113});  // 33
  EXPECT_EQ(hides, 2);
  Send(ViewInput::MouseHover, {120, 113});
  Send(ViewInput::MouseHover, {120, 113});  // the same spot again
  EXPECT_EQ(tips, 1);
  showing = true;
  Send(ViewInput::MouseLeave);
  EXPECT_EQ(hides, 2);
  EXPECT_EQ(view->LastMovePoint().x, 120);
  showing = false;
  Send(ViewInput::MouseLeave);
  EXPECT_EQ(hides, 3);
  EXPECT_EQ(view->LastMovePoint().x, -1);
}

TEST_F(ViewInputTest, KeysWithoutAToolNavigate) {
  input.cursor = POINT{300, 100};
  const _ROTRECT before = Rect();
  const _FPOINT under = WorldAt(input.cursor);
  Key(VK_HOME);
  EXPECT_NEAR(Rect().cx, under.x, before.width * 1e-6);
  EXPECT_EQ(input.cursor.x, 200);
  EXPECT_EQ(input.cursor.y, 150);
  Key(VK_PRIOR);
  EXPECT_NEAR(Rect().width, before.width / 2, before.width * 1e-9);
  const double cx = Rect().cx;
  Key(VK_RIGHT);
  EXPECT_GT(Rect().cx, cx);
}

TEST_F(ViewInputTest, WithoutAProjectKeysAndClicksAskForADocument) {
  view->SetDocument(nullptr);
  Key(0x41);
  Key(VK_RETURN);
  Send(ViewInput::LButtonDown);
  EXPECT_EQ(input.posted, (std::vector<uint32_t>{57600, 57601, 57600}));
  // The click that activated the frame asks for nothing.
  input.clickActivated = true;
  Send(ViewInput::LButtonDown);
  EXPECT_EQ(input.posted.size(), 3u);
  EXPECT_FALSE(input.clickActivated);
  view->SetDocument(doc.get());
}

TEST_F(ViewInputTest, AKeyWhileTheTitleShowsOnlyTakesItAway) {
  RecordingTool& tool = StartTool();
  view->SetActiveMark(true);
  Key(VK_ESCAPE);
  EXPECT_FALSE(view->GetActiveMark());
  EXPECT_TRUE(tool.log.empty());
}

}  // namespace
