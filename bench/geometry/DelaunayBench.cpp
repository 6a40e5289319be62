// Delaunay triangulation of one million random points: the driver (preparation, qhull,
// triangle file in memory) beside the qdelaunay program on the same points.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

void BM_DelaunayDriver(benchmark::State& state) {
  const std::vector<_FPOINT>& pts = RandomPoints();
  for (auto _ : state) {
    auto* heap = static_cast<_FPOINT*>(std::malloc(sizeof(_FPOINT) * pts.size()));
    std::memcpy(heap, pts.data(), sizeof(_FPOINT) * pts.size());
    PrepareDelaunayInput(kPoints, heap);
    CMemFile file(64u << 20);
    const int ok = RunDelaunay(nullptr, stderr, kPoints, heap, &file, 0);
    if (!ok) state.SkipWithError("triangulation failed");
    state.counters["bytes"] = static_cast<double>(file.GetLength());
  }
}
BENCHMARK(BM_DelaunayDriver)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QdelaunayProgram(benchmark::State& state) {
  if (std::system("command -v qdelaunay >/dev/null 2>&1") != 0) {
    state.SkipWithError("qdelaunay is not installed");
    return;
  }
  char path[] = "/tmp/trh-delaunay-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  FILE* f = fdopen(fd, "w");
  std::fprintf(f, "2\n%d\n", kPoints);
  for (const _FPOINT& p : RandomPoints()) std::fprintf(f, "%.17g %.17g\n", p.x, p.y);
  std::fclose(f);
  // The program's built-in options are d Qbb Qc; Fv lists the regions, as the driver does.
  const std::string cmd = std::string("qdelaunay Fv < ") + path + " > /dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("qdelaunay failed");
  }
  std::remove(path);
}
BENCHMARK(BM_QdelaunayProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
