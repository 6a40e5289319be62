// Geographic -> plane rectangular -> geographic for one million points in system 9,
// by both plane forms and, beside them, by PROJ on the same points.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "geometry/projection/BLXYConv2.h"
#include "geometry/projection/PlaneRectProjection.h"

#if __has_include(<proj.h>)
#include <proj.h>
#define TRH_HAVE_PROJ 1
#endif

namespace {

constexpr size_t kPoints = 1000000;

const std::vector<_FPOINT>& Points() {
  static const std::vector<_FPOINT> points = [] {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dlon(-1.0, 1.0), dlat(-1.0, 1.0);
    std::vector<_FPOINT> v(kPoints);
    for (_FPOINT& p : v) p = _FPOINT(139.8333333333333 + dlon(rng), 36 + dlat(rng));
    return v;
  }();
  return points;
}

void BM_PlaneRectRoundTrip(benchmark::State& state) {
  const auto& pts = Points();
  const PlaneRectZoneTable& table = PlaneRectZoneTable::Instance();
  for (auto _ : state) {
    double sum = 0;
    for (const _FPOINT& p : pts) {
      _FPOINT xy, back;
      table.LonLatToXY(9, 1, p, xy);
      table.XYToLonLat(9, 1, xy, back);
      sum += back.x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(BM_PlaneRectRoundTrip)->Unit(benchmark::kMillisecond);

void BM_KrugerRoundTrip(benchmark::State& state) {
  const auto& pts = Points();
  const BLXYConv2 conv;
  for (auto _ : state) {
    double sum = 0;
    for (const _FPOINT& p : pts) {
      double x = 0, y = 0, lat = 0, lon = 0;
      conv.BLToXY(p.y, p.x, 9, &x, &y, nullptr, nullptr);
      conv.XYToBL(x, y, 9, &lat, &lon, nullptr, nullptr);
      sum += lon;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(BM_KrugerRoundTrip)->Unit(benchmark::kMillisecond);

#ifdef TRH_HAVE_PROJ
void BM_ProjRoundTrip(benchmark::State& state) {
  const auto& pts = Points();
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80");
  std::vector<PJ_COORD> coords(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < kPoints; ++i) coords[i] = proj_coord(proj_torad(pts[i].x), proj_torad(pts[i].y), 0, 0);
    state.ResumeTiming();
    proj_trans_array(pj, PJ_FWD, coords.size(), coords.data());
    proj_trans_array(pj, PJ_INV, coords.size(), coords.data());
    benchmark::DoNotOptimize(coords.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
  proj_destroy(pj);
  proj_context_destroy(ctx);
}
BENCHMARK(BM_ProjRoundTrip)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
