// The image drawer's placement and path choice: which DIBs it accepts, what counts as
// visible, the scale, which drawing path an image takes, and where its pixels land.
#include <cmath>
#include <string>

#include "render/paint/DisplayFilter.h"
#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::Corners;
using image_test::MakeDib;
using image_test::RecordedSurface;
using image_test::SolidDib;
using image_test::TurnedCorners;

class ImageDrawTest : public image_test::ImageTest {};

BITMAPINFOHEADER Header(int32_t w, int32_t h, uint32_t size = 40) {
  BITMAPINFOHEADER b;
  b.biSize = size, b.biWidth = w, b.biHeight = h, b.biBitCount = 24;
  return b;
}

TEST_F(ImageDrawTest, AcceptsDibsFromOneToAMillionPixelsEachWay) {
  struct Case {
    BITMAPINFOHEADER h;
    bool accepted;
  } cases[] = {
      {Header(1, 1), true},         {Header(1000000, 1000000), true}, {Header(0, 10), false},
      {Header(1000001, 1), false},  {Header(10, -10), false},         {Header(10, 1000001), false},
      {Header(10, 10, 108), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDrawableDibHeader(c.h), c.accepted) << c.h.biWidth << " x " << c.h.biHeight << " size " << c.h.biSize;

  RecordedSurface s(200, 200);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 200, 200);
  const auto corners = Corners(0, 0, 200, 1);
  PackedDib topDown = SolidDib(4, 4, 0x0000FF);
  BITMAPINFOHEADER h = DibHeader(topDown);
  h.biHeight = -4;
  KwBinaryWriter w;
  h.Write(w);
  std::copy(w.Buffer().begin(), w.Buffer().end(), topDown.begin());
  paint.DrawDib(&topDown, corners.data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, 0);
  EXPECT_TRUE(s.dc->Calls().empty()) << s.dc->Dump();

  const PackedDib wide = SolidDib(1000000, 1, 0x0000FF);
  paint.DrawDib(&wide, corners.data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, 0);
  EXPECT_EQ(s.At(100, 199), 0x0000FFu) << s.dc->Dump();
}

TEST_F(ImageDrawTest, AnImageTouchingTheClipIsVisibleAndOnePixelFurtherIsNot) {
  RecordedSurface s(1000, 1000);
  VltPaint paint;
  View(paint, *s.dc, nullptr, 1000, 1000);
  ImageSourceRect visible;
  double scale = 0;
  // The clip maps back to image x from 102 on, grown by 2 pixels to 100: the right edge of
  // an image 100 pixels wide just meets it.
  auto touching = Corners(-102, 400, -2, 500);
  EXPECT_EQ(paint.PlaceImageByPoints(touching.data(), _FRECT{0, 0, 100, 100}, visible, &scale, 0), 1);
  EXPECT_DOUBLE_EQ(visible.x0, 100);
  EXPECT_DOUBLE_EQ(visible.x1, 100);
  EXPECT_NEAR(scale, 1, 1e-9);
  auto beyond = Corners(-103, 400, -3, 500);
  EXPECT_EQ(paint.PlaceImageByPoints(beyond.data(), _FRECT{0, 0, 100, 100}, visible, &scale, 0), 0);
  // Enlarging the clip 1.2 times brings it back.
  EXPECT_EQ(paint.PlaceImageByPoints(beyond.data(), _FRECT{0, 0, 100, 100}, visible, &scale, kPlaceGrownClip), 1);

  EXPECT_EQ(paint.PlaceImageByRect(_ROTRECT{-52, 450, 100, 100, 0}, 0, 0, _FRECT{0, 0, 100, 100}, visible, &scale, 0),
            1);
  EXPECT_EQ(paint.PlaceImageByRect(_ROTRECT{-53, 450, 100, 100, 0}, 0, 0, _FRECT{0, 0, 100, 100}, visible, &scale, 0),
            0);
}

TEST_F(ImageDrawTest, CoincidentCornersPlaceNothingAndTheScaleIsDevicePixelsPerImagePixel) {
  RecordedSurface s(1000, 1000);
  VltPaint paint;
  View(paint, *s.dc, nullptr, 1000, 1000);
  ImageSourceRect visible;
  double scale = -1;
  const _FPOINT same[4] = {{500, 500}, {500, 500}, {500, 500}, {500, 500}};
  EXPECT_EQ(paint.PlaceImageByPoints(same, _FRECT{0, 0, 100, 100}, visible, &scale, 0), 0);
  const PackedDib dib = SolidDib(100, 100, 0);
  paint.DrawDib(&dib, same, 0xFFFFFF, nullptr, 0, 0, 0, 255, kDrawDibOutline);
  EXPECT_TRUE(s.dc->Calls().empty());

  EXPECT_EQ(
      paint.PlaceImageByRect(_ROTRECT{500, 500, 500, 300, 0}, 0, 0.3, _FRECT{0, 0, 1000, 1000}, visible, &scale, 0), 1);
  EXPECT_NEAR(scale, 0.5, 1e-9);
  const auto corners = Corners(100, 100, 600, 400);
  EXPECT_EQ(paint.PlaceImageByPoints(corners.data(), _FRECT{0, 0, 1000, 600}, visible, &scale, 0), 1);
  EXPECT_NEAR(scale, 0.5, 1e-9);
}

