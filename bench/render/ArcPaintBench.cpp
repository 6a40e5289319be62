// 100,000 arcs of 20 points painted by the arc painter in black into a white 4096 x 4096
// image with a plain and a dashed pen, through the device context (aliased) and through
// the anti-aliased path, each timed in this process, round by round, beside raw Cairo
// stroking the same lines and beside Mapnik's AGG renderer drawing the same lines from a
// memory datasource with a LineSymbolizer (aliased by its threshold gamma where ours is).
// The points lie on whole pixels, so every side draws the same geometry; each comparison
// ends by comparing the two pictures (bench/render/ImageCheck.h). Without libmapnik the
// Mapnik rows are skipped.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
#include "bench/render/MapnikPeer.h"
#include "foundation/KwStartup.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kSize = 4096, kArcs = 100000, kPoints = 20;
constexpr float kWidthMm = 25.4f / 96;  // one pixel
constexpr double kDash = 6, kGap = 4;   // pixels

const std::vector<std::vector<_FPOINT>>& WorldLines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(59);
    std::uniform_int_distribution<int> start(40, kSize - 40), step(-4, 4);
    std::vector<std::vector<_FPOINT>> out(kArcs);
    for (auto& l : out) {
      _FPOINT p{double(start(rng)), double(start(rng)), 0};
      for (int i = 0; i < kPoints; ++i) {
        l.push_back(p);
        p.x = std::clamp(p.x + step(rng), 1.0, kSize - 1.0);
        p.y = std::clamp(p.y + step(rng), 1.0, kSize - 1.0);
      }
    }
    return out;
  }();
  return lines;
}

// The smallest project the painter needs: default pens and nothing else.
class BenchProject : public VltPaintProject {
 public:
  VltLayer* GetCurrentLayer() const override { return layer; }
  VltDispMode* GetDispMode() const override { return nullptr; }
  const RenderParams* GetDefaultRenderParams() const override { return &params; }
  const RenderParams* FindRenderParams(KwStringView) const override { return nullptr; }
  VltDispModeProject* GetLayerTree() const override { return nullptr; }
  VltPaintSysEnv GetSysEnv() const override { return {}; }
  int32_t GetKeyInt(const char16_t*, int32_t def) const override { return def; }
  double GetKeyDouble(const char16_t*, double def) const override { return def; }
  void SetPaintScale(double) override {}
  void SetPaintRotation(double) override {}
  VltLayer* layer = nullptr;
  RenderParams params;
};

struct Scene {
  Runtime runtime;
  std::unique_ptr<VltLayer> layer;
  BenchProject project;
  Scene() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    layer = std::make_unique<VltLayer>();
    layer->GetLayerDisp(1, 0)->LDShape[0] = 1;
    for (const auto& l : WorldLines()) layer->AddArc(l.data(), int32_t(l.size()), -1);
    project.layer = layer.get();
    ArcPen pen;
    pen.Range0 = pen.Range1 = 100;
    project.params.AddArcPens(&pen, 1, 0);
  }
  // The current layer's default pen (code 100), plain or dashed.
  void SetPen(bool dashed) {
    ArcPen& pen = *project.params.GetArcPen(0, 0, nullptr);
    pen.Width = kWidthMm;
    // A dashed pen one pixel wide dashes only as a geometric pen.
    pen.Style = dashed ? uint32_t(kArcPenUserStyle) | gfx::PS_GEOMETRIC : 0u;
    pen.DashCount = dashed ? 2 : 0;
    pen.DashStyle[0] = float(kDash * 25.4 / 96);
    pen.DashStyle[1] = float(kGap * 25.4 / 96);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Our picture, kept for the comparison.
std::shared_ptr<gfx::Bitmap> g_ours;

void PaintArcs(bool antialiased) {
  Scene& s = TheScene();
  auto bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0xFFFFFF);
  gfx::CairoDC dc{bitmap, 96};
  std::unique_ptr<KwGdiContext> gdip;
  if (antialiased) {
    KwGdiLib::GetInstance()->SetUseForLines(1);
    gdip = KwGdiLib::CreateContext(dc);
  }
  VltPaint paint;
  paint.Setup(gdip.get(), &dc, &s.project, _ROTRECT{kSize / 2.0, kSize / 2.0, kSize, kSize, 0},
              _FRECT{0, 0, kSize, kSize}, _FRECT{0, 0, kSize, kSize}, 0, 96, 0);
  paint.UpdateViewTransform();
  paint.SetCurrentLayer(s.layer.get());
  const uint8_t flags[4] = {1, 0, 0, 0};
  paint.DrawArcs(flags, 0, 101);
  if (gdip) gdip->Flush();
  cairo_surface_flush(bitmap->Surface());
  g_ours = std::move(bitmap);
}

// How ours draws the lines: the device context from pixel centre to pixel centre, the
// anti-aliased path between pixel corners (whole coordinates on the pixel grid); round
// ends and joins except on the plain device pen.
// The anti-aliased pen is the pen's width in pixels plus the 0.1 the device pen rounds with.
bool RoundEnds(bool antialiased, bool dashed) { return antialiased || dashed; }
double PixelShift(bool antialiased) { return antialiased ? 0 : 0.5; }
double LineWidth(bool antialiased) { return antialiased ? 1.1 : 1; }

// Cairo's picture, kept for the comparison.
struct CairoPicture {
  cairo_surface_t* surface = nullptr;
  ~CairoPicture() { Reset(); }
  void Reset() {
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
  }
} g_cairo;

