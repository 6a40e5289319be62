// An A4 page at 300 dpi of 100,000 line features printed to the "PDF file" printer (the
// print job as the user runs it: printer device context, page routine, PDF written and
// closed), beside Mapnik's Cairo renderer writing the same lines to a PDF surface of the
// same page, interleaved. Both files are rasterised afterwards and their pictures compared.
// Without libmapnik the row is skipped.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/shell/PrinterHandles.h"
#include "app/view/CTrHoundView.h"
#include "app/view/MapPrint.h"
#include "bench/PeerTiming.h"
#include "bench/app/AppBenchScene.h"
#include "bench/render/ImageCheck.h"
#include "bench/render/MapnikPeer.h"
#include "model/layer/VltLayer.h"
#include "render/layout/WinPrintInfo.h"
#include "ui/base/KwUiServices.h"
#include "ui/dialogs/KwPrintDialog.h"

#ifdef TRH_HAVE_MAPNIK
#include <mapnik/cairo/cairo_context.hpp>
#include <mapnik/cairo/cairo_renderer.hpp>
#endif

namespace {

constexpr int kDpi = 300, kFeatures = 100000, kPoints = 5;
constexpr double kPaperW = 210, kPaperH = 297;  // mm
const int kWidth = int(kPaperW / 25.4 * kDpi + 0.5), kHeight = int(kPaperH / 25.4 * kDpi + 0.5);
constexpr double kUnit = 1;  // world metres per printer pixel

const std::vector<std::vector<_FPOINT>>& Lines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(1218);
    std::uniform_int_distribution<int> x(40, kWidth - 40), y(40, kHeight - 40), step(-12, 12);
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

class PdfOnly : public KwCupsPrinters {
 public:
  std::vector<KwPrinterInfo> Printers() override {
    KwPrinterInfo pdf{kKwPdfFilePrinter, u"", true, true};
    pdf.defaults.dpi = kDpi;
    return {pdf};
  }
};

class Host : public CTrHoundViewHost {
 public:
  SIZE ClientSize() override { return SIZE{800, 1131}; }
  void InvalidateClient() override {}
  void UpdateNow() override {}
};

struct Scene : AppBenchScene {
  CTrHoundView view;
  Host host;
  WinPrintInfo info;
  std::string ours, peer;

  Scene() : AppBenchScene("trh-print-bench") {
    KwInstallFake<PdfOnly>(KwUiServicesOf(runtime).printers);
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
    ours = (folder / "ours.pdf").string();
    peer = (folder / "peer.pdf").string();
    // The whole page is map: no footer, no scale bar, the page's world area.
    view.GetPrintInfoForView(info);
    info.SizeX = kWidth * 25.4 / kDpi;
    info.SizeY = kHeight * 25.4 / kDpi;
    info.PrintViewRect = _ROTRECT{kWidth * kUnit / 2, kHeight * kUnit / 2, kWidth * kUnit, kHeight * kUnit, 0};
    info.Date = info.Time = info.Scale = info.QRCode = 0;
  }
  ~Scene() { doc->RemoveView(&view); }
  bool Print() {
    PrintJobOptions options;
    options.scaleBar = 0;
    options.outputPath = KwUtf8ToUtf16(ours);
    auto printer = GetAppPrinters().CreatePrinterDC();
    return printer && PrintMapJob(view, printer.get(), info, options) == 1;
  }
};

// The first page of a PDF as an RGBA picture, rasterised at the print resolution.
struct Raster {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  bool Load(const std::string& pdf, const std::string& prefix) {
    std::system(("pdftoppm -r " + std::to_string(kDpi) + " -singlefile " + pdf + " " + prefix).c_str());
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    rgba.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      rgba[4 * i] = rgb[3 * i], rgba[4 * i + 1] = rgb[3 * i + 1], rgba[4 * i + 2] = rgb[3 * i + 2], rgba[4 * i + 3] = 255;
    }
    return bool(in) && magic == "P6";
  }
  bench_peer::Picture Picture() const { return {rgba.data(), width, height, width * 4, true}; }
};

#ifdef TRH_HAVE_MAPNIK
// Mapnik's map of the same lines on the same printer pixels; the half-pixel shift puts whole
// units on pixel centres as our print device context does.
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
    map.zoom_to_box(mapnik::box2d<double>(0.5, -0.5, kWidth + 0.5, kHeight - 0.5));
  }
  void Print(const std::string& path) const {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPaperW / 25.4 * 72, kPaperH / 25.4 * 72);
    mapnik::cairo_surface_ptr owned(surface, mapnik::cairo_surface_closer());
    mapnik::cairo_ptr cr = mapnik::create_context(owned);
    cairo_scale(cr.get(), 72.0 / kDpi, 72.0 / kDpi);
    mapnik::cairo_renderer<mapnik::cairo_ptr> renderer(map, cr, 1.0);
    renderer.apply();
    cairo_show_page(cr.get());
    cr.reset();
    cairo_surface_finish(surface);
  }
};

void BM_PrintA4PdfVsMapnik(benchmark::State& state) {
  static Scene s;
  static MapnikScene peer;
  const char* label = "A4 300 dpi PDF print of 100,000 lines vs Mapnik Cairo PDF";
  bool printed = true;
  bench_peer::RunInterleaved(
      state, label, 5, [&] { printed = s.Print() && printed; }, [&] { peer.Print(s.peer); },
      [&] {
        if (!printed) return bench_peer::Failed("our print job failed");
        Raster a, b;
        if (!a.Load(s.ours, (s.folder / "ours").string()) || !b.Load(s.peer, (s.folder / "peer").string()))
          return bench_peer::Failed("a PDF could not be rasterised");
        return bench_peer::ComparePictures(a.Picture(), b.Picture(), bench_peer::PictureTolerance::OtherRasteriser(), label);
      });
}
#else
void BM_PrintA4PdfVsMapnik(benchmark::State& state) {
  std::printf("A4 PDF print vs Mapnik: Mapnik is not installed; skipped\n");
  state.SkipWithError("Mapnik is not installed");
}
#endif

}  // namespace

BENCHMARK(BM_PrintA4PdfVsMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);
