// Links under the mouse and the HTML tooltip: hover messages, clicks by link kind, what may
// be opened and how the browser command becomes an argument vector; the tooltip's fades,
// settings, show and hide rules, relayed input, composition over the screen; the map's
// tooltip layer; and the real popup under Xvfb.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <map>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "tests/support/FakeToolTipWindow.h"
#include "tests/ui/DialogTestSupport.h"
#include "tests/ui/UiTestSession.h"
#include "ui/base/KwUiServices.h"
#include "ui/controls/KwToolTip.h"
#include "ui/html/CPPHtmlDrawer.h"
#include "ui/tooltip/CPPToolTip.h"
#include "ui/tooltip/wx/CPPToolTipPopup.h"

namespace {

constexpr char16_t kSheet[] = u"body {font-size: 20px; color:#000000}\r\n";

class HtmlLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const KwStringView sheet = kSheet;
    drawer.LoadStyleSheet(&sheet);
    drawer.SetHoverReceiver([this](const KwMessage& m) {
      hovers.push_back(int32_t(intptr_t(m.wParam)));
      return intptr_t(0);
    }, 1125, 0);
  }
  void Draw(KwStringView text, int width = 400) {
    auto bitmap = std::make_shared<gfx::Bitmap>(width, 300, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(bitmap);
    drawer.MeasureHtml(dc, text);
    drawer.DrawHtmlInRect(dc, text, RECT{0, 0, width, 300});
  }
  POINT Centre(const HtmlLinkArea& a) { return {(a.rect.left + a.rect.right) / 2, (a.rect.top + a.rect.bottom) / 2}; }

  CPPHtmlDrawer drawer;
  std::vector<int32_t> hovers;
  ui_test::ScopedFake<KwFakeLauncher, KwLauncher> launcher{KwGetUiServices().launcher};
  ui_test::ScopedFake<KwFakeMessageBoxes, KwMessageBoxService> boxes{KwGetUiServices().messageBoxes};
};

TEST_F(HtmlLinksTest, HoverOverALinkOfTwoPieces) {
  Draw(u"<a href=\"http://example.jp/\">first<br>second</a> plain");
  const auto areas = drawer.LinkAreas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].id, areas[1].id);
  EXPECT_TRUE(drawer.UpdateLinkCursor(Centre(areas[0])));  // the hand
  EXPECT_TRUE(drawer.UpdateLinkCursor(Centre(areas[1])));  // same link: no message
  EXPECT_FALSE(drawer.UpdateLinkCursor(POINT{390, 290}));
  EXPECT_FALSE(drawer.UpdateLinkCursor(POINT{391, 291}));  // -2 only once
  EXPECT_EQ(hovers, (std::vector<int32_t>{areas[0].id, -2}));
}

TEST_F(HtmlLinksTest, ClicksByKindAndReceiverAnswer) {
  std::vector<KwString> hrefs, msgs;
  intptr_t answer = 1;
  drawer.SetHrefLinkReceiver([&](const KwMessage& m) {
    hrefs.emplace_back(reinterpret_cast<const char16_t*>(m.wParam));
    return answer;
  }, 1113, 0);
  drawer.SetMessageLinkReceiver([&](const KwMessage& m) {
    msgs.emplace_back(reinterpret_cast<const char16_t*>(m.wParam));
    return intptr_t(0);
  }, 1112, 0);
  Draw(u"<a href=\"https://maps.example/\">web</a> <a msg=\"item 5\">item</a> <a href=\"\">none</a>");
  const auto areas = drawer.LinkAreas();
  ASSERT_EQ(areas.size(), 3u);
  drawer.ClickAt(Centre(areas[0]));  // the receiver takes it
  EXPECT_TRUE(launcher->started.empty());
  answer = 0;
  drawer.ClickAt(Centre(areas[0]));  // the receiver leaves it: the launcher opens it
  ASSERT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(launcher->started[0].back(), u"https://maps.example/");
  drawer.ClickAt(Centre(areas[1]));
  EXPECT_EQ(msgs, (std::vector<KwString>{u"item 5"}));
  drawer.ClickAt(Centre(areas[2]));  // an empty target does nothing
  EXPECT_EQ(hrefs.size(), 2u);
  EXPECT_EQ(launcher->started.size(), 1u);
}

TEST_F(HtmlLinksTest, WhatMayBeOpened) {
  // Local files and other schemes only when the user agrees; programs never.
  boxes->answers = {IDNO};
  EXPECT_EQ(drawer.OpenLink(u"file:///tmp/readme.txt"), 0);
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_TRUE(launcher->started.empty());
  boxes->answers = {IDYES};
  EXPECT_EQ(drawer.OpenLink(u"file:///tmp/readme.txt"), 1);
  EXPECT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(drawer.OpenLink(u"/bin/sh"), 0);  // a program: never, and not even asked
  EXPECT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(drawer.OpenLink(u"mailto:info@example.jp"), 1);  // no question for mail and web
  EXPECT_EQ(boxes->shown.size(), 2u);
}

