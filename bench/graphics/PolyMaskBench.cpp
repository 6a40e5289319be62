// 100,000 random polygons of 3 to 50 vertices rasterised into 1-bit masks by both mask
// builders, each beside Cairo filling the same polygons even-odd without anti-aliasing
// into an A1 surface, rounds interleaved. Cairo samples pixel centres; ours samples the
// rows at their top edge, so Cairo's path is moved by half a pixel to sample the same
// points. The two rules still differ at the ends of a row's span: ours sets both end
// pixels the span touches, Cairo those whose sample point lies inside. The check
// rasterises the first polygons one by one on both sides and wants the two masks within
// one pixel of each other (every pixel set by one side only has one set by the other
// among its eight neighbours), and the union masks of the timed rounds equal.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "graphics/mask/PolyMaskBuf.h"
#include "graphics/mask/PolyMaskOp.h"
namespace {

constexpr int kSize = 1024;
constexpr int kPolygons = 100000;

struct Polygons {
  std::vector<POINT> pts;
  std::vector<int> counts;
  Polygons() {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> centre(0, kSize - 1), n(3, 50);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < kPolygons; ++i) {
      const int cx = centre(rng), cy = centre(rng), k = n(rng);
      const double radius = 10 + 50 * unit(rng);
      // Star-shaped rings, a third of them with shuffled vertices (self-crossing).
      std::vector<double> angles(static_cast<size_t>(k), 0.0);
      for (double& a : angles) a = unit(rng) * 2 * M_PI;
      if (i % 3) std::sort(angles.begin(), angles.end());
      for (double a : angles) {
        const double r = radius * (0.3 + 0.7 * unit(rng));
        pts.push_back(POINT{int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a)))});
      }
      counts.push_back(k);
    }
  }
};

const Polygons& Data() {
  static const Polygons p;
  return p;
}

constexpr int kRowBytes = ((kSize + 15) >> 4) * 2;

// One polygon into a mask of ours.
using OursFill = void (*)(const POINT* at, int n, std::vector<uint8_t>& mask);

struct Builders {
  PolyMaskOp op;
  PolyMaskBuf buf;
};
Builders& TheBuilders() {
  static Builders b;
  return b;
}
void FillMaskOne(const POINT* at, int n, std::vector<uint8_t>& mask) {
  TheBuilders().op.FillMask(at, nullptr, n, kSize, kSize, mask.data(), nullptr, nullptr);
}
void RasterizeOne(const POINT* at, int n, std::vector<uint8_t>& mask) {
  TheBuilders().buf.Rasterize(at, nullptr, n, kSize, kSize, kRowBytes, mask.data(), nullptr, nullptr);
}

void OursAll(OursFill fill, std::vector<uint8_t>& mask) {
  const Polygons& p = Data();
  const POINT* at = p.pts.data();
  std::fill(mask.begin(), mask.end(), 0);
  for (int i = 0; i < kPolygons; ++i) {
    fill(at, p.counts[size_t(i)], mask);
    at += p.counts[size_t(i)];
  }
}

