#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/CMonitors.h"

namespace {

// Puts fake monitors (and a fake screen) in place for a test and the real ones back after.
class MonitorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwUiServices& s = KwGetUiServices();
    m_savedMonitors = std::move(s.monitors);
    m_savedCapture = std::move(s.screenCapture);
    monitors = &KwInstallFake<KwFakeMonitors>(s.monitors);
    capture = &KwInstallFake<KwFakeScreenCapture>(s.screenCapture);
  }
  void TearDown() override {
    KwUiServices& s = KwGetUiServices();
    s.monitors = std::move(m_savedMonitors);
    s.screenCapture = std::move(m_savedCapture);
  }
  // A second 1920 x 1080 monitor right of the first.
  void TwoMonitors() {
    monitors->monitors.push_back(KwMonitorInfo{RECT{1920, 0, 3840, 1080}, RECT{1920, 0, 3840, 1040}, false, u"HDMI-1"});
  }

  KwFakeMonitors* monitors = nullptr;
  KwFakeScreenCapture* capture = nullptr;

 private:
  std::unique_ptr<KwMonitorService> m_savedMonitors;
  std::unique_ptr<KwScreenCapture> m_savedCapture;
};

}  // namespace

TEST_F(MonitorsTest, PlacesARectangleBesideThePointOnItsMonitor) {
  const RECT box{0, 0, 100, 50};
  struct Case {
    POINT at;
    POINT want;
    const char* what;
  } cases[] = {
      {{10, 10}, {10, 10}, "fits right and below"},
      {{1900, 10}, {1800, 10}, "flipped left"},
      {{1900, 1070}, {1800, 1020}, "flipped left and up"},
      {{10, 1070}, {10, 1020}, "flipped up"},
      {{1820, 10}, {1720, 0}, "ends exactly on the right edge: flipped both ways, kept below the top"},
      {{10, 1030}, {0, 980}, "ends exactly on the bottom edge: flipped both ways, kept right of the left"},
      {{-5, 10}, {-5, 10}, "on no monitor: the virtual screen, never moved onto it"},
  };
  for (const Case& c : cases) {
    const POINT got = FitRectToMonitor(c.at, box, nullptr);
    EXPECT_EQ(got, c.want) << c.what << ": " << got.x << "," << got.y;
  }
  const POINT offset{8, 8};
  EXPECT_EQ(FitRectToMonitor(POINT{10, 100}, box, &offset), (POINT{18, 92}));
  EXPECT_EQ(FitRectToMonitor(POINT{1900, 100}, box, &offset), (POINT{1792, 100}));
}

TEST_F(MonitorsTest, TheSecondMonitorHasItsOwnEdges) {
  TwoMonitors();
  const RECT box{0, 0, 100, 50};
  // Right of the first monitor's edge lies the second: no flip at x = 1900.
  EXPECT_EQ(FitRectToMonitor(POINT{1900, 10}, box, nullptr), (POINT{1800, 10}));
  EXPECT_EQ(FitRectToMonitor(POINT{1930, 10}, box, nullptr), (POINT{1930, 10}));
  EXPECT_EQ(FitRectToMonitor(POINT{3830, 10}, box, nullptr), (POINT{3730, 10}));
  RECT v;
  GetVirtualScreenRect(v);
  EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{0, 0, 3839, 1079}));
}

TEST_F(MonitorsTest, ListsAndFindsMonitors) {
  RECT v;
  GetVirtualScreenRect(v);
  EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{0, 0, 1919, 1079}));
  TwoMonitors();
  const CMonitors all;
  ASSERT_EQ(all.GetCount(), 2);
  EXPECT_EQ(all.GetMonitor(-1), nullptr);
  EXPECT_EQ(all.GetMonitor(2), nullptr);
  RECT r;
  all.GetMonitor(1)->GetMonitorRect(r);
  EXPECT_EQ(r.left, 1920);
  KwString name;
  all.GetMonitor(1)->GetDeviceName(name);
  EXPECT_EQ(name, u"HDMI-1");
  EXPECT_TRUE(CMonitor::FromPoint(POINT{2000, 500}) == *all.GetMonitor(1));
  EXPECT_TRUE(CMonitor::FromPoint(POINT{-300, 500}) == *all.GetMonitor(0));  // the nearest
  EXPECT_TRUE(CMonitor::FromPoint(POINT{5000, 5000}) == *all.GetMonitor(1));
  EXPECT_TRUE(CMonitor::FromWindow(RECT{1800, 100, 2400, 500}) == *all.GetMonitor(1));  // most of it
  EXPECT_TRUE(CMonitor::FromWindow(RECT{1000, 100, 2000, 500}) == *all.GetMonitor(0));
  EXPECT_FALSE(CMonitor::FromPoint(POINT{0, 0}) == *all.GetMonitor(1));
  EXPECT_TRUE(CMonitor().IsNull());
  monitors->monitors.clear();
  EXPECT_TRUE(CMonitor::FromPoint(POINT{0, 0}).IsNull());
  EXPECT_EQ(CMonitors().GetCount(), 0);
}

TEST_F(MonitorsTest, AMonitorContextDrawsInScreenCoordinates) {
  TwoMonitors();
  EXPECT_EQ(CMonitor::FromPoint(POINT{2000, 10}).CreateMonitorDC(), nullptr);  // no screen to read
  capture->screen = std::make_shared<gfx::Bitmap>(3840, 1080, gfx::BitmapFormat::Rgb24);
  for (int x = 1920; x < 1940; ++x) capture->screen->SetPixel(x, 3, RGB(0, 0, 255));
  std::unique_ptr<gfx::DC> dc = CMonitor::FromPoint(POINT{2000, 10}).CreateMonitorDC();
  ASSERT_NE(dc, nullptr);
  gfx::Bitmap* picture = dc->SelectedBitmap();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 1920);
  EXPECT_EQ(picture->GetPixel(5, 3), RGB(0, 0, 255));  // the second monitor's pixels
  dc->SelectObject(gfx::Stock::NullPen());
  dc->SelectObject(gfx::Brush::Solid(RGB(255, 0, 0)));
  dc->Rectangle(1925, 10, 1935, 20);
  EXPECT_EQ(picture->GetPixel(8, 15), RGB(255, 0, 0));
  EXPECT_EQ(picture->GetPixel(20, 15), RGB(0, 0, 0));
}
