// 1,000,000 world points in polylines of 20 sent through the painter's batched and clipped
// line output in black into a white 4096 x 4096 image, beside raw Cairo stroking the same
// device polylines (1-pixel lines without anti-aliasing from pixel centre to pixel centre,
// as the device context draws them), 256 polylines to a stroke: for aliased lines of one
// colour that sets the same pixels as a stroke each, in less time. The pictures are
// compared at the end.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
#include "foundation/KwProfile.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kSize = 4096, kPointsPerLine = 20, kTotalPoints = 1000000;
constexpr int kLines = kTotalPoints / kPointsPerLine;

// Random walks over a world square a little larger than the view, so that some lines are
// clipped.
const std::vector<std::vector<_FPOINT>>& WorldLines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> start(-50, kSize + 50), step(-6, 6);
    std::vector<std::vector<_FPOINT>> out(kLines);
    for (auto& l : out) {
      _FPOINT p{start(rng), start(rng), 0};
      for (int i = 0; i < kPointsPerLine; ++i) {
        l.push_back(p);
        p.x += step(rng);
        p.y += step(rng);
      }
    }
    return out;
  }();
  return lines;
}

// A fresh white picture and a painter over it for each round, as the peer makes its own.
struct Painter {
  std::shared_ptr<gfx::Bitmap> bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc{bitmap, 96};
  VltPaint paint;
  Painter() {
    bitmap->Fill(0xFFFFFF);
    paint.Setup(nullptr, &dc, nullptr, _ROTRECT{kSize / 2.0, kSize / 2.0, kSize, kSize, 0}, _FRECT{0, 0, kSize, kSize},
                _FRECT{0, 0, kSize, kSize}, 0, 0, 0);
    paint.UpdateViewTransform();
  }
};

// The device polylines the painter draws, for the peer: clipped and rounded the same way.
const std::vector<std::vector<POINT>>& DeviceLines() {
  static const std::vector<std::vector<POINT>> lines = [] {
    std::vector<std::vector<POINT>> out;
    const _FRECT box{0, 0, kSize, kSize};
    for (const auto& l : WorldLines()) {
      bool open = false;
      for (size_t i = 1; i < l.size(); ++i) {
        double x1 = l[i - 1].x, y1 = l[i - 1].y, x2 = l[i].x, y2 = l[i].y;
        if (!ClipSegmentToRect(x1, y1, x2, y2, box)) {
          open = false;
          continue;
        }
        const POINT a{KwRound(x1), KwRound(kSize - y1)}, b{KwRound(x2), KwRound(kSize - y2)};
        if (!open || x1 != l[i - 1].x || y1 != l[i - 1].y) out.push_back({a});
        out.back().push_back(b);
        open = x2 == l[i].x && y2 == l[i].y;
      }
    }
    return out;
  }();
  return lines;
}

void BM_BatchedLineOutput(benchmark::State& state) {
  KwSetProfilePath(u"@None");
  const auto& world = WorldLines();
  const auto& device = DeviceLines();
  std::unique_ptr<Painter> painter;
  cairo_surface_t* peer = nullptr;
  bench_peer::RunInterleaved(
      state, "batched line output vs cairo", 5,
      [&] {
        painter = std::make_unique<Painter>();
        VltPaint& p = painter->paint;
        for (const auto& l : world) {
          p.SetCurrentPos(l[0]);
          for (size_t i = 1; i < l.size(); ++i) p.LineToClipped(l[i]);
        }
        p.FlushLineBuffer();
        cairo_surface_flush(painter->bitmap->Surface());
      },
      [&] {
        if (peer) cairo_surface_destroy(peer);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
        for (size_t k = 0; k < device.size(); ++k) {
          const auto& l = device[k];
          cairo_move_to(cr, l[0].x + 0.5, l[0].y + 0.5);
          for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr, l[i].x + 0.5, l[i].y + 0.5);
          if (k % 256 == 255) cairo_stroke(cr);
        }
        cairo_stroke(cr);
        cairo_surface_flush(s);
        cairo_destroy(cr);
        peer = s;
      },
      [&] {
        return bench_peer::ComparePictures(bench_peer::Picture::OfCairo(painter->bitmap->Surface()),
                                           bench_peer::Picture::OfCairo(peer), {}, "batched line output");
      });
  if (peer) cairo_surface_destroy(peer);
  state.counters["points"] = kTotalPoints;
}

BENCHMARK(BM_BatchedLineOutput)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
