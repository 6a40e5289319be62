// The timed message box's buttons and its count-down on a fake clock; the font dialog's dpi scaling.
#include <gtest/gtest.h>

#include "ui/dialogs/KwFontScale.h"
#include "ui/dialogs/KwTimedMessageBox.h"

namespace {

TEST(TimedMessageBox, EachButtonSetGivesItsIds) {
  struct Case {
    uint32_t type;
    std::vector<int32_t> ids;
  } cases[] = {{MB_OK, {IDOK}},
               {MB_OKCANCEL, {IDOK, IDCANCEL}},
               {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
               {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
               {MB_YESNO, {IDYES, IDNO}},
               {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
               {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
               {0xE, {IDOK}}};
  for (const Case& c : cases) EXPECT_EQ(KwMessageBoxButtons(c.type), c.ids) << c.type;
  EXPECT_EQ(KwTimedMessageBox(MB_YESNO | MB_DEFBUTTON2, 0).DefaultButton(), IDNO);
  EXPECT_EQ(KwTimedMessageBox(MB_YESNO | MB_DEFBUTTON3, 0).DefaultButton(), IDYES);  // no third button
  EXPECT_EQ(KwTimedMessageBox(MB_OK | MB_ICONWARNING, 0).Icon(), MB_ICONWARNING);
  EXPECT_EQ(KwMessageBoxButtonText(IDNO), u"いいえ(&N)");
}

TEST(TimedMessageBox, ThreeSecondsCountDownAndAnswerTheDefault) {
  using namespace std::chrono;
  steady_clock::time_point now{};
  KwTimedMessageBox box(MB_YESNO | MB_DEFBUTTON2, 3, [&] { return now; });
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    if (box.TimedOut()) break;
    seen.push_back(box.SecondsLeft());
    now += milliseconds(1000);
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(box.TimedOut());
  EXPECT_EQ(box.TimeoutResult() & 0xFFFF, IDNO);
  EXPECT_NE(box.TimeoutResult(), IDNO);
  EXPECT_NE(box.TimeoutResult(), IDYES);
  now = steady_clock::time_point{} + milliseconds(1500);
  EXPECT_EQ(box.Caption(IDNO), u"いいえ(&N) = 2");
  EXPECT_EQ(box.Caption(IDYES), u"はい(&Y)");
  EXPECT_FALSE(KwTimedMessageBox(MB_OK, 0).Counting());
}

TEST(FontDialogScale, At144DpiHeightsScaleAndTruncateBothWays) {
  struct Case {
    int stored, shown, back;
  } cases[] = {{-16, -24, -16}, {-15, -22, -14}, {0, 0, 0}};
  for (const Case& c : cases) {
    LOGFONTW lf;
    lf.lfHeight = c.stored;
    KwFontToScreen(lf, 144);
    EXPECT_EQ(lf.lfHeight, c.shown);
    KwFontFromScreen(lf, 144);
    EXPECT_EQ(lf.lfHeight, c.back);
  }
  // A stored size that would overflow the field is kept to its range instead.
  LOGFONTW huge;
  huge.lfHeight = INT32_MIN;
  huge.lfWidth = INT32_MAX;
  KwFontToScreen(huge, 144);
  EXPECT_EQ(huge.lfHeight, INT32_MIN);
  EXPECT_EQ(huge.lfWidth, INT32_MAX);
}

}  // namespace
