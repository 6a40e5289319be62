// A 4096 x 4096 24-bit DIB drawn by the painter's image drawer into a 1920 x 1080 view,
// reduced to 0.37 and turned 30 degrees (the anti-aliased path, bilinear), and magnified
// 3 times (the device context, nearest pixel), each beside raw Cairo drawing the same DIB
// with the same filter: the visible part of the DIB made into an image surface, painted
// through a pattern matrix. Both single-threaded. The check compares the two surfaces.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/PeerTiming.h"
#include "geometry/fit/KwMatrix3.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kImage = 4096, kWidth = 1920, kHeight = 1080;
constexpr double kPi = 3.14159265358979323846;

const PackedDib& Image() {
  static const PackedDib dib = [] {
    PackedDib d = NewDib(nullptr, kImage, kImage, 24, nullptr, 0, 0);
    for (int r = 0; r < kImage; ++r) {
      uint8_t* p = DibRow(d, r);
      for (int x = 0; x < kImage; ++x, p += 3) {
        // Blocks of 16 and 32 pixels, as a scanned map or photo varies far more slowly
        // than from pixel to pixel.
        p[0] = uint8_t((x / 16) * 5);
        p[1] = uint8_t((r / 16) * 7);
        p[2] = uint8_t(((x + r) / 32) * 11);
      }
    }
    return d;
  }();
  return dib;
}

struct Scene {
  const char* label;
  double scale, radians;
  cairo_filter_t filter;
};

// The world corners of the image centred in the view (world units are device pixels, y up).
void Corners(const Scene& s, _FPOINT out[4]) {
  const double half = kImage * s.scale / 2;
  const _FPOINT c[4] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
  for (int i = 0; i < 4; ++i) {
    const double x = c[i].x * std::cos(s.radians) - c[i].y * std::sin(s.radians);
    const double y = c[i].x * std::sin(s.radians) + c[i].y * std::cos(s.radians);
    out[i] = {kWidth / 2.0 + x, kHeight / 2.0 + y};
  }
}

// Image pixels to device pixels (device y down, the image turned counter-clockwise).
cairo_matrix_t Placement(const Scene& s) {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  cairo_matrix_translate(&m, kWidth / 2.0, kHeight / 2.0);
  cairo_matrix_rotate(&m, -s.radians);
  cairo_matrix_scale(&m, s.scale, s.scale);
  cairo_matrix_translate(&m, -kImage / 2.0, -kImage / 2.0);
  return m;
}

struct Ours {
  std::shared_ptr<gfx::Bitmap> bitmap = std::make_shared<gfx::Bitmap>(kWidth, kHeight, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc{bitmap, 96};
  std::unique_ptr<KwGdiContext> gdip = KwGdiLib::CreateContext(dc);
  VltPaint paint;
  Ours() {
    paint.Setup(gdip.get(), &dc, nullptr, _ROTRECT{kWidth / 2.0, kHeight / 2.0, kWidth, kHeight, 0},
                _FRECT{0, 0, kWidth, kHeight}, _FRECT{0, 0, kWidth, kHeight}, 0, 0, 0);
    paint.UpdateViewTransform();
  }
  void Draw(const Scene& s) {
    bitmap->Fill(0xFFFFFF);
    _FPOINT corners[4];
    Corners(s, corners);
    paint.DrawDib(&Image(), corners, 0xFFFFFF, nullptr, 0, 0, 0, 255, 0);
    cairo_surface_flush(bitmap->Surface());
  }
};

// Raw Cairo: the DIB rows the view shows made into an image surface, painted through the
// placement with the filter.
struct Peer {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  ~Peer() { cairo_surface_destroy(target); }
  void Draw(const Scene& s) {
    cairo_matrix_t m = Placement(s), inverse = m;
    cairo_matrix_invert(&inverse);
    double x0 = kImage, y0 = kImage, x1 = 0, y1 = 0;
    for (double cx : {0.0, double(kWidth)})
      for (double cy : {0.0, double(kHeight)}) {
        double x = cx, y = cy;
        cairo_matrix_transform_point(&inverse, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    const int left = std::clamp(int(std::floor(x0)), 0, kImage), top = std::clamp(int(std::floor(y0)), 0, kImage);
    const int right = std::clamp(int(std::ceil(x1)), 0, kImage), bottom = std::clamp(int(std::ceil(y1)), 0, kImage);
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, right - left, bottom - top);
    uint8_t* data = cairo_image_surface_get_data(part);
    const int stride = cairo_image_surface_get_stride(part);
    const auto v = ViewDib(&Image());
    for (int y = top; y < bottom; ++y) {
      const uint8_t* in = v->StoredRow(kImage - 1 - y) + 3 * left;
      auto* out = reinterpret_cast<uint32_t*>(data + size_t(stride) * (y - top));
      for (int x = left; x < right; ++x, in += 3) *out++ = 0xFF000000u | (in[2] << 16) | (in[1] << 8) | in[0];
    }
    cairo_surface_mark_dirty(part);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, part, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), s.filter);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(part);
    cairo_surface_flush(target);
  }
};

// The share of our pixels that some peer pixel at most `reach` positions away matches
// within `tolerance` levels in every channel (nearest sampling may round a block edge to
// the neighbouring pixel).
double Agreement(const gfx::Bitmap& ours, cairo_surface_t* peer, int tolerance, int reach) {
  const uint8_t* a = ours.Data();
  const uint8_t* b = cairo_image_surface_get_data(peer);
  const int sa = ours.Stride(), sb = cairo_image_surface_get_stride(peer);
  long agree = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = a + size_t(sa) * y + 4 * x;
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy)
        for (int dx = -reach; dx <= reach && !found; ++dx) {
          const int qy = std::clamp(y + dy, 0, kHeight - 1), qx = std::clamp(x + dx, 0, kWidth - 1);
          const uint8_t* q = b + size_t(sb) * qy + 4 * qx;
          found = std::abs(p[0] - q[0]) <= tolerance && std::abs(p[1] - q[1]) <= tolerance &&
                  std::abs(p[2] - q[2]) <= tolerance;
        }
      agree += found;
    }
  return double(agree) / (double(kWidth) * kHeight);
}

void Run(benchmark::State& state, const Scene& s, int tolerance, int reach, double needed) {
  Ours ours;
  Peer peer;
  bench_peer::RunInterleaved(
      state, s.label, 7, [&] { ours.Draw(s); }, [&] { peer.Draw(s); },
      [&] {
        const double share = Agreement(*ours.bitmap, peer.target, tolerance, reach);
        char what[160];
        std::snprintf(what, sizeof what, "%.4f of pixels within %d levels and %d pixel (need %.3f)", share, tolerance,
                      reach, needed);
        return share >= needed ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
}

void BM_ImageReducedTurned(benchmark::State& state) {
  Run(state, {"image reduced 0.37 turned 30", 0.37, kPi / 6, CAIRO_FILTER_BILINEAR}, 16, 1, 0.99);
}
BENCHMARK(BM_ImageReducedTurned)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImageMagnified(benchmark::State& state) {
  Run(state, {"image magnified 3", 3, 0, CAIRO_FILTER_NEAREST}, 0, 1, 0.999);
}
BENCHMARK(BM_ImageMagnified)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
