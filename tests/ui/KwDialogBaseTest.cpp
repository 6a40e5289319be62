// The dialog base's rules, headless: placement on fake monitors, fonts, fitting to the screen,
// data exchange and the transparency level.
#include <gtest/gtest.h>

#include <map>

#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "tests/ui/DialogTestSupport.h"
#include "ui/base/KwUiSystem.h"
#include "ui/dialogs/KwDataExchange.h"
#include "ui/dialogs/KwDialogFonts.h"
#include "ui/dialogs/KwDialogPlacement.h"
#include "ui/dialogs/KwTransparency.h"

namespace {

using ui_test::ScopedFake;
using ui_test::ScopedSections;
using ui_test::Services;

class DialogPlacementTest : public ::testing::Test {
 protected:
  DialogPlacementTest() : monitors(Services().monitors) { ui_test::UiSession::Get(); }
  void Save(int x, int y, int w = -1, int h = -1) {
    KwWriteProfileInt(u"PlaceDlg", u"XPos", x);
    KwWriteProfileInt(u"PlaceDlg", u"YPos", y);
    KwWriteProfileInt(u"PlaceDlg", u"XSize", w);
    KwWriteProfileInt(u"PlaceDlg", u"YSize", h);
  }
  ScopedSections sections{u"PlaceDlg", u"SystemEnvMgr"};
  ScopedFake<KwFakeMonitors, KwMonitorService> monitors;  // one 1920 x 1080 monitor at 0, 0
};

TEST_F(DialogPlacementTest, NothingSavedOpensCentredAndWritesNothing) {
  const KwDialogPlacement p(1, u"PlaceDlg");
  const KwDialogPlacement::Restore r = p.PlanRestore(SIZE{300, 200}, nullptr);
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(p.AutoCenter(false));
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"XPos", -7), -7);  // not even written back as -1
}

TEST_F(DialogPlacementTest, ModeTwoWantsTheTopEdgeInsideModeOneTakesIt) {
  Save(100, 0, 300, 200);
  EXPECT_FALSE(KwDialogPlacement(2, u"PlaceDlg").PlanRestore(SIZE{300, 200}, nullptr).accepted);
  const auto one = KwDialogPlacement(1, u"PlaceDlg").PlanRestore(SIZE{300, 200}, nullptr);
  EXPECT_TRUE(one.accepted);
  EXPECT_EQ(one.rect.left, 100);
  EXPECT_EQ(one.rect.top, 0);
}

TEST_F(DialogPlacementTest, ModeTwoAcceptsSizesUpTo32PixelsOverTheMonitor) {
  struct Case {
    int w, h;
    bool accepted;
  } cases[] = {{1920 + 32, 500, true}, {1920 + 33, 500, false}, {500, 1080 + 32, true}, {500, 1080 + 33, false},
               {0, 500, false}};
  for (const Case& c : cases) {
    Save(10, 10, c.w, c.h);
    const auto r = KwDialogPlacement(2, u"PlaceDlg").PlanRestore(SIZE{300, 200}, nullptr);
    EXPECT_EQ(r.accepted, c.accepted) << c.w << " x " << c.h;
    if (r.accepted) {
      EXPECT_EQ(r.rect.right - r.rect.left, c.w);
    }
  }
}

TEST_F(DialogPlacementTest, PositionModeOneOnlyRestoresOnTheMainWindowsMonitor) {
  monitors->monitors.push_back(KwMonitorInfo{RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1040}, false, u"HDMI-1"});
  Save(2100, 100);
  const RECT mainOnFirst{100, 100, 900, 700};
  EXPECT_TRUE(KwDialogPlacement(1, u"PlaceDlg").PlanRestore(SIZE{300, 200}, &mainOnFirst).accepted);
  KwWriteProfileInt(u"PlaceDlg", u"DlgPosMode", 1);
  EXPECT_FALSE(KwDialogPlacement(1, u"PlaceDlg").PlanRestore(SIZE{300, 200}, &mainOnFirst).accepted);
  // The system-wide default reaches dialogs that set none.
  KwWriteProfileString(u"PlaceDlg", u"DlgPosMode", nullptr);
  KwWriteProfileInt(u"SystemEnvMgr", u"DlgPosMode", 1);
  EXPECT_FALSE(KwDialogPlacement(1, u"PlaceDlg").PlanRestore(SIZE{300, 200}, &mainOnFirst).accepted);
}

