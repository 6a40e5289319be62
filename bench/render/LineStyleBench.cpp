// 10,000 polylines of 50 points drawn as fitted dashes, as a vector line pattern and as
// aurora bands, through the device-context and the anti-aliased path, each timed beside
// raw Cairo stroking the same polylines with the same dash array.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/PeerTiming.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "platform/KwBinary.h"
#include "render/engine/AuroraBand.h"
#include "render/engine/FittedLine.h"
#include "render/engine/VectorLinePattern.h"

namespace {

constexpr int kSize = 1024, kLines = 10000, kPoints = 50;

const std::vector<std::vector<POINT>>& Lines() {
  static const std::vector<std::vector<POINT>> lines = [] {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> start(50, kSize - 50), step(-12, 12);
    std::vector<std::vector<POINT>> out(kLines);
    for (auto& l : out) {
      POINT p{start(rng), start(rng)};
      for (int i = 0; i < kPoints; ++i) {
        l.push_back(p);
        p.x = std::clamp(p.x + step(rng), 0, kSize - 1);
        p.y = std::clamp(p.y + step(rng), 0, kSize - 1);
      }
    }
    return out;
  }();
  return lines;
}

// 6 px dash, 4 px gap at 96 dpi.
ArcPen DashPen() {
  ArcPen pen;
  pen.Style = kArcPenUserStyle;
  pen.DashCount = 2;
  pen.DashStyle[0] = 6 * 25.4f / 96;
  pen.DashStyle[1] = 4 * 25.4f / 96;
  pen.Width = 0.5f;
  return pen;
}

// A 3 mm x 1 mm pattern: a dash and a small triangle.
std::vector<uint8_t> PatternSymbol() {
  KwBinaryWriter w;
  VSymbolHeader head;
  head.Rect[0] = 0, head.Rect[1] = -0.5, head.Rect[2] = 3, head.Rect[3] = 0.5;
  head.SegmentCount = 2;
  head.SegmentBytes = (116 + 2 * 24) + (116 + 4 * 24);
  head.Write(w);
  auto segment = [&](int kind, const std::vector<double>& xy, bool line) {
    w.WriteI32(kind);
    w.WriteI32(static_cast<int32_t>(xy.size() / 2));
    if (line) {
      SegmentPen p;
      p.Color = 0x404040;
      p.Width = 0.2f;
      p.Write(w);
    } else {
      SegmentBrush b;
      b.Color = 0x0000C0;
      b.Write(w);
      w.WriteZeros(108 - SegmentBrush::kSize);
    }
    for (size_t i = 0; i < xy.size(); i += 2) {
      w.WriteF64(xy[i]);
      w.WriteF64(xy[i + 1]);
      w.WriteF64(0);
    }
  };
  segment(1, {0, 0, 1.5, 0}, true);
  segment(2, {2, -0.4, 2.8, 0, 2, 0.4, 2, -0.4}, false);
  return w.TakeBuffer();
}

struct Target {
  std::shared_ptr<gfx::Bitmap> bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc{bitmap, 96};
  std::unique_ptr<KwGdiContext> ctx;
  explicit Target(bool gp) {
    bitmap->Fill(0xFFFFFF);
    if (gp) ctx = KwGdiLib::CreateContext(dc);
  }
};

// Cairo alone: the same polylines with the same dash array and width.
void CairoPeer(bool antialias) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 2);
  const double dashes[2] = {6, 4};
  cairo_set_dash(cr, dashes, 2, 0);
  for (const auto& l : Lines()) {
    cairo_move_to(cr, l[0].x + 0.5, l[0].y + 0.5);
    for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr, l[i].x + 0.5, l[i].y + 0.5);
    cairo_stroke(cr);
  }
  cairo_surface_flush(s);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

template <class Draw>
void Run(benchmark::State& state, const char* label, bool gp, Draw draw) {
  bench_peer::RunInterleaved(
      state, label, 2,
      [&] {
        Target t(gp);
        for (const auto& l : Lines()) draw(t, l);
      },
      [&] { CairoPeer(gp); });
  state.counters["polylines_per_s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FittedDashes(benchmark::State& state) {
  const bool gp = state.range(0);
  const ArcPen pen = DashPen();
  Run(state, gp ? "fitted dashes, anti-aliased" : "fitted dashes, device", gp,
      [&](Target& t, const auto& l) { DrawPolylineFitted(t.ctx.get(), t.dc, pen, l.data(), kPoints, 96); });
}

void BM_VectorLinePattern(benchmark::State& state) {
  const bool gp = state.range(0);
  const std::vector<uint8_t> symbol = PatternSymbol();
  Run(state, gp ? "vector line pattern, anti-aliased" : "vector line pattern, device", gp,
      [&](Target& t, const auto& l) {
        double phase = 0;
        DrawVectorLinePattern(t.ctx.get(), t.dc, symbol, l.data(), kPoints, 1, 1, 96, phase, 0x20);
      });
}

void BM_AuroraBands(benchmark::State& state) {
  const bool gp = state.range(0);
  Run(state, gp ? "aurora bands, anti-aliased" : "aurora bands, device", gp, [&](Target& t, const auto& l) {
    DrawAuroraPolyline(t.ctx.get(), t.dc, l.data(), kPoints, 8, 0x0000FF, 0xFFFFFF, 255, 0, 0);
  });
}

}  // namespace

BENCHMARK(BM_FittedDashes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorLinePattern)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuroraBands)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
