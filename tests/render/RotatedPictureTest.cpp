// Pictures placed by a world rectangle and turned about their centre.
#include <cmath>
#include <string>

#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::MakeDib;
using image_test::RecordedSurface;
using image_test::SolidDib;

class RotatedPictureTest : public image_test::ImageTest {};

constexpr double kPi = 3.14159265358979323846;

// Quadrants: blue top left, green top right, red bottom left, black bottom right.
PackedDib Quadrants() {
  return MakeDib(
      4, 4, [](int x, int y) { return y < 2 ? (x < 2 ? 0xFF0000u : 0x00FF00u) : (x < 2 ? 0x0000FFu : 0x000000u); });
}

// The colour at offset (u, v) from the device centre (100, 100) of a picture turned
// counter-clockwise by `radians` on the screen.
COLORREF Probe(const RecordedSurface& s, double u, double v, double radians) {
  const double x = u * std::cos(radians) + v * std::sin(radians), y = -u * std::sin(radians) + v * std::cos(radians);
  return s.At(int(std::lround(100 + x)), int(std::lround(100 + y)));
}

void ExpectQuadrants(const RecordedSurface& s, double radians, const std::string& what) {
  EXPECT_EQ(Probe(s, -20, -20, radians), 0xFF0000u) << what;
  EXPECT_EQ(Probe(s, 20, -20, radians), 0x00FF00u) << what;
  EXPECT_EQ(Probe(s, -20, 20, radians), 0x0000FFu) << what;
  EXPECT_EQ(Probe(s, 20, 20, radians), 0x000000u) << what;
  EXPECT_EQ(s.At(3, 3), 0xFFFFFFu) << what;
}

TEST_F(RotatedPictureTest, TheCornersLandWhereTheTurnPutsThem) {
  const PackedDib dib = Quadrants();
  const double angle = kPi / 6;
  for (bool gdiPlus : {false, true}) {
    KwGdiLib::GetInstance()->SetParam(31, gdiPlus ? 0 : 1);
    RecordedSurface s(200, 200, gdiPlus);
    VltPaint paint;
    View(paint, *s.dc, s.gdip.get(), 200, 200);
    paint.DrawDibRotated(&dib, _ROTRECT{100, 100, 80, 80, 0}, 0xFFFFFF, nullptr, 0, 0, 0, 255, 0, angle, 0);
    ExpectQuadrants(s, angle, gdiPlus ? "anti-aliased" : "world transform");
    EXPECT_EQ(CallsOf(*s.dc, "gp", "DrawDib").empty(), !gdiPlus);

    // The placement maps the image's top-left corner to the turned corner of the rectangle.
    ImageSourceRect visible;
    double scale = 0;
    EXPECT_EQ(paint.PlaceImageByRect(_ROTRECT{100, 100, 80, 80, 0}, 0, angle, _FRECT{0, 0, 4, 4}, visible, &scale, 0),
              1);
    EXPECT_NEAR(scale, 20, 1e-9);
  }
}

TEST_F(RotatedPictureTest, AScreenRelativePictureStaysUprightWhenTheViewTurns) {
  const PackedDib dib = Quadrants();
  for (int32_t screenRelative : {1, 0}) {
    RecordedSurface s(200, 200, false);
    VltPaint paint;
    View(paint, *s.dc, nullptr, 200, 200, kPi / 2);
    paint.DrawDibRotated(&dib, _ROTRECT{100, 100, 80, 80, 0}, 0xFFFFFF, nullptr, 0, 0, 0, 255, screenRelative, 0, 0);
    if (screenRelative) {
      ExpectQuadrants(s, 0, "screen relative");
    } else {
      // Turned a quarter with the map: the top-left quadrant is no longer at the top left.
      EXPECT_NE(Probe(s, -20, -20, 0), 0xFF0000u);
      EXPECT_EQ(Probe(s, -20, -20, 0) | Probe(s, 20, -20, 0) | Probe(s, -20, 20, 0) | Probe(s, 20, 20, 0), 0xFFFFFFu)
          << "all four colours still show";
    }
  }
}

// Mode 1 with alpha 255 and a transparent colour, magnified and turned, parameter 31 on:
// the first anti-aliased attempt is skipped, and the world-transform path hands the image
// to the anti-aliased context under its device-resolution transform, nearest pixel, exact key.
TEST_F(RotatedPictureTest, AKeyedMagnifiedPictureIsDrawnInsideTheWorldTransformPath) {
  const PackedDib dib = MakeDib(4, 4, [](int x, int) { return x < 2 ? 0x00FF00u : 0x0000FFu; });
  RecordedSurface s(200, 200);
  s.bitmap->Fill(0x808080);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 200, 200);
  paint.DrawDibRotated(&dib, _ROTRECT{100, 100, 80, 80, 0}, 0xFFFFFF, nullptr, 1, 0x00FF00, 1, 255, 0, 0.5, 0);
  const auto gp = CallsOf(*s.dc, "gp", "DrawDib");
  ASSERT_EQ(gp.size(), 1u) << s.dc->Dump();
  EXPECT_NE(gp[0].Line().find("remap=FF00FF00>00000000"), std::string::npos) << gp[0].Line();
  EXPECT_NE(gp[0].Line().find("interp=5"), std::string::npos) << gp[0].Line();
  // The transform turns only: its linear part is a rotation, not a scaling by 20.
  EXPECT_NE(gp[0].Line().find("xform=0.877583,-0.479426,0.479426,0.877583"), std::string::npos) << gp[0].Line();
  EXPECT_EQ(Probe(s, -20, 0, 0.5), 0x808080u);
  EXPECT_EQ(Probe(s, 20, 0, 0.5), 0x0000FFu);
}

TEST_F(RotatedPictureTest, NearlyOneToOneIsNotSnappedAndAnEmptyRectangleDrawsNothing) {
  const PackedDib dib = SolidDib(100, 100, 0x0000FF);
  RecordedSurface s(300, 300);
  VltPaint paint;
  View(paint, *s.dc, s.gdip.get(), 300, 300);
  // 1.0005 stays magnified: an opaque magnified picture goes to the device context.
  paint.DrawDibRotated(&dib, _ROTRECT{150, 150, 100.05, 100.05, 0}, 0xFFFFFF, nullptr, 0, 0, 0, 255, 0, 0, 0);
  EXPECT_TRUE(CallsOf(*s.dc, "gp", "DrawDib").empty());
  EXPECT_FALSE(s.dc->Calls("StretchDIBits").empty());
  s.dc->Clear();
  paint.DrawDibRotated(&dib, _ROTRECT{150, 150, 0, 100, 0}, 0xFFFFFF, nullptr, 0, 0, 0, 255, 0, 0, 0);
  paint.DrawDibRotated(&dib, _ROTRECT{150, 150, 100, -1, 0}, 0xFFFFFF, nullptr, 0, 0, 0, 255, 0, 0, 0);
  EXPECT_TRUE(s.dc->Calls().empty());
}

}  // namespace