// The path an image takes, told by the calls it makes: the anti-aliased context logs as "gp".
TEST_F(ImageDrawTest, ThePathFollowsScaleRotationTransparencyAndMode) {
  struct Case {
    const char* name;
    double scale, radians;
    int32_t mode, transparency;
    uint8_t alpha;
    bool gdiPlus;
    const char* expect;  // text the anti-aliased call carries
  } cases[] = {
      {"magnified opaque", 3, 0, 0, 0, 255, false, ""},
      {"magnified alpha 128", 3, 0, 1, 0, 128, true, "interp=5"},
      {"magnified alpha 255", 3, 0, 1, 0, 255, false, ""},
      {"reduced opaque", 0.5, 0, 0, 0, 255, true, "interp=3"},
      {"rotated tolerant key", 1, 0.5, 0, kTransparencyTolerant | 3, 255, true, "remap=FF00FF00>00000000"},
      {"unrotated tolerant key", 1, 0, 0, kTransparencyTolerant | 3, 255, false, ""},
      {"1.0005 counts as 1", 1.0005, 0, 0, 0, 255, true, "-> (0,0,101,101)"},
      {"1.002 is magnified", 1.002, 0, 0, 0, 255, false, ""},
  };
  const PackedDib dib = MakeDib(100, 100, [](int x, int y) { return (x + y) % 2 ? 0x00FF00u : 0x0000FFu; });
  for (const Case& c : cases) {
    RecordedSurface s(600, 600);
    VltPaint paint;
    View(paint, *s.dc, s.gdip.get(), 600, 600);
    const double side = 100 * c.scale;
    const auto corners =
        c.radians ? TurnedCorners(300, 300, side, side, c.radians) : Corners(20, 580 - side, 20 + side, 580);
    paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, c.transparency, 0x00FF00, c.mode, c.alpha, 0);
    const auto gp = CallsOf(*s.dc, "gp", "DrawDib");
    EXPECT_EQ(!gp.empty(), c.gdiPlus) << c.name << "\n" << s.dc->Dump();
    if (c.gdiPlus && !gp.empty()) {
      EXPECT_NE(gp[0].Line().find(c.expect), std::string::npos) << c.name << ": " << gp[0].Line();
    } else {
      EXPECT_FALSE(s.dc->Calls().empty()) << c.name << " drew nothing";
    }
  }
}

TEST_F(ImageDrawTest, WithoutTheAntiAliasedContextImagesGoToTheDeviceContext) {
  // Magnified and turned; every pixel probed lands where the placement puts it. Without
  // parameter 31 magnified opaque images are not left to the device context.
  const PackedDib dib = MakeDib(
      4, 4, [](int x, int y) { return y < 2 ? (x < 2 ? 0x0000FFu : 0x00FF00u) : (x < 2 ? 0xFF0000u : 0x000000u); });
  struct Case {
    const char* name;
    bool gdiPlus;
    double radians;
  } cases[] = {{"device context", false, 0},
               {"anti-aliased", true, 0},
               {"turned by world transform", false, 0.3},
               {"turned anti-aliased", true, 0.3}};
  for (const Case& c : cases) {
    KwGdiLib::GetInstance()->SetParam(31, c.gdiPlus ? 0 : 1);
    RecordedSurface s(200, 200, c.gdiPlus);
    VltPaint paint;
    View(paint, *s.dc, s.gdip.get(), 200, 200);
    const auto corners = TurnedCorners(100, 100, 80, 80, c.radians);
    paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, 0);
    // The centres of the four quadrants of the image, turned with it (device y down).
    auto probe = [&](double u, double v) {
      const double x = u * std::cos(c.radians) + v * std::sin(c.radians);
      const double y = -u * std::sin(c.radians) + v * std::cos(c.radians);
      return s.At(int(std::lround(100 + x)), int(std::lround(100 + y)));
    };
    EXPECT_EQ(probe(-20, -20), 0x0000FFu) << c.name;
    EXPECT_EQ(probe(20, -20), 0x00FF00u) << c.name;
    EXPECT_EQ(probe(-20, 20), 0xFF0000u) << c.name;
    EXPECT_EQ(probe(20, 20), 0x000000u) << c.name;
    EXPECT_EQ(s.At(5, 5), 0xFFFFFFu) << c.name;
    EXPECT_EQ(!CallsOf(*s.dc, "gp", "DrawDib").empty(), c.gdiPlus) << c.name;
  }
}

