// Importing a drawing-shape set of 5,000 lines from its KML export, beside GDAL's KML
// driver reading the same file in the same process (every placemark's line walked, the x
// coordinates summed). Both sides must find the same lines and sum. The export puts each
// element in a folder of its own, which GDAL reads as one layer each: its time grows
// faster than the file, so the set is kept small.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef TRH_HAVE_GDAL
#include <gdal.h>
#include <ogr_api.h>
#endif

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/shapes/TRShape.h"
#include "platform/Runtime.h"

namespace {

constexpr int kLines = 5000;
constexpr int kPoints = 5;

struct ReadBack {
  long long lines = 0;
  double sumX = 0;
  bool Near(const ReadBack& o) const { return lines == o.lines && std::fabs(sumX - o.sumX) < 1e-6 * std::fabs(sumX); }
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "drawing-shape KML benchmark: %s\n", what);
  std::abort();
}

std::filesystem::path WorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trh-kmlbench-XXXXXX";
  if (!::mkdtemp(pattern.data())) Fail("no work folder");
  return pattern;
}

#ifdef TRH_HAVE_GDAL
// Every layer (one per folder) through GDAL's KML driver.
ReadBack GdalRead(const std::string& path) {
  const char* drivers[] = {"KML", nullptr};
  GDALDatasetH data = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!data) Fail("GDAL cannot open the file");
  ReadBack back;
  for (int l = 0; l < GDALDatasetGetLayerCount(data); ++l) {
    OGRLayerH layer = GDALDatasetGetLayer(data, l);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
      OGRGeometryH line = OGR_F_GetGeometryRef(feature);
      if (line && wkbFlatten(OGR_G_GetGeometryType(line)) == wkbLineString) {
        ++back.lines;
        for (int k = 0; k < OGR_G_GetPointCount(line); ++k) back.sumX += OGR_G_GetX(line, k);
      }
      OGR_F_Destroy(feature);
    }
  }
  GDALClose(data);
  return back;
}
#endif

void BM_TRShapeImportKml(benchmark::State& state) {
  const std::filesystem::path dir = WorkDir();
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  const KwString path = KwUtf8ToUtf16((dir / "drawing.kml").string());
  ReadBack written;
  {
    TRShape set;
    for (int i = 0; i < kLines; ++i) {
      auto line = std::make_unique<TRShape::TRLine>();
      line->name = u"道路 " + KwUtf8ToUtf16(std::to_string(i));
      line->width = 1 + i % 8;
      for (int k = 0; k < kPoints; ++k) {
        const double x = 139.0 + (i % 1000) * 0.001 + k * 0.0001, y = 35.0 + (i / 1000) * 0.001 + k * 0.0001;
        line->points.push_back({x, y});
        written.sumX += x;
      }
      ++written.lines;
      set.AddElement(std::move(line));
    }
    if (set.ExportKml(path) != 1) Fail("the set was not written");
  }
  ReadBack ours;
  auto readOurs = [&] {
    TRShape set;
    if (set.ImportKml(path) != 1) Fail("the set did not read");
    ours = {};
    for (int32_t i = 1; i <= set.GetElementCount(); ++i) {
      auto* line = dynamic_cast<TRShape::TRLine*>(set.GetElement(i));
      if (!line) continue;
      ++ours.lines;
      for (const _FPOINT& p : line->points) ours.sumX += p.x;
    }
  };
  const std::string native = (dir / "drawing.kml").string();
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  ReadBack peer;
  bench_peer::RunInterleaved(
      state, "drawing 5k lines KML import vs GDAL", 3, readOurs, [&] { peer = GdalRead(native); },
      [&] {
        char what[240];
        std::snprintf(what, sizeof what, "lines and sum of x: ours %lld %.6f, GDAL %lld %.6f, written %lld %.6f",
                      ours.lines, ours.sumX, peer.lines, peer.sumX, written.lines, written.sumX);
        return ours.Near(written) && peer.Near(written) ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  for (auto _ : state) readOurs();
#endif
  std::printf("file %.1f MB\n", double(std::filesystem::file_size(native)) / 1e6);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TRShapeImportKml)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
