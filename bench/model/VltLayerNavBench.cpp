// Writing a layer of 1,000,000 arcs (five points each, with their nodes) to a ".nav" file
// and reading it back, interleaved with GDAL in this process writing the same arcs as line
// strings to a FlatGeobuf file without a spatial index (ours keeps none) and reading every
// line's points back. Both sides go through the disk; the check wants the same number of
// lines and the same sum of their x coordinates read back by both, equal to what was
// written. The rates (megabytes of our body written and read per second) go to standard
// output beside the ratio. Without GDAL (libgdal-dev) ours is timed alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef TRH_HAVE_GDAL
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#endif

#include "bench/PeerTiming.h"
#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "platform/Runtime.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "layer benchmark: %s\n", what);
  std::abort();
}

constexpr int32_t kArcs = 1000000;
constexpr int kPoints = 5;

std::filesystem::path WorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trh-navbench-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    std::abort();
  }
  return pattern;
}

_FPOINT PointOf(int32_t arc, int k) {
  const double x = 140.0 + (arc % 1000) * 0.001 + k * 0.0002;
  const double y = 35.0 + (arc / 1000) * 0.001 + (k % 2) * 0.0001;
  return {x, y, 0};
}

// Every arc its own two nodes, as an import of separate lines leaves them.
void BuildLayer(VltLayer& layer) {
  layer.ReserveArcs(kArcs);
  layer.ReserveNodes(2 * kArcs);
  for (int32_t id = 1; id <= kArcs; ++id) {
    VltArc& arc = layer.Arcs().Items[id];
    arc.State = kVltLive;
    arc.PointCount = kPoints;
    arc.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(sizeof(_FPOINT) * kPoints));
    for (int k = 0; k < kPoints; ++k) arc.Points[k] = PointOf(id, k);
    arc.N1 = 2 * id - 1;
    arc.N2 = 2 * id;
    layer.UpdateArcBounds(arc);
    for (int end = 0; end < 2; ++end) {
      VltNode& node = layer.Nodes().Items[2 * id - 1 + end];
      node.State = kVltLive;
      node.Pos = arc.Points[end ? kPoints - 1 : 0];
      node.ArcCount = 1;
      node.Arcs = static_cast<int32_t*>(VltLayer::AllocBlock(sizeof(int32_t)));
      node.Arcs[0] = end ? -id : id;
    }
  }
  layer.Arcs().Count = kArcs;
  layer.Nodes().Count = 2 * kArcs;
}

// The line count and the sum of every point's x read back by one side.
struct ReadBack {
  int64_t lines = -1;
  double sumX = 0;
  bool operator==(const ReadBack&) const = default;
};

ReadBack Written() {
  ReadBack r{kArcs, 0};
  for (int32_t id = 1; id <= kArcs; ++id)
    for (int k = 0; k < kPoints; ++k) r.sumX += PointOf(id, k).x;
  return r;
}

#ifdef TRH_HAVE_GDAL
// GDAL's FlatGeobuf driver through its C API: one feature object reused for every line,
// its geometry set from the point arrays in one call, then every feature read back.
ReadBack GdalWriteRead(const std::string& path) {
  std::filesystem::remove(path);  // FlatGeobuf cannot overwrite its layer
  GDALDriverH driver = GDALGetDriverByName("FlatGeobuf");
  GDALDatasetH out = driver ? GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
  if (!out) Fail("GDAL cannot create the FlatGeobuf file");
  char** options = CSLSetNameValue(nullptr, "SPATIAL_INDEX", "NO");
  OGRLayerH layer = GDALDatasetCreateLayer(out, "arcs", nullptr, wkbLineString, options);
  CSLDestroy(options);
  if (!layer) Fail("GDAL cannot create the layer");
  OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
  double xs[kPoints], ys[kPoints];
  for (int32_t id = 1; id <= kArcs; ++id) {
    for (int k = 0; k < kPoints; ++k) {
      const _FPOINT p = PointOf(id, k);
      xs[k] = p.x, ys[k] = p.y;
    }
    OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
    OGR_G_SetPoints(line, kPoints, xs, sizeof(double), ys, sizeof(double), nullptr, 0);
    OGR_F_SetGeometryDirectly(feature, line);
    OGR_F_SetFID(feature, OGRNullFID);
    if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) Fail("GDAL did not write a line");
  }
  OGR_F_Destroy(feature);
  GDALClose(out);

  GDALDatasetH in = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!in) Fail("GDAL cannot open the FlatGeobuf file");
  OGRLayerH lines = GDALDatasetGetLayer(in, 0);
  ReadBack r{0, 0};
  OGRFeatureH f;
  while ((f = OGR_L_GetNextFeature(lines)) != nullptr) {
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    const int n = g ? OGR_G_GetPointCount(g) : 0;
    if (n == kPoints) {
      OGR_G_GetPoints(g, xs, sizeof(double), ys, sizeof(double), nullptr, 0);
      for (int k = 0; k < n; ++k) r.sumX += xs[k];
    }
    ++r.lines;
    OGR_F_Destroy(f);
  }
  GDALClose(in);
  return r;
}
#endif

