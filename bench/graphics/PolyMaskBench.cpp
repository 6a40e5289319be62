// 100,000 random polygons of 3 to 50 vertices rasterised into 1-bit masks, beside Cairo
// filling the same polygons even-odd without anti-aliasing into an A1 surface. Rounds of
// the two alternate in one run and the ratio is printed.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "graphics/mask/PolyMaskBuf.h"
#include "graphics/mask/PolyMaskOp.h"

namespace {

constexpr int kSize = 1024;
constexpr int kPolygons = 100000;

struct Polygons {
  std::vector<POINT> pts;
  std::vector<int> counts;
  Polygons() {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> centre(0, kSize - 1), n(3, 50);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < kPolygons; ++i) {
      const int cx = centre(rng), cy = centre(rng), k = n(rng);
      const double radius = 10 + 50 * unit(rng);
      // Star-shaped rings, a third of them with shuffled vertices (self-crossing).
      std::vector<double> angles(static_cast<size_t>(k), 0.0);
      for (double& a : angles) a = unit(rng) * 2 * M_PI;
      if (i % 3) std::sort(angles.begin(), angles.end());
      for (double a : angles) {
        const double r = radius * (0.3 + 0.7 * unit(rng));
        pts.push_back(POINT{int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))});
      }
      counts.push_back(k);
    }
  }
};

const Polygons& Data() {
  static const Polygons p;
  return p;
}

constexpr int kRowBytes = ((kSize + 15) >> 4) * 2;

void FillMasks(PolyMaskOp& op, std::vector<uint8_t>& mask) {
  const Polygons& p = Data();
  const POINT* at = p.pts.data();
  for (int i = 0; i < kPolygons; ++i) {
    op.FillMask(at, nullptr, p.counts[size_t(i)], kSize, kSize, mask.data(), nullptr, nullptr);
    at += p.counts[size_t(i)];
  }
}

void RasterizeMasks(PolyMaskBuf& buf, std::vector<uint8_t>& mask) {
  const Polygons& p = Data();
  const POINT* at = p.pts.data();
  for (int i = 0; i < kPolygons; ++i) {
    buf.Rasterize(at, nullptr, p.counts[size_t(i)], kSize, kSize, kRowBytes, mask.data(), nullptr, nullptr);
    at += p.counts[size_t(i)];
  }
}

void CairoFill(cairo_t* cr) {
  const Polygons& p = Data();
  const POINT* at = p.pts.data();
  for (int i = 0; i < kPolygons; ++i) {
    const int k = p.counts[size_t(i)];
    cairo_move_to(cr, at[0].x, at[0].y);
    for (int j = 1; j < k; ++j) cairo_line_to(cr, at[j].x, at[j].y);
    cairo_close_path(cr);
    cairo_fill(cr);
    at += k;
  }
}

struct CairoA1 {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  CairoA1() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  ~CairoA1() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void BM_PolyMaskOpFillMask(benchmark::State& state) {
  PolyMaskOp op;
  std::vector<uint8_t> mask(size_t(kRowBytes) * kSize);
  for (auto _ : state) FillMasks(op, mask);
  state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(BM_PolyMaskOpFillMask)->Unit(benchmark::kMillisecond);

void BM_PolyMaskBufRasterize(benchmark::State& state) {
  PolyMaskBuf buf;
  std::vector<uint8_t> mask(size_t(kRowBytes) * kSize);
  for (auto _ : state) RasterizeMasks(buf, mask);
  state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(BM_PolyMaskBufRasterize)->Unit(benchmark::kMillisecond);

void BM_CairoFillA1(benchmark::State& state) {
  CairoA1 c;
  for (auto _ : state) CairoFill(c.cr);
  state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(BM_CairoFillA1)->Unit(benchmark::kMillisecond);

// Alternating rounds, so that both sides see the same machine load.
void BM_InterleavedRatio(benchmark::State& state) {
  PolyMaskOp op;
  PolyMaskBuf buf;
  CairoA1 c;
  std::vector<uint8_t> mask(size_t(kRowBytes) * kSize);
  using Clock = std::chrono::steady_clock;
  double fill = 0, raster = 0, cairo = 0;
  int rounds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    FillMasks(op, mask);
    auto t1 = Clock::now();
    RasterizeMasks(buf, mask);
    auto t2 = Clock::now();
    CairoFill(c.cr);
    auto t3 = Clock::now();
    fill += std::chrono::duration<double>(t1 - t0).count();
    raster += std::chrono::duration<double>(t2 - t1).count();
    cairo += std::chrono::duration<double>(t3 - t2).count();
    ++rounds;
  }
  const double polys = double(kPolygons) * rounds;
  state.counters["FillMask_poly_per_s"] = polys / fill;
  state.counters["Rasterize_poly_per_s"] = polys / raster;
  state.counters["Cairo_poly_per_s"] = polys / cairo;
  state.counters["FillMask_vs_Cairo"] = cairo / fill;
  state.counters["Rasterize_vs_Cairo"] = cairo / raster;
  std::printf(
      "%d rounds of %d polygons: FillMask %.0f/s, Rasterize %.0f/s, Cairo A1 %.0f/s; "
      "speed ratio to Cairo: FillMask %.2f, Rasterize %.2f\n",
      rounds, kPolygons, polys / fill, polys / raster, polys / cairo, cairo / fill, cairo / raster);
}
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
