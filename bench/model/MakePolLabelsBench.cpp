// Rebuilding the polygons of a grid of n x n unit cells (n = 200, 400, 800: 40,000, 160,000
// and 640,000 polygons) from its arc network, interleaved with GEOS polygonize on the same
// lines through the GEOS C API in this process. The peer's time is the polygonize call
// alone (its input lines are built before the clock starts, as our arcs are); ours is the
// rebuild alone without label points (passes 1-3) and, timed on its own, with them. Both
// run on this thread, confined to one processor. The output check compares the polygon
// counts and the sorted lists of polygon areas (each to 1e-9 relative). The growth of our
// rebuild time per four times the cells is printed when the larger grids run after the
// smaller ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/topology/MakePolStats.h"
#include "platform/Runtime.h"

#ifndef TRH_NO_GEOS
#include <geos_c.h>
#endif

namespace {

int32_t NodeAt(int32_t side, int32_t col, int32_t row) { return row * side + col + 1; }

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
void BuildGrid(VltLayer& layer, int32_t cells) {
  const int32_t side = cells + 1;
  layer.ReserveNodes(side * side);
  layer.ReserveArcs(2 * side * cells);
  for (int32_t row = 0; row < side; ++row)
    for (int32_t col = 0; col < side; ++col) {
      VltNode& node = layer.Nodes().Items[NodeAt(side, col, row)];
      node = VltNode();
      node.State = kVltLive;
      node.Pos = {double(col), double(row), 0};
      node.Arcs = static_cast<int32_t*>(VltLayer::AllocBlock(4 * sizeof(int32_t)));
    }
  layer.Nodes().Count = side * side;
  for (int32_t row = 0; row < side; ++row)
    for (int32_t col = 0; col < cells; ++col) {
      AddGridArc(layer, NodeAt(side, col, row), NodeAt(side, col + 1, row));
      AddGridArc(layer, NodeAt(side, row, col), NodeAt(side, row, col + 1));
    }
}

// One run of ours: the time of the rebuild and the areas of the polygons it made.
double OursSeconds(int32_t cells, uint32_t options, std::vector<double>* areas) {
  VltLayer layer;
  BuildGrid(layer, cells);
  MakePolStats stats;
  const double seconds = bench_peer::SecondsOf([&] { layer.MakePolLabels(false, &stats, options, nullptr); });
  if (areas) {
    areas->clear();
    for (int32_t p = 1; p <= layer.Pols().Count; ++p)
      if (layer.GetPol(p)) areas->push_back(std::fabs(layer.GetPolArea(p, true, 0)));
  }
  return seconds;
}

#ifndef TRH_NO_GEOS
// GEOS polygonize over the same lines; the input is built once per round outside the clock.
class GeosPeer {
 public:
  GeosPeer() : m_handle(GEOS_init_r()) {}
  ~GeosPeer() { GEOS_finish_r(m_handle); }
  GeosPeer(const GeosPeer&) = delete;
  GeosPeer& operator=(const GeosPeer&) = delete;

  double Seconds(int32_t cells, std::vector<double>* areas) {
    std::vector<GEOSGeometry*> lines;
    lines.reserve(size_t(2 * (cells + 1) * cells));
    for (int32_t row = 0; row <= cells; ++row)
      for (int32_t col = 0; col < cells; ++col) {
        lines.push_back(Line(col, row, col + 1, row));
        lines.push_back(Line(row, col, row, col + 1));
      }
    GEOSGeometry* result = nullptr;
    const double seconds = bench_peer::SecondsOf(
        [&] { result = GEOSPolygonize_r(m_handle, lines.data(), static_cast<unsigned>(lines.size())); });
    if (areas) {
      areas->clear();
      const int n = result ? GEOSGetNumGeometries_r(m_handle, result) : 0;
      for (int i = 0; i < n; ++i) {
        double a = 0;
        GEOSArea_r(m_handle, GEOSGetGeometryN_r(m_handle, result, i), &a);
        areas->push_back(a);
      }
    }
    if (result) GEOSGeom_destroy_r(m_handle, result);
    for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(m_handle, g);
    return seconds;
  }

