#pragma once
// Images, views and surfaces for the tests of the painter's image drawer.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/RecordingDC.h"
#include "render/background/images/ImageDrawTypes.h"
#include "tests/render/PaintTestSupport.h"

namespace image_test {

// A packed DIB of w x h pixels of `bits` (24 or 32) whose pixel (x, y), y from the top, is
// colour(x, y) (for 32 bits the top byte is the fourth byte).
inline PackedDib MakeDib(int w, int h, const std::function<uint32_t(int x, int y)>& colour, int bits = 24) {
  PackedDib dib = NewDib(nullptr, w, h, bits, nullptr, 0, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = DibRow(dib, h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      uint8_t* p = row + x * (bits / 8);
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
      if (bits == 32) p[3] = uint8_t(c >> 24);
    }
  }
  return dib;
}

inline PackedDib SolidDib(int w, int h, COLORREF c, int bits = 24) {
  return MakeDib(
      w, h, [c](int, int) { return c; }, bits);
}

// The corners of a world rectangle in drawing order: bottom-left, top-left, top-right,
// bottom-right.
inline std::array<_FPOINT, 4> Corners(double x0, double y0, double x1, double y1) {
  return {_FPOINT{x0, y0}, _FPOINT{x0, y1}, _FPOINT{x1, y1}, _FPOINT{x1, y0}};
}

// The corners of a rectangle turned by `radians` counter-clockwise about its centre.
inline std::array<_FPOINT, 4> TurnedCorners(double cx, double cy, double w, double h, double radians) {
  std::array<_FPOINT, 4> c = Corners(-w / 2, -h / 2, w / 2, h / 2);
  for (_FPOINT& p : c) {
    const double x = p.x * std::cos(radians) - p.y * std::sin(radians);
    const double y = p.x * std::sin(radians) + p.y * std::cos(radians);
    p = {cx + x, cy + y};
  }
  return c;
}

// The painter fixture with the anti-aliased library's switches put back afterwards.
class ImageTest : public paint_test::PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    KwGdiLib* lib = KwGdiLib::GetInstance();
    m_images = lib->UseForImages();
    m_param31 = lib->GetParam(31);
    m_interpolation = KwGdiLib::GetDefaultInterpolationMode();
  }
  void TearDown() override {
    KwGdiLib* lib = KwGdiLib::GetInstance();
    lib->SetUseForImages(m_images);
    lib->SetParam(31, m_param31);
    KwGdiLib::SetDefaultInterpolationMode(m_interpolation);
    PaintTest::TearDown();
  }

  // A w x h device showing the world rectangle (0, 0)-(w, h) one unit a pixel (world y up),
  // turned by `rotation` radians.
  void View(VltPaint& paint, gfx::DC& dc, KwGdiContext* gdip, int w, int h, double rotation = 0) {
    paint.Setup(gdip, &dc, &project, _ROTRECT{w / 2.0, h / 2.0, double(w), double(h), 0},
                _FRECT{0, 0, double(w), double(h)}, _FRECT{0, 0, double(w), double(h)}, rotation, 96, 2500);
    paint.UpdateViewTransform();
  }

  // The calls of one context ("dc", "gp" or a memory context) named `name`.
  static std::vector<gfx::RecordedCall> CallsOf(const gfx::RecordingDC& rec, const std::string& context,
                                                const std::string& name) {
    std::vector<gfx::RecordedCall> out;
    for (const gfx::RecordedCall& c : rec.Calls(name))
      if (c.context == context) out.push_back(c);
    return out;
  }

 private:
  int m_images = 1, m_param31 = 1, m_interpolation = 0;
};

// A white RGB surface with a recording context in front of it.
struct RecordedSurface {
  std::shared_ptr<gfx::Bitmap> bitmap;
  std::unique_ptr<gfx::CairoDC> target;
  std::unique_ptr<gfx::RecordingDC> dc;
  std::unique_ptr<KwGdiContext> gdip;
  RecordedSurface(int w, int h, bool withGdiPlus = true)
      : bitmap(std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24)) {
    bitmap->Fill(0xFFFFFF);
    target = std::make_unique<gfx::CairoDC>(bitmap);
    dc = std::make_unique<gfx::RecordingDC>(target.get());
    if (withGdiPlus) gdip = KwGdiLib::CreateContext(*dc);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y) & 0xFFFFFF; }
};

}  // namespace image_test
