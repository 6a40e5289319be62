#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"
#include "ui/controls/KwCompassCtrl.h"

namespace {

struct Recorder {
  std::vector<KwMessage> sent;
  int invalidated = 0;
  void AttachTo(KwCompassCtrl& c) {
    c.Attach([this](const KwMessage& m) { sent.push_back(m); return intptr_t{0}; }, [this] { ++invalidated; }, 0x1234,
             55);
  }
};

constexpr SIZE kSquare{101, 101};  // centre (50, 50)

}  // namespace

TEST(KwCompassCtrl, FullCardAnglesFromStraightUpCounterClockwise) {
  struct Case {
    POINT at;
    SIZE client;
    bool shift;
    int value;
  } cases[] = {
      {{50, 10}, kSquare, false, 0},       {{10, 50}, kSquare, false, 900},
      {{50, 90}, kSquare, false, 1800},    {{90, 50}, kSquare, false, 2700},
      {{10001, 0}, {20000, 10000}, false, 3600},  // a hair right of straight up: 3600, not 0
      {{1001, 0}, {2000, 2000}, false, 3599},
      {{1001, 0}, {2000, 2000}, true, 3500},   // 3599 cut down to whole 10 degrees
      {{10, 10}, kSquare, false, 450},     {{14, 10}, kSquare, true, 400},
  };
  for (const Case& c : cases) {
    KwCompassCtrl compass(1);
    int value = -1;
    ASSERT_TRUE(compass.ValueAt(c.at, c.client, c.shift, value));
    EXPECT_EQ(value, c.value) << c.at.x << "," << c.at.y;
  }
  KwCompassCtrl compass(1);
  int value = -1;
  EXPECT_FALSE(compass.ValueAt(POINT{50, 50}, kSquare, false, value));
}

TEST(KwCompassCtrl, UserChangesAreSentAsThumbPosition) {
  KwCompassCtrl compass(1);
  Recorder r;
  r.AttachTo(compass);
  compass.OnLButtonDown(POINT{10, 50}, kSquare, false);
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0], (KwMessage{kWmHScroll, 55, (900u << 16) | SB_THUMBPOSITION, 0x1234}));
  EXPECT_EQ(compass.GetValue(), 900);
  // The same value again, the centre, a move without the left or middle button: nothing.
  compass.OnLButtonDown(POINT{10, 50}, kSquare, false);
  compass.OnLButtonDown(POINT{50, 50}, kSquare, false);
  compass.OnMouseMove(POINT{50, 90}, kSquare, MK_RBUTTON, false);
  compass.OnMouseMove(POINT{50, 90}, kSquare, 0, false);
  EXPECT_EQ(r.sent.size(), 1u);
  compass.OnMouseMove(POINT{50, 90}, kSquare, MK_MBUTTON, false);
  ASSERT_EQ(r.sent.size(), 2u);
  EXPECT_EQ(r.sent[1].wParam >> 16, 1800u);
  EXPECT_EQ(compass.OnGetDlgCode(), DLGC_BUTTON);
}

TEST(KwCompassCtrl, SetValueRepaintsWithoutNotifying) {
  KwCompassCtrl compass(1);
  Recorder r;
  r.AttachTo(compass);
  compass.SetValue(0);
  EXPECT_EQ(r.invalidated, 0);
  compass.SetValue(1200);
  EXPECT_EQ(r.invalidated, 1);
  EXPECT_EQ(compass.GetValue(), 1200);
  EXPECT_TRUE(r.sent.empty());
}

TEST(KwCompassCtrl, QuarterDialMeasuresFromTheRightWithoutWrapping) {
  KwCompassCtrl compass(2);
  Recorder r;
  r.AttachTo(compass);
  // 100 x 100: the centre is (4, 96).
  const SIZE client{100, 100};
  int value = 0;
  ASSERT_TRUE(compass.ValueAt(POINT{50, 96}, client, false, value));
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(compass.ValueAt(POINT{4, 50}, client, true, value));  // no Shift steps here
  EXPECT_EQ(value, 900);
  EXPECT_FALSE(compass.ValueAt(POINT{4, 96}, client, false, value));
  // Lower left of the centre: a negative value, its low 16 bits in the high word.
  compass.OnLButtonDown(POINT{0, 100}, client, false);
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(compass.GetValue(), -1349);
  EXPECT_EQ(r.sent[0].wParam, (static_cast<uintptr_t>(static_cast<uint16_t>(-1349)) << 16) | SB_THUMBPOSITION);
}

// Needle probes: the long arm's black half lies clockwise of it (on the right of an arm
// pointing up), its white half on the other side.
TEST(KwCompassCtrl, TheNeedlePointsAtTheValue) {
  struct Case {
    int value;
    POINT black, white, tip;
  } cases[] = {
      {0, {52, 30}, {47, 30}, {50, 4}},
      {900, {30, 47}, {30, 52}, {4, 50}},
      {1800, {47, 70}, {52, 70}, {50, 96}},
      {2700, {70, 52}, {70, 47}, {96, 50}},
  };
  for (const Case& c : cases) {
    KwCompassCtrl compass(1);
    compass.SetValue(c.value);
    auto bitmap = std::make_shared<gfx::Bitmap>(100, 100, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(bitmap);
    compass.Paint(dc, SIZE{100, 100});
    EXPECT_EQ(bitmap->GetPixel(c.black.x, c.black.y), RGB(0, 0, 0)) << c.value;
    EXPECT_EQ(bitmap->GetPixel(c.white.x, c.white.y), RGB(255, 255, 255)) << c.value;
    EXPECT_EQ(bitmap->GetPixel(c.tip.x, c.tip.y), RGB(0, 0, 0)) << c.value;
    EXPECT_EQ(bitmap->GetPixel(1, 1), KwGetSysColor(COLOR_BTNFACE)) << c.value;
  }
  // The quarter dial at 450 points up and right.
  KwCompassCtrl quarter(2);
  quarter.SetValue(450);
  auto bitmap = std::make_shared<gfx::Bitmap>(100, 100, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  quarter.Paint(dc, SIZE{100, 100});
  EXPECT_EQ(bitmap->GetPixel(40, 60), RGB(0, 0, 0));
  EXPECT_EQ(bitmap->GetPixel(70, 30), KwGetSysColor(COLOR_BTNFACE));
}