 private:
  GEOSGeometry* Line(double x0, double y0, double x1, double y1) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_handle, 2, 2);
    GEOSCoordSeq_setXY_r(m_handle, seq, 0, x0, y0);
    GEOSCoordSeq_setXY_r(m_handle, seq, 1, x1, y1);
    return GEOSGeom_createLineString_r(m_handle, seq);
  }

  GEOSContextHandle_t m_handle;
};
#endif

// Counts and sorted areas of the two outputs, each area to 1e-9 relative.
bench_peer::Check CompareAreas(std::vector<double> ours, std::vector<double> peer) {
  std::sort(ours.begin(), ours.end());
  std::sort(peer.begin(), peer.end());
  size_t differ = 0;
  double oursSum = 0, peerSum = 0;
  for (size_t i = 0; i < ours.size() && i < peer.size(); ++i)
    if (std::fabs(ours[i] - peer[i]) > 1e-9 * std::max(std::fabs(peer[i]), 1.0)) ++differ;
  for (double a : ours) oursSum += a;
  for (double a : peer) peerSum += a;
  char text[200];
  std::snprintf(text, sizeof text, "polygons %zu vs %zu, total area %.6g vs %.6g, %zu areas differ", ours.size(),
                peer.size(), oursSum, peerSum, differ);
  return ours.size() == peer.size() && differ == 0 ? bench_peer::Passed(text) : bench_peer::Failed(text);
}

// Median rebuild times of the grids run so far, by cell count, for the growth figures.
std::map<int32_t, double>& RebuildMedians() {
  static std::map<int32_t, double> medians;
  return medians;
}

void BM_MakePolLabelsGrid(benchmark::State& state) {
  const int32_t cells = int32_t(state.range(0));
  const int rounds = int(state.range(1));
  bench_peer::OnOneProcessor();
  Runtime runtime;
  KwFoundationStartup(runtime);
  std::vector<double> rebuild, labelled, peer;
  std::vector<double> oursAreas, peerAreas;
#ifndef TRH_NO_GEOS
  GeosPeer geos;
#endif
  for (auto _ : state)
    for (int round = 0; round < rounds; ++round) {
#ifndef TRH_NO_GEOS
      if (round % 2 == 0) {
        rebuild.push_back(OursSeconds(cells, 0, &oursAreas));
        peer.push_back(geos.Seconds(cells, &peerAreas));
      } else {
        peer.push_back(geos.Seconds(cells, &peerAreas));
        rebuild.push_back(OursSeconds(cells, 0, &oursAreas));
      }
#else
      rebuild.push_back(OursSeconds(cells, 0, &oursAreas));
#endif
      labelled.push_back(OursSeconds(cells, 1, nullptr));
    }
  const double r = bench_peer::Median(rebuild), l = bench_peer::Median(labelled);
  state.counters["rebuild_ms"] = r * 1e3;
  state.counters["with_labels_ms"] = l * 1e3;
  std::printf("grid %dx%d: ours with labels min %.1f med %.1f ms\n", cells, cells,
              *std::min_element(labelled.begin(), labelled.end()) * 1e3, l * 1e3);
  auto& medians = RebuildMedians();
  medians[cells] = r;
  if (auto smaller = medians.find(cells / 2); smaller != medians.end())
    std::printf("grid %dx%d: rebuild grows %.2fx over %dx%d (4x the polygons)\n", cells, cells, r / smaller->second,
                cells / 2, cells / 2);
  const std::string label = "grid " + std::to_string(cells) + "x" + std::to_string(cells) + " rebuild vs GEOS";
#ifndef TRH_NO_GEOS
  bench_peer::Report(state, label.c_str(), rebuild, peer, CompareAreas(oursAreas, peerAreas));
#else
  std::printf("%s: ours med %.1f ms; peer unavailable: built without the GEOS C API (libgeos-dev)\n", label.c_str(),
              r * 1e3);
#endif
  std::fflush(stdout);
}
BENCHMARK(BM_MakePolLabelsGrid)
    ->Args({200, 3})
    ->Args({400, 3})
    ->Args({800, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