TEST(HtmlLinksBrowser, PlaceholderRule) {
  struct Case {
    const char16_t* command;
    std::vector<KwString> argv;
  } cases[] = {
      {u"\"/opt/web/browser\" -new \"%1\" -x", {u"/opt/web/browser", u"-new", u"T"}},
      {u"/opt/web/browser %1 --tail", {u"/opt/web/browser", u"T"}},
      {u"/opt/web/browser --window", {u"/opt/web/browser", u"--window", u"T"}},
      {u"firefox %u", {u"firefox", u"T"}},
      {u"\"/a b/c\" --icon %i", {u"/a b/c", u"--icon", u"T"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CPPHtmlDrawer::BrowserArgv(c.command, u"T"), c.argv) << KwUtf16ToUtf8(c.command);
}

// ---- the tooltip over a fake popup ----

class RecordingTip : public CPPToolTip {
 public:
  explicit RecordingTip(std::unique_ptr<FakeTipWindow> w) : CPPToolTip(std::move(w)) {}
  void PaintTip(int32_t t) override {
    painted.push_back(t);
    CPPToolTip::PaintTip(t);
  }
  std::vector<int32_t> painted;
};

class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = std::make_unique<FakeTipWindow>();
    window = w.get();
    tip = std::make_unique<RecordingTip>(std::move(w));
    ASSERT_TRUE(tip->Create(true));
  }
  // Runs a timer until it stops (at most 20 ticks).
  void Tick(int32_t id) {
    for (int i = 0; i < 20 && window->timers.count(id); ++i) tip->OnTimer(id);
  }
  FakeTipWindow* window = nullptr;
  std::unique_ptr<RecordingTip> tip;
};

TEST_F(ToolTipTest, FadesInAndOut) {
  tip->SetFadeTime(CPPToolTip::kFadeIn, 30);
  tip->ShowAt({400, 300}, u"属性");
  EXPECT_EQ(tip->GetState(), CPPToolTip::kAppearing);
  EXPECT_EQ(window->timers[CPPToolTip::kTimerFadeIn], 30);
  Tick(CPPToolTip::kTimerFadeIn);
  EXPECT_EQ(tip->painted, (std::vector<int32_t>{100, 80, 60, 40, 20, 0}));
  EXPECT_EQ(tip->GetState(), CPPToolTip::kShown);

  tip->painted.clear();
  tip->SetTransparency(30);
  tip->SetTransparency(101);  // ignored
  tip->HideNow();
  tip->ShowAt({400, 300}, u"属性");
  Tick(CPPToolTip::kTimerFadeIn);
  EXPECT_EQ(tip->painted, (std::vector<int32_t>{100, 80, 60, 40, 30}));

  tip->painted.clear();
  tip->SetTransparency(0);
  tip->SetFadeTime(CPPToolTip::kFadeIn, 0);
  tip->SetFadeTime(CPPToolTip::kFadeOut, 30);
  tip->HideNow();
  tip->ShowAt({400, 300}, u"属性");
  tip->painted.clear();
  tip->BeginHide();
  Tick(CPPToolTip::kTimerFadeOut);
  EXPECT_EQ(tip->painted, (std::vector<int32_t>{20, 40, 60, 80}));
  EXPECT_EQ(tip->GetState(), CPPToolTip::kHidden);
  EXPECT_FALSE(window->visible);
}

TEST_F(ToolTipTest, SettingsIconsAndEmptyTexts) {
  tip->SetMetric(9, 500);  // ignored: only nine metrics
  tip->SetMetric(2, 20);
  tip->ShowAt({400, 300}, u"x");
  const RECT first = tip->WindowRect();
  tip->SetMetric(2, 2);
  tip->ShowAt({400, 300}, u"x");
  EXPECT_EQ(first.right - tip->WindowRect().right, 36);  // two margins of 18 fewer pixels

  auto icon = std::make_shared<KwIcon>();
  icon->color = std::make_shared<gfx::Bitmap>(16, 16, gfx::BitmapFormat::Argb32);
  tip->ShowTextAt({400, 300}, u"text", icon);
  EXPECT_TRUE(window->visible);

  // An empty text hides what is shown and shows nothing.
  const int shows = window->shows;
  tip->ShowAt({400, 300}, u"");
  EXPECT_FALSE(window->visible);
  EXPECT_EQ(window->shows, shows);
}

TEST_F(ToolTipTest, InputHidesAndClicksActivateLinks) {
  std::vector<KwString> msgs;
  tip->SetMessageLinkReceiver([&](const KwMessage& m) {
    msgs.emplace_back(reinterpret_cast<const char16_t*>(m.wParam));
    return intptr_t(0);
  }, 1112, 0);
  tip->ShowAt({400, 300}, u"<a msg=\"item\">link text</a>");
  ASSERT_EQ(tip->Drawer().LinkAreas().size(), 1u);
  const RECT a = tip->Drawer().LinkAreas()[0].rect;
  const POINT onLink{window->rect.left + (a.left + a.right) / 2, window->rect.top + (a.top + a.bottom) / 2};
  window->over = true;
  tip->RelayInput(CPPToolTip::kInputLeftDown, onLink);
  EXPECT_EQ(msgs, (std::vector<KwString>{u"item"}));
  EXPECT_FALSE(window->visible);

  for (auto input : {CPPToolTip::kInputKey, CPPToolTip::kInputOtherButton, CPPToolTip::kInputNonClient}) {
    tip->ShowAt({400, 300}, u"x");
    tip->RelayInput(input, {0, 0});
    EXPECT_FALSE(window->visible) << int(input);
  }
  tip->ShowAt({400, 300}, u"x");
  tip->RelayInput(CPPToolTip::kInputOther, {0, 0});  // moves leave it up
  EXPECT_TRUE(window->visible);
  tip->SetFadeTime(CPPToolTip::kFadeOut, 50);
  tip->OnActivateApp(false);  // at once, without a fade-out
  EXPECT_FALSE(window->visible);
  EXPECT_EQ(tip->GetState(), CPPToolTip::kHidden);
}

