#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/gfx/Region.h"
#include "platform/gfx/ThinStroke.h"

using gfx::PointF;
using gfx::ThinStroke;

namespace {

constexpr int kSize = 40;

// A white RGB24 or ARGB32 picture.
struct Picture {
  cairo_surface_t* surface;
  explicit Picture(cairo_format_t format = CAIRO_FORMAT_RGB24, double grey = 1)
      : surface(cairo_image_surface_create(format, kSize, kSize)) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  ~Picture() { cairo_surface_destroy(surface); }
  uint32_t Word(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                             y * cairo_image_surface_get_stride(surface))[x];
  }
  // How far from white the blue channel is.
  int Ink(int x, int y) const { return 255 - int(Word(x, y) & 0xFF); }
  ThinStroke Stroke(const std::vector<RECT>* clip = nullptr) {
    return ThinStroke(cairo_image_surface_get_data(surface), kSize, kSize, cairo_image_surface_get_stride(surface),
                      cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32, clip);
  }
};

// The polyline as a general stroker draws it with round ends and joins, 16 times larger and
// averaged down to each pixel's exact share: the ink of each pixel.
std::vector<double> Reference(const std::vector<PointF>& line, double width, const std::vector<double>& dashes = {}) {
  constexpr int k = 16;
  cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize * k, kSize * k);
  cairo_t* cr = cairo_create(big);
  cairo_scale(cr, k, k);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (!dashes.empty()) cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
  cairo_move_to(cr, line[0].x, line[0].y);
  for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x, line[i].y);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(big);
  std::vector<double> ink(kSize * kSize, 0);
  const uint8_t* d = cairo_image_surface_get_data(big);
  const int stride = cairo_image_surface_get_stride(big);
  for (int y = 0; y < kSize * k; ++y)
    for (int x = 0; x < kSize * k; ++x) ink[(y / k) * kSize + x / k] += d[y * stride + x] / (255.0 * k * k);
  cairo_surface_destroy(big);
  return ink;
}

}  // namespace

// Straight, turning, doubling back, crossing, tiny and dashed lines, each beside the exact
// shares of its pixels: no pixel more than 40 levels off (at ends and sharp turns), and the
// same ink in total within 3 per cent.
TEST(ThinStroke, CoverageIsCloseToTheExactStroke) {
  struct Case {
    const char* name;
    std::vector<PointF> line;
    double width;
    std::vector<double> dashes;
  };
  const Case cases[] = {
      {"horizontal between rows", {{3, 20}, {36, 20}}, 1.1, {}},
      {"horizontal on a row", {{3, 20.5}, {36, 20.5}}, 1, {}},
      {"diagonal", {{3, 4}, {35, 30}}, 1.1, {}},
      {"gentle turns", {{3, 30}, {12, 26}, {22, 24}, {34, 18}}, 1.5, {}},
      {"right angle", {{5, 5}, {25, 5}, {25, 30}}, 1.1, {}},
      {"sharp zigzag", {{4, 30}, {10, 6}, {16, 30}, {22, 6}, {28, 30}}, 2, {}},
      {"straight back", {{5, 20}, {30, 20}, {12, 20}}, 1.1, {}},
      {"crossing itself", {{5, 5}, {30, 30}, {30, 5}, {5, 30}}, 1.1, {}},
      {"a dot", {{20.3, 20.6}, {20.3, 20.6}}, 3, {}},
      {"dashed", {{3, 8}, {36, 30}}, 1.1, {6, 4}},
      {"dashed with dots", {{3, 20}, {36, 20}}, 2, {0, 4}},
  };
  for (const Case& c : cases) {
    Picture p;
    ThinStroke stroke = p.Stroke();
    stroke.SetPen(0xFF000000, c.width, c.dashes);
    stroke.Polyline(c.line.data(), int(c.line.size()));
    cairo_surface_mark_dirty(p.surface);
    const std::vector<double> reference = Reference(c.line, c.width, c.dashes);
    double ours = 0, exact = 0, worst = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double want = reference[y * kSize + x] * 255;
        ours += p.Ink(x, y), exact += want;
        worst = std::max(worst, std::fabs(p.Ink(x, y) - want));
      }
    EXPECT_GT(exact, 0) << c.name;
    EXPECT_NEAR(ours, exact, exact * 0.03) << c.name;
    EXPECT_LE(worst, 40) << c.name;
  }
}

// Colour with alpha lies over what is there, premultiplied on a surface with alpha; the
// clip keeps every pixel outside it as it was.
TEST(ThinStroke, BlendsTranslucentColoursAndKeepsToTheClip) {
  const PointF line[] = {{2, 10.5}, {38, 10.5}};
  Picture rgb(CAIRO_FORMAT_RGB24, 0);
  ThinStroke onRgb = rgb.Stroke();
  onRgb.SetPen(0x80FF0000, 1, {});
  onRgb.Polyline(line, 2);
  EXPECT_EQ(rgb.Word(20, 10) & 0xFFFFFF, 0x800000u) << "half red over black";

  Picture argb(CAIRO_FORMAT_ARGB32, 0);
  cairo_t* cr = cairo_create(argb.surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
  ThinStroke onArgb = argb.Stroke();
  onArgb.SetPen(0x80FF0000, 1, {});
  onArgb.Polyline(line, 2);
  EXPECT_EQ(argb.Word(20, 10), 0x80800000u) << "premultiplied half red";

  // A clip of three bands, the middle one of two rectangles.
  Picture clipped;
  const std::vector<RECT> clip = gfx::Region::Combined(gfx::Region::FromRect(10, 0, 20, kSize),
                                                       gfx::Region::FromRect(25, 5, 30, 15), gfx::RGN_OR)
                                     .Rects();
  ASSERT_EQ(clip.size(), 4u);
  ThinStroke inClip = clipped.Stroke(&clip);
  inClip.SetPen(0xFF000000, 3, {});
  inClip.Polyline(line, 2);
  const PointF down[] = {{27.5, 0}, {27.5, 40}};
  inClip.Polyline(down, 2);
  for (int x = 0; x < kSize; ++x) {
    const bool inside = (x >= 10 && x < 20) || (x >= 25 && x < 30);
    EXPECT_EQ(clipped.Ink(x, 10) > 0, inside) << x;
  }
  for (int y = 0; y < kSize; ++y) EXPECT_EQ(clipped.Ink(27, y) > 0, y >= 5 && y < 15) << y;
}

// Lines far outside the picture, larger than any window, or with points that are not
// numbers draw what of them lies inside and never write outside the pixels.
TEST(ThinStroke, OutlyingAndBrokenPointsAreSafe) {
  Picture p;
  ThinStroke stroke = p.Stroke();
  stroke.SetPen(0xFF000000, 2, {});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<PointF>> lines = {
      {{-1e7, -1e7}, {-2e7, 5}},
      {{-5000, 20}, {5000, 20}},
      {{-3000, -3000}, {4000, 4000}},
      {{nan, 5}, {10, 10}, {20, nan}},
      {{1e300, 1e300}, {-1e300, 5}},
  };
  for (const auto& line : lines) stroke.Polyline(line.data(), int(line.size()));
  EXPECT_GT(p.Ink(20, 20), 200) << "the long lines are drawn where they cross the picture";
  EXPECT_EQ(p.Ink(5, 35), 0);
}
