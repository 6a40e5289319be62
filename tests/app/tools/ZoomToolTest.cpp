// The zoom, centring and panning tool on the fake view: view 1 is 400 x 300 pixels showing
// world (200, 150) at its centre, one unit per pixel, y up.
#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/VltTrackZoom.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/render/VltDispMode.h"
#include "platform/gfx/Bitmap.h"
#include "tests/app/tools/ToolTestSupport.h"
#include "ui/base/KwResourceImages.h"

using namespace tool_test;

namespace {

class ZoomToolTest : public ToolTest {
 protected:
  VltTrackZoom* Start(int32_t mode, std::vector<KwString> args = {}) {
    auto* tool = new VltTrackZoom();
    tool->mode = mode;
    KwTrack::SetArgs(tool, args);
    if (KwTrack::Activate(tool) != 1) {
      delete tool;
      return nullptr;
    }
    tool->Begin();
    return tool;
  }
  // A press at a and a release at b (world points of the view as it is before the press), each
  // event's point taken from its pixel with the view as it is then, as a window delivers them.
  static void Drag(VltTrackZoom* tool, VltTrackView& v, _FPOINT a, _FPOINT b) {
    _FPOINT da, db;
    v.WorldToDevice(a, da);
    v.WorldToDevice(b, db);
    auto at = [&v](const _FPOINT& device) {
      _FPOINT w;
      v.DeviceToWorld(device, w);
      return w;
    };
    tool->DispatchLButtonDown(v, MK_LBUTTON, at(da));
    tool->DispatchMouseMove(v, MK_LBUTTON, at(db));
    tool->DispatchLButtonUp(v, 0, at(db));
  }
  bool Active(VltTrack* tool) { return VltTrack::GetActive() == tool; }
};

TEST_F(ZoomToolTest, ZoomInByClickOrBox) {
  struct Case {
    const char* name;
    _FPOINT a, b;
    _ROTRECT expected;
    double scale;
  };
  // The default zoom step is 2; a drag under 4 pixels in either direction is a click about the
  // midpoint; a larger one shows its box, widened to the view's 4:3 aspect.
  const Case cases[] = {
      {"click", {100, 100}, {100, 100}, {100, 100, 200, 150, 0}, 1250},
      {"3 x 3 drag", {100, 100}, {103, 103}, {101.5, 101.5, 200, 150, 0}, 1250},
      {"100 x 3 drag", {100, 100}, {200, 103}, {150, 101.5, 200, 150, 0}, 1250},
      {"4 x 4 drag", {100, 100}, {104, 104}, {102, 102, 16 / 3.0, 4, 0}, 2500},
      {"box", {50, 50}, {150, 125}, {100, 87.5, 100, 75, 0}, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view1.Show(_FPOINT(200, 150), 1);
    view1.scale = 2500;
    VltTrackZoom* tool = Start(0);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCursor(), 9301u);
    Drag(tool, view1, c.a, c.b);
    EXPECT_NEAR(view1.rot.cx, c.expected.cx, 1e-9);
    EXPECT_NEAR(view1.rot.cy, c.expected.cy, 1e-9);
    EXPECT_NEAR(view1.rot.width, c.expected.width, 1e-9);
    EXPECT_NEAR(view1.rot.height, c.expected.height, 1e-9);
    EXPECT_EQ(view1.scale, c.scale);
    EXPECT_FALSE(Active(tool)) << "one-shot";
    EXPECT_EQ(desktop.capture, nullptr);
    KwTrack::DeleteRetired();
  }
}

TEST_F(ZoomToolTest, ZoomStepSettingAndRefusedRectangles) {
  KwWriteProfileString(u"SystemEnvMgr", u"ZoomStep", u"4");
  VltTrackZoom* tool = Start(0);
  Drag(tool, view1, {200, 150}, {200, 150});
  EXPECT_NEAR(view1.rot.width, 100, 1e-9);
  EXPECT_EQ(view1.scale, 625);
  // A step of 1 or less would not zoom: 2 is used.
  KwWriteProfileString(u"SystemEnvMgr", u"ZoomStep", u"1");
  view1.Show(_FPOINT(200, 150), 1);
  tool = Start(0);
  Drag(tool, view1, {200, 150}, {200, 150});
  EXPECT_NEAR(view1.rot.width, 200, 1e-9);
  // A rectangle the view refuses changes nothing, not even the scale.
  view1.Show(_FPOINT(200, 150), 1);
  view1.refuseRect = true;
  view1.log.clear();
  tool = Start(0);
  Drag(tool, view1, {50, 50}, {150, 125});
  EXPECT_NEAR(view1.rot.width, 400, 1e-9);
  EXPECT_EQ(std::count(view1.log.begin(), view1.log.end(), "set scale"), 0);
}

TEST_F(ZoomToolTest, RepeatKeepsZoomingUntilEscape) {
  VltTrackZoom* tool = Start(0, {u"repeat"});
  Drag(tool, view1, {200, 150}, {200, 150});
  Drag(tool, view1, {200, 150}, {200, 150});
  EXPECT_NEAR(view1.rot.width, 100, 1e-9);
  EXPECT_TRUE(Active(tool));
  EXPECT_EQ(tool->state, 0);
  EXPECT_EQ(desktop.capture, nullptr);
  tool->OnEscape();
  EXPECT_FALSE(Active(tool));
}

TEST_F(ZoomToolTest, ZoomOutAboutTheClickedPoint) {
  VltTrackZoom* tool = Start(1);
  EXPECT_EQ(tool->GetCursor(), 9302u);
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {300, 200});
  EXPECT_NEAR(view1.rot.cx, 300, 1e-9);
  EXPECT_NEAR(view1.rot.cy, 200, 1e-9);
  EXPECT_NEAR(view1.rot.width, 1000, 1e-9);
  EXPECT_NEAR(view1.rot.height, 750, 1e-9);
  EXPECT_FALSE(Active(tool));
  // Started with a point (the view's Ctrl + right button), it zooms out at once.
  view1.Show(_FPOINT(200, 150), 1);
  Start(1, {u"100", u"50"});
  EXPECT_NEAR(view1.rot.width, 1000, 1e-9);
}

