// 100,000 point symbols drawn by the point painter into a white 4096 x 4096 image, a bitmap
// symbol and a vector symbol (a filled square), through the device-context path and the
// anti-aliased path, beside Mapnik's MarkersSymbolizer drawing the same points through its
// AGG renderer with a marker of the same shape and colour: a PNG file of the bitmap, and an
// SVG file of the square. The points lie on whole pixels and the symbols are 8 pixels, so
// both sides cover the same pixels; the pictures are compared at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
#include "bench/render/MapnikPeer.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/KwBinary.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "tests/graphics/StyleTestSupport.h"

namespace {

constexpr int kSize = 4096, kPoints = 100000, kSymbolPixels = 8;

const std::vector<_FPOINT>& WorldPoints() {
  static const std::vector<_FPOINT> points = [] {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> at(0, kSize);
    std::vector<_FPOINT> out(kPoints);
    for (auto& p : out) p = _FPOINT{double(at(rng)), double(at(rng)), 0};
    return out;
  }();
  return points;
}

// An 8 x 8 pixel bitmap symbol and an 8-pixel filled square as a vector symbol (96 dpi).
PntPat BitmapSymbol() {
  gfx::Bitmap b(kSymbolPixels, kSymbolPixels, gfx::BitmapFormat::Rgb24);
  b.Fill(0x2060C0);
  PntPat p;
  p.Range0 = p.Range1 = 1;
  p.Factor = 1;
  p.Spot = {kSymbolPixels / 2.0, kSymbolPixels / 2.0};
  p.Image = std::make_shared<std::vector<uint8_t>>(b.ToPackedDib(24));
  p.ImageSize = uint32_t(p.Image->size());
  return p;
}

PntPat VectorSymbol() {
  const double mm = kSymbolPixels / 96.0 * 25.4;
  SegmentBrush brush;
  brush.Color = 0xC06020;
  KwBinaryWriter w;
  brush.Write(w);
  std::vector<uint8_t> payload = w.TakeBuffer();
  payload.resize(108, 0);
  const double rect[4] = {0, 0, mm, mm};
  PntPat p;
  p.Range0 = p.Range1 = 1;
  p.Factor = 1;
  p.Spot = {mm / 2, mm / 2};
  p.Image = style_test::Blob(style_test::MakeVSymbol({{2, payload, {0, 0, mm, 0, mm, mm, 0, mm}}}, rect));
  p.ImageSize = uint32_t(p.Image->size());
  return p;
}

// One layer of points in a given display mode, drawn by a painter into an image.
class PointScene : public VltPaintProject, public VltDispModeProject {
 public:
  explicit PointScene(const PntPat& symbol) {
    KwFoundationStartup(m_runtime);
    VltModelStartup(m_runtime);
    KwSetProfilePath(u"@None");
    m_layer = std::make_unique<VltLayer>();
    m_layer->SetName(u"P");
    m_layer->SetStatus(1);
    for (int32_t kind = 1; kind <= 5; ++kind)
      if (!m_layer->GetDb(kind)) m_layer->SetDb(kind, new VltDb(), 0);
    VltDb* db = m_layer->GetDb(4);
    db->AddFieldNamed(kVltTypeInteger, u"CODE", 0, 0);
    db->GetField(0)->RenderKey = 1;
    for (const _FPOINT& p : WorldPoints()) db->SetInt(0, m_layer->AddPnt(1, &p, -1), 1);
    m_params.AddPntPats(&symbol, 1, 0);
    LayerDispMode entry;
    entry.LayerTitle = u"P";
    entry.RenderNames[size_t(VltItemTypeToIndex(4))] = u"Points";
    entry.Disps[size_t(2 * VltItemTypeToIndex(4))].LDShape[1] = 1;
    entry.Disps[size_t(2 * VltItemTypeToIndex(4))].SizeFix = 1;
    m_mode.AddLayerDispMode(entry);
  }
  // Draws every point's symbol once into a fresh white image, kept as Picture().
  void Draw(bool antiAliased) {
    m_picture.reset();
    auto bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(0xFFFFFF);
    gfx::CairoDC dc(bitmap, 96);
    std::unique_ptr<KwGdiContext> gdip = antiAliased ? KwGdiLib::CreateContext(dc) : nullptr;
    VltPaint paint;
    paint.Setup(gdip.get(), &dc, this, _ROTRECT{kSize / 2.0, kSize / 2.0, kSize, kSize, 0}, _FRECT{0, 0, kSize, kSize},
                _FRECT{0, 0, kSize, kSize}, 0, 96, 2500);
    paint.UpdateViewTransform();
    paint.SetDisplayMode(&m_mode);
    paint.SetCurrentLayer(m_layer.get());
    const uint8_t flags[4] = {1, 0, 0, 0};
    paint.DrawPoints(flags, 0, 401);
    if (gdip) gdip->Flush();
    cairo_surface_flush(bitmap->Surface());
    m_picture = std::move(bitmap);
  }
  bench_peer::Picture Picture() const { return bench_peer::Picture::OfCairo(m_picture->Surface()); }

