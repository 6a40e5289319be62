// Geographic -> plane rectangular -> geographic for one million points in system 9, by
// both plane forms, each interleaved with PROJ's transverse Mercator on the same points.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/PeerTiming.h"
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

double ClassicalRoundTrip() {
  const PlaneRectZoneTable& table = PlaneRectZoneTable::Instance();
  double sum = 0;
  for (const _FPOINT& p : Points()) {
    _FPOINT xy, back;
    table.LonLatToXY(9, 1, p, xy);
    table.XYToLonLat(9, 1, xy, back);
    sum += back.x;
  }
  return sum;
}

double KrugerRoundTrip() {
  static const BLXYConv2 conv;
  double sum = 0;
  for (const _FPOINT& p : Points()) {
    double x = 0, y = 0, lat = 0, lon = 0;
    conv.BLToXY(p.y, p.x, 9, &x, &y, nullptr, nullptr);
    conv.XYToBL(x, y, 9, &lat, &lon, nullptr, nullptr);
    sum += lon;
  }
  return sum;
}

#ifdef TRH_HAVE_PROJ
// PROJ on the same points: degrees to radians, forward and inverse over the array.
class ProjRoundTrip {
 public:
  ProjRoundTrip() {
    m_ctx = proj_context_create();
    m_pj = proj_create(m_ctx, "+proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80");
    m_coords.resize(kPoints);
  }
  ~ProjRoundTrip() {
    proj_destroy(m_pj);
    proj_context_destroy(m_ctx);
  }
  bool Ok() const { return m_pj != nullptr; }
  double Run() {
    const auto& pts = Points();
    for (size_t i = 0; i < kPoints; ++i) m_coords[i] = proj_coord(proj_torad(pts[i].x), proj_torad(pts[i].y), 0, 0);
    proj_trans_array(m_pj, PJ_FWD, m_coords.size(), m_coords.data());
    proj_trans_array(m_pj, PJ_INV, m_coords.size(), m_coords.data());
    double sum = 0;
    for (const PJ_COORD& c : m_coords) sum += c.lp.lam;
    return sum;
  }

 private:
  PJ_CONTEXT* m_ctx = nullptr;
  PJ* m_pj = nullptr;
  std::vector<PJ_COORD> m_coords;
};

void BM_ClassicalVsProj(benchmark::State& state) {
  ProjRoundTrip proj;
  if (!proj.Ok()) return state.SkipWithError("PROJ has no tmerc");
  double sum = 0;
  bench_peer::RunInterleaved(
      state, "plane rect classical vs PROJ tmerc", 9, [&] { sum += ClassicalRoundTrip(); },
      [&] { sum += proj.Run(); });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ClassicalVsProj)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KrugerVsProj(benchmark::State& state) {
  ProjRoundTrip proj;
  if (!proj.Ok()) return state.SkipWithError("PROJ has no tmerc");
  double sum = 0;
  bench_peer::RunInterleaved(
      state, "plane rect Kruger vs PROJ tmerc", 9, [&] { sum += KrugerRoundTrip(); }, [&] { sum += proj.Run(); });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_KrugerVsProj)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