TEST_F(ZoomToolTest, PanByDragMovesTheWorldPointUnderTheRelease) {
  struct Case {
    int32_t mode;
    _FPOINT a, b, centre;
  };
  const Case cases[] = {
      {3, {100, 100}, {200, 100}, {100, 150}},  // 100 pixels right: the map follows the pointer
      {3, {100, 100}, {103, 103}, {200, 150}},  // under 4 pixels both ways: no move at the release
      {3, {100, 100}, {100, 60}, {200, 190}},
      {5, {100, 100}, {200, 100}, {100, 150}},
      {5, {100, 100}, {102, 102}, {198, 148}},  // live: the view follows every move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.b.x << "," << c.b.y);
    view1.Show(_FPOINT(200, 150), 1);
    VltTrackZoom* tool = Start(c.mode);
    EXPECT_EQ(tool->GetCursor(), IDC_SIZEALL);
    Drag(tool, view1, c.a, c.b);
    EXPECT_NEAR(view1.rot.cx, c.centre.x, 1e-6);
    EXPECT_NEAR(view1.rot.cy, c.centre.y, 1e-6);
    EXPECT_FALSE(Active(tool));
    EXPECT_EQ(view1.overlay, nullptr);
    KwTrack::DeleteRetired();
  }
}

TEST_F(ZoomToolTest, DraggedPictureShowsWhiteWhereTheMapWasUncovered) {
  auto buffer = std::make_shared<gfx::Bitmap>(400, 300, gfx::BitmapFormat::Rgb24);
  buffer->Fill(RGB(0, 0, 255));
  view1.backBuffer = buffer;
  VltTrackZoom* tool = Start(3);
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {100, 100});
  tool->DispatchMouseMove(view1, MK_LBUTTON, {150, 100});  // 50 pixels right
  ASSERT_NE(view1.overlay, nullptr);
  EXPECT_EQ(view1.overlay->GetPixel(10, 150), RGB(255, 255, 255));
  EXPECT_EQ(view1.overlay->GetPixel(60, 150), RGB(0, 0, 255));
  // Escape puts the map back where it was.
  tool->OnEscape();
  EXPECT_EQ(view1.overlay, nullptr);
  EXPECT_NEAR(view1.rot.cx, 200, 1e-9);
  EXPECT_FALSE(Active(tool));
}

