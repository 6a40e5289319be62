// Geographic -> plane rectangular -> geographic for one million points in system 9, by
// both plane forms, each interleaved with PROJ's transverse Mercator on the same points.
// The check compares the plane coordinates of both (within a millimetre) and the points
// each brought back (within 1e-9 degrees, about 0.1 mm).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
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

// One plane form: a point's plane coordinates (metres) and the point brought back. The
// classical form keeps x east and y north, as a map's x and y; the Kruger form x north.
struct Classical {
  static void Forward(const _FPOINT& lonLat, double& north, double& east) {
    _FPOINT xy;
    PlaneRectZoneTable::Instance().LonLatToXY(9, 1, lonLat, xy);
    east = xy.x, north = xy.y;
  }
  static void RoundTrip(const _FPOINT& p, _FPOINT& back) {
    const PlaneRectZoneTable& table = PlaneRectZoneTable::Instance();
    _FPOINT xy;
    table.LonLatToXY(9, 1, p, xy);
    table.XYToLonLat(9, 1, xy, back);
  }
};

struct Kruger {
  static const BLXYConv2& Conv() {
    static const BLXYConv2 conv;
    return conv;
  }
  static void Forward(const _FPOINT& lonLat, double& north, double& east) {
    Conv().BLToXY(lonLat.y, lonLat.x, 9, &north, &east, nullptr, nullptr);
  }
  static void RoundTrip(const _FPOINT& p, _FPOINT& back) {
    double x = 0, y = 0;
    Conv().BLToXY(p.y, p.x, 9, &x, &y, nullptr, nullptr);
    Conv().XYToBL(x, y, 9, &back.y, &back.x, nullptr, nullptr);
  }
};

template <class Form>
void OursRoundTrip(std::vector<_FPOINT>& back) {
  const auto& pts = Points();
  back.resize(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) Form::RoundTrip(pts[i], back[i]);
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
  void Forward() {
    const auto& pts = Points();
    for (size_t i = 0; i < kPoints; ++i) m_coords[i] = proj_coord(proj_torad(pts[i].x), proj_torad(pts[i].y), 0, 0);
    proj_trans_array(m_pj, PJ_FWD, m_coords.size(), m_coords.data());
  }
  void Run() {
    Forward();
    proj_trans_array(m_pj, PJ_INV, m_coords.size(), m_coords.data());
  }
  // After Run: the point brought back, in degrees.
  double BackLon(size_t i) const { return proj_todeg(m_coords[i].lp.lam); }
  double BackLat(size_t i) const { return proj_todeg(m_coords[i].lp.phi); }
  // After Forward: easting and northing.
  double East(size_t i) const { return m_coords[i].xy.x; }
  double North(size_t i) const { return m_coords[i].xy.y; }

 private:
  PJ_CONTEXT* m_ctx = nullptr;
  PJ* m_pj = nullptr;
  std::vector<PJ_COORD> m_coords;
};

// The points both brought back (left by the last round), then the plane coordinates of
// both, compared point by point.
template <class Form>
bench_peer::Check SameResults(const std::vector<_FPOINT>& back, ProjRoundTrip& proj) {
  double backDiff = 0, planeDiff = 0;
  for (size_t i = 0; i < kPoints; ++i)
    backDiff = std::max({backDiff, std::fabs(back[i].x - proj.BackLon(i)), std::fabs(back[i].y - proj.BackLat(i))});
  proj.Forward();
  const auto& pts = Points();
  for (size_t i = 0; i < kPoints; ++i) {
    double north = 0, east = 0;
    Form::Forward(pts[i], north, east);
    planeDiff = std::max({planeDiff, std::fabs(north - proj.North(i)), std::fabs(east - proj.East(i))});
  }
  char what[160];
  std::snprintf(what, sizeof what, "%zu points, plane coordinates within %.2g m (limit 1e-3), back within %.2g deg (limit 1e-9)",
                kPoints, planeDiff, backDiff);
  return planeDiff <= 1e-3 && backDiff <= 1e-9 ? bench_peer::Passed(what) : bench_peer::Failed(what);
}

template <class Form>
void VsProj(benchmark::State& state, const char* label) {
  ProjRoundTrip proj;
  if (!proj.Ok()) return state.SkipWithError("PROJ has no tmerc");
  std::vector<_FPOINT> back;
  bench_peer::RunInterleaved(
      state, label, 9, [&] { OursRoundTrip<Form>(back); }, [&] { proj.Run(); },
      [&] { return SameResults<Form>(back, proj); });
}

void BM_ClassicalVsProj(benchmark::State& state) { VsProj<Classical>(state, "plane rect classical vs PROJ tmerc"); }
BENCHMARK(BM_ClassicalVsProj)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KrugerVsProj(benchmark::State& state) { VsProj<Kruger>(state, "plane rect Kruger vs PROJ tmerc"); }
BENCHMARK(BM_KrugerVsProj)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
