// Draw mode 2 of turned images: composed off-screen and multiplied into the map.
#include <cmath>

#include "tests/render/ImageTestSupport.h"

namespace {

using image_test::RecordedSurface;
using image_test::SolidDib;
using image_test::TurnedCorners;

class ImageMultiplyTest : public image_test::ImageTest {};

constexpr COLORREF kMap = RGB(200, 100, 50);

bool Unchanged(const RecordedSurface& s) {
  for (int y = 0; y < s.bitmap->Height(); ++y)
    for (int x = 0; x < s.bitmap->Width(); ++x)
      if (s.At(x, y) != kMap) return false;
  return true;
}

TEST_F(ImageMultiplyTest, WhiteImagesAndAlphaZeroLeaveTheMapAsItWas) {
  struct Case {
    COLORREF image;
    uint8_t alpha;
  } cases[] = {{0xFFFFFF, 255}, {0xFFFFFF, 128}, {0xFFFFFF, 1}, {0x000000, 0}};
  for (const Case& c : cases)
    for (bool gdiPlus : {false, true}) {
      RecordedSurface s(200, 200, gdiPlus);
      s.bitmap->Fill(kMap);
      VltPaint paint;
      View(paint, *s.dc, s.gdip.get(), 200, 200);
      const auto corners = TurnedCorners(100, 100, 120, 80, 0.5);
      const PackedDib dib = SolidDib(30, 20, c.image);
      paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 0, 0, kImageMultiply, c.alpha, 0);
      const _ROTRECT rect{100, 100, 120, 80, 0};
      paint.DrawDibRotated(&dib, rect, 0xFFFFFF, nullptr, 0, 0, kImageMultiply, c.alpha, 0, 0.5, 0);
      EXPECT_TRUE(Unchanged(s)) << "image " << std::hex << c.image << " alpha " << std::dec << int(c.alpha) << " gdi+ "
                                << gdiPlus;
    }
}

TEST_F(ImageMultiplyTest, BlackAtFullAlphaDarkensTheTurnedImageButNotItsBox) {
  for (bool gdiPlus : {false, true})
    for (bool rotatedDrawer : {false, true}) {
      KwGdiLib::GetInstance()->SetParam(31, gdiPlus ? 0 : 1);
      RecordedSurface s(200, 200, gdiPlus);
      s.bitmap->Fill(kMap);
      VltPaint paint;
      View(paint, *s.dc, s.gdip.get(), 200, 200);
      const PackedDib dib = SolidDib(40, 40, 0x000000);
      const double quarter = std::atan(1.0);  // a diamond in its 113-pixel box
      if (rotatedDrawer) {
        paint.DrawDibRotated(&dib, _ROTRECT{100, 100, 80, 80, 0}, 0xFFFFFF, nullptr, 0, 0, kImageMultiply, 255, 0,
                             quarter, 0);
      } else {
        const auto corners = TurnedCorners(100, 100, 80, 80, quarter);
        paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 0, 0, kImageMultiply, 255, 0);
      }
      const char* which = rotatedDrawer ? "rotated drawer" : "corner drawer";
      EXPECT_EQ(s.At(100, 100), 0x000000u) << which << " gdi+ " << gdiPlus;
      EXPECT_EQ(s.At(100, 60), 0x000000u) << which << " gdi+ " << gdiPlus;
      EXPECT_EQ(s.At(50, 50), kMap) << which << " gdi+ " << gdiPlus;  // a corner of the box
      EXPECT_EQ(s.At(148, 148), kMap) << which << " gdi+ " << gdiPlus;
      EXPECT_EQ(s.At(5, 100), kMap) << which << " gdi+ " << gdiPlus;
    }
}

