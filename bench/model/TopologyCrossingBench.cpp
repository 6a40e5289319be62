// The crossing pass and line simplification of a whole layer, interleaved with GEOS
// through its C API in this process, both on one processor.
//
// SplitArcsAtCrossings: 20,000 random-walk lines of 50 vertices (a million vertices) over
// a square where they cross each other and themselves; ours is the crossing pass with
// options 3 (crossings and overlaps), the peer GEOSUnaryUnion of the same lines as one
// multi-line (built before the clock starts, as our arcs are). The check compares the
// total length (1e-9 relative) and the number of points where three or more pieces end (on a
// 1e-3 grid, see EndCounter).
//
// SimplifyLines: the same lines simplified by Douglas-Peucker with one tolerance; the peer
// GEOSSimplify of the multi-line. The check compares every kept vertex.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

namespace {

constexpr int32_t kLines = 20000;
constexpr int32_t kVertices = 50;
constexpr double kSide = 4000;

const std::vector<std::vector<_FPOINT>>& Lines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(212);
    std::uniform_real_distribution<double> start(0, kSide);
    std::normal_distribution<double> step(0, 1.5);
    std::vector<std::vector<_FPOINT>> out(kLines);
    for (auto& line : out) {
      _FPOINT p{start(rng), start(rng)};
      line.resize(kVertices);
      for (_FPOINT& q : line) {
        q = p;
        p.x += step(rng);
        p.y += step(rng);
      }
    }
    return out;
  }();
  return lines;
}

void BuildLayer(VltLayer& layer) {
  CoordInfoData d = layer.Data();
  d.Type = CoordInfoData::kTypePlane;
  d.Tolerance = 1e-9;
  d.FixedTolerance = 1;
  layer.CoordInfo::SetCoordParam(d);
  layer.ReserveArcs(kLines);
  for (const auto& line : Lines()) layer.AddArc(line.data(), int32_t(line.size()), 0);
}

struct Noding {
  double length = 0;
  size_t junctions = 0;
};

// Points where three or more pieces end, counted alike for both sides on a 1e-3 grid:
// where crossings lie closer together than that, GEOS's noder may snap them into one point
// (a few dozen in this network) while ours keeps them apart, or the other way round.
class EndCounter {
 public:
  void Add(double x, double y) { ++m_ends[{std::llround(x * 1e3), std::llround(y * 1e3)}]; }
  size_t Junctions() const {
    size_t n = 0;
    for (const auto& [p, k] : m_ends) n += k >= 3;
    return n;
  }

 private:
  std::map<std::pair<long long, long long>, int> m_ends;
};

Noding OursNoding(VltLayer& layer) {
  Noding n;
  EndCounter ends;
  for (int32_t id = 1; id <= layer.Arcs().Count; ++id)
    if (const VltArc* a = layer.GetArc(id)) {
      for (int32_t k = 0; k + 1 < a->PointCount; ++k)
        n.length += std::hypot(a->Points[k + 1].x - a->Points[k].x, a->Points[k + 1].y - a->Points[k].y);
      ends.Add(a->Points[0].x, a->Points[0].y);
      ends.Add(a->Points[a->PointCount - 1].x, a->Points[a->PointCount - 1].y);
    }
  n.junctions = ends.Junctions();
  return n;
}

#ifndef TRH_NO_GEOS
class Geos {
 public:
  Geos() : h(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  GEOSGeometry* MultiLine() {
    std::vector<GEOSGeometry*> parts;
    for (const auto& line : Lines()) {
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(line.size()), 2);
      for (size_t k = 0; k < line.size(); ++k) GEOSCoordSeq_setXY_r(h, seq, unsigned(k), line[k].x, line[k].y);
      parts.push_back(GEOSGeom_createLineString_r(h, seq));
    }
    return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), unsigned(parts.size()));
  }
  GEOSContextHandle_t h;
};
#endif

