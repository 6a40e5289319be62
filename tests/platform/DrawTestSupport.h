#pragma once
// Helpers for drawing tests: fonts pinned to packaged families by a private fontconfig
// file, colour probes with tolerance, and surfaces to draw on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gfx/DC.h"
#include "support/TestSupport.h"

namespace draw_test {

// Fonts pinned to the packaged DejaVu and Noto CJK families (see trh_test::PinTestFonts).
inline void PinFonts() { trh_test::PinTestFonts(); }

inline bool Near(COLORREF a, COLORREF b, int tol = 2) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

// A white RGB24 surface with a device context on it.
struct Canvas {
  std::shared_ptr<gfx::Bitmap> bitmap;
  std::unique_ptr<gfx::CairoDC> dc;
  Canvas(int w, int h, COLORREF fill = 0xFFFFFF, gfx::BitmapFormat f = gfx::BitmapFormat::Rgb24)
      : bitmap(std::make_shared<gfx::Bitmap>(w, h, f)) {
    bitmap->Fill(fill);
    dc = std::make_unique<gfx::CairoDC>(bitmap);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
  int Count(COLORREF c, int tol = 2) const {
    int n = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) n += Near(At(x, y), c, tol);
    return n;
  }
  // Bounding box of pixels that differ from `bg` (all zero when none).
  RECT Ink(COLORREF bg = 0xFFFFFF) const {
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool any = false;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x)
        if (!Near(At(x, y), bg, 8)) {
          any = true;
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    return any ? r : RECT{};
  }
};

}  // namespace draw_test
