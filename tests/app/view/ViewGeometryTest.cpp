// The view's geometry: history, zoom limits, fitting, the latitude clamp, scales against an
// independent geodesic, and scroll-bar thumb drags.
#include <geodesic.h>

#include <cmath>

#include "model/base/DispModeBlock.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;

namespace {

class ViewGeometryTest : public ViewTest {
 protected:
  _ROTRECT Rect() {
    _ROTRECT r{};
    EXPECT_TRUE(view->GetViewRotRect(r));
    return r;
  }
  // Makes the current layer geographic (projection 1 is Web Mercator).
  void MakeGeographic(int projection) {
    VltLayer& layer = *doc->GetMgr()->GetCurrentLayer();
    CoordInfoData data = layer.Data();
    data.Type = CoordInfoData::kTypeDegrees;
    data.Projection = projection;
    layer.SetCoordParam(data);
    const std::vector<_FPOINT> diagonal = {{139.0, 35.0, 0}, {140.0, 36.0, 0}};
    layer.AddArc(diagonal.data(), 2, -1);
    layer.Recalc();
  }
};

TEST_F(ViewGeometryTest, TheHistoryKeepsTheFortyNewestViews) {
  AddSampleData();
  ShowView();
  // 41 recorded views after the fit: centres 0..40.
  for (int i = 0; i <= 40; ++i) view->SetViewRotRect(_ROTRECT{100.0 + i, 500, 800, 600, 0}, false, 0);
  EXPECT_EQ(view->HistorySize(), CTrHoundView::kHistorySize);
  EXPECT_EQ(view->HistoryCount(), CTrHoundView::kHistorySize);
  EXPECT_DOUBLE_EQ(view->HistoryEntry(0).cx, 101);  // the oldest ones dropped
  EXPECT_DOUBLE_EQ(view->HistoryEntry(39).cx, 140);
  int back = 0;
  while (view->PreviousView()) ++back;
  EXPECT_EQ(back, 39);
  EXPECT_NEAR(Rect().cx, 101, 1e-6);
  EXPECT_FALSE(view->PreviousView());
  int forward = 0;
  while (view->NextView()) {
    ++forward;
    EXPECT_NEAR(Rect().cx, 101.0 + forward, 1e-6);
  }
  EXPECT_EQ(forward, 39);
  EXPECT_FALSE(view->NextView());
  // Navigating never records.
  EXPECT_EQ(view->HistorySize(), CTrHoundView::kHistorySize);

  // Recording after going back drops the views after the current one.
  view->PreviousView();
  view->PreviousView();
  view->SetViewRotRect(_ROTRECT{900, 500, 800, 600, 0}, false, 0);
  EXPECT_EQ(view->HistorySize(), 39);
  EXPECT_EQ(view->HistoryCount(), 39);
  EXPECT_FALSE(view->NextView());
  EXPECT_TRUE(view->PreviousView());
  EXPECT_NEAR(Rect().cx, 138, 1e-6);
}

TEST_F(ViewGeometryTest, ZoomingInStopsAtTheLargestScaleAndAtAMillimetreOnTheGround) {
  AddSampleData();
  ShowView();
  doc->GetMgr()->GetSysEnv()->MaxViewScaleDenomi = 2000;
  int steps = 0;
  while (view->CanZoomIn() && steps < 100) {
    view->ZoomInAtCursor();
    ++steps;
  }
  double scale = 0;
  ASSERT_TRUE(view->GetScale(scale));
  // The last step may pass the limit by less than a step; none starts below it.
  EXPECT_LE(scale, 2000);
  EXPECT_GT(scale, 1000);
  EXPECT_FALSE(view->CanZoomIn());
  EXPECT_LT(steps, 100);

  // Without that limit: 100 pixels must stay at least a millimetre on the ground.
  doc->GetMgr()->GetSysEnv()->MaxViewScaleDenomi = 0;
  while (view->CanZoomIn() && steps < 200) {
    view->ZoomInAtCursor();
    ++steps;
  }
  EXPECT_LT(steps, 200);
  EXPECT_GE(view->PixelsToWorldLength(100, true) * 2, 0.001);

  // In a web-tile mode the tiles' zoom 20 is the end.
  doc->GetMgr()->GetSysEnv()->MaxViewScaleDenomi = 0;
  view->ZoomToRect(_FRECT{0, 0, 2000, 1500}, false);
  ASSERT_TRUE(view->CanZoomIn());
  auto* tiles = dynamic_cast<VltCJBK*>(doc->GetMgr()->GetCJBK());
  ASSERT_NE(tiles, nullptr);
  tiles->tileMode = VltCJBK::kModeXyz;
  tiles->currentLevel = 20;
  EXPECT_FALSE(view->CanZoomIn());
  tiles->currentLevel = 19;
  EXPECT_TRUE(view->CanZoomIn());
  tiles->tileMode = VltCJBK::kModeNone;

  doc->GetMgr()->GetSysEnv()->MinViewScaleDenomi = 50000;
  while (view->CanZoomOut() && steps < 300) {
    view->ZoomOutAtCursor();
    ++steps;
  }
  ASSERT_TRUE(view->GetScale(scale));
  EXPECT_GE(scale, 50000 - 0.001);
  EXPECT_LT(steps, 300);
}

TEST_F(ViewGeometryTest, ZoomingToAPointShowsTheSmallestScalesArea) {
  AddSampleData();
  ShowView();
  const double minScale = doc->GetMgr()->GetSysEnv()->MinScaleDenomi;
  view->ZoomToRect(_FRECT{500, 400, 500, 400}, false);
  double scale = 0;
  ASSERT_TRUE(view->GetScale(scale));
  EXPECT_NEAR(scale, minScale, minScale * 0.01);
  EXPECT_NEAR(Rect().cx, 500, 1e-6);
  EXPECT_NEAR(Rect().cy, 400, 1e-6);
}

TEST_F(ViewGeometryTest, AWebMercatorViewShowsTheWorldOnlyBetween85Degrees) {
  MakeGeographic(1);
  ShowView();
  view->SetViewRotRect(_ROTRECT{0, 60, 360, 100, 0}, false, 0);
  _FRECT device{};
  view->GetDeviceRect(device);
  const _FRECT b = Rect().GetBounds();
  EXPECT_LE(b.maxy, 85 + 1e-9);
  EXPECT_GE(b.miny, -85 - 1e-9);
  EXPECT_GT(device.maxy - device.miny, 0);
  EXPECT_LT(device.maxy - device.miny, 300);  // shrunk vertically
}

TEST_F(ViewGeometryTest, GeographicScalesAgreeWithTheGeodesic) {
  KwWriteProfileInt(u"WebMercator", u"UseWebMercator", 0);
  MakeGeographic(0);
  ShowView();
  geod_geodesic wgs84;
  geod_init(&wgs84, 6378137, 1 / 298.257223563);
  const double dpi = 96;
  for (const _ROTRECT& r : {_ROTRECT{139.7, 35.7, 0.02, 0.015, 0}, _ROTRECT{141.3, 43.0, 0.5, 0.4, 0},
                            _ROTRECT{127.7, 26.2, 0.002, 0.0015, 0}}) {
    double scale = 0;
    ASSERT_TRUE(CTrHoundView::ComputeViewScale(doc->GetMgr()->GetCurrentLayer(), r, _FRECT{0, 0, 400, 300}, 96, scale));
    double metres = 0;
    geod_inverse(&wgs84, r.cy, r.cx - r.width / 2, r.cy, r.cx + r.width / 2, &metres, nullptr, nullptr);
    const double expected = metres / (400 / dpi * 25.4 / 1000);
    EXPECT_NEAR(scale / expected, 1.0, 0.001) << r.cx << "," << r.cy;
  }
}

TEST_F(ViewGeometryTest, AThumbDragDrawsBufferedAndPutsTheModeBack) {
  AddSampleData();
  ShowView();
  uint8_t& indirect = doc->GetMgr()->GetDispMode()->Block()[DispModeBlockAt::IndirectDraw];
  indirect = 0;
  const double before = Rect().cx;
  view->ScrollHorzThumb(5, 10000);
  EXPECT_EQ(indirect, 1);
  view->ScrollHorzThumb(5, 20000);
  EXPECT_EQ(indirect, 1);
  _ROTRECT full{};
  VltMgr::GetFullExtent(doc->GetMgr(), full);
  EXPECT_NEAR(Rect().cx, full.cx + full.width * 0.2, 1e-6);
  EXPECT_NE(Rect().cx, before);
  view->ScrollHorzThumb(8, 0);
  EXPECT_EQ(indirect, 0);
  // Line and page steps move the centre by a tenth and a quarter of the width.
  const _ROTRECT at = Rect();
  view->ScrollVert(1);
  EXPECT_NEAR(Rect().cy, at.cy - at.height * 0.1, at.height * 1e-6);
  view->ScrollHorz(2);
  EXPECT_NEAR(Rect().cx, at.cx - at.width * 0.25, at.width * 1e-6);
}

}  // namespace

namespace {

// The area kept in the settings is the area shown, also after the window changed its size
// (the next start shows it again, and tests read it from outside).
TEST_F(ViewGeometryTest, TheKeptAreaFollowsAResize) {
  AddSampleData();
  ShowView();
  host.size = SIZE{500, 260};
  view->OnSize(500, 260);
  _ROTRECT shown{};
  view->GetViewRotRect(shown);
  EXPECT_DOUBLE_EQ(KwGetProfileDouble(u"App", u"ViewDX", 0), shown.width);
  EXPECT_DOUBLE_EQ(KwGetProfileDouble(u"App", u"ViewDY", 0), shown.height);
  EXPECT_DOUBLE_EQ(KwGetProfileDouble(u"App", u"ViewCX", 0), shown.cx);
}

}  // namespace