// Magnified tiles go to the device context; each ends a pixel before the rounded corner
// where the next begins, so neighbours neither leave a gap nor overlap.
TEST_F(ImageDrawTest, AdjacentMagnifiedTilesMeetWithoutAGapOrAnOverlap) {
  RecordedSurface s(400, 100);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 400, 100);
  const double step = 27.37;  // 10 pixels a tile, 2.737 device pixels each
  for (int i = 0; i < 12; ++i) {
    const PackedDib tile = SolidDib(10, 10, i % 2 ? 0x0000FFu : 0x00FF00u);
    paint.DrawDib(&tile, Corners(10 + i * step, 40, 10 + (i + 1) * step, 40 + step).data(), 0xFFFFFF, nullptr, 0, 0, 0,
                  255, 0);
  }
  EXPECT_TRUE(CallsOf(*s.dc, "gp", "DrawDib").empty());
  for (int i = 0; i < 12; ++i) {
    const int first = KwRound(10 + i * step), next = KwRound(10 + (i + 1) * step);
    for (int x = first; x < next; ++x)
      EXPECT_EQ(s.At(x, 50), i % 2 ? 0x0000FFu : 0x00FF00u) << "tile " << i << " x " << x;
  }
  EXPECT_EQ(s.At(9, 50), 0xFFFFFFu);
  EXPECT_EQ(s.At(KwRound(10 + 12 * step), 50), 0xFFFFFFu);
}

TEST_F(ImageDrawTest, TransparentColoursAreLeftOutOnEveryPath) {
  const PackedDib dib = MakeDib(10, 10, [](int x, int) { return x < 5 ? 0x00FF00u : 0x0000FFu; });
  for (double radians : {0.0, 0.4}) {
    for (bool gdiPlus : {false, true}) {
      RecordedSurface s(100, 100, gdiPlus);
      s.bitmap->Fill(0x808080);
      VltPaint paint;
      View(paint, *s.dc, s.gdip.get(), 100, 100);
      const auto corners = TurnedCorners(50, 50, 60, 60, radians);
      paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 1, 0x00FF00, 0, 255, 0);
      const double u = -15, v = 0, x = u * std::cos(radians), y = -u * std::sin(radians);
      EXPECT_EQ(s.At(int(std::lround(50 + x)), int(std::lround(50 + y + v))), 0x808080u)
          << "key, radians " << radians << " gdi+ " << gdiPlus;
      EXPECT_EQ(s.At(int(std::lround(50 - x)), int(std::lround(50 - y))), 0x0000FFu)
          << "image, radians " << radians << " gdi+ " << gdiPlus;
    }
  }
}

TEST_F(ImageDrawTest, TheOutlineIsDrawnOnlyAroundAVisibleImage) {
  const PackedDib dib = SolidDib(10, 10, 0x0000FF);
  RecordedSurface s(100, 100);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 100, 100);
  const auto outside = Corners(200, 200, 300, 300);
  paint.DrawDib(&dib, outside.data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, kDrawDibOutline);
  EXPECT_TRUE(s.dc->Calls("Polyline").empty());
  const auto inside = Corners(10, 10, 60, 60);
  paint.DrawDib(&dib, inside.data(), 0xFFFFFF, nullptr, 0, 0, 0, 255, kDrawDibOutline);
  const auto lines = s.dc->Calls("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args, "(10,90) (10,40) (60,40) (60,90) (10,90)");
  EXPECT_EQ(lines[0].snapshot.pen.Log().width, 3);
  EXPECT_EQ(lines[0].snapshot.pen.Log().brush.color, 0xFF00FFu);
  // The pen it selected is deselected again.
  EXPECT_EQ(s.dc->GetPen().Log().width, gfx::Stock::BlackPen().Log().width);
}

TEST_F(ImageDrawTest, TheColourFilterCanHideAnImage) {
  RecordedSurface s(100, 100);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 100, 100);
  auto filter = std::make_shared<DisplayFilter>();
  filter->AddColor(DisplayFilter::kColor, 0x111111, 0x222222);
  filter->SetMode(1);  // colours not listed are hidden
  paint.SetDisplayFilter(filter);
  const auto corners = Corners(10, 10, 60, 60);
  const PackedDib dib = SolidDib(10, 10, 0x0000FF);
  paint.DrawDib(&dib, corners.data(), 0x123456, nullptr, 0, 0, 0, 255, kDrawDibOutline);
  EXPECT_TRUE(s.dc->Calls().empty()) << s.dc->Dump();
}

}  // namespace