struct CairoA1 {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  CairoA1() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_translate(cr, 0.5, 0.5);  // pixel centres on our sample points
  }
  ~CairoA1() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Clear() {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  void Fill(const POINT* at, int k) {
    cairo_move_to(cr, at[0].x, at[0].y);
    for (int j = 1; j < k; ++j) cairo_line_to(cr, at[j].x, at[j].y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // Pixel (x, y): A1 rows hold 32-bit words whose bit order follows the machine's.
  bool At(int x, int y) const {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const uint32_t word = reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x >> 5];
    return (word >> (x & 31)) & 1;
  }
};

void CairoAll(CairoA1& c) {
  const Polygons& p = Data();
  const POINT* at = p.pts.data();
  c.Clear();
  for (int i = 0; i < kPolygons; ++i) {
    c.Fill(at, p.counts[size_t(i)]);
    at += p.counts[size_t(i)];
  }
  cairo_surface_flush(c.surface);
}

bool MaskAt(const std::vector<uint8_t>& mask, int x, int y) { return (mask[size_t(y) * kRowBytes + (x >> 3)] >> (7 - (x & 7))) & 1; }

// Pixels set by one side only in the rectangle, by how far (in pixels, rows and columns
// alike) the nearest pixel the other side set lies: 1, 2 or more.
struct Differences {
  int64_t set = 0, differ = 0, far[3] = {0, 0, 0};
  void Add(const std::vector<uint8_t>& ours, const CairoA1& peer, int x0, int y0, int x1, int y1) {
    auto get = [&](bool peerSide, int x, int y) {
      return x >= 0 && y >= 0 && x < kSize && y < kSize && (peerSide ? peer.At(x, y) : MaskAt(ours, x, y));
    };
    for (int y = std::max(y0, 0); y <= std::min(y1, kSize - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, kSize - 1); ++x) {
        const bool a = MaskAt(ours, x, y), b = peer.At(x, y);
        set += a || b;
        if (a == b) continue;
        ++differ;
        int d = 1;
        for (; d <= 2; ++d) {
          bool near = false;
          for (int dy = -d; dy <= d && !near; ++dy)
            for (int dx = -d; dx <= d && !near; ++dx) near = get(!a, x + dx, y + dy);
          if (near) break;
        }
        ++far[d - 1];
      }
  }
};

constexpr int kCheckedOneByOne = 5000;

bench_peer::Check SamePixels(OursFill fill, const std::vector<uint8_t>& oursUnion, CairoA1& peer) {
  cairo_surface_flush(peer.surface);
  Differences all;
  all.Add(oursUnion, peer, 0, 0, kSize - 1, kSize - 1);
  // One polygon at a time on cleared masks.
  Differences each;
  std::vector<uint8_t> mask(size_t(kRowBytes) * kSize);
  const Polygons& p = Data();
  const POINT* at = p.pts.data();
  for (int i = 0; i < kCheckedOneByOne; ++i) {
    const int k = p.counts[size_t(i)];
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
    for (int j = 0; j < k; ++j) {
      x0 = std::min<int>(x0, at[j].x), x1 = std::max<int>(x1, at[j].x);
      y0 = std::min<int>(y0, at[j].y), y1 = std::max<int>(y1, at[j].y);
    }
    std::fill(mask.begin(), mask.end(), 0);
    peer.Clear();
    fill(at, k, mask);
    peer.Fill(at, k);
    cairo_surface_flush(peer.surface);
    each.Add(mask, peer, x0 - 2, y0 - 2, x1 + 2, y1 + 2);
    at += k;
  }
  char what[300];
  std::snprintf(what, sizeof what,
                "first %d polygons one by one: %lld of %lld pixels set by one side only, %lld of them more than "
                "1 pixel from the other's (limit 0); union of all: %lld differ (limit 0)",
                kCheckedOneByOne, static_cast<long long>(each.differ), static_cast<long long>(each.set),
                static_cast<long long>(each.far[1] + each.far[2]), static_cast<long long>(all.differ));
  return each.set > 0 && each.far[1] + each.far[2] == 0 && all.differ == 0 ? bench_peer::Passed(what)
                                                                           : bench_peer::Failed(what);
}

void VsCairo(benchmark::State& state, const char* label, OursFill fill) {
  std::vector<uint8_t> mask(size_t(kRowBytes) * kSize);
  CairoA1 peer;
  bench_peer::RunInterleaved(
      state, label, 5, [&] { OursAll(fill, mask); }, [&] { CairoAll(peer); },
      [&] { return SamePixels(fill, mask, peer); });
  state.counters["polygons_per_s"] = kPolygons / (state.counters["ours_ms"] / 1e3);
}

void BM_FillMaskVsCairo(benchmark::State& state) { VsCairo(state, "PolyMaskOp::FillMask vs Cairo A1", FillMaskOne); }
BENCHMARK(BM_FillMaskVsCairo)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RasterizeVsCairo(benchmark::State& state) {
  VsCairo(state, "PolyMaskBuf::Rasterize vs Cairo A1", RasterizeOne);
}
BENCHMARK(BM_RasterizeVsCairo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
