// A 1920 x 1080 repaint of the map view over 100,000 line features (five-point lines on
// whole pixels of a plane system), as the user sees it: full (the view's painter draws the
// whole map) and buffered (the kept picture is copied), each timed round by round beside
// Mapnik's AGG renderer drawing the same lines from a memory datasource with a one-pixel
// black LineSymbolizer into an image of the same size. Every comparison ends by comparing
// the two pictures. Without libmapnik the rows are skipped.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/CTrHound2App.h"
#include "app/view/CTrHoundView.h"
#include "bench/PeerTiming.h"
#include "bench/app/AppBenchScene.h"
#include "bench/render/ImageCheck.h"
#include "bench/render/MapnikPeer.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/view/VltQShapeStartup.h"
#include "resources/TrhResources.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFeatures = 100000, kPoints = 5;
constexpr double kUnit = 10;  // world metres per pixel

const std::vector<std::vector<_FPOINT>>& Lines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(1217);
    std::uniform_int_distribution<int> x(20, kWidth - 20), y(20, kHeight - 20), step(-6, 6);
    std::vector<std::vector<_FPOINT>> out(kFeatures);
    for (auto& l : out) {
      int px = x(rng), py = y(rng);
      for (int i = 0; i < kPoints; ++i) {
        l.push_back(_FPOINT{px * kUnit, py * kUnit, 0});
        px = std::clamp(px + step(rng), 1, kWidth - 1);
        py = std::clamp(py + step(rng), 1, kHeight - 1);
      }
    }
    return out;
  }();
  return lines;
}

// The view host of the benchmark: a window of the full size, never shown.
class Host : public CTrHoundViewHost {
 public:
  SIZE ClientSize() override { return SIZE{kWidth, kHeight}; }
  void InvalidateClient() override {}
  void UpdateNow() override {}
};

struct Scene : AppBenchScene {
  CTrHoundView view;
  Host host;
  std::shared_ptr<gfx::Bitmap> ours;

  Scene() : AppBenchScene("trh-view-bench") {
    VltMgr& project = *doc->GetMgr();
    VltLayer& layer = *project.GetCurrentLayer();
    for (const auto& l : Lines()) layer.AddArc(l.data(), int32_t(l.size()), -1);
    layer.Recalc();
    project.SetKeyInt(u"CenterMarker", 0);
    project.SetKeyInt(u"Compass", 0);
    DrawLinesOnly(project);
    view.SetHost(&host);
    doc->AddView(&view);
    view.OnInitialUpdate();
    view.SetViewRotRect(_ROTRECT{kWidth * kUnit / 2, kHeight * kUnit / 2, kWidth * kUnit, kHeight * kUnit, 0}, false,
                        0x1000);
  }
  ~Scene() { doc->RemoveView(&view); }
  void SetMode(uint8_t indirect) { doc->GetMgr()->GetDispMode()->Block()[DispModeBlockAt::IndirectDraw] = indirect; }
  // One repaint of the client area as the window's paint makes it.
  void Repaint() {
    auto picture = std::make_shared<gfx::Bitmap>(kWidth, kHeight, gfx::BitmapFormat::Rgb24);
    picture->Fill(0xFFFFFF);
    gfx::CairoDC dc(picture);
    view.OnPaint(dc, RECT{0, 0, kWidth, kHeight});
    cairo_surface_flush(picture->Surface());
    ours = std::move(picture);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

#ifdef TRH_HAVE_MAPNIK
// Mapnik's map of the same lines on the same pixels (y up, whole units on pixel centres).
struct MapnikScene {
  mapnik::Map map{kWidth, kHeight};
  MapnikScene() {
    auto features = mapnik_peer::LineDatasource(Lines(), [](const _FPOINT& p) { return std::pair{p.x / kUnit, p.y / kUnit}; });
    map.insert_style("lines", mapnik_peer::OneRuleStyle(mapnik_peer::LineSymbolizer(mapnik::color(0, 0, 0), 1, {}, true)));
    mapnik::layer layer("features");
    layer.set_datasource(features);
    layer.add_style("lines");
    map.add_layer(std::move(layer));
    map.set_background(mapnik::color(255, 255, 255));
    map.zoom_to_box(mapnik::box2d<double>(-0.5, 0.5, kWidth - 0.5, kHeight + 0.5));
  }
};

void VsMapnik(benchmark::State& state, const char* label, bool buffered) {
  Scene& s = TheScene();
  static MapnikScene peer;
  s.SetMode(buffered ? 1 : 0);
  s.view.Redraw(0);
  s.Repaint();  // buffered: the kept picture is made here, the timed paints copy it
  std::unique_ptr<mapnik::image_rgba8> image;
  bench_peer::RunInterleaved(
      state, label, 5, [&] { s.Repaint(); },
      [&] {
        image = std::make_unique<mapnik::image_rgba8>(kWidth, kHeight);
        mapnik::agg_renderer<mapnik::image_rgba8> renderer(peer.map, *image);
        renderer.apply();
      },
      [&] {
        return bench_peer::ComparePictures(bench_peer::Picture::OfCairo(s.ours->Surface()),
                                           mapnik_peer::PictureOf(*image),
                                           bench_peer::PictureTolerance::OtherRasteriser(), label);
      });
}
#else
void VsMapnik(benchmark::State& state, const char* label, bool) {
  std::printf("%s: Mapnik is not installed; skipped\n", label);
  state.SkipWithError("Mapnik is not installed");
}
#endif

void BM_ViewRepaintFullVsMapnik(benchmark::State& s) { VsMapnik(s, "view repaint full vs Mapnik", false); }
void BM_ViewRepaintBufferedVsMapnik(benchmark::State& s) { VsMapnik(s, "view repaint buffered vs Mapnik", true); }

}  // namespace

BENCHMARK(BM_ViewRepaintFullVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintBufferedVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
