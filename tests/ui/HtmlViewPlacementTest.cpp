#include "ui/controls/HtmlViewPlacement.h"

#include <gtest/gtest.h>

#include "foundation/KwProfile.h"
#include "tests/ui/UiTestSession.h"

namespace {
const RECT kVirtual{0, 0, 1599, 1199};  // inclusive right and bottom
constexpr SIZE kPrimary{1600, 1200};
const RECT kCentred{400, 150, 1200, 1050};
}  // namespace

TEST(HtmlViewPlacement, ASavedPlaceIsUsedOnlyWhenItLiesWellOnTheScreen) {
  struct Case {
    const char* what;
    int x, y, w, h;
    RECT expected;
  } cases[] = {
      {"never saved", -1, -1, -1, -1, kCentred},
      {"well inside", 100, 80, 640, 480, RECT{100, 80, 740, 560}},
      {"mostly off to the right", 1580, 100, 640, 480, kCentred},
      {"off to the left", -200, 100, 100, 480, kCentred},
      {"too small", 100, 100, 31, 480, kCentred},
      {"taller than the screen", 0, 0, 800, 1300, kCentred},
      {"at the int limit", 2147483600, 0, 200, 200, kCentred},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlViewInitialRect(c.x, c.y, c.w, c.h, kVirtual, kPrimary), c.expected) << c.what;
}

TEST(HtmlViewPlacement, AMaximisedCloseKeepsTheOldPlaceAndAMinimisedOneSavesNothing) {
  // The session's settings store comes with the display.
  UI_REQUIRE_DISPLAY();
  ui_test::UiSession::Get();
  HtmlViewSavePlacement(false, false, RECT{10, 20, 510, 420});
  HtmlViewSavePlacement(false, true, RECT{0, 0, 1600, 1200});
  EXPECT_EQ(KwGetProfileInt(u"HtmlViewFrame", u"Zoom", -1), 1);
  HtmlViewSavePlacement(true, false, RECT{0, 1180, 160, 1200});
  EXPECT_EQ(KwGetProfileInt(u"HtmlViewFrame", u"Zoom", -1), 1);
  EXPECT_EQ(HtmlViewLoadRect(), (RECT{10, 20, 510, 420}));
}

TEST(HtmlViewPlacement, ApplicationPagesAreKnownByTheirExtension) {
  struct Case {
    const char16_t* address;
    bool application;
  } cases[] = {{u"/tmp/tool.hta", true},          {u"/tmp/TOOL.HTA", true},        {u"/tmp/a#b.hta", true},
               {u"http://h/x.hta?y=1", true},      {u"http://h/x.html#a.hta", false}, {u"/tmp/page.html", false},
               {u"hta", false}};
  for (const Case& c : cases) EXPECT_EQ(HtmlViewIsApplicationPage(c.address), c.application) << KwUtf16ToUtf8(c.address);
}
