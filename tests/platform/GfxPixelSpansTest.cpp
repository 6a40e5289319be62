// Aliased solid fills and one-pixel lines that the device context writes straight into a
// colour bitmap: the pixels Cairo itself sets for the same shapes, with its clip, and
// Cairo still drawing what the direct path leaves to it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "tests/platform/DrawTestSupport.h"

using namespace gfx;

namespace {

constexpr int kW = 96, kH = 80;

// What Cairo draws for the same call, as the context drew it before it wrote pixels itself.
struct CairoReference {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surface);
  CairoReference() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  ~CairoReference() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Path(const std::vector<POINT>& pts, double offset, bool close) {
    for (size_t i = 0; i < pts.size(); ++i)
      i ? cairo_line_to(cr, pts[i].x + offset, pts[i].y + offset)
        : cairo_move_to(cr, pts[i].x + offset, pts[i].y + offset);
    if (close) cairo_close_path(cr);
  }
  bool Black(int x, int y) {
    cairo_surface_flush(surface);
    const uint8_t* d = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + 4 * x;
    return d[0] == 0 && d[1] == 0 && d[2] == 0;
  }
};

// The pixels that differ, drawn as text for the failure message.
std::string Differences(CairoReference& ref, const Bitmap& ours, int* count) {
  std::string text;
  *count = 0;
  for (int y = 0; y < kH; ++y) {
    std::string row;
    bool any = false;
    for (int x = 0; x < kW; ++x) {
      const bool a = (ours.GetPixel(x, y) & 0xFFFFFF) == 0, b = ref.Black(x, y);
      row += a == b ? (a ? '#' : '.') : (a ? '+' : '-');
      if (a != b) ++*count, any = true;
    }
    if (any) text += std::to_string(y) + " " + row + "\n";
  }
  return text;
}

std::vector<POINT> RandomPoints(std::mt19937& rng, int n, int cx, int cy, int spread) {
  std::uniform_int_distribution<int> d(-spread, spread);
  std::vector<POINT> pts;
  for (int i = 0; i < n; ++i) pts.push_back({cx + d(rng), cy + d(rng)});
  return pts;
}

TEST(GfxPixelSpans, DirectLinesAndFillsSetThePixelsCairoSets) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    // Open lines, closed outlines, even-odd fills, and two rings filled by winding with
    // their outline; small and large shapes; no clip, a rectangle (still written directly)
    // or two rectangles (left to Cairo).
    const int kind = round % 4, clip = (round / 4) % 3;
    const int spread = round % 2 ? 12 : 35, n = 2 + round % 9;
    std::vector<POINT> pts = RandomPoints(rng, n, kW / 2, kH / 2, spread);
    std::vector<int> counts{n};
    if (kind == 3) {
      const std::vector<POINT> more = RandomPoints(rng, 4, kW / 2, kH / 2, spread / 2);
      pts.insert(pts.end(), more.begin(), more.end());
      counts.push_back(4);
    }
    draw_test::Canvas canvas(kW, kH);
    CairoReference ref;
    CairoDC& dc = *canvas.dc;
    if (clip == 1) {
      const Region r = Region::FromRect(10, 8, 70, 60);
      dc.SelectClipRgn(&r, RGN_COPY);
      cairo_rectangle(ref.cr, 10, 8, 60, 52);
      cairo_clip(ref.cr);
    } else if (clip == 2) {
      Region r = Region::FromRect(10, 8, 40, 60);
      r.Combine(Region::FromRect(50, 20, 80, 70), RGN_OR);
      dc.SelectClipRgn(&r, RGN_COPY);
      cairo_rectangle(ref.cr, 10, 8, 30, 52);
      cairo_rectangle(ref.cr, 50, 20, 30, 50);
      cairo_clip(ref.cr);
    }
    const Brush black(LogBrush{BS_SOLID, 0, 0, nullptr});
    auto rings = [&](double offset, bool close) {
      size_t at = 0;
      for (int c : counts) {
        ref.Path(std::vector<POINT>(pts.begin() + long(at), pts.begin() + long(at + size_t(c))), offset, close);
        at += size_t(c);
      }
    };
    if (kind >= 2) {
      dc.SelectObject(kind == 3 ? Stock::BlackPen() : Stock::NullPen());
      dc.SelectObject(black);
      dc.SetPolyFillMode(kind == 3 ? WINDING : ALTERNATE);
      dc.PolyPolygon(pts.data(), counts.data(), int(counts.size()));
      rings(0, true);
      cairo_set_fill_rule(ref.cr, kind == 3 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(ref.cr);
      if (kind == 3) {
        rings(0.5, true);
        cairo_stroke(ref.cr);
      }
    } else {
      dc.SelectObject(Stock::BlackPen());
      dc.SelectObject(Stock::NullBrush());
      if (kind == 0)
        dc.Polyline(pts.data(), n);
      else
        dc.Polygon(pts.data(), n);
      rings(0.5, kind == 1);
      cairo_stroke(ref.cr);
    }
    int count = 0;
    const std::string diff = Differences(ref, *canvas.bitmap, &count);
    std::string points;
    for (const POINT& p : pts) points += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    EXPECT_EQ(count, 0) << "round " << round << " kind " << kind << " clip " << clip << points << "\n" << diff;
  }
}

TEST(GfxPixelSpans, RegionsOfPolygonsCoverWhatTheirFillsCover) {
  // A clip region made from a polygon and the fill of that polygon agree pixel for pixel.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const std::vector<POINT> pts = RandomPoints(rng, 3 + round % 7, kW / 2, kH / 2, 30);
    const FillMode mode = round % 2 ? WINDING : ALTERNATE;
    draw_test::Canvas canvas(kW, kH);
    canvas.dc->SelectObject(Stock::NullPen());
    canvas.dc->SelectObject(Brush(LogBrush{BS_SOLID, 0, 0, nullptr}));
    canvas.dc->SetPolyFillMode(mode);
    canvas.dc->Polygon(pts.data(), int(pts.size()));
    const Region region = Region::FromPolygon(pts.data(), int(pts.size()), mode);
    int differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) differ += region.Contains(x, y) != ((canvas.bitmap->GetPixel(x, y) & 0xFFFFFF) == 0);
    EXPECT_EQ(differ, 0) << "round " << round;
  }
}

}  // namespace