TEST_F(ZoomToolTest, LivePanSwitchesBatchDrawingOnlyWhileActive) {
  VltDispMode mode;
  mode.Block()[DispModeBlockAt::IndirectDraw] = 0;
  view1.dispMode = &mode;
  VltTrackZoom* tool = Start(5);
  EXPECT_EQ(mode.Block()[DispModeBlockAt::IndirectDraw], 1);
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {100, 100});
  tool->DispatchMouseMove(view1, MK_LBUTTON, {130, 100});
  // The view already moved with the pointer, so the start point is under it again.
  EXPECT_NEAR(view1.rot.cx, 170, 1e-6);
  tool->DispatchMouseMove(view1, MK_LBUTTON, {110, 100});
  EXPECT_NEAR(view1.rot.cx, 160, 1e-6);
  tool->DispatchLButtonUp(view1, 0, {100, 100});
  EXPECT_FALSE(Active(tool));
  EXPECT_EQ(mode.Block()[DispModeBlockAt::IndirectDraw], 0);
  view1.dispMode = nullptr;
}

TEST_F(ZoomToolTest, CentringOnceOrUntilEscape) {
  VltTrackZoom* tool = Start(2, {u"One"});
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {120, 80});
  EXPECT_NEAR(view1.rot.cx, 120, 1e-9);
  EXPECT_NEAR(view1.rot.cy, 80, 1e-9);
  EXPECT_FALSE(Active(tool));
  // The pointer follows the centred point.
  ASSERT_FALSE(desktop.warps.empty());
  EXPECT_EQ(desktop.warps.back().x, 200);
  EXPECT_EQ(desktop.warps.back().y, 150);

  tool = Start(2);
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {150, 80});
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {160, 80});
  EXPECT_NEAR(view1.rot.cx, 160, 1e-9);
  EXPECT_TRUE(Active(tool));
  tool->DispatchRButtonUp(view1, 0, {160, 80});
  EXPECT_FALSE(Active(tool));
}

TEST_F(ZoomToolTest, PlacingThePreparedRectangle) {
  VltTrackZoom* tool = Start(4);
  EXPECT_EQ(tool->GetCursor(), IDC_ARROW);
  tool->prepared.width = 80;
  tool->prepared.height = 60;
  tool->DispatchLButtonDown(view1, MK_LBUTTON, {50, 60});
  EXPECT_NEAR(view1.rot.cx, 50, 1e-9);
  EXPECT_NEAR(view1.rot.width, 80, 1e-9);
  EXPECT_FALSE(Active(tool));
}

// A level-0 tool that keeps a count of its clicks: the measuring tool's stand-in.
class CountingTool : public VltTrack {
 public:
  void OnLButtonDown(VltTrackView&, uint32_t, const _FPOINT&) override { ++clicks; }
  int clicks = 0;
};

TEST_F(ZoomToolTest, StackedOverAMeasurementWhichGoesOnAfterwards) {
  auto* measure = new CountingTool();
  ASSERT_EQ(KwTrack::Activate(measure), 1);
  measure->Begin();
  measure->DispatchLButtonDown(view1, MK_LBUTTON, {10, 10});
  VltTrackZoom* zoom = Start(0);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->next, measure);
  Drag(zoom, view1, {200, 150}, {200, 150});
  EXPECT_EQ(VltTrack::GetActive(), measure);
  measure->DispatchLButtonDown(view1, MK_LBUTTON, {20, 20});
  EXPECT_EQ(measure->clicks, 2);
}

TEST_F(ZoomToolTest, StartedWithTwoPointsZoomsToTheirBox) {
  // Plane rectangular texts name X (north) first: the box runs from (50, 50) to (125, 150).
  VltTrackZoom* tool = Start(0, {u"50", u"50", u"150", u"125"});
  EXPECT_NEAR(view1.rot.cx, 87.5, 1e-9);
  EXPECT_NEAR(view1.rot.cy, 100, 1e-9);
  EXPECT_NEAR(view1.rot.height, 100, 1e-9);
  EXPECT_FALSE(Active(tool));
}

}  // namespace

#include "graphics/image/KwImageCodecs.h"
#include "online/tiles/VltCJBK.h"
#include "raster/image/VltImage.h"

