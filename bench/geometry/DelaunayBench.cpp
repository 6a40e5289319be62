// Delaunay triangulation of one million random points: the driver (preparation, qhull,
// triangle file in memory) beside qhull's own library called in the same process the way
// its documentation shows (qh_new_qhull with the options d Qbb Qc on the same points,
// rounded and centred as the driver prepares them; the lower facets walked into a list of
// triangles). Both must give the same
// triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

#include "bench/PeerTiming.h"
#include "geometry/index/DelaunayDriver.h"
#include "platform/CFile.h"

namespace {

constexpr int kPoints = 1000000;

const std::vector<_FPOINT>& RandomPoints() {
  static const std::vector<_FPOINT> points = [] {
    std::mt19937_64 rng(20261216);
    // Plane coordinates of a 10 km square, as a TIN from survey points would have.
    std::uniform_real_distribution<double> x(-30000, -20000), y(40000, 50000);
    std::vector<_FPOINT> v(kPoints);
    for (_FPOINT& p : v) p = _FPOINT(x(rng), y(rng));
    return v;
  }();
  return points;
}

// The points as both sides triangulate them, in an array from malloc.
_FPOINT* PreparedCopy() {
  const std::vector<_FPOINT>& pts = RandomPoints();
  auto* heap = static_cast<_FPOINT*>(std::malloc(sizeof(_FPOINT) * pts.size()));
  std::memcpy(heap, pts.data(), sizeof(_FPOINT) * pts.size());
  PrepareDelaunayInput(kPoints, heap);
  return heap;
}

// Triangles as sorted vertex triples; sorted in turn, the same set compares equal whatever
// order the two sides wrote them in. A record of n vertices is a fan of n - 2 triangles.
using Triangles = std::vector<std::array<int32_t, 3>>;

void AddFan(Triangles& out, const int32_t* ids, int n) {
  for (int k = 1; k + 1 < n; ++k) {
    std::array<int32_t, 3> t{ids[0], ids[k], ids[k + 1]};
    std::sort(t.begin(), t.end());
    out.push_back(t);
  }
}

Triangles FromTriangleFile(const CMemFile& file, size_t length) {
  Triangles out;
  const uint8_t* p = file.GetBuffer();
  const uint8_t* end = p + length;
  auto next = [&](int32_t& v) {
    if (end - p < 4) return false;
    std::memcpy(&v, p, 4);
    p += 4;
    return true;
  };
  int32_t facets = 0, triangles = 0;
  if (!next(facets) || !next(triangles)) return out;
  out.reserve(size_t(std::max(triangles, 0)));
  int32_t ids[16];
  for (int32_t f = 0; f < facets; ++f) {
    int32_t n = 0;
    if (!next(n) || n < 3 || n > 16) return {};
    for (int32_t i = 0; i < n; ++i)
      if (!next(ids[i])) return {};
    AddFan(out, ids, n);
  }
  return out;
}

// The prepared points' x and y, as the plane points qhull is given.
const std::vector<coordT>& PlanePoints() {
  static const std::vector<coordT> xy = [] {
    _FPOINT* points = PreparedCopy();
    std::vector<coordT> v(size_t(kPoints) * 2);
    for (int i = 0; i < kPoints; ++i) v[size_t(i) * 2] = points[i].x, v[size_t(i) * 2 + 1] = points[i].y;
    std::free(points);
    return v;
  }();
  return xy;
}

// qhull through its library on the plane points (it lifts them onto the paraboloid
// itself): the lower Delaunay facets (those not marked upper), each facet's vertices in
// order round it.
Triangles QhullTriangles() {
  Triangles out;
  std::vector<coordT> xy = PlanePoints();
  auto* qh = static_cast<qhT*>(std::calloc(1, sizeof(qhT)));
  qh_zero(qh, stderr);
  char options[] = "qhull d Qbb Qc";
  const int code = qh_new_qhull(qh, 2, kPoints, xy.data(), False, options, nullptr, stderr);
  if (code == 0) {
    out.reserve(size_t(kPoints) * 2);
    facetT* facet;
    int32_t ids[64];
    FORALLfacets {
      if (facet->upperdelaunay) continue;
      setT* vertices = qh_facet3vertex(qh, facet);
      const int n = std::min(qh_setsize(qh, vertices), 64);
      for (int i = 0; i < n; ++i) ids[i] = qh_pointid(qh, static_cast<vertexT*>(SETelem_(vertices, i))->point);
      qh_settempfree(qh, &vertices);
      AddFan(out, ids, n);
    }
  }
  int curlong = 0, totlong = 0;
  qh_freeqhull(qh, !qh_ALL);
  qh_memfreeshort(qh, &curlong, &totlong);
  std::free(qh);
  return out;
}

void BM_DelaunayVsQhull(benchmark::State& state) {
  PlanePoints();
  std::unique_ptr<CMemFile> file;
  bool ok = false;
  Triangles peer;
  bench_peer::RunInterleaved(
      state, "Delaunay driver vs qhull library", 3,
      [&] {
        file = std::make_unique<CMemFile>(64u << 20);
        ok = RunDelaunay(nullptr, stderr, kPoints, PreparedCopy(), file.get(), 0) == 1;
      },
      [&] { peer = QhullTriangles(); },
      [&] {
        // Compared as sets, outside the timing.
        Triangles ours = ok ? FromTriangleFile(*file, size_t(file->GetLength())) : Triangles{};
        std::sort(ours.begin(), ours.end());
        std::sort(peer.begin(), peer.end());
        const std::string what = "triangles ours " + std::to_string(ours.size()) + ", qhull " +
                                 std::to_string(peer.size()) + (ours == peer ? ", the same set" : ", sets differ");
        return !ours.empty() && ours == peer ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
}
BENCHMARK(BM_DelaunayVsQhull)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