void CairoPeer(bool antialiased, bool dashed) {
  g_cairo.Reset();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_antialias(cr, antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, LineWidth(antialiased));
  if (RoundEnds(antialiased, dashed)) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  if (dashed) {
    const double dashes[2] = {kDash, kGap};
    cairo_set_dash(cr, dashes, 2, 0);
  }
  cairo_translate(cr, PixelShift(antialiased), PixelShift(antialiased));
  // Aliased lines of one colour set the same pixels stroked 256 to a path as one by one,
  // and take less time; anti-aliased ones would not (crossings), and take no less.
  const size_t batch = antialiased ? 1 : 256;
  const auto& lines = WorldLines();
  for (size_t k = 0; k < lines.size(); ++k) {
    const auto& l = lines[k];
    cairo_move_to(cr, l[0].x, kSize - l[0].y);
    for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr, l[i].x, kSize - l[i].y);
    if (k % batch == batch - 1) cairo_stroke(cr);
  }
  cairo_stroke(cr);
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  g_cairo.surface = surface;
}

#ifdef TRH_HAVE_MAPNIK
// The same lines for Mapnik as line strings in a memory datasource, drawn by one
// LineSymbolizer: black, one pixel wide, plain or with the same dashes as our pen.
mapnik_peer::Scene MakeMapnikLines(bool dashed, bool aliased) {
  mapnik_peer::Scene scene(kSize);
  for (const auto& l : WorldLines()) {
    mapnik::geometry::line_string<double> line;
    line.reserve(l.size());
    for (const _FPOINT& p : l) line.add_coord(p.x, p.y);
    scene.AddFeature(std::move(line));
  }
  mapnik::dash_array dashes;
  if (dashed) dashes.emplace_back(kDash, kGap);
  mapnik::line_symbolizer sym = mapnik_peer::LineSymbolizer(mapnik::color(0, 0, 0), LineWidth(!aliased), std::move(dashes), aliased);
  if (RoundEnds(!aliased, dashed)) {
    mapnik::put(sym, mapnik::keys::stroke_linecap, mapnik::ROUND_CAP);
    mapnik::put(sym, mapnik::keys::stroke_linejoin, mapnik::ROUND_JOIN);
  }
  scene.AddStyle(mapnik_peer::OneRuleStyle(std::move(sym)));
  scene.Finish(PixelShift(!aliased));
  return scene;
}

const mapnik_peer::Scene& MapnikLines(bool dashed, bool aliased) {
  static std::unique_ptr<mapnik_peer::Scene> scenes[2][2];
  auto& scene = scenes[dashed][aliased];
  if (!scene) scene = std::make_unique<mapnik_peer::Scene>(MakeMapnikLines(dashed, aliased));
  return *scene;
}
#endif

void VsCairo(benchmark::State& state, const char* label, bool antialiased, bool dashed) {
  TheScene().SetPen(dashed);
  bench_peer::RunInterleaved(
      state, label, 3, [&] { PaintArcs(antialiased); }, [&] { CairoPeer(antialiased, dashed); },
      [&] {
        // The anti-aliased path draws thin lines with its own rasteriser.
        return bench_peer::ComparePictures(
            bench_peer::Picture::OfCairo(g_ours->Surface()), bench_peer::Picture::OfCairo(g_cairo.surface),
            antialiased ? bench_peer::PictureTolerance::OtherRasteriser() : bench_peer::PictureTolerance{}, label);
      });
}

void VsMapnik(benchmark::State& state, const char* label, bool antialiased, bool dashed) {
#ifdef TRH_HAVE_MAPNIK
  TheScene().SetPen(dashed);
  const mapnik_peer::Scene& peer = MapnikLines(dashed, !antialiased);
  // A fresh image per render, as ours paints into a fresh bitmap each time.
  std::unique_ptr<mapnik::image_rgba8> image;
  bench_peer::RunInterleaved(
      state, label, 3, [&] { PaintArcs(antialiased); },
      [&] {
        image = std::make_unique<mapnik::image_rgba8>(kSize, kSize);
        peer.Draw(*image);
      },
      [&] {
        return bench_peer::ComparePictures(bench_peer::Picture::OfCairo(g_ours->Surface()),
                                           mapnik_peer::PictureOf(*image),
                                           bench_peer::PictureTolerance::OtherRasteriser(), label);
      });
#else
  // Ours alone is already timed beside Cairo above.
  (void)antialiased;
  (void)dashed;
  std::printf("%s: Mapnik is not installed; skipped\n", label);
  state.SkipWithError("Mapnik is not installed");
#endif
}

void BM_PlainGdiVsCairo(benchmark::State& s) { VsCairo(s, "arcs plain GDI vs Cairo", false, false); }
void BM_DashedGdiVsCairo(benchmark::State& s) { VsCairo(s, "arcs dashed GDI vs Cairo", false, true); }
void BM_PlainGdipVsCairo(benchmark::State& s) { VsCairo(s, "arcs plain GDI+ vs Cairo AA", true, false); }
void BM_DashedGdipVsCairo(benchmark::State& s) { VsCairo(s, "arcs dashed GDI+ vs Cairo AA", true, true); }
void BM_PlainGdiVsMapnik(benchmark::State& s) { VsMapnik(s, "arcs plain GDI vs Mapnik", false, false); }
void BM_DashedGdiVsMapnik(benchmark::State& s) { VsMapnik(s, "arcs dashed GDI vs Mapnik", false, true); }
void BM_PlainGdipVsMapnik(benchmark::State& s) { VsMapnik(s, "arcs plain GDI+ vs Mapnik", true, false); }
void BM_DashedGdipVsMapnik(benchmark::State& s) { VsMapnik(s, "arcs dashed GDI+ vs Mapnik", true, true); }

}  // namespace

BENCHMARK(BM_PlainGdiVsCairo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashedGdiVsCairo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGdipVsCairo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashedGdipVsCairo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGdiVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashedGdiVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGdipVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashedGdipVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
