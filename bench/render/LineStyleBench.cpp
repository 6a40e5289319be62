// 10,000 polylines of 50 points drawn as fitted dashes, as a vector line pattern and as
// aurora bands, through the device-context and the anti-aliased path. The fitted dashes
// are timed beside raw Cairo stroking the same polylines with the same dashes (each
// line's dash array fitted to its length, worked out for Cairo before the timing) and the
// same pen, and the pictures are compared. No library draws our vector line patterns or
// aurora bands, so those have no peer: their rates are printed.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "platform/KwBinary.h"
#include "render/engine/AuroraBand.h"
#include "render/engine/FittedLine.h"
#include "render/engine/VectorLinePattern.h"

namespace {

constexpr int kSize = 4096, kLines = 10000, kPoints = 50;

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

// Each line's dashes as ours draws them, in pixels: the device path strokes the fitted
// whole-pixel pattern, the anti-aliased one the pattern scaled to a whole number of
// repetitions; a line not longer than the pattern once is drawn solid (no dashes).
std::vector<std::vector<double>> DashesFor(const ArcPen& pen, bool antiAliased) {
  std::vector<std::vector<double>> out;
  for (const auto& l : Lines()) {
    double length = 0;
    for (size_t i = 0; i + 1 < l.size(); ++i) length += std::hypot(l[i + 1].x - l[i].x, l[i + 1].y - l[i].y);
    std::vector<double> period;
    const std::vector<int> fitted = FittedDashes(pen, length, 96, &period);
    if (fitted.empty()) out.emplace_back();
    else if (antiAliased) out.push_back(period);
    else out.emplace_back(fitted.begin(), fitted.end());
  }
  return out;
}

// Cairo alone: the same polylines with the same pen (black, 2 pixels on the device path,
// 1.99 anti-aliased, round ends and joins as a geometric pen has) and the same dashes. An
// even width is centred between pixels on both paths.
cairo_surface_t* CairoPeer(bool antialias, const std::vector<std::vector<double>>& dashes) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, antialias ? 0.5 / 25.4 * 96 + 0.1 : 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const auto& lines = Lines();
  for (size_t k = 0; k < lines.size(); ++k) {
    const auto& l = lines[k];
    cairo_set_dash(cr, dashes[k].data(), int(dashes[k].size()), 0);
    cairo_move_to(cr, l[0].x, l[0].y);
    for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr, l[i].x, l[i].y);
    cairo_stroke(cr);
  }
  cairo_surface_flush(s);
  cairo_destroy(cr);
  return s;
}

void BM_FittedDashes(benchmark::State& state) {
  const bool gp = state.range(0);
  const ArcPen pen = DashPen();
  const std::vector<std::vector<double>> dashes = DashesFor(pen, gp);
  std::unique_ptr<Target> ours;
  cairo_surface_t* peer = nullptr;
  const char* label = gp ? "fitted dashes, anti-aliased" : "fitted dashes, device";
  bench_peer::RunInterleaved(
      state, label, 2,
      [&] {
        ours = std::make_unique<Target>(gp);
        for (const auto& l : Lines()) DrawPolylineFitted(ours->ctx.get(), ours->dc, pen, l.data(), kPoints, 96);
        if (ours->ctx) ours->ctx->Flush();
        cairo_surface_flush(ours->bitmap->Surface());
      },
      [&] {
        if (peer) cairo_surface_destroy(peer);
        peer = CairoPeer(gp, dashes);
      },
      [&] {
        // The anti-aliased path draws thin round-ended lines with its own rasteriser.
        return bench_peer::ComparePictures(
            bench_peer::Picture::OfCairo(ours->bitmap->Surface()), bench_peer::Picture::OfCairo(peer),
            gp ? bench_peer::PictureTolerance::OtherRasteriser() : bench_peer::PictureTolerance{}, label);
      });
  if (peer) cairo_surface_destroy(peer);
}

// Ours alone, with the rate of polylines drawn.
template <class Draw>
void TimeAlone(benchmark::State& state, const char* label, bool gp, Draw draw) {
  std::vector<double> times;
  for (auto _ : state)
    for (int round = 0; round < 2; ++round)
      times.push_back(bench_peer::SecondsOf([&] {
        Target t(gp);
        for (const auto& l : Lines()) draw(t, l);
        if (t.ctx) t.ctx->Flush();
      }));
  const double best = *std::min_element(times.begin(), times.end());
  state.counters["ours_ms"] = best * 1e3;
  state.counters["polylines_per_s"] = kLines / best;
  std::printf("%-34s ours min %9.3f med %9.3f ms | no peer: %.0f polylines/s\n", label, best * 1e3,
              bench_peer::Median(times) * 1e3, kLines / best);
}

void BM_VectorLinePattern(benchmark::State& state) {
  const bool gp = state.range(0);
  const std::vector<uint8_t> symbol = PatternSymbol();
  TimeAlone(state, gp ? "vector line pattern, anti-aliased" : "vector line pattern, device", gp,
            [&](Target& t, const auto& l) {
              double phase = 0;
              DrawVectorLinePattern(t.ctx.get(), t.dc, symbol, l.data(), kPoints, 1, 1, 96, phase, 0x20);
            });
}

void BM_AuroraBands(benchmark::State& state) {
  const bool gp = state.range(0);
  TimeAlone(state, gp ? "aurora bands, anti-aliased" : "aurora bands, device", gp, [&](Target& t, const auto& l) {
    DrawAuroraPolyline(t.ctx.get(), t.dc, l.data(), kPoints, 8, 0x0000FF, 0xFFFFFF, 255, 0, 0);
  });
}

}  // namespace

BENCHMARK(BM_FittedDashes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorLinePattern)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuroraBands)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
