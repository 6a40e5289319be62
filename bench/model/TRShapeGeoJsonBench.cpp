// Reading a drawing-shape set of 100,000 features from its GeoJSON file, beside GDAL's
// GeoJSON driver reading the same file in the same process (features and their points
// walked, the x coordinates summed). Both sides must find the same lines and sum.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

constexpr int kFeatures = 100000;
constexpr int kPoints = 5;

struct ReadBack {
  long long lines = 0;
  double sumX = 0;
  bool operator==(const ReadBack&) const = default;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "drawing-shape benchmark: %s\n", what);
  std::abort();
}

std::filesystem::path WorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trh-shapebench-XXXXXX";
  if (!::mkdtemp(pattern.data())) Fail("no work folder");
  return pattern;
}

#ifdef TRH_HAVE_GDAL
// The file through GDAL's GeoJSON driver: every feature's line and its points.
ReadBack GdalRead(const std::string& path) {
  const char* drivers[] = {"GeoJSON", nullptr};
  GDALDatasetH data = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!data) Fail("GDAL cannot open the file");
  ReadBack back;
  OGRLayerH layer = GDALDatasetGetLayer(data, 0);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    OGRGeometryH line = OGR_F_GetGeometryRef(feature);
    if (line && wkbFlatten(OGR_G_GetGeometryType(line)) == wkbLineString) {
      ++back.lines;
      for (int k = 0; k < OGR_G_GetPointCount(line); ++k) back.sumX += OGR_G_GetX(line, k);
    }
    OGR_F_Destroy(feature);
  }
  GDALClose(data);
  return back;
}
#endif

void BM_TRShapeReadGeoJson(benchmark::State& state) {
  const std::filesystem::path dir = WorkDir();
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  const KwString path = KwUtf8ToUtf16((dir / "drawing.geojson").string());
  ReadBack written;
  {
    TRShape set;
    for (int i = 0; i < kFeatures; ++i) {
      auto line = std::make_unique<TRShape::TRLine>();
      line->name = u"道路 " + KwUtf8ToUtf16(std::to_string(i));
      line->properties = {{u"種別", u"国道"}, {u"番号", KwUtf8ToUtf16(std::to_string(i % 500))}};
      for (int k = 0; k < kPoints; ++k) {
        const double x = 139.0 + (i % 1000) * 0.001 + k * 0.0001, y = 35.0 + (i / 1000) * 0.001 + k * 0.0001;
        line->points.push_back({x, y});
      }
      set.AddElement(std::move(line));
    }
    if (!set.SaveFile(path, nullptr, nullptr)) Fail("the set was not written");
    // What the file holds, as both readers see it: the written coordinates.
    TRShape check;
    if (!check.LoadFile(path, nullptr, nullptr)) Fail("the set did not read back");
    for (int32_t i = 1; i <= check.GetElementCount(); ++i) {
      ++written.lines;
      for (const _FPOINT& p : dynamic_cast<TRShape::TRLine&>(*check.GetElement(i)).points) written.sumX += p.x;
    }
  }
  ReadBack ours;
  auto readOurs = [&] {
    TRShape set;
    if (!set.LoadFile(path, nullptr, nullptr)) Fail("the set did not read");
    ours = {};
    for (int32_t i = 1; i <= set.GetElementCount(); ++i) {
      auto* line = dynamic_cast<TRShape::TRLine*>(set.GetElement(i));
      if (!line) continue;
      ++ours.lines;
      for (const _FPOINT& p : line->points) ours.sumX += p.x;
    }
  };
#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  ReadBack peer;
  const std::string native = (dir / "drawing.geojson").string();
  bench_peer::RunInterleaved(
      state, "drawing 100k features GeoJSON read vs GDAL", 3, readOurs, [&] { peer = GdalRead(native); },
      [&] {
        char what[240];
        std::snprintf(what, sizeof what, "lines and sum of x: ours %lld %.6f, GDAL %lld %.6f, written %lld %.6f",
                      ours.lines, ours.sumX, peer.lines, peer.sumX, written.lines, written.sumX);
        return ours == written && peer == written ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
  std::printf("file %.1f MB\n", double(std::filesystem::file_size(native)) / 1e6);
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  for (auto _ : state) readOurs();
#endif
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TRShapeReadGeoJson)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