void BM_SplitArcsAtCrossings(benchmark::State& state) {
  bench_peer::OnOneProcessor();
  Runtime runtime;
  KwFoundationStartup(runtime);
  Noding ours, peer;
  auto oursRun = [&] {
    VltLayer layer;
    BuildLayer(layer);
    int32_t count = 0;
    const double s = bench_peer::SecondsOf([&] { layer.SplitArcsAtCrossings(3, 0, &count, nullptr); });
    ours = OursNoding(layer);
    return s;
  };
#ifndef TRH_NO_GEOS
  Geos geos;
  auto peerRun = [&] {
    GEOSGeometry* multi = geos.MultiLine();
    GEOSGeometry* noded = nullptr;
    const double s = bench_peer::SecondsOf([&] { noded = GEOSUnaryUnion_r(geos.h, multi); });
    peer = Noding();
    GEOSLength_r(geos.h, noded, &peer.length);
    EndCounter ends;
    for (int i = 0; i < GEOSGetNumGeometries_r(geos.h, noded); ++i) {
      const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos.h, GEOSGetGeometryN_r(geos.h, noded, i));
      unsigned n = 0;
      GEOSCoordSeq_getSize_r(geos.h, seq, &n);
      for (unsigned k : {0u, n - 1}) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(geos.h, seq, k, &x, &y);
        ends.Add(x, y);
      }
    }
    peer.junctions = ends.Junctions();
    GEOSGeom_destroy_r(geos.h, noded);
    GEOSGeom_destroy_r(geos.h, multi);
    return s;
  };
  std::vector<double> oursTimes, peerTimes;
  for (auto _ : state)
    for (int r = 0; r < 3; ++r) {
      if (r % 2 == 0) {
        oursTimes.push_back(oursRun());
        peerTimes.push_back(peerRun());
      } else {
        peerTimes.push_back(peerRun());
        oursTimes.push_back(oursRun());
      }
    }
  char text[200];
  std::snprintf(text, sizeof text, "length %.6f vs %.6f, junctions %zu vs %zu", ours.length, peer.length,
                ours.junctions, peer.junctions);
  const bool ok = std::fabs(ours.length - peer.length) <= 1e-9 * peer.length && ours.junctions == peer.junctions;
  bench_peer::Report(state, "SplitArcsAtCrossings on 1M vertices vs GEOSUnaryUnion", oursTimes, peerTimes,
                     ok ? bench_peer::Passed(text) : bench_peer::Failed(text));
#else
  for (auto _ : state) std::printf("ours %.1f ms; peer unavailable (built without libgeos-dev)\n", oursRun() * 1e3);
#endif
}
BENCHMARK(BM_SplitArcsAtCrossings)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SimplifyLines(benchmark::State& state) {
  bench_peer::OnOneProcessor();
  Runtime runtime;
  KwFoundationStartup(runtime);
  constexpr double kTolerance = 2.0;
  std::vector<_FPOINT> ours, peer;
  auto oursRun = [&] {
    VltLayer layer;
    BuildLayer(layer);
    const double s = bench_peer::SecondsOf([&] { layer.SimplifyLines(2, kTolerance, nullptr); });
    ours.clear();
    for (int32_t id = 1; id <= layer.Arcs().Count; ++id)
      if (const VltArc* a = layer.GetArc(id)) ours.insert(ours.end(), a->Points, a->Points + a->PointCount);
    return s;
  };
#ifndef TRH_NO_GEOS
  Geos geos;
  auto peerRun = [&] {
    GEOSGeometry* multi = geos.MultiLine();
    GEOSGeometry* simple = nullptr;
    const double s = bench_peer::SecondsOf([&] { simple = GEOSSimplify_r(geos.h, multi, kTolerance); });
    peer.clear();
    for (int i = 0; i < GEOSGetNumGeometries_r(geos.h, simple); ++i) {
      const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos.h, GEOSGetGeometryN_r(geos.h, simple, i));
      unsigned n = 0;
      GEOSCoordSeq_getSize_r(geos.h, seq, &n);
      for (unsigned k = 0; k < n; ++k) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(geos.h, seq, k, &x, &y);
        peer.push_back({x, y});
      }
    }
    GEOSGeom_destroy_r(geos.h, simple);
    GEOSGeom_destroy_r(geos.h, multi);
    return s;
  };
  std::vector<double> oursTimes, peerTimes;
  for (auto _ : state)
    for (int r = 0; r < 5; ++r) {
      if (r % 2 == 0) {
        oursTimes.push_back(oursRun());
        peerTimes.push_back(peerRun());
      } else {
        peerTimes.push_back(peerRun());
        oursTimes.push_back(oursRun());
      }
    }
  size_t differ = ours.size() == peer.size() ? 0 : 1;
  for (size_t i = 0; differ == 0 && i < ours.size(); ++i) differ += ours[i].x != peer[i].x || ours[i].y != peer[i].y;
  char text[200];
  std::snprintf(text, sizeof text, "kept vertices %zu vs %zu, %zu differ", ours.size(), peer.size(), differ);
  bench_peer::Report(state, "SimplifyLines on 1M vertices vs GEOSSimplify", oursTimes, peerTimes,
                     differ == 0 ? bench_peer::Passed(text) : bench_peer::Failed(text));
#else
  for (auto _ : state) std::printf("ours %.1f ms; peer unavailable (built without libgeos-dev)\n", oursRun() * 1e3);
#endif
}
BENCHMARK(BM_SimplifyLines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