  // VltDispModeProject
  int32_t GetLayerCount() const override { return 1; }
  VltLayer* GetLayerBy(int32_t i) const override { return i == 0 ? m_layer.get() : nullptr; }
  KwString GetItemPath(int32_t) const override { return u"\\P"; }
  VltLayer* FindLayer(KwStringView title) const override {
    return title == u"P" || title == u"\\P" ? m_layer.get() : nullptr;
  }
  int32_t GetRootFolderCount() const override { return 0; }
  void UpdateLayerOrder() override {}
  // VltPaintProject
  VltLayer* GetCurrentLayer() const override { return m_layer.get(); }
  VltDispMode* GetDispMode() const override { return nullptr; }
  const RenderParams* GetDefaultRenderParams() const override { return nullptr; }
  const RenderParams* FindRenderParams(KwStringView name) const override {
    return name == u"Points" ? &m_params : nullptr;
  }
  VltDispModeProject* GetLayerTree() const override { return const_cast<PointScene*>(this); }
  VltPaintSysEnv GetSysEnv() const override { return {}; }
  int32_t GetKeyInt(const char16_t*, int32_t def) const override { return def; }
  double GetKeyDouble(const char16_t*, double def) const override { return def; }
  void SetPaintScale(double) override {}
  void SetPaintRotation(double) override {}

 private:
  Runtime m_runtime;
  std::unique_ptr<VltLayer> m_layer;
  RenderParams m_params;
  VltDispMode m_mode;
  std::shared_ptr<gfx::Bitmap> m_picture;
};

#ifdef TRH_HAVE_MAPNIK
// The same points as Mapnik markers: a PNG file of the bitmap symbol, or an SVG file of
// the square, each of the symbol's size and colour.
class MapnikScene {
 public:
  explicit MapnikScene(bool bitmap) : m_scene(kSize) {
    for (const _FPOINT& p : WorldPoints()) m_scene.AddFeature(mapnik::geometry::point<double>(p.x, p.y));
    mapnik::markers_symbolizer sym;
    if (bitmap) {
      m_file = std::filesystem::temp_directory_path() / "trh_point_symbol_bench.png";
      mapnik::image_rgba8 marker(kSymbolPixels, kSymbolPixels);
      mapnik::fill(marker, mapnik::color(192, 96, 32));
      mapnik::save_to_file(marker, m_file.string(), "png");
    } else {
      m_file = std::filesystem::temp_directory_path() / "trh_point_symbol_bench.svg";
      std::ofstream(m_file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSymbolPixels << "\" height=\""
                            << kSymbolPixels << "\"><rect width=\"" << kSymbolPixels << "\" height=\"" << kSymbolPixels
                            << "\" fill=\"#2060c0\"/></svg>\n";
      mapnik::put(sym, mapnik::keys::width, mapnik::value_double(kSymbolPixels));
      mapnik::put(sym, mapnik::keys::height, mapnik::value_double(kSymbolPixels));
    }
    mapnik::put(sym, mapnik::keys::file, m_file.string());
    mapnik::put(sym, mapnik::keys::allow_overlap, true);
    mapnik::put(sym, mapnik::keys::ignore_placement, true);
    m_scene.AddStyle(mapnik_peer::OneRuleStyle(std::move(sym)));
    m_scene.Finish();
  }
  ~MapnikScene() {
    std::error_code ec;
    if (!m_file.empty()) std::filesystem::remove(m_file, ec);
  }
  void Draw() {
    m_image = std::make_unique<mapnik::image_rgba8>(kSize, kSize);
    m_scene.Draw(*m_image);
  }
  bench_peer::Picture Picture() const { return mapnik_peer::PictureOf(*m_image); }

 private:
  mapnik_peer::Scene m_scene;
  std::filesystem::path m_file;
  std::unique_ptr<mapnik::image_rgba8> m_image;
};
#endif

void Run(benchmark::State& state, const char* label, const PntPat& symbol, bool antiAliased, bool bitmapPeer) {
  PointScene ours(symbol);
#ifdef TRH_HAVE_MAPNIK
  MapnikScene peer(bitmapPeer);
  bench_peer::RunInterleaved(
      state, label, 3, [&] { ours.Draw(antiAliased); }, [&] { peer.Draw(); },
      [&] {
        return bench_peer::ComparePictures(ours.Picture(), peer.Picture(), {}, label);
      });
#else
  (void)bitmapPeer;
  std::printf("%s: Mapnik is not installed; timing ours alone\n", label);
  for (auto _ : state) ours.Draw(antiAliased);
#endif
  state.counters["points"] = kPoints;
}

void BM_BitmapSymbolsDC(benchmark::State& s) {
  Run(s, "100k bitmap symbols dc vs mapnik", BitmapSymbol(), false, true);
}
void BM_BitmapSymbolsAA(benchmark::State& s) { Run(s, "100k bitmap symbols aa vs mapnik", BitmapSymbol(), true, true); }
void BM_VectorSymbolsDC(benchmark::State& s) {
  Run(s, "100k vector symbols dc vs mapnik", VectorSymbol(), false, false);
}
void BM_VectorSymbolsAA(benchmark::State& s) {
  Run(s, "100k vector symbols aa vs mapnik", VectorSymbol(), true, false);
}

BENCHMARK(BM_BitmapSymbolsDC)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitmapSymbolsAA)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSymbolsDC)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSymbolsAA)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
