// The tool feedback overlay on a Cairo picture: frames composed over the snapshot, the
// snapshot given back exactly, and the dotted pen's polylines on the feedback layer.
#include <gtest/gtest.h>

#include "app/tools/TrackOverlay.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "platform/gfx/GdiPlusContext.h"
#include "tests/app/tools/ToolTestSupport.h"

using namespace tool_test;

namespace {

class TrackOverlayTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) return;
    // A map picture with a gradient, so that any shifted or lost pixel shows.
    auto picture = std::make_shared<gfx::Bitmap>(400, 300, gfx::BitmapFormat::Rgb24);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) picture->SetPixel(x, y, RGB(x % 256, y % 256, (x + y) % 256));
    view1.backBuffer = picture;
  }
  static bool SamePixels(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
  }
};

}  // namespace

TEST_F(TrackOverlayTest, FramesComposeOverTheSnapshotAndRestoreGivesItBack) {
  TrackOverlay overlay;
  ASSERT_TRUE(overlay.Open(view1, 1, RGB(255, 0, 0)));
  ASSERT_NE(overlay.Graphics(), nullptr);
  const gfx::GpBrush red = gfx::GpBrush::Solid(0xFFFF0000);
  const gfx::GpBrush blue = gfx::GpBrush::Solid(0xFF0000FF);

  overlay.BeginFrame();
  overlay.Graphics()->SelectBrush(&red);
  overlay.Graphics()->FillRectangle(50, 40, 30, 20);
  overlay.PresentFrame();
  {
    const gfx::Bitmap shown = view1.Shown();
    EXPECT_EQ(shown.GetPixel(60, 50), RGB(255, 0, 0));
    EXPECT_EQ(shown.GetPixel(49, 50), RGB(49, 50, 99)) << "outside the frame: the snapshot";
    EXPECT_EQ(shown.GetPixel(200, 200), RGB(200, 200, 144));
  }

  // The next frame starts clean: the first rectangle is gone.
  overlay.BeginFrame();
  overlay.Graphics()->SelectBrush(&blue);
  overlay.Graphics()->FillRectangle(150, 100, 10, 10);
  overlay.PresentFrame();
  {
    const gfx::Bitmap shown = view1.Shown();
    EXPECT_EQ(shown.GetPixel(60, 50), RGB(60, 50, 110));
    EXPECT_EQ(shown.GetPixel(155, 105), RGB(0, 0, 255));
  }

  overlay.RestoreView();
  EXPECT_EQ(view1.overlay, nullptr);
  EXPECT_TRUE(SamePixels(view1.Shown(), *view1.backBuffer));
  EXPECT_TRUE(SamePixels(*overlay.Snapshot(), *view1.backBuffer));
  overlay.Close();
  EXPECT_FALSE(overlay.IsOpen());
}

TEST_F(TrackOverlayTest, TheDottedPenDrawsOnTheFeedbackLayerAndTwiceErases) {
  TrackOverlay overlay;
  ASSERT_TRUE(overlay.OpenXor(view1, 1, RGB(255, 255, 255)));
  EXPECT_EQ(overlay.Graphics(), nullptr);
  const POINT line[3] = {{10, 10}, {200, 10}, {200, 150}};
  overlay.Polyline(line, 3);
  ASSERT_EQ(view1.feedback.Count(), 1u);
  EXPECT_EQ(view1.feedback.Figures()[0].penStyle, gfx::PS_DOT);
  const gfx::Bitmap shown = view1.Shown();
  int inverted = 0;
  for (int x = 10; x < 200; ++x) inverted += shown.GetPixel(x, 10) == (view1.backBuffer->GetPixel(x, 10) ^ 0xFFFFFF);
  EXPECT_GT(inverted, 40) << "dotted: some pixels of the run";
  EXPECT_LT(inverted, 170) << "dotted: not all of them";
  overlay.Polyline(line, 3);
  EXPECT_TRUE(view1.feedback.Empty());
  overlay.CloseXor();
  overlay.Polyline(line, 3);  // closed: nothing
  EXPECT_TRUE(view1.feedback.Empty());
}

TEST_F(TrackOverlayTest, AViewWithoutPictureCannotBeOpened) {
  view1.backBuffer.reset();
  TrackOverlay overlay;
  EXPECT_FALSE(overlay.Open(view1, 1, 0));
  EXPECT_FALSE(overlay.IsOpen());
  overlay.BeginFrame();  // harmless when closed
  overlay.PresentFrame();
  EXPECT_EQ(view1.overlay, nullptr);
}
