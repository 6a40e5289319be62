// The reduced copies of a large picture: a 12,000 x 9,000 24-bit DIB reduced by 2, 4 and 16
// (DibReduce keeps every n-th pixel of every n-th row) beside Cairo scaling the same image,
// held as an image surface, by 1/n with the nearest filter, the source offset so that both
// sample the same pixel; each side makes a new image. Both single-threaded. The check
// compares every output pixel.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <string>

#include "bench/PeerTiming.h"
#include "graphics/KwDib.h"
#include "render/layout/picture/VltPicture.h"

namespace {

constexpr int kWidth = 12000, kHeight = 9000;

uint8_t Channel(int x, int y, int c) { return uint8_t((x * (3 + c) + y * (7 - c) + ((x ^ y) >> 3)) & 0xFF); }

const PackedDib& Image() {
  static const PackedDib dib = [] {
    PackedDib d = NewDib(nullptr, kWidth, kHeight, 24, nullptr, 0, 0);
    for (int r = 0; r < kHeight; ++r) {
      uint8_t* p = DibRow(d, r);
      for (int x = 0; x < kWidth; ++x, p += 3)
        for (int c = 0; c < 3; ++c) p[c] = Channel(x, r, c);
    }
    return d;
  }();
  return dib;
}

// The same picture as Cairo holds it: top-down rows of 32-bit pixels.
cairo_surface_t* Surface() {
  static cairo_surface_t* surface = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kHeight; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(data + size_t(stride) * size_t(y));
      const int stored = kHeight - 1 - y;
      for (int x = 0; x < kWidth; ++x)
        out[x] = 0xFF000000u | uint32_t(Channel(x, stored, 2)) << 16 | uint32_t(Channel(x, stored, 1)) << 8 |
                 Channel(x, stored, 0);
    }
    cairo_surface_mark_dirty(s);
    return s;
  }();
  return surface;
}

void BM_PictureReduce(benchmark::State& state) {
  const int n = int(state.range(0));
  const int w = kWidth / n, h = kHeight / n;
  const PackedDib& source = Image();
  cairo_surface_t* src = Surface();
  PackedDib ours;
  cairo_surface_t* peer = nullptr;
  // Output pixel i of ours takes source pixel i x n; Cairo samples at the output pixel's
  // centre, so the source is placed at n/2 - 1/2 (rows counted from the bottom, as the DIB
  // stores them).
  const double dx = n / 2.0 - 0.5, dy = double(h) * n - kHeight + 0.5 - n / 2.0;
  const std::string label = "picture reduced by " + std::to_string(n);
  bench_peer::RunInterleaved(
      state, label.c_str(), 3, [&] { ours = DibReduce(source, n); },
      [&] {
        // Both sides make a new image, as DibReduce returns one.
        if (peer) cairo_surface_destroy(peer);
        peer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(peer);
        cairo_scale(cr, 1.0 / n, 1.0 / n);
        cairo_set_source_surface(cr, src, dx, dy);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(peer);
      },
      [&] {
        const auto v = ViewDib(&ours);
        if (!v || DibHeader(ours).biWidth != w || DibHeader(ours).biHeight != h)
          return bench_peer::Failed("our copy has another size");
        const uint8_t* data = cairo_image_surface_get_data(peer);
        const int stride = cairo_image_surface_get_stride(peer);
        for (int y = 0; y < h; ++y) {
          const uint8_t* row = v->StoredRow(h - 1 - y);
          const auto* theirs = reinterpret_cast<const uint32_t*>(data + size_t(stride) * size_t(y));
          for (int x = 0; x < w; ++x) {
            const uint32_t mine = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
            if ((theirs[x] & 0xFFFFFF) != mine)
              return bench_peer::Failed("pixel " + std::to_string(x) + "," + std::to_string(y) + " differs");
          }
        }
        return bench_peer::Passed("all " + std::to_string(w) + " x " + std::to_string(h) + " pixels equal");
      });
  cairo_surface_destroy(peer);
}

}  // namespace

BENCHMARK(BM_PictureReduce)->Arg(2)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);
