// Writing a layer of 1,000,000 arcs (five points each, with their nodes) to a ".nav" file
// and reading it back, interleaved with ogr2ogr converting the same arcs from a GeoPackage
// to a FlatGeobuf file. Both sides go through the disk; the rates (megabytes of our body
// written and read per second) go to standard output beside the ratio. Without ogr2ogr
// (gdal-bin) the benchmark says that the peer is unavailable and times ours alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

bool HaveOgr() { return std::system("ogr2ogr --version > /dev/null 2>&1") == 0; }

// The same arcs as a GeoPackage, made through a CSV of WKT lines (not timed).
bool MakeGeoPackage(const std::filesystem::path& dir) {
  std::ofstream csv(dir / "arcs.csv");
  csv << "id,WKT\n";
  char buffer[64];
  for (int32_t id = 1; id <= kArcs; ++id) {
    csv << id << ",\"LINESTRING (";
    for (int k = 0; k < kPoints; ++k) {
      const _FPOINT p = PointOf(id, k);
      std::snprintf(buffer, sizeof buffer, "%s%.7f %.7f", k ? "," : "", p.x, p.y);
      csv << buffer;
    }
    csv << ")\"\n";
  }
  csv.close();
  const std::string command = "ogr2ogr -f GPKG -overwrite -a_srs EPSG:6668 '" + (dir / "arcs.gpkg").string() + "' '" +
                              (dir / "arcs.csv").string() + "' -nln arcs > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void BM_LayerNavWriteRead(benchmark::State& state) {
  const std::filesystem::path dir = WorkDir();
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltLayer layer;
  layer.SetPackOnLoad(0);
  BuildLayer(layer);
  const KwString navPath = KwUtf8ToUtf16((dir / "arcs.nav").string());
  uint64_t bytes = 0;
  auto ours = [&] {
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
    if (!copy.ReadNav(in, &code, nullptr, -1) || copy.Arcs().Count != kArcs) {
      std::fprintf(stderr, "read: code %d, arcs %d\n", code, copy.Arcs().Count);
      Fail("the layer did not read back");
    }
  };

  const bool peerReady = HaveOgr() && MakeGeoPackage(dir);
  if (!peerReady) {
    std::printf("ogr2ogr (gdal-bin) is not available: the peer is unavailable, ours timed alone\n");
    double best = 1e30;
    for (auto _ : state) best = std::min(best, bench_peer::SecondsOf(ours));
    std::printf("layer body %.1f MB: write+read %.1f MB/s\n", bytes / 1e6, 2 * bytes / 1e6 / best);
  } else {
    const std::string peerCommand = "ogr2ogr -f FlatGeobuf -overwrite '" + (dir / "arcs.fgb").string() + "' '" +
                                    (dir / "arcs.gpkg").string() + "' > /dev/null 2>&1";
    auto peer = [&] {
      std::filesystem::remove(dir / "arcs.fgb");  // FlatGeobuf cannot overwrite its layer
      if (std::system(peerCommand.c_str()) != 0) Fail("ogr2ogr failed");
    };
    bench_peer::RunInterleaved(state, "layer 1M arcs write+read", 3, ours, peer);
    const double oursMs = state.counters["ours_ms"];
    const double gpkg = double(std::filesystem::file_size(dir / "arcs.gpkg"));
    const double fgb = double(std::filesystem::file_size(dir / "arcs.fgb"));
    std::printf("layer body %.1f MB: write+read %.1f MB/s | GeoPackage %.1f MB -> FlatGeobuf %.1f MB (peer ms %.1f)\n",
                bytes / 1e6, 2 * bytes / 1e6 / (oursMs / 1e3), gpkg / 1e6, fgb / 1e6,
                double(state.counters["peer_ms"]));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_LayerNavWriteRead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
