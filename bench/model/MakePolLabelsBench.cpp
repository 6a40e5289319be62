// Rebuilding the polygons of a grid of 200 x 200 unit cells (80,400 arcs, 40,401 nodes)
// from its arc network, interleaved with GEOS polygonize (through python3-shapely's
// shapely.ops.polygonize) on the same lines. The peer's time is the polygonize call alone,
// measured inside the python process; ours is the rebuild alone, without (passes 1-3) and
// with the label pass. Without python3-shapely the benchmark says so and times ours alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/topology/MakePolStats.h"
#include "platform/Runtime.h"

namespace {

constexpr int32_t kCells = 200;
constexpr int32_t kSide = kCells + 1;

int32_t NodeAt(int32_t col, int32_t row) { return row * kSide + col + 1; }

void AddGridArc(VltLayer& layer, int32_t from, int32_t to) {
  const int32_t id = layer.Arcs().Count + 1;
  layer.Arcs().Count = id;
  VltArc& arc = layer.Arcs().Items[id];
  arc = VltArc();
  arc.State = kVltLive;
  arc.PointCount = 2;
  arc.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(2 * sizeof(_FPOINT)));
  arc.Points[0] = layer.Nodes().Items[from].Pos;
  arc.Points[1] = layer.Nodes().Items[to].Pos;
  arc.N1 = from;
  arc.N2 = to;
  layer.UpdateArcBounds(arc);
  for (int32_t end : {id, -id}) {
    VltNode& node = layer.Nodes().Items[end > 0 ? from : to];
    node.Arcs[node.ArcCount++] = end;
  }
}

// The grid's arcs and nodes, written straight into the records as a bulk import leaves them.
void BuildGrid(VltLayer& layer) {
  layer.ReserveNodes(kSide * kSide);
  layer.ReserveArcs(2 * kSide * kCells);
  for (int32_t row = 0; row < kSide; ++row)
    for (int32_t col = 0; col < kSide; ++col) {
      VltNode& node = layer.Nodes().Items[NodeAt(col, row)];
      node = VltNode();
      node.State = kVltLive;
      node.Pos = {double(col), double(row), 0};
      node.Arcs = static_cast<int32_t*>(VltLayer::AllocBlock(4 * sizeof(int32_t)));
    }
  layer.Nodes().Count = kSide * kSide;
  for (int32_t row = 0; row < kSide; ++row)
    for (int32_t col = 0; col < kCells; ++col) {
      AddGridArc(layer, NodeAt(col, row), NodeAt(col + 1, row));
      AddGridArc(layer, NodeAt(row, col), NodeAt(row, col + 1));
    }
}

const char* kPeerScript =
    "import sys, time\n"
    "from shapely.geometry import LineString\n"
    "from shapely.ops import polygonize\n"
    "n = int(sys.argv[1])\n"
    "lines = []\n"
    "for r in range(n + 1):\n"
    "    for c in range(n):\n"
    "        lines.append(LineString([(c, r), (c + 1, r)]))\n"
    "        lines.append(LineString([(r, c), (r, c + 1)]))\n"
    "t = time.perf_counter()\n"
    "polys = list(polygonize(lines))\n"
    "t = time.perf_counter() - t\n"
    "print(len(polys), t)\n";

// Seconds GEOS polygonize took inside the peer process; negative when the peer is missing.
double PeerSeconds(int32_t* polygons) {
  const std::string command =
      "/usr/bin/python3 -c '" + std::string(kPeerScript) + "' " + std::to_string(kCells) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  int count = 0;
  double seconds = -1;
  if (std::fscanf(pipe, "%d %lf", &count, &seconds) != 2) seconds = -1;
  ::pclose(pipe);
  *polygons = count;
  return seconds;
}

double OursSeconds(uint32_t options, int32_t* polygons) {
  VltLayer layer;
  BuildGrid(layer);
  MakePolStats stats;
  const double seconds = bench_peer::SecondsOf([&] { layer.MakePolLabels(false, &stats, options, nullptr); });
  *polygons = stats.Counters[0];
  return seconds;
}

void BM_MakePolLabelsGrid(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  std::vector<double> rebuild, labelled, peer, ratios;
  int32_t ours = 0, theirs = 0;
  for (auto _ : state)
    for (int round = 0; round < 3; ++round) {
      const double p = PeerSeconds(&theirs);
      rebuild.push_back(OursSeconds(0, &ours));
      labelled.push_back(OursSeconds(1, &ours));
      if (p > 0) {
        peer.push_back(p);
        ratios.push_back(p / rebuild.back());
      }
    }
  const double r = bench_peer::Median(rebuild), l = bench_peer::Median(labelled);
  state.counters["rebuild_ms"] = r * 1e3;
  state.counters["with_labels_ms"] = l * 1e3;
  std::printf("grid %dx%d: ours %d polygons, rebuild med %.1f ms, with labels med %.1f ms\n", kCells, kCells, ours,
              r * 1e3, l * 1e3);
  if (peer.empty()) {
    std::printf("peer unavailable: /usr/bin/python3 with shapely (python3-shapely) not found\n");
    return;
  }
  const double pm = bench_peer::Median(peer);
  state.counters["peer_ms"] = pm * 1e3;
  state.counters["ratio_median"] = bench_peer::Median(ratios);
  std::printf(
      "GEOS polygonize %d polygons med %.1f ms | peer/ours (rebuild) median %.3f, peer/ours (with labels) %.3f\n",
      theirs, pm * 1e3, bench_peer::Median(ratios), pm / l);
  std::fflush(stdout);
}
BENCHMARK(BM_MakePolLabelsGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