// The multiplied bytes: map (200, 100, 50) times image (128, 64, 255).
TEST_F(ImageMultiplyTest, MultipliesEachChannelByTheFormula) {
  struct Case {
    uint8_t alpha;
    COLORREF expected;
  } cases[] = {{255, RGB(100, 25, 50)}, {128, RGB(150, 62, 50)}};
  for (const Case& c : cases)
    for (bool gdiPlus : {false, true}) {
      // Without parameter 31 the magnified image is rendered by the anti-aliased path.
      KwGdiLib::GetInstance()->SetParam(31, gdiPlus ? 0 : 1);
      RecordedSurface s(200, 200, gdiPlus);
      s.bitmap->Fill(kMap);
      VltPaint paint;
      View(paint, *s.dc, s.gdip.get(), 200, 200);
      const PackedDib dib = SolidDib(40, 40, RGB(128, 64, 255));
      const auto corners = TurnedCorners(100, 100, 80, 80, 0.3);
      paint.DrawDib(&dib, corners.data(), 0xFFFFFF, nullptr, 0, 0, kImageMultiply, c.alpha, 0);
      EXPECT_EQ(s.At(100, 100), c.expected) << int(c.alpha) << " gdi+ " << gdiPlus;
      EXPECT_EQ(s.At(2, 2), kMap);
      EXPECT_EQ(s.dc->Calls("PlgBlt").empty(), gdiPlus) << "the device route blits, the other draws";
    }
}

// A turn below one device pixel leaves the rounded corners axis-aligned: the device route
// stretches the image there; a visible turn blits it onto the parallelogram. The rotated
// drawer always takes the parallelogram.
TEST_F(ImageMultiplyTest, SubPixelTurnsTakeTheAxisAlignedRoute) {
  struct Case {
    double radians;
    bool rotatedDrawer;
    const char* blit;
  } cases[] = {{1e-4, false, "StretchBlt"}, {0.3, false, "PlgBlt"}, {1e-4, true, "PlgBlt"}};
  for (const Case& c : cases) {
    RecordedSurface s(200, 200, false);
    s.bitmap->Fill(kMap);
    VltPaint paint;
    View(paint, *s.dc, nullptr, 200, 200);
    const PackedDib dib = SolidDib(40, 40, RGB(128, 64, 255));
    if (c.rotatedDrawer)
      paint.DrawDibRotated(&dib, _ROTRECT{100, 100, 80, 80, 0}, 0xFFFFFF, nullptr, 0, 0, kImageMultiply, 255, 0,
                           c.radians, 0);
    else
      paint.DrawDib(&dib, TurnedCorners(100, 100, 80, 80, c.radians).data(), 0xFFFFFF, nullptr, 0, 0, kImageMultiply,
                    255, 0);
    const bool stretched = !s.dc->Calls("StretchBlt").empty(), parallelogram = !s.dc->Calls("PlgBlt").empty();
    EXPECT_EQ(stretched, std::string(c.blit) == "StretchBlt") << c.radians << " " << c.rotatedDrawer;
    EXPECT_EQ(parallelogram, std::string(c.blit) == "PlgBlt") << c.radians << " " << c.rotatedDrawer;
    EXPECT_EQ(s.At(100, 100), RGB(100, 25, 50));
    EXPECT_EQ(s.At(100, c.radians < 0.1 ? 59 : 45), kMap) << "outside the image";
  }
}

TEST_F(ImageMultiplyTest, ASurfaceThatCannotBeMadeLeavesTheMapAsItWas) {
  // The image's device box is wider than any off-screen surface can be.
  gfx::RecordingDC dc;
  VltPaint paint;
  View(paint, dc, nullptr, 40000, 40000);
  const PackedDib dib = SolidDib(40, 40, 0);
  paint.DrawDib(&dib, TurnedCorners(20000, 20000, 36000, 36000, 0.3).data(), 0xFFFFFF, nullptr, 0, 0, kImageMultiply,
                255, 0);
  EXPECT_TRUE(CallsOf(dc, "dc", "BitBlt").empty()) << dc.Dump();
  EXPECT_TRUE(CallsOf(dc, "dc", "StretchDIBits").empty());
}

}  // namespace