TEST_F(ToolTipTest, HoverRepaintsOpaqueAndComposition) {
  tip->SetTransparency(40);
  tip->SetFrame(RGB(255, 0, 0), 0, 1);  // no frame
  tip->SetBackgroundColor(RGB(0, 0, 255));
  window->screen = RGB(255, 255, 255);
  tip->ShowAt({400, 300}, u"x");
  tip->painted.clear();
  EXPECT_EQ(tip->OnHoverChanged(), 1);
  EXPECT_EQ(tip->painted, (std::vector<int32_t>{0}));
  const gfx::Bitmap& p = *window->picture;
  const RECT w = tip->WindowRect();
  // Inside the body: the opaque blue background. No red frame anywhere along the outline.
  const POINT mid{(w.right) / 2, w.bottom / 2};
  EXPECT_EQ(p.GetArgb(mid.x, mid.y) & 0xFFFFFF, 0x0000FFu);
  for (int x = 0; x < w.right; ++x)
    for (int y = 0; y < w.bottom; ++y) ASSERT_NE(p.GetArgb(x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
  // Beside the balloon, within the shadow copy: the white screen darkened.
  const uint32_t shade = p.GetArgb(w.right + 3, w.bottom / 2) & 0xFF;
  EXPECT_LT(shade, 230u);
  EXPECT_GT(shade, 100u);
}

// ---- the map's tooltip layer ----

class MapToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = std::make_unique<FakeTipWindow>();
    window = w.get();
    tip = std::make_unique<KwToolTip>(std::move(w));
    tip->Create(true);
  }
  ui_test::ScopedFake<KwFakeMonitors, KwMonitorService> monitors{KwGetUiServices().monitors};
  FakeTipWindow* window = nullptr;
  std::unique_ptr<KwToolTip> tip;
};

TEST_F(MapToolTipTest, MonitorsEmptyTextsAndHide) {
  tip->ShowAt({100, 100}, u"a");
  EXPECT_TRUE(tip->IsShown());
  tip->ShowAt({5000, 100}, u"b");  // on no monitor: the text stays, nothing new shows
  EXPECT_TRUE(tip->Text() == u"a");
  tip->ShowAt({100, 100}, u"");  // kept, and nothing new is shown
  EXPECT_TRUE(tip->Text().empty());
  EXPECT_EQ(window->shows, 1);
  tip->ShowAt({100, 100}, u"c");
  tip->Hide();
  EXPECT_FALSE(tip->IsShown());
  tip->Show();  // nothing until the next ShowAt
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(MapToolTipTest, ControlCharactersDoNotBreakLines) {
  tip->ShowAt({100, 100}, u"名前\n値\t値");
  const int oneLine = tip->WindowRect().bottom;
  tip->ShowAt({100, 100}, u"名前<br>値");
  EXPECT_GT(tip->WindowRect().bottom, oneLine);
}

// ---- the real popup ----

TEST(CPPToolTipGui, ShownOnTopShapedAndHiddenByAKeyInItsOwner) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxSize(400, 300));
  frame->Show();
  ui_test::Settle(100);
  auto popup = std::make_unique<CPPToolTipPopup>(frame);
  CPPToolTipPopup* raw = popup.get();
  {
    KwToolTip tip(std::move(popup));
    raw->Attach(&tip);
    ASSERT_TRUE(tip.Create(true));
    tip.ShowAt({250, 250}, u"<b>名前</b><br>値");
    ui_test::Settle(100);
    ASSERT_NE(raw->Popup(), nullptr);
    EXPECT_TRUE(raw->Popup()->IsShown());
    EXPECT_FALSE(tip.BalloonRegion().IsEmpty());
    // The anchor's tip touches the point.
    const wxRect r = raw->Popup()->GetScreenRect();
    EXPECT_TRUE(r.Contains(250, r.GetTop() + 1) || r.GetTop() <= 250);
    if (const char* ms = std::getenv("TRH_UI_HOLD_MS")) ui_test::Settle(std::atoi(ms));
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(frame);
    key.m_keyCode = 'A';
    frame->GetEventHandler()->ProcessEvent(key);
    ui_test::Settle(50);
    EXPECT_FALSE(raw->Popup()->IsShown());
  }
  frame->Destroy();
  ui_test::Settle(20);
}

}  // namespace
