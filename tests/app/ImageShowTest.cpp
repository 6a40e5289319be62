#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/shell/ImageShowFrame.h"
#include "app/shell/ImageShowNav.h"
#include "platform/gfx/Bitmap.h"
#include "raster/image/VltImage.h"
#include "support/TestSupport.h"
#include "model/VltLayerTestUtil.h"

namespace {

ImageShowNav Fitted(int w, int h, int cw, int ch) {
  ImageShowNav nav;
  nav.SetPicture(w, h);
  nav.SetClient(cw, ch);
  nav.FitToWindow();
  return nav;
}

// Wheel steps until one changes nothing; the zooms after each step that did.
std::vector<double> WheelUntilStuck(ImageShowNav& nav, int delta) {
  std::vector<double> zooms;
  for (int i = 0; i < 40 && nav.Wheel(delta, 50, 50, 0); ++i) zooms.push_back(nav.Zoom());
  return zooms;
}

}  // namespace

TEST(ImageShowNav, AutomaticWindowSizeKeepsProportionsWithinSizeAndHalfScreen) {
  struct Case {
    int w, h, size, sw, sh, ew, eh;
  } cases[] = {
      {4000, 3000, 370, 1920, 1080, 370, 277},  // landscape photo
      {3000, 4000, 370, 1920, 1080, 277, 370},  // portrait photo
      {100, 50, 370, 1920, 1080, 100, 50},      // small pictures keep their size
      {4000, 3000, 800, 1000, 1200, 500, 375},  // half the screen width limits
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ImageShowAreaSize(c.w, c.h, c.size, c.sw, c.sh, w, h);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
}

TEST(ImageShowNav, WindowsGoToTheCornersInTurn) {
  ImageShowCornerCounter() = 0;
  const ImageShowRect area{100, 50, 1100, 850};
  const int expected[][2] = {{900, 50}, {900, 750}, {100, 750}, {100, 50}, {900, 50}};
  for (const auto& e : expected) {
    int x = 0, y = 0;
    ImageShowCornerPosition(area, 200, 100, ImageShowCornerCounter(), x, y);
    ImageShowCornerCounter() = (ImageShowCornerCounter() + 1) % 4;
    EXPECT_EQ(x, e[0]);
    EXPECT_EQ(y, e[1]);
  }
  ImageShowCornerStepBack();
  EXPECT_EQ(ImageShowCornerCounter(), 0);
  ImageShowCornerStepBack();
  EXPECT_EQ(ImageShowCornerCounter(), 3);
}

TEST(ImageShowNav, FitActualSizeAndPointMapping) {
  // A small picture at 100 % sits in the top-left corner at its own size.
  ImageShowNav small = Fitted(50, 40, 200, 150);
  EXPECT_DOUBLE_EQ(small.Zoom(), 3.75);
  small.ZoomTo(1.0);
  EXPECT_DOUBLE_EQ(small.Zoom(), 1.0);
  EXPECT_EQ(small.Destination().left, 0);
  EXPECT_EQ(small.Destination().top, 0);
  EXPECT_EQ(small.Destination().right, 49);
  EXPECT_EQ(small.Destination().bottom, 39);
  EXPECT_FALSE(small.CanPan());

  // Rows count upward: the client's top shows the picture's top row (the last stored one).
  ImageShowNav nav = Fitted(400, 300, 200, 150);
  EXPECT_DOUBLE_EQ(nav.Zoom(), 0.5);
  double px = 0, py = 0;
  nav.ClientToPicture(0, 0, px, py);
  EXPECT_NEAR(px, 0, 1e-9);
  EXPECT_NEAR(py, 299, 1e-9);
  nav.ClientToPicture(nav.Destination().right, nav.Destination().bottom, px, py);
  EXPECT_NEAR(px, 399, 1e-9);
  EXPECT_NEAR(py, 0, 1e-9);
  int x = 0, y = 0;
  nav.PictureToClient(200, 150, x, y);
  nav.ClientToPicture(x, y, px, py);
  EXPECT_NEAR(px, 200, 2.0);
  EXPECT_NEAR(py, 150, 2.0);
}

TEST(ImageShowNav, WheelStopsAtTheZoomLimitsAndWhenAllShows) {
  ImageShowNav nav = Fitted(400, 300, 200, 150);
  const std::vector<double> in = WheelUntilStuck(nav, 120);
  ASSERT_FALSE(in.empty());
  EXPECT_NEAR(in.back(), ImageShowNav::kMaxZoom, 1e-9);
  for (double z : in) EXPECT_LE(z, ImageShowNav::kMaxZoom + 1e-9);
  EXPECT_FALSE(nav.CanZoomIn());
  // Zooming out ends once the whole picture shows, not below the fitted zoom's half step.
  const std::vector<double> out = WheelUntilStuck(nav, -120);
  ASSERT_FALSE(out.empty());
  EXPECT_FALSE(nav.CanPan());
  EXPECT_GE(out.back(), 0.25 - 1e-9);

  // A huge picture stops zooming out at 0.05 while part of it is still hidden.
  ImageShowNav huge = Fitted(8000, 8000, 100, 100);
  huge.ZoomTo(1.0);
  const std::vector<double> down = WheelUntilStuck(huge, -120);
  ASSERT_FALSE(down.empty());
  EXPECT_NEAR(down.back(), ImageShowNav::kMinZoom, 1e-9);
  for (double z : down) EXPECT_GE(z, ImageShowNav::kMinZoom - 1e-9);
}

TEST(ImageShowNav, WheelKeepsItsRemainderAndStepsOncePerMessage) {
  ImageShowNav nav = Fitted(400, 300, 200, 150);
  EXPECT_FALSE(nav.Wheel(60, 10, 10, 0));
  EXPECT_DOUBLE_EQ(nav.Zoom(), 0.5);
  EXPECT_TRUE(nav.Wheel(60, 10, 10, 0));
  EXPECT_NEAR(nav.Zoom(), 1.0, 1e-9);
  EXPECT_TRUE(nav.Wheel(360, 10, 10, 0));  // three notches, one step
  EXPECT_NEAR(nav.Zoom(), 2.0, 1e-9);
}

TEST(ImageShowNav, CtrlWheelKeepsThePointUnderThePointer) {
  ImageShowNav nav = Fitted(400, 300, 200, 150);
  nav.ZoomTo(2.0);
  double bx = 0, by = 0, ax = 0, ay = 0;
  nav.ClientToPicture(60, 40, bx, by);
  ASSERT_TRUE(nav.Wheel(120, 60, 40, ImageShowNav::kWheelCtrl));
  EXPECT_NEAR(nav.Zoom(), 4.0, 1e-9);
  nav.ClientToPicture(60, 40, ax, ay);
  EXPECT_NEAR(ax, bx, 1.0);
  EXPECT_NEAR(ay, by, 1.0);
  bool move = false;
  ASSERT_TRUE(nav.Wheel(120, 60, 40, ImageShowNav::kWheelShift, &move));
  EXPECT_TRUE(move);
}

TEST(ImageShowNav, DragMovesThePictureWithThePointerAtTheSameZoom) {
  ImageShowNav nav = Fitted(400, 300, 200, 150);
  nav.ZoomTo(2.0);  // 100 x 75 pixels around the middle
  const ImageShowRect before = nav.Source();
  ASSERT_TRUE(nav.DragStart(100, 70));
  nav.DragMove(101, 70);  // below the 2-pixel threshold
  EXPECT_EQ(nav.Source().left, before.left);
  nav.DragMove(120, 90);  // right and down: the view moves left and up in the picture
  EXPECT_NEAR(nav.Source().left, before.left - 10, 1e-9);
  EXPECT_NEAR(nav.Source().top, before.top + 10, 1e-9);
  EXPECT_DOUBLE_EQ(nav.Zoom(), 2.0);
  nav.DragMove(-2000, 2000);  // never past the picture's edges
  EXPECT_NEAR(nav.Source().right, 399, 1e-9);
  EXPECT_NEAR(nav.Source().bottom, 299, 1e-9);  // rows count upward: the picture's top
  nav.DragEnd();
  // A picture that shows whole cannot be dragged.
  ImageShowNav fitted = Fitted(400, 300, 200, 150);
  EXPECT_FALSE(fitted.DragStart(10, 10));
}

// Pictures need the program's registries, as the layer tests set them up.
using ImageShowLoad = layer_test::LayerTest;

TEST_F(ImageShowLoad, ExifOrientationTurnsOnlyJpgFiles) {
  const std::string dir = (trh_test::TestDataDir() / "exif-orient").string() + "/";
  struct Case {
    const char* file;
    int w, h;
  } cases[] = {{"orient6.jpg", 20, 40}, {"orient3.jpg", 40, 20}, {"orient6.jpeg", 40, 20}};
  for (const Case& c : cases) {
    std::unique_ptr<VltImage> image = LoadImageFile(KwUtf8ToUtf16(dir + c.file), nullptr);
    ASSERT_TRUE(image) << c.file;
    EXPECT_EQ(image->GetWidth(), c.w) << c.file;
    EXPECT_EQ(image->GetHeight(), c.h) << c.file;
    EXPECT_EQ(image->GetPathName(), KwUtf8ToUtf16(dir + c.file));
  }
  // Turned right: the stored left half (red) is on top.
  std::unique_ptr<VltImage> turned = LoadImageFile(KwUtf8ToUtf16(dir + "orient6.jpg"), nullptr);
  const gfx::Bitmap bitmap = turned->CreateBitmap();
  const COLORREF top = bitmap.GetPixel(10, 2), bottom = bitmap.GetPixel(10, 37);
  EXPECT_GT(GetRValue(top), 200);
  EXPECT_LT(GetBValue(top), 60);
  EXPECT_GT(GetBValue(bottom), 200);
  EXPECT_LT(GetRValue(bottom), 60);
}

TEST_F(ImageShowLoad, UnreadableFilesGiveNothing) {
  const std::string garbage = ::testing::TempDir() + "not-a-picture.png";
  std::ofstream(garbage) << "no picture here";
  EXPECT_FALSE(LoadImageFile(KwUtf8ToUtf16(garbage), nullptr));
  EXPECT_FALSE(LoadImageFile(u"/nonexistent/picture.jpg", nullptr));
  EXPECT_FALSE(CreateImageShowFrame(nullptr, u"x", nullptr, nullptr));
}