void BM_LayerNavWriteRead(benchmark::State& state) {
  const std::filesystem::path dir = WorkDir();
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltLayer layer;
  layer.SetPackOnLoad(0);
  BuildLayer(layer);
  const KwString navPath = KwUtf8ToUtf16((dir / "arcs.nav").string());
  uint64_t bytes = 0;
  ReadBack ours;
  auto writeReadOurs = [&] {
    {
      KwFile out(KwFile::kBuffered);
      CFileException error;
      if (!out.Open(navPath, CFile::typeBinary | CFile::modeCreate | CFile::modeWrite, &error))
        Fail("cannot create the layer file");
      if (!layer.WriteNav(out, nullptr, nullptr, 255)) Fail("the layer was not written");
      bytes = out.GetLength();
      out.Close();
    }
    KwFile in(KwFile::kBuffered);
    CFileException error;
    if (!in.Open(navPath, CFile::typeBinary | CFile::modeRead, &error)) Fail("cannot open the layer file");
    VltLayer copy;
    copy.SetPackOnLoad(0);
    int32_t code = 0;
    if (!copy.ReadNav(in, &code, nullptr, -1)) {
      std::fprintf(stderr, "read: code %d\n", code);
      Fail("the layer did not read back");
    }
    ours = {0, 0};
    for (int32_t id = 1; id <= copy.Arcs().Count; ++id) {
      const VltArc& arc = copy.Arcs().Items[id];
      if (arc.State != kVltLive) continue;
      ++ours.lines;
      for (int32_t k = 0; k < arc.PointCount; ++k) ours.sumX += arc.Points[k].x;
    }
  };

#ifdef TRH_HAVE_GDAL
  GDALAllRegister();
  const std::string fgb = (dir / "arcs.fgb").string();
  ReadBack peer;
  bench_peer::RunInterleaved(
      state, "layer 1M arcs write+read vs GDAL", 3, writeReadOurs, [&] { peer = GdalWriteRead(fgb); },
      [&] {
        const ReadBack written = Written();
        char what[200];
        std::snprintf(what, sizeof what, "lines and sum of x read back: ours %lld %.4f, GDAL %lld %.4f, written %lld %.4f",
                      static_cast<long long>(ours.lines), ours.sumX, static_cast<long long>(peer.lines), peer.sumX,
                      static_cast<long long>(written.lines), written.sumX);
        return ours == written && peer == written ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
  const double oursMs = state.counters["ours_ms"];
  std::printf("layer body %.1f MB: write+read %.1f MB/s | FlatGeobuf %.1f MB (peer ms %.1f)\n", bytes / 1e6,
              2 * bytes / 1e6 / (oursMs / 1e3), double(std::filesystem::file_size(fgb)) / 1e6,
              double(state.counters["peer_ms"]));
#else
  std::printf("GDAL (libgdal-dev) is not available: ours timed alone\n");
  double best = 1e30;
  for (auto _ : state) best = std::min(best, bench_peer::SecondsOf(writeReadOurs));
  std::printf("layer body %.1f MB: write+read %.1f MB/s\n", bytes / 1e6, 2 * bytes / 1e6 / best);
#endif
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_LayerNavWriteRead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
