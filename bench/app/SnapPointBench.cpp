// Snapping the cursor per mouse move on a layer of 1,000,000 arcs (nodes, vertices, the
// nearest point on a segment and crossings inside the aperture), interleaved with GEOS doing
// the same search on the same segments through its STRtree (built once, as a program that
// snaps would keep it): the nearest segment by the nearest-item query, the crossings from an
// envelope query, the same choice between a crossing and a segment point. Both must give the
// same point for every move (checked), and the time per move and the ratio are printed.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"
#include "tests/app/tools/ToolDoubles.h"

namespace {

constexpr int32_t kArcs = 1000000;
constexpr int kMoves = 200;
// Nodes, vertices, segment points and crossings of the current layer.
constexpr int32_t kFlags = kSnapNodes | kSnapVertices | kSnapOnArc | kSnapCrossings | kSnapCurrentLayer;

struct Segment {
  _FPOINT a, b;
};

// Short two-point lines scattered over 100 km by 100 km of a plane system.
std::vector<Segment> MakeSegments() {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> where(0, 100000), length(-60, 60);
  std::vector<Segment> out(kArcs);
  for (Segment& s : out) {
    s.a = _FPOINT(where(random), where(random));
    s.b = _FPOINT(s.a.x + length(random), s.a.y + length(random));
  }
  return out;
}

_FPOINT NearestOnSegment(const _FPOINT& q, const Segment& s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len = dx * dx + dy * dy;
  double t = len > 0 ? ((q.x - s.a.x) * dx + (q.y - s.a.y) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return _FPOINT(s.a.x + t * dx, s.a.y + t * dy);
}

bool Crossing(const Segment& s, const Segment& u, _FPOINT& x) {
  const double d1x = s.b.x - s.a.x, d1y = s.b.y - s.a.y, d2x = u.b.x - u.a.x, d2y = u.b.y - u.a.y;
  const double r = d1x * d2y - d1y * d2x;
  if (r == 0) return false;
  const double wx = u.a.x - s.a.x, wy = u.a.y - s.a.y;
  const double t = (wx * d2y - wy * d2x) / r, v = (wx * d1y - wy * d1x) / r;
  if (t < 0 || t > 1 || v < 0 || v > 1) return false;
  x = _FPOINT(s.a.x + t * d1x, s.a.y + t * d1y);
  return true;
}

struct GeosSnap {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSSTRtree* tree = nullptr;
  const std::vector<Segment>* segments = nullptr;

  explicit GeosSnap(const std::vector<Segment>& s) : segments(&s) {
    tree = GEOSSTRtree_create_r(h, 10);
    for (size_t i = 0; i < s.size(); ++i) {
      GEOSGeometry* box = GEOSGeom_createRectangle_r(h, std::min(s[i].a.x, s[i].b.x), std::min(s[i].a.y, s[i].b.y),
                                                     std::max(s[i].a.x, s[i].b.x), std::max(s[i].a.y, s[i].b.y));
      GEOSSTRtree_insert_r(h, tree, box, reinterpret_cast<void*>(i + 1));
      GEOSGeom_destroy_r(h, box);  // the tree keeps the envelope
    }
    // The tree is built at its first query: make that happen here, not in a timed move.
    GEOSGeometry* probe = GEOSGeom_createPointFromXY_r(h, 0, 0);
    GEOSSTRtree_query_r(h, tree, probe, [](void*, void*) {}, nullptr);
    GEOSGeom_destroy_r(h, probe);
  }
  ~GeosSnap() {
    GEOSSTRtree_destroy_r(h, tree);
    GEOS_finish_r(h);
  }

  // The same answer as the layer's search: the nearest segment point inside the box, or the
  // nearest crossing of the segments through the box when the same rule prefers it.
  bool Snap(_FPOINT& q, double tx, double ty) {
    struct Ctx {
      const std::vector<Segment>* s;
      _FPOINT q;
    } ctx{segments, q};
    GEOSGeometry* at = GEOSGeom_createPointFromXY_r(h, q.x, q.y);
    auto distance = [](const void* item, const void* other, double* out, void* user) -> int {
      const Ctx* c = static_cast<const Ctx*>(user);
      const void* segItem = item ? item : other;
      const Segment& s = (*c->s)[reinterpret_cast<size_t>(segItem) - 1];
      const _FPOINT p = NearestOnSegment(c->q, s);
      *out = std::hypot(p.x - c->q.x, p.y - c->q.y);
      return 1;
    };
    const void* nearest = GEOSSTRtree_nearest_generic_r(h, tree, nullptr, at, distance, &ctx);
    double lineD = 1e30;
    _FPOINT linePoint;
    if (nearest) {
      linePoint = NearestOnSegment(q, (*segments)[reinterpret_cast<size_t>(nearest) - 1]);
      if (std::fabs(linePoint.x - q.x) <= tx && std::fabs(linePoint.y - q.y) <= ty)
        lineD = std::hypot(linePoint.x - q.x, linePoint.y - q.y);
    }
    // Crossings of segments that pass through the box (with the square aperture a crossing
    // itself is not tested against the box, as the layer's search does).
    GEOSGeometry* box = GEOSGeom_createRectangle_r(h, q.x - tx, q.y - ty, q.x + tx, q.y + ty);
    struct Found {
      std::vector<size_t> ids;
    } found;
    GEOSSTRtree_query_r(
        h, tree, box, [](void* item, void* user) { static_cast<Found*>(user)->ids.push_back(reinterpret_cast<size_t>(item) - 1); },
        &found);
    std::vector<size_t> near;
    for (size_t id : found.ids) {
      const _FPOINT p = NearestOnSegment(q, (*segments)[id]);
      if (std::fabs(p.x - q.x) <= tx && std::fabs(p.y - q.y) <= ty) near.push_back(id);
    }
    std::sort(near.begin(), near.end());
    double pointD = 1e30;
    _FPOINT pointPoint;
    for (size_t i = 0; i < near.size(); ++i)
      for (size_t j = i + 1; j < near.size(); ++j) {
        _FPOINT x;
        if (!Crossing((*segments)[near[i]], (*segments)[near[j]], x)) continue;
        const double d = std::hypot(x.x - q.x, x.y - q.y);
        if (d < pointD) pointD = d, pointPoint = x;
      }
    GEOSGeom_destroy_r(h, box);
    GEOSGeom_destroy_r(h, at);
    const double r = std::hypot(tx, ty);
    if (pointD < 1e30 && lineD < 1e30) {
      const bool point = pointD <= 2 * lineD || pointD < r / 3 || (lineD > r && r > pointD);
      q = point ? pointPoint : linePoint;
      return true;
    }
    if (pointD < 1e30) return q = pointPoint, true;
    if (lineD < 1e30) return q = linePoint, true;
    return false;
  }
};

void BM_SnapPerMouseMove(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  VltProjectStartup(runtime);
  const std::vector<Segment> segments = MakeSegments();

  VltMgr project(0);
  auto* layer = new VltLayer();
  layer->SetCoordParam(tool_test::PlaneSystem());
  layer->ReserveArcs(kArcs);
  for (int32_t id = 1; id <= kArcs; ++id) {
    VltArc& arc = layer->Arcs().Items[id];
    arc.State = kVltLive;
    arc.PointCount = 2;
    arc.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(sizeof(_FPOINT) * 2));
    arc.Points[0] = segments[size_t(id - 1)].a;
    arc.Points[1] = segments[size_t(id - 1)].b;
    layer->UpdateArcBounds(arc);
  }
  layer->Arcs().Count = kArcs;
  project.AddLayer(layer);
  project.SetCurrentLayer(int32_t(layer->GetId()), false);

  auto services = std::make_unique<tool_test::FakeServices>();
  tool_test::FakeServices& s = *services;
  VltSetTrackServices(runtime, std::move(services));
  s.project = &project;
  tool_test::FakeDesktop desktop;
  // A 1:2,500-ish view, half a metre a pixel: the aperture is about 5.7 m.
  tool_test::FakeView view(desktop, POINT{0, 0}, 1200, 900, _FPOINT(50000, 50000), 0.5);
  s.views = {&view};
  VltTrack tool;
  const _FPOINT size = tool.GetSnapSize(view);

  // Mouse positions a few metres from random lines, as a user tracing them moves.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<size_t> pick(0, segments.size() - 1);
  std::uniform_real_distribution<double> jitter(-4, 4);
  std::vector<_FPOINT> moves(kMoves);
  for (_FPOINT& m : moves) {
    const Segment& g = segments[pick(random)];
    m = _FPOINT((g.a.x + g.b.x) / 2 + jitter(random), (g.a.y + g.b.y) / 2 + jitter(random));
  }

  GeosSnap geos(segments);
  std::vector<_FPOINT> oursOut(kMoves), peerOut(kMoves);
  std::vector<bool> oursFound(kMoves), peerFound(kMoves);
  auto ours = [&] {
    for (int i = 0; i < kMoves; ++i) {
      _FPOINT p = moves[size_t(i)];
      oursFound[size_t(i)] = tool.SnapPoint(view, p, kFlags, 0, nullptr);
      oursOut[size_t(i)] = p;
    }
  };
  auto peer = [&] {
    for (int i = 0; i < kMoves; ++i) {
      _FPOINT p = moves[size_t(i)];
      peerFound[size_t(i)] = geos.Snap(p, size.x, size.y);
      peerOut[size_t(i)] = p;
    }
  };
  ours();
  peer();
  int same = 0, snapped = 0;
  for (int i = 0; i < kMoves; ++i) {
    snapped += oursFound[size_t(i)];
    same += oursFound[size_t(i)] == peerFound[size_t(i)] &&
            std::hypot(oursOut[size_t(i)].x - peerOut[size_t(i)].x, oursOut[size_t(i)].y - peerOut[size_t(i)].y) < 1e-6;
  }
  for (int i = 0; i < kMoves; ++i)
    if (std::hypot(oursOut[size_t(i)].x - peerOut[size_t(i)].x, oursOut[size_t(i)].y - peerOut[size_t(i)].y) >= 1e-6)
      std::printf("move %d at %.6f %.6f: ours %.6f %.6f, peer %.6f %.6f\n", i, moves[size_t(i)].x, moves[size_t(i)].y,
                  oursOut[size_t(i)].x, oursOut[size_t(i)].y, peerOut[size_t(i)].x, peerOut[size_t(i)].y);
  std::printf("check: %d of %d moves snapped, %d of %d give the same point as the peer\n", snapped, kMoves, same,
              kMoves);
  if (same != kMoves) {
    state.SkipWithError("the peer snapped elsewhere");
    return;
  }
  bench_peer::RunInterleaved(state, "snap 200 moves, 1M arcs", 5, ours, peer);
  std::printf("per move: ours %.3f ms, peer %.4f ms\n", state.counters["ours_ms"] / kMoves,
              state.counters["peer_ms"] / kMoves);
}
BENCHMARK(BM_SnapPerMouseMove)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
