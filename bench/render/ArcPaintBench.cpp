// 100,000 arcs of 20 points painted by the arc painter into a 2048 x 2048 image with a
// plain and a dashed pen, through the device context and through the anti-aliased path,
// each timed beside raw Cairo stroking the same lines and beside Mapnik rendering the same
// lines from a shapefile with a LineSymbolizer (python3-mapnik in one python process, the
// map loaded once; only its render is timed). Without python3-mapnik only Cairo is timed.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/VltModelStartup.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kSize = 2048, kArcs = 100000, kPoints = 20;
constexpr float kWidthMm = 25.4f / 96;  // one pixel
constexpr double kDash = 6, kGap = 4;   // pixels

const std::vector<std::vector<_FPOINT>>& WorldLines() {
  static const std::vector<std::vector<_FPOINT>> lines = [] {
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> start(40, kSize - 40), step(-8, 8);
    std::vector<std::vector<_FPOINT>> out(kArcs);
    for (auto& l : out) {
      _FPOINT p{start(rng), start(rng), 0};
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
    pen.Style = dashed ? uint32_t(kArcPenUserStyle) : 0u;
    pen.DashCount = dashed ? 2 : 0;
    pen.DashStyle[0] = float(kDash * 25.4 / 96);
    pen.DashStyle[1] = float(kGap * 25.4 / 96);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void PaintArcs(bool antialiased) {
  Scene& s = TheScene();
  auto bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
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
}

void CairoPeer(bool antialiased, bool dashed) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1);
  if (dashed) {
    const double dashes[2] = {kDash, kGap};
    cairo_set_dash(cr, dashes, 2, 0);
  }
  for (const auto& l : WorldLines()) {
    cairo_move_to(cr, l[0].x, kSize - l[0].y);
    for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr, l[i].x, kSize - l[i].y);
    cairo_stroke(cr);
  }
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// One python3 process with Mapnik: it writes the lines to a shapefile, loads one map per
// pen and renders the map named on each input line.
class MapnikPeer {
 public:
  MapnikPeer() {
    m_dir = std::filesystem::temp_directory_path() / ("arcbench" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    const std::string points = (m_dir / "lines.bin").string();
    FILE* f = std::fopen(points.c_str(), "wb");
    if (!f) return;
    for (const auto& l : WorldLines())
      for (const _FPOINT& p : l) {
        const double xy[2] = {p.x, p.y};
        std::fwrite(xy, sizeof xy, 1, f);
      }
    std::fclose(f);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl("/usr/bin/python3", "python3", "-c", kScript, m_dir.c_str(), std::to_string(kArcs).c_str(),
            std::to_string(kPoints).c_str(), std::to_string(kSize).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_to = fdopen(in[1], "w");
    m_from = fdopen(out[0], "r");
    char line[64] = {};
    m_ok = m_from && std::fgets(line, sizeof line, m_from) && std::string(line) == "ready\n";
  }
  ~MapnikPeer() {
    if (m_to) std::fclose(m_to);
    if (m_from) std::fclose(m_from);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  bool Ok() const { return m_ok; }
  void Render(bool dashed) {
    std::fprintf(m_to, "%s\n", dashed ? "dashed" : "plain");
    std::fflush(m_to);
    char line[16];
    if (!std::fgets(line, sizeof line, m_from)) m_ok = false;
  }

 private:
  static constexpr const char* kScript = R"PY(
import os, struct, sys
try:
    import mapnik
except ImportError:
    print('no mapnik', flush=True)
    sys.exit(0)
folder, arcs, points, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
raw = open(os.path.join(folder, 'lines.bin'), 'rb').read()
coords = struct.unpack('<%dd' % (arcs * points * 2), raw)
shp = os.path.join(folder, 'lines')
records = []
for a in range(arcs):
    xy = coords[a * points * 2:(a + 1) * points * 2]
    xs, ys = xy[0::2], xy[1::2]
    body = struct.pack('<i4d2i', 3, min(xs), min(ys), max(xs), max(ys), 1, points) + struct.pack('<i', 0)
    body += struct.pack('<%dd' % (points * 2), *xy)
    records.append(body)
def header(length_words):
    return struct.pack('>7i', 9994, 0, 0, 0, 0, 0, length_words) + struct.pack('<2i8d', 1000, 3, 0, 0, size, size, 0, 0, 0, 0)
with open(shp + '.shp', 'wb') as f, open(shp + '.shx', 'wb') as x:
    total = 50 + sum(4 + len(r) // 2 for r in records)
    f.write(header(total))
    x.write(header(50 + 4 * len(records)))
    offset = 50
    for i, r in enumerate(records):
        f.write(struct.pack('>2i', i + 1, len(r) // 2) + r)
        x.write(struct.pack('>2i', offset, len(r) // 2))
        offset += 4 + len(r) // 2
with open(shp + '.dbf', 'wb') as d:
    d.write(struct.pack('<4BIHH20x', 3, 126, 1, 1, arcs, 32 + 32 + 1, 1 + 10))
    d.write(b'id'.ljust(11, b'\0') + b'N' + b'\0' * 4 + bytes([10, 0]) + b'\0' * 14 + b'\r')
    for i in range(arcs):
        d.write(b' ' + str(i + 1).rjust(10).encode())
    d.write(b'\x1a')
srs = '+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +no_defs'
maps = {}
for name, dash in (('plain', ''), ('dashed', ' stroke-dasharray="6,4"')):
    xml = ('<Map srs="%s"><Style name="s"><Rule><LineSymbolizer stroke="#000000" stroke-width="1"%s/></Rule></Style>'
           '<Layer name="l" srs="%s"><StyleName>s</StyleName><Datasource><Parameter name="type">shape</Parameter>'
           '<Parameter name="file">%s</Parameter></Datasource></Layer></Map>') % (srs, dash, srs, shp)
    m = mapnik.Map(size, size)
    mapnik.load_map_from_string(m, xml)
    m.zoom_to_box(mapnik.Box2d(0, 0, size, size))
    maps[name] = m
print('ready', flush=True)
for line in sys.stdin:
    im = mapnik.Image(size, size)
    mapnik.render(maps[line.strip()], im)
    print('ok', flush=True)
)PY";
  std::filesystem::path m_dir;
  pid_t m_pid = -1;
  FILE* m_to = nullptr;
  FILE* m_from = nullptr;
  bool m_ok = false;
};

MapnikPeer& TheMapnik() {
  static MapnikPeer peer;
  return peer;
}

void VsCairo(benchmark::State& state, const char* label, bool antialiased, bool dashed) {
  TheScene().SetPen(dashed);
  bench_peer::RunInterleaved(state, label, 3, [&] { PaintArcs(antialiased); }, [&] { CairoPeer(antialiased, dashed); });
}

void VsMapnik(benchmark::State& state, const char* label, bool antialiased, bool dashed) {
  TheScene().SetPen(dashed);
  MapnikPeer& mapnik = TheMapnik();
  if (!mapnik.Ok()) {
    std::printf("%s: python3-mapnik not available, no peer\n", label);
    for (auto _ : state) PaintArcs(antialiased);
    return;
  }
  bench_peer::RunInterleaved(state, label, 3, [&] { PaintArcs(antialiased); }, [&] { mapnik.Render(dashed); });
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