TEST_F(DialogPlacementTest, MaximisedCloseWritesOnlyZoom) {
  Save(10, 20, 300, 200);
  const KwDialogPlacement p(2, u"PlaceDlg");
  p.Save(RECT{0, 0, 1920, 1040}, /*maximised*/ true, false, true);
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"Zoom", 0), 1);
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"XPos", 0), 10);
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"XSize", 0), 300);
  // A normal close writes place, size and Zoom 0; a dialog never shown writes nothing.
  p.Save(RECT{50, 60, 450, 360}, false, false, true);
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"Zoom", 1), 0);
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"YSize", 0), 300);
  p.Save(RECT{0, 0, 10, 10}, false, false, false);
  EXPECT_EQ(KwGetProfileInt(u"PlaceDlg", u"XPos", 0), 50);
  // Zoom is read back as a maximised open whether or not the place passes.
  KwWriteProfileInt(u"PlaceDlg", u"Zoom", 1);
  KwWriteProfileInt(u"PlaceDlg", u"YPos", 0);
  const auto r = p.PlanRestore(SIZE{300, 200}, nullptr);
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(r.maximise);
}

TEST(DialogScreenFit, ScrollsOnlyPastScreenMinus64AndNeverWhenResizable) {
  EXPECT_FALSE(KwFitDialogToScreen(SIZE{400, 1080 - 64}, 1080, false, 15).scrolls);
  const KwScrollFit fit = KwFitDialogToScreen(SIZE{400, 1080 - 63}, 1080, false, 15);
  ASSERT_TRUE(fit.scrolls);
  EXPECT_EQ(fit.size.cx, 400 + 15 + 6);
  EXPECT_EQ(fit.size.cy, 1080 - 128);
  EXPECT_FALSE(KwFitDialogToScreen(SIZE{400, 2000}, 1080, true, 15).scrolls);
}

class DialogFontsTest : public ::testing::Test {
 protected:
  DialogFontsTest() : m_saved(KwUiProvidersOf(ui_test::UiSession::Get().runtime()).messageFont) {}
  ~DialogFontsTest() override { KwUiProvidersOf(ui_test::UiSession::Get().runtime()).messageFont = m_saved; }
  void MessageFace(const char16_t* face) {
    auto& providers = KwUiProvidersOf(ui_test::UiSession::Get().runtime());
    providers.messageFont = [face] {
      LOGFONTW lf;
      lf.lfHeight = -12;
      lf.SetFaceName(face);
      return lf;
    };
  }
  std::function<LOGFONTW()> m_saved;  // the provider in place before the test's fakes
  ScopedSections sections{u"SystemEnvMgr"};
};

TEST_F(DialogFontsTest, NegativeModeLeavesFontsAndAnEmptyFaceNeedsYuGothic) {
  MessageFace(u"Sans");
  LOGFONTW current;
  current.lfHeight = -15;
  KwWriteProfileInt(u"SystemEnvMgr", u"DlgFonts", -1);
  KwWriteProfileString(u"SystemEnvMgr", u"FontFace", u"Noto Sans CJK JP");
  EXPECT_FALSE(KwPlanDialogFonts(current).apply);
  KwWriteProfileInt(u"SystemEnvMgr", u"DlgFonts", 0);
  KwWriteProfileString(u"SystemEnvMgr", u"FontFace", u"");
  EXPECT_FALSE(KwPlanDialogFonts(current).apply);
  MessageFace(u"yu gothic ui");
  const KwDialogFontPlan plan = KwPlanDialogFonts(current);
  ASSERT_TRUE(plan.apply);
  EXPECT_EQ(plan.dialogFont.lfHeight, -15);  // FontPoint 0 at 96 dpi: the current height
  EXPECT_EQ(plan.staticFont.lfHeight, -13);  // 15 * 9 / 10
}

TEST_F(DialogFontsTest, FontPointTenAt96DpiGivesThirteenAndTwelvePixels) {
  ASSERT_EQ(KwGetDpi(), 96);
  MessageFace(u"Sans");
  KwWriteProfileString(u"SystemEnvMgr", u"FontFace", u"Noto Sans CJK JP");
  KwWriteProfileInt(u"SystemEnvMgr", u"FontPoint", 10);
  const KwDialogFontPlan plan = KwPlanDialogFonts(LOGFONTW{});
  ASSERT_TRUE(plan.apply);
  EXPECT_EQ(plan.dialogFont.FaceName(), u"Noto Sans CJK JP");
  EXPECT_EQ(plan.dialogFont.lfHeight, -13);
  EXPECT_EQ(plan.staticFont.lfHeight, -12);
}

TEST(DialogFonts, StaticFontGoesToStaticsAndIdMinusOneInModeZeroOnly) {
  EXPECT_TRUE(KwGetsStaticFont(0, u"wxButton", -1));
  EXPECT_TRUE(KwGetsStaticFont(0, u"KwSTATICText", 1000));
  EXPECT_FALSE(KwGetsStaticFont(0, u"wxButton", 1000));
  EXPECT_FALSE(KwGetsStaticFont(1, u"wxStaticText", -1));
}

// A data exchange over texts by id.
struct Texts {
  std::map<int32_t, KwString> text;
  KwDataExchange Exchange(bool saving) {
    return KwDataExchange(
        saving, [this](int32_t id) { return text[id]; }, [this](int32_t id, const KwString& t) { text[id] = t; });
  }
};