namespace {

TEST_F(ZoomToolTest, CopyRangeChecksItsSizeAndSavesAPictureOfTheRange) {
  // A click is a range too small to copy; Cancel in the dialog does nothing.
  VltTrackZoom* tool = Start(10);
  EXPECT_EQ(services->status.back(), u"コピー領域指定　左（始点位置）　右（終了）");
  Drag(tool, view1, {100, 100}, {100, 100});
  EXPECT_EQ(services->copyDialogs, 1);
  ASSERT_EQ(services->boxes.size(), 1u);
  EXPECT_EQ(services->boxes[0], u"指定範囲が小さすぎます");
  EXPECT_FALSE(Active(tool));
  services->copyDialogAnswer = false;
  tool = Start(10);
  Drag(tool, view1, {100, 100}, {200, 160});
  EXPECT_EQ(services->boxes.size(), 1u);
  EXPECT_TRUE(services->savedImages.empty());

  // A 100 x 60 pixel range becomes a picture of that size whose frame is the range.
  services->copyDialogAnswer = true;
  int32_t width = 0, height = 0;
  _FPOINT corners[4];
  services->onSaveImage = [&](VltImage& image) {
    width = image.GetWidth();
    height = image.GetHeight();
    image.GetCorners(corners);
  };
  tool = Start(10);
  Drag(tool, view1, {100, 100}, {200, 160});
  ASSERT_EQ(services->savedImages.size(), 1u);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 60);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const _FPOINT& c : corners)
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
  EXPECT_NEAR(minX, 100, 1e-6);
  EXPECT_NEAR(maxX, 200, 1e-6);
  EXPECT_NEAR(minY, 100, 1e-6);
  EXPECT_NEAR(maxY, 160, 1e-6);

  // A picture past the image pixel limit is refused before anything is made.
  const uint64_t limit = KwImagePixelLimit();
  KwImageSetPixelLimit(1000);
  tool = Start(10);
  Drag(tool, view1, {100, 100}, {200, 160});
  KwImageSetPixelLimit(limit);
  EXPECT_EQ(services->boxes.back(), u"メモリ不足で処理できません");
  EXPECT_EQ(services->savedImages.size(), 1u);
}

TEST_F(ZoomToolTest, EnterTakesTheWholeViewAsTheExportRange) {
  VltTrackZoom* tool = Start(12);
  tool->OnEnterKey(nullptr, 7, 7);
  ASSERT_EQ(services->exported.size(), 1u);
  EXPECT_NEAR(services->exported[0].minx, 0, 1e-9);
  EXPECT_NEAR(services->exported[0].maxx, 400, 1e-9);
  EXPECT_NEAR(services->exported[0].miny, 0, 1e-9);
  EXPECT_NEAR(services->exported[0].maxy, 300, 1e-9);
  EXPECT_FALSE(Active(tool));
}

// The copy range fitted to the web tiles: grid tiles set the range's density to a tile step,
// chosen from the pixel width reduced to the tile resolution; XYZ tiles above zoom 4 set the
// picture's pixels to the tiles' density, at zoom 4 or below nothing changes.
TEST(CopyTileFit, GridTilesFollowTheTileResolutionSetting) {
  VltCJBK background;
  auto stepOf = [&](int32_t screenDpi) {
    VltCopyTileFit fit;
    fit.tileMode = 0;
    fit.screenDpi = screenDpi;
    fit.tileDpi = 150;
    _ROTRECT range{139.7, 35.68, 0.1, 0.075, 0};
    int32_t width = 800, height = 700, zoom = 0;
    FitCopyRangeToTiles(background, fit, range, width, height, &zoom);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(zoom, -1);
    return range.width / width * 3600 * 300;  // arc-seconds per tile
  };
  // 800 pixels over 0.1 degree picks 120" tiles at 96 dpi; 192 dpi counts only 625 pixels.
  EXPECT_NEAR(stepOf(96), 120, 1e-6);
  EXPECT_NEAR(stepOf(192), 240, 1e-6);
}

TEST(CopyTileFit, XyzTilesAboveZoomFourSetThePixelSize) {
  VltCJBK background;
  VltCopyTileFit fit;
  fit.tileMode = 10;
  fit.viewWidth = 1000;
  // A whole-world view: zoom 4 or less keeps the picture's size.
  fit.view = _ROTRECT{0, 0, 360, 170, 0};
  _ROTRECT range{139.7, 35.68, 0.1, 0.08, 0};
  int32_t width = 321, height = 123, zoom = 0;
  FitCopyRangeToTiles(background, fit, range, width, height, &zoom);
  EXPECT_LE(zoom, 4);
  EXPECT_EQ(width, 321);
  EXPECT_EQ(height, 123);
  // A city view: the picture takes the tiles' density at the chosen zoom.
  fit.view = _ROTRECT{139.7, 35.68, 0.2, 0.15, 0};
  FitCopyRangeToTiles(background, fit, range, width, height, &zoom);
  ASSERT_GT(zoom, 4);
  EXPECT_NEAR(width, 0.1 / 360 * 256 * std::pow(2.0, zoom), 1.0);
}

}  // namespace
