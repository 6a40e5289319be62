#include <gtest/gtest.h>

#include <memory>

#include "ui/base/KwUiServices.h"
#include "ui/tooltip/KwBalloon.h"

namespace {

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwUiServices& s = KwGetUiServices();
    m_saved = std::move(s.monitors);
    monitors = &KwInstallFake<KwFakeMonitors>(s.monitors);  // one 1920 x 1080 monitor
  }
  void TearDown() override { KwGetUiServices().monitors = std::move(m_saved); }

  BalloonPlacement Place(POINT p, int32_t bw, int32_t bh, const BalloonMetrics& m) {
    body = RECT{0, 0, bw, bh};
    text = RECT{12, 12, bw - 12, bh - 12};
    return PlaceBalloon(p, 0x10, body, text, m);
  }

  KwFakeMonitors* monitors = nullptr;
  RECT body{}, text{};
  const BalloonMetrics balloon = BalloonDefaultMetrics(96);

 private:
  std::unique_ptr<KwMonitorService> m_saved;
};

}  // namespace

TEST_F(BalloonTest, AnchorEdgeAndEndFollowTheRoomOnTheMonitor) {
  struct Case {
    POINT at;
    int32_t bw, bh;
    uint8_t code;
    POINT tip;
    int32_t w, h;
    const char* what;
  } cases[] = {
      {{500, 700}, 200, 100, 0x10, {16, 116}, 200, 116, "lower half: above the point"},
      {{1900, 700}, 200, 100, 0x11, {184, 116}, 200, 116, "right edge: anchor at the right end"},
      {{500, 50}, 200, 100, 0x00, {16, 0}, 200, 116, "top edge: below the point"},
      {{1900, 50}, 200, 100, 0x01, {184, 0}, 200, 116, "top right corner"},
      {{960, 50}, 1800, 100, 0x02, {900, 0}, 1800, 116, "wide: centred"},
      {{1500, 50}, 1800, 100, 0x02, {1380, 0}, 1800, 116, "wide, right of centre: shifted onto the monitor"},
      {{200, 50}, 1800, 100, 0x02, {200, 0}, 1800, 116, "wide, left of centre: shifted onto the monitor"},
      {{500, 540}, 200, 700, 0x22, {0, 358}, 212, 700, "too tall: left side"},
      {{1900, 540}, 200, 700, 0x32, {212, 358}, 212, 700, "too tall at the right: right side"},
      {{500, 300}, 200, 900, 0x22, {0, 300}, 212, 900, "too tall near the top: shifted onto the monitor"},
  };
  for (const Case& c : cases) {
    const BalloonPlacement pl = Place(c.at, c.bw, c.bh, balloon);
    EXPECT_EQ(pl.code, c.code) << c.what;
    EXPECT_EQ(pl.tip.x, c.tip.x) << c.what;
    EXPECT_EQ(pl.tip.y, c.tip.y) << c.what;
    EXPECT_EQ(pl.width, c.w) << c.what;
    EXPECT_EQ(pl.height, c.h) << c.what;
  }
  // The body makes room for the anchor before it.
  Place({500, 50}, 200, 100, balloon);
  EXPECT_EQ(body.top, 16);
  EXPECT_EQ(text.top, 28);
  Place({500, 540}, 200, 700, balloon);
  EXPECT_EQ(body.left, 12);
}

TEST_F(BalloonTest, RectangleMetricsPutTheCornerOnThePoint) {
  const BalloonMetrics rect = RectangleDefaultMetrics(96);
  EXPECT_EQ(rect[2], 3);
  EXPECT_EQ(rect[3], 1);
  BalloonPlacement pl = Place({500, 700}, 200, 100, rect);
  EXPECT_EQ(pl.code, 0x10);
  EXPECT_EQ(pl.tip.x, 0);
  EXPECT_EQ(pl.tip.y, 100);
  pl = Place({1900, 700}, 200, 100, rect);
  EXPECT_EQ(pl.code, 0x11);
  EXPECT_EQ(pl.tip.x, 200);
  // Square corners, no anchor.
  const auto region = BuildBalloonRegion(pl, rect);
  ASSERT_TRUE(region);
  EXPECT_EQ(*region, gfx::Region::FromRect(0, 0, 201, 101));
}

TEST_F(BalloonTest, WiderThanItsMonitorIsPlacedOnTheVirtualScreen) {
  monitors->monitors.push_back(KwMonitorInfo{RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1040}, false, u"HDMI-1"});
  const BalloonPlacement pl = Place({1000, 700}, 2500, 100, balloon);
  EXPECT_EQ(pl.code, 0x10);  // against this monitor alone it would be centred
  EXPECT_EQ(pl.tip.x, 16);
}

TEST_F(BalloonTest, RegionIsTheRoundedBodyWithItsAnchor) {
  const BalloonPlacement pl = Place({500, 700}, 200, 100, balloon);
  const auto region = BuildBalloonRegion(pl, balloon);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->Bounds(), (RECT{0, 0, 201, 115}));  // the tip row holds no pixel centre
  EXPECT_FALSE(region->Contains(0, 0));      // rounded corner
  EXPECT_TRUE(region->Contains(8, 8));
  EXPECT_TRUE(region->Contains(100, 50));
  EXPECT_TRUE(region->Contains(18, 103));    // the anchor, based 16 px from the left
  EXPECT_FALSE(region->Contains(14, 103));
  EXPECT_FALSE(region->Contains(40, 103));

  BalloonMetrics noAnchor = balloon;
  noAnchor[4] = 0;
  const auto body = BuildBalloonRegion(pl, noAnchor);
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->Contains(18, 103));
}

TEST_F(BalloonTest, OversizedBalloonsHaveNoRegion) {
  BalloonPlacement pl;
  pl.code = 0x10;
  pl.width = 4001;
  pl.height = 116;
  pl.tip = {16, 116};
  EXPECT_FALSE(BuildBalloonRegion(pl, balloon));
  pl.width = 3000;
  pl.height = 1500;
  EXPECT_FALSE(BuildBalloonRegion(pl, balloon));  // 4.5 million pixels
  pl.width = 1999;
  pl.height = 2000;
  EXPECT_TRUE(BuildBalloonRegion(pl, balloon));
  BalloonMetrics bigAnchor = balloon;
  bigAnchor[4] = 2500;
  bigAnchor[5] = 2000;
  pl = BalloonPlacement{0x10, {16, 2100}, 3000, 2100};
  EXPECT_FALSE(BuildBalloonRegion(pl, bigAnchor));

  const POINT pts[] = {{0, 0}, {9, 4}, {3, 2}};
  EXPECT_EQ(PointsBoxArea(pts, 3), 50.0);
  EXPECT_EQ(PointsBoxArea(pts, 0), 0.0);
}