TEST(DataExchange, NumbersConvertWithoutComplaint) {
  ui_test::UiSession::Get();
  ScopedFake<KwFakeMessageBoxes, KwMessageBoxService> boxes(Services().messageBoxes);
  Texts t;
  auto save = t.Exchange(true);
  auto load = t.Exchange(false);

  double d = 5;
  t.text[1] = u"abc";
  KwDdxDouble(save, 1, d);
  EXPECT_EQ(d, 0.0);
  t.text[1] = u"  -2.5e3xyz";
  KwDdxDouble(save, 1, d);
  EXPECT_EQ(d, -2500.0);

  float f = 0.1f;
  KwDdxFloat(load, 2, f);
  EXPECT_EQ(t.text[2], u"0.1");
  d = 1.0 / 3;
  KwDdxDouble(load, 2, d);
  EXPECT_EQ(t.text[2], u"0.333333333333333");

  uint8_t b = 0;
  t.text[3] = u"300";
  KwDdxByte(save, 3, b);
  EXPECT_EQ(b, 44);
  int16_t s = 0;
  t.text[3] = u"70000";
  KwDdxShort(save, 3, s);
  EXPECT_EQ(s, static_cast<int16_t>(70000));
  int32_t i = 7;
  t.text[3] = u"x1";
  KwDdxInt(save, 3, i);
  EXPECT_EQ(i, 0);

  for (int64_t v : {INT64_MIN, int64_t{-1}, INT64_MAX}) {
    int64_t in = v, out = 0;
    KwDdxInt64(load, 4, in);
    KwDdxInt64(save, 4, out);
    EXPECT_EQ(out, v);
  }
  uint64_t u = UINT64_MAX, back = 0;
  KwDdxUInt64(load, 4, u);
  EXPECT_EQ(t.text[4], u"18446744073709551615");
  KwDdxUInt64(save, 4, back);
  EXPECT_EQ(back, UINT64_MAX);
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_FALSE(save.Failed());
}

TEST(DataExchange, DmsAndCheckedForms) {
  ui_test::UiSession::Get();
  ScopedFake<KwFakeMessageBoxes, KwMessageBoxService> boxes(Services().messageBoxes);
  Texts t;
  auto save = t.Exchange(true);
  auto load = t.Exchange(false);
  double deg = 35.658;
  KwDdxDms(load, 1, deg, 1);
  EXPECT_EQ(t.text[1], u"35:39:28.8");
  t.text[1] = u"139:45:0";
  KwDdxDms(save, 1, deg, 1);
  EXPECT_DOUBLE_EQ(deg, 139.75);

  KwString buffer;
  t.text[2] = u"abcdef";
  KwDdxTextBuffer(save, 2, buffer, 4);
  EXPECT_EQ(buffer, u"abc");

  DATE date = 45413.5;  // 2024-05-01 12:00
  KwDdxDateTime(load, 3, date);
  EXPECT_EQ(t.text[3], u"2024/05/01 12:00:00");
  DATE back = 0;
  KwDdxDateTime(save, 3, back);
  EXPECT_DOUBLE_EQ(back, 45413.5);

  KwGuid g{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}}, g2;
  KwDdxGuid(load, 4, g);
  KwDdxGuid(save, 4, g2);
  EXPECT_EQ(g, g2);

  EXPECT_FALSE(save.Failed());
  t.text[3] = u"2024/13/01";
  KwDdxDate(save, 3, back);
  EXPECT_TRUE(save.Failed());
  EXPECT_EQ(save.FailedId(), 3);
  ASSERT_EQ(boxes->shown.size(), 1u);
}

TEST(Transparency, LevelIsKeptInRangeAndMenuCommandsSetIt) {
  ui_test::UiSession::Get();
  ScopedSections sections{u"TpDialog", u"TpOwn"};
  KwWriteProfileInt(u"TpDialog", u"Tp", 7);
  const KwTransparency tp(nullptr);
  EXPECT_EQ(tp.Section(), u"TpDialog");
  EXPECT_EQ(tp.Level(), 4);
  EXPECT_EQ(KwTransparency::Alpha(tp.Level()), 255);
  for (const KwTransparencyEntry& e : tp.Entries()) EXPECT_FALSE(e.checked) << e.id;

  KwTransparency own(u"TpOwn");
  EXPECT_TRUE(own.Entries()[0].checked);
  EXPECT_EQ(own.Entries()[2].text, u"透過20%");
  EXPECT_TRUE(own.OnCommand(304));
  EXPECT_EQ(own.Level(), 2);
  EXPECT_EQ(KwGetProfileInt(u"TpOwn", u"Tp", 0), 2);
  EXPECT_EQ(KwTransparency::Alpha(2), 204);
  EXPECT_FALSE(own.OnCommand(336));
  EXPECT_FALSE(own.OnCommand(0xF060));
}

}  // namespace
