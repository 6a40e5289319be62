// Polygons from closed arcs and the control-point transform of a whole layer, interleaved
// with GEOS through its C API in this process, both on one processor.
//
// BuildPolygons: 100,000 closed arcs of 10 vertices (11 with the closing point, about a
// million vertices) in a grid of rings; ours is BuildPolygons with label points, the peer
// GEOSPolygonize of the same rings (built as lines before the clock starts, as our arcs
// are). The check compares the polygon counts, the sorted areas (1e-9 relative) and, for
// ours, that every label point lies in its polygon. Ours without label points is timed
// and printed beside it.
//
// TransformByControlPoints: the same arcs moved by an affine fit to four control points;
// the peer applies the same affine with GEOSGeom_transformXY to a collection of the same
// lines. The check compares every coordinate (1e-9 of the extent).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

namespace {

constexpr int32_t kSide = 316;  // 316 x 316 = 99,856 rings
constexpr int32_t kRingVertices = 10;

// The points of ring i (closed: the first point again at the end), clockwise.
std::vector<_FPOINT> RingPoints(int32_t i) {
  const double cx = (i % kSide) * 10.0, cy = (i / kSide) * 10.0;
  std::vector<_FPOINT> pts;
  for (int32_t k = 0; k < kRingVertices; ++k) {
    const double a = -2 * std::numbers::pi * k / kRingVertices;
    const double r = 3 + (k % 2) * 1.5;
    pts.push_back(_FPOINT(cx + r * std::cos(a), cy + r * std::sin(a), 0));
  }
  pts.push_back(pts[0]);
  return pts;
}

void BuildLayer(VltLayer& layer) {
  layer.ReserveArcs(kSide * kSide);
  for (int32_t i = 0; i < kSide * kSide; ++i) {
    const std::vector<_FPOINT> pts = RingPoints(i);
    layer.AddArc(pts.data(), int32_t(pts.size()), 0);
  }
}

bench_peer::Check CompareAreas(std::vector<double> ours, std::vector<double> peer, size_t labelsOutside) {
  std::sort(ours.begin(), ours.end());
  std::sort(peer.begin(), peer.end());
  size_t differ = 0;
  for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
    if (std::fabs(ours[i] - peer[i]) > 1e-9 * std::max(std::fabs(peer[i]), 1.0)) ++differ;
  char text[200];
  std::snprintf(text, sizeof text, "polygons %zu vs %zu, %zu areas differ, %zu label points outside", ours.size(),
                peer.size(), differ, labelsOutside);
  const bool ok = ours.size() == peer.size() && differ == 0 && labelsOutside == 0;
  return ok ? bench_peer::Passed(text) : bench_peer::Failed(text);
}

#ifndef TRH_NO_GEOS
class Geos {
 public:
  Geos() : h(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  std::vector<GEOSGeometry*> Lines() {
    std::vector<GEOSGeometry*> lines;
    for (int32_t i = 0; i < kSide * kSide; ++i) {
      const std::vector<_FPOINT> pts = RingPoints(i);
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(pts.size()), 2);
      for (size_t k = 0; k < pts.size(); ++k) GEOSCoordSeq_setXY_r(h, seq, unsigned(k), pts[k].x, pts[k].y);
      lines.push_back(GEOSGeom_createLineString_r(h, seq));
    }
    return lines;
  }
  GEOSContextHandle_t h;
};
#endif

void BM_BuildPolygonsClosedArcs(benchmark::State& state) {
  bench_peer::OnOneProcessor();
  Runtime runtime;
  KwFoundationStartup(runtime);
  std::vector<double> oursAreas, peerAreas;
  size_t outside = 0;
  std::vector<double> unlabelled;
  auto ours = [&] {
    {
      // Without label points, timed on its own: the part of the work the peer also does.
      VltLayer layer;
      BuildLayer(layer);
      unlabelled.push_back(bench_peer::SecondsOf([&] { layer.BuildPolygons(false, 0, nullptr); }));
    }
    VltLayer layer;
    BuildLayer(layer);
    const double s = bench_peer::SecondsOf([&] { layer.BuildPolygons(false, 1, nullptr); });
    oursAreas.clear();
    outside = 0;
    for (int32_t p = 1; p <= layer.Pols().Count; ++p)
      if (const VltPol* pol = layer.GetPol(p)) {
        oursAreas.push_back(std::fabs(layer.GetPolArea(p, false, 0)));
        if (!(pol->Label.z > 0) || layer.HitPolBox(pol->Label, p, 0) <= 0) ++outside;
      }
    return s;
  };
#ifndef TRH_NO_GEOS
  Geos geos;
  auto peer = [&] {
    std::vector<GEOSGeometry*> lines = geos.Lines();
    GEOSGeometry* result = nullptr;
    const double s = bench_peer::SecondsOf(
        [&] { result = GEOSPolygonize_r(geos.h, lines.data(), unsigned(lines.size())); });
    peerAreas.clear();
    for (int i = 0; result && i < GEOSGetNumGeometries_r(geos.h, result); ++i) {
      double a = 0;
      GEOSArea_r(geos.h, GEOSGetGeometryN_r(geos.h, result, i), &a);
      peerAreas.push_back(a);
    }
    if (result) GEOSGeom_destroy_r(geos.h, result);
    for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(geos.h, g);
    return s;
  };
  std::vector<double> oursTimes, peerTimes;
  for (auto _ : state)
    for (int r = 0; r < 3; ++r) {
      if (r % 2 == 0) {
        oursTimes.push_back(ours());
        peerTimes.push_back(peer());
      } else {
        peerTimes.push_back(peer());
        oursTimes.push_back(ours());
      }
    }
  bench_peer::Report(state, "BuildPolygons (labels) on 100k closed arcs vs GEOSPolygonize", oursTimes, peerTimes,
                     CompareAreas(oursAreas, peerAreas, outside));
  std::printf("BuildPolygons without label points: min %.1f med %.1f ms\n",
              *std::min_element(unlabelled.begin(), unlabelled.end()) * 1e3, bench_peer::Median(unlabelled) * 1e3);
#else
  for (auto _ : state) std::printf("ours %.1f ms; peer unavailable (built without libgeos-dev)\n", ours() * 1e3);
#endif
}
BENCHMARK(BM_BuildPolygonsClosedArcs)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifndef TRH_NO_GEOS
struct Affine {
  double a, b, c, d, e, f;
};

int TransformCallback(double* x, double* y, void* user) {
  const Affine& t = *static_cast<const Affine*>(user);
  const double px = *x, py = *y;
  *x = t.a * px + t.b * py + t.c;
  *y = t.d * px + t.e * py + t.f;
  return 1;
}
#endif

void BM_TransformByControlPoints(benchmark::State& state) {
  bench_peer::OnOneProcessor();
  Runtime runtime;
  KwFoundationStartup(runtime);
  // Four control points of a turn, a scale and a shift (an exact affine).
  const double c = std::cos(0.3) * 1.5, s = std::sin(0.3) * 1.5;
  KwArray<_BPOS> pairs;
  for (const _FPOINT& p : {_FPOINT(0, 0), _FPOINT(3000, 0), _FPOINT(0, 3000), _FPOINT(3000, 3000)}) {
    _BPOS b;
    b.status = 1;
    b.pos = p;
    b.ref = _FPOINT(c * p.x - s * p.y + 1e5, s * p.x + c * p.y - 2e4);
    b.weight = 1;
    pairs.Add(b);
  }
  CoordInfoData target;
  target.Type = CoordInfoData::kTypePlane;
  std::vector<_FPOINT> oursOut, peerOut;
  KwTransform2D fit;
  auto ours = [&] {
    VltLayer layer;
    BuildLayer(layer);
    const double t = bench_peer::SecondsOf([&] { layer.TransformByControlPoints(pairs, &target, 0, &fit, nullptr); });
    oursOut.clear();
    for (int32_t a = 1; a <= layer.Arcs().Count; ++a)
      for (int32_t k = 0; k < layer.Arcs().Items[a].PointCount; ++k) oursOut.push_back(layer.Arcs().Items[a].Points[k]);
    return t;
  };
#ifndef TRH_NO_GEOS
  Geos geos;
  auto peer = [&] {
    std::vector<GEOSGeometry*> lines = geos.Lines();
    GEOSGeometry* all = GEOSGeom_createCollection_r(geos.h, GEOS_MULTILINESTRING, lines.data(), unsigned(lines.size()));
    const Affine t{fit.a, fit.b, fit.c, fit.d, fit.e, fit.f};
    GEOSGeometry* moved = nullptr;
    const double seconds = bench_peer::SecondsOf(
        [&] { moved = GEOSGeom_transformXY_r(geos.h, all, TransformCallback, const_cast<Affine*>(&t)); });
    peerOut.clear();
    for (int i = 0; moved && i < GEOSGetNumGeometries_r(geos.h, moved); ++i) {
      const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos.h, GEOSGetGeometryN_r(geos.h, moved, i));
      unsigned n = 0;
      GEOSCoordSeq_getSize_r(geos.h, seq, &n);
      for (unsigned k = 0; k < n; ++k) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(geos.h, seq, k, &x, &y);
        peerOut.push_back(_FPOINT(x, y, 0));
      }
    }
    if (moved) GEOSGeom_destroy_r(geos.h, moved);
    GEOSGeom_destroy_r(geos.h, all);
    return seconds;
  };
  // The peer needs the fitted coefficients: one run of ours first.
  ours();
  std::vector<double> oursTimes, peerTimes;
  for (auto _ : state)
    for (int r = 0; r < 5; ++r) {
      if (r % 2 == 0) {
        oursTimes.push_back(ours());
        peerTimes.push_back(peer());
      } else {
        peerTimes.push_back(peer());
        oursTimes.push_back(ours());
      }
    }
  double worst = 0;
  for (size_t i = 0; i < oursOut.size() && i < peerOut.size(); ++i)
    worst = std::max({worst, std::fabs(oursOut[i].x - peerOut[i].x), std::fabs(oursOut[i].y - peerOut[i].y)});
  char text[160];
  std::snprintf(text, sizeof text, "vertices %zu vs %zu, largest difference %.3g", oursOut.size(), peerOut.size(),
                worst);
  const bool ok = oursOut.size() == peerOut.size() && worst <= 1e-9 * 5000;
  bench_peer::Report(state, "TransformByControlPoints on 1.1M vertices vs GEOSGeom_transformXY", oursTimes, peerTimes,
                     ok ? bench_peer::Passed(text) : bench_peer::Failed(text));
#else
  for (auto _ : state) std::printf("ours %.1f ms; peer unavailable (built without libgeos-dev)\n", ours() * 1e3);
#endif
}
BENCHMARK(BM_TransformByControlPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
