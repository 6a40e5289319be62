// The rubber-sheet transform of a layer of 1M vertices by 200 control points beside GDAL's
// thin-plate-spline transformer on the same vertices in process. The two maps differ
// between the control points (piecewise affine against a smooth spline), so the check is
// what both promise: every control point lands on its target and every vertex is placed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#ifdef TRH_HAVE_GDAL
#include <gdal_alg.h>
#endif

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

namespace {

constexpr int kArcs = 10000;
constexpr int kPerArc = 100;
constexpr int kControls = 200;

struct Data {
  std::vector<_FPOINT> vertices;
  KwArray<_BPOS> pairs;
};

Data MakeData() {
  Data d;
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> coord(0, 10000), noise(-3, 3);
  for (int i = 0; i < kArcs * kPerArc; ++i) d.vertices.push_back(_FPOINT(coord(rng), coord(rng), 0));
  for (int i = 0; i < kControls; ++i) {
    _BPOS b;
    b.status = 1;
    b.pos = _FPOINT(coord(rng), coord(rng), 0);
    b.ref = _FPOINT(0.99 * b.pos.x + 0.01 * b.pos.y + 30000 + noise(rng), -0.01 * b.pos.x + 0.99 * b.pos.y - 5000 + noise(rng), 0);
    d.pairs.Add(b);
  }
  return d;
}

void BM_TransformTin(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  const Data data = MakeData();
  CoordInfoData plane;
  plane.Type = CoordInfoData::kTypePlane;
  int oursPlaced = 0;
  double oursControlError = 0;
  auto ours = [&] {
    VltLayer layer;
    layer.SetCoordParam(&plane);
    for (int a = 0; a < kArcs; ++a) layer.AddArc(data.vertices.data() + size_t(a) * kPerArc, kPerArc, 0);
    // The control points ride along as points, to see where they land.
    for (intptr_t i = 0; i < data.pairs.GetSize(); ++i) layer.AddPnt(1, &data.pairs[i].pos, 0);
    if (layer.TransformTin(data.pairs, &plane, nullptr, nullptr, 0) != 1) std::abort();
    oursPlaced = 0;
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id)
      if (const VltArc* arc = layer.GetArc(id)) oursPlaced += arc->PointCount;
    oursControlError = 0;
    for (int32_t id = 1; id <= layer.Pnts().Count; ++id) {
      const _FPOINT& p = layer.Pnts().Items[id].Pos;
      const _FPOINT& r = data.pairs[id - 1].ref;
      oursControlError = std::max({oursControlError, std::fabs(p.x - r.x), std::fabs(p.y - r.y)});
    }
  };
#ifdef TRH_HAVE_GDAL
  std::vector<GDAL_GCP> gcps(kControls);
  for (int i = 0; i < kControls; ++i) {
    gcps[size_t(i)] = GDAL_GCP{};
    gcps[size_t(i)].dfGCPPixel = data.pairs[i].pos.x;
    gcps[size_t(i)].dfGCPLine = data.pairs[i].pos.y;
    gcps[size_t(i)].dfGCPX = data.pairs[i].ref.x;
    gcps[size_t(i)].dfGCPY = data.pairs[i].ref.y;
  }
  int peerPlaced = 0;
  double peerControlError = 0;
  auto peer = [&] {
    const size_t n = data.vertices.size() + kControls;
    std::vector<double> x(n), y(n), z(n, 0);
    for (size_t i = 0; i < data.vertices.size(); ++i) x[i] = data.vertices[i].x, y[i] = data.vertices[i].y;
    for (int i = 0; i < kControls; ++i)
      x[data.vertices.size() + size_t(i)] = data.pairs[i].pos.x, y[data.vertices.size() + size_t(i)] = data.pairs[i].pos.y;
    std::vector<int> ok(n, 0);
    void* tps = GDALCreateTPSTransformer(kControls, gcps.data(), FALSE);
    if (!tps) std::abort();
    GDALTPSTransform(tps, FALSE, int(n), x.data(), y.data(), z.data(), ok.data());
    GDALDestroyTPSTransformer(tps);
    peerPlaced = 0;
    for (size_t i = 0; i < data.vertices.size(); ++i) peerPlaced += ok[i] != 0;
    peerControlError = 0;
    for (int i = 0; i < kControls; ++i) {
      const size_t k = data.vertices.size() + size_t(i);
      peerControlError = std::max({peerControlError, std::fabs(x[k] - data.pairs[i].ref.x), std::fabs(y[k] - data.pairs[i].ref.y)});
    }
  };
  bench_peer::RunInterleaved(state, "rubber sheet 1M vertices, 200 control points vs GDAL TPS", 3, ours, peer, [&] {
    char what[200];
    std::snprintf(what, sizeof what, "placed: ours %d, GDAL %d of %zu; control point error: ours %.2g, GDAL %.2g",
                  oursPlaced, peerPlaced, data.vertices.size(), oursControlError, peerControlError);
    const bool ok = oursPlaced == int(data.vertices.size()) && peerPlaced == int(data.vertices.size()) &&
                    oursControlError < 1e-6 && peerControlError < 1e-6;
    return ok ? bench_peer::Passed(what) : bench_peer::Failed(what);
  });
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  for (auto _ : state) std::printf("rubber sheet: %.1f ms\n", 1e3 * bench_peer::SecondsOf(ours));
#endif
}

}  // namespace

BENCHMARK(BM_TransformTin)->Iterations(1)->Unit(benchmark::kMillisecond);
