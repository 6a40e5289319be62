// Fills and strokes random polygons into a 2048 x 2048 surface through both drawing paths.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/GdiPlusContext.h"

namespace {

constexpr int kSize = 2048;
constexpr int kPolygons = 100000;

struct Polys {
  std::vector<POINT> pts;
  std::vector<int> counts;
  std::vector<COLORREF> colors;
  Polys() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, kSize - 1), off(-40, 40), n(3, 8), col(0, 0xFFFFFF);
    for (int i = 0; i < kPolygons; ++i) {
      const int cx = pos(rng), cy = pos(rng), k = n(rng);
      for (int j = 0; j < k; ++j) pts.push_back(POINT{cx + off(rng), cy + off(rng)});
      counts.push_back(k);
      colors.push_back(static_cast<COLORREF>(col(rng)));
    }
  }
};

const Polys& Data() {
  static const Polys p;
  return p;
}

void BM_DcPolygons(benchmark::State& state) {
  const Polys& p = Data();
  auto bmp = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bmp);
  for (auto _ : state) {
    const POINT* at = p.pts.data();
    for (int i = 0; i < kPolygons; ++i) {
      dc.SelectObject(gfx::Brush::Solid(p.colors[i]));
      dc.Polygon(at, p.counts[i]);
      at += p.counts[i];
    }
  }
  state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(BM_DcPolygons)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AaPolygons(benchmark::State& state) {
  const Polys& p = Data();
  auto bmp = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
  gfx::GdiPlusContext g(bmp);
  g.SetSmoothingMode(gfx::SmoothingModeAntiAlias);
  const gfx::GpPen pen = gfx::GpPen::Make(0xFF000000, 1.5, 0);
  std::vector<gfx::PointF> f;
  for (auto _ : state) {
    const POINT* at = p.pts.data();
    for (int i = 0; i < kPolygons; ++i) {
      f.assign(p.counts[i], gfx::PointF{});
      for (int j = 0; j < p.counts[i]; ++j) f[j] = gfx::PointF{double(at[j].x), double(at[j].y)};
      g.FillPolygon(gfx::GpBrush::Solid(0xC0000000 | p.colors[i]), f.data(), p.counts[i]);
      g.DrawPolygon(pen, f.data(), p.counts[i]);
      at += p.counts[i];
    }
  }
  state.SetItemsProcessed(state.iterations() * kPolygons);
}
BENCHMARK(BM_AaPolygons)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
