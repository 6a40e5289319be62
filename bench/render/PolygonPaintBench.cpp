// 100,000 polygons (every tenth with a hole whose child has no brush, so the hole is cut)
// filled by the painter's polygon pass and their boundary arcs stroked through its line
// output, into a 2048 x 2048 image, through the device-context path and the anti-aliased
// path. Peers, each interleaved with ours in this process: raw Cairo filling and stroking
// the same device polygons, and Mapnik's AGG renderer drawing the same polygons from a
// memory datasource (a PolygonSymbolizer per code, then a one-pixel black LineSymbolizer).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/MapnikPeer.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kSize = 2048, kCols = 320, kRows = 313;  // 100,160 cells
constexpr int kPolygons = 100000, kPolIndex = 2, kCodes = 16;

struct Ring {
  std::vector<_FPOINT> pts;  // closed, world = device units with y up
};
struct Poly {
  Ring outer;
  Ring hole;  // empty: none
  int32_t code;
};

const std::vector<Poly>& Polys() {
  static const std::vector<Poly> polys = [] {
    std::mt19937 rng(62);
    std::uniform_real_distribution<double> jitter(-0.6, 0.6);
    std::vector<Poly> out;
    const double cw = double(kSize) / kCols, ch = double(kSize) / kRows;
    for (int r = 0; r < kRows && int(out.size()) < kPolygons; ++r)
      for (int c = 0; c < kCols && int(out.size()) < kPolygons; ++c) {
        Poly p;
        p.code = int32_t(out.size() % kCodes) + 1;
        const double cx = (c + 0.5) * cw, cy = (r + 0.5) * ch;
        for (int k = 0; k < 8; ++k) {
          const double a = -k * 2 * 3.14159265358979 / 8;
          p.outer.pts.push_back(
              {cx + (cw * 0.48 + jitter(rng)) * std::cos(a), cy + (ch * 0.48 + jitter(rng)) * std::sin(a), 0});
        }
        p.outer.pts.push_back(p.outer.pts[0]);
        if (out.size() % 10 == 0)
          for (int k = 0; k <= 4; ++k) {
            const double a = -(k % 4) * 3.14159265358979 / 2;
            p.hole.pts.push_back({cx + cw * 0.2 * std::cos(a), cy + ch * 0.2 * std::sin(a), 0});
          }
        out.push_back(std::move(p));
      }
    return out;
  }();
  return polys;
}

COLORREF CodeColour(int32_t code) { return RGB(uint8_t(code * 15), uint8_t(255 - code * 9), uint8_t(80 + code * 5)); }

class Project : public VltPaintProject, public VltDispModeProject {
 public:
  int32_t GetLayerCount() const override { return 1; }
  VltLayer* GetLayerBy(int32_t i) const override { return i == 0 ? layer : nullptr; }
  KwString GetItemPath(int32_t) const override { return u"\\pol"; }
  VltLayer* FindLayer(KwStringView) const override { return layer; }
  int32_t GetRootFolderCount() const override { return 0; }
  void UpdateLayerOrder() override {}
  VltLayer* GetCurrentLayer() const override { return layer; }
  VltDispMode* GetDispMode() const override { return nullptr; }
  const RenderParams* GetDefaultRenderParams() const override { return nullptr; }
  const RenderParams* FindRenderParams(KwStringView) const override { return params; }
  VltDispModeProject* GetLayerTree() const override { return const_cast<Project*>(this); }
  VltPaintSysEnv GetSysEnv() const override { return {}; }
  int32_t GetKeyInt(const char16_t*, int32_t def) const override { return def; }
  double GetKeyDouble(const char16_t*, double def) const override { return def; }
  void SetPaintScale(double) override {}
  void SetPaintRotation(double) override {}
  VltLayer* layer = nullptr;
  const RenderParams* params = nullptr;
};

int32_t AddRingArc(VltLayer& layer, const std::vector<_FPOINT>& pts) {
  layer.ReserveNodes(1);
  const int32_t node = ++layer.Nodes().Count;
  layer.Nodes().Items[node].State = kVltLive;
  layer.Nodes().Items[node].Pos = pts[0];
  layer.ReserveArcs(1);
  const int32_t id = ++layer.Arcs().Count;
  VltArc& a = layer.Arcs().Items[id];
  a.State = kVltLive;
  a.N1 = a.N2 = node;
  a.Points = static_cast<_FPOINT*>(VltLayer::AllocBlock(pts.size() * sizeof(_FPOINT)));
  std::copy(pts.begin(), pts.end(), a.Points);
  a.PointCount = int32_t(pts.size());
  layer.UpdateArcBounds(a);
  return id;
}

int32_t AddPol(VltLayer& layer, int32_t arc, int32_t parent) {
  layer.ReservePols(1);
  const int32_t id = ++layer.Pols().Count;
  VltPol& p = layer.Pols().Items[id];
  p.State = kVltLive;
  p.PAR = parent;
  p.PBACount = 1;
  p.PBA = static_cast<int32_t*>(VltLayer::AllocBlock(sizeof(int32_t)));
  p.PBA[0] = arc;
  layer.UpdatePolBounds(p);
  VltPol& par = layer.Pols().Items[parent];
  par.PCH = static_cast<int32_t*>(layer.ReallocBlock(par.PCH, size_t(par.PCHCount) * 4, size_t(par.PCHCount + 1) * 4));
  par.PCH[par.PCHCount++] = id;
  return id;
}

struct Scene {
  Runtime runtime;
  VltLayer layer;
  RenderParams params;
  VltDispMode mode;
  Project project;
  Scene() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    KwSetProfilePath(u"@None");
    layer.SetName(u"pol");
    VltDb* db = new VltDb();
    layer.SetDb(3, db, 0);
    db->AddField(std::make_unique<VltDbField>(kVltTypeInteger));
    db->GetField(0)->RenderKey = 1;
    std::vector<int32_t> codes;
    for (const Poly& p : Polys()) {
      const int32_t id = AddPol(layer, AddRingArc(layer, p.outer.pts), 0);
      codes.push_back(p.code);
      if (!p.hole.pts.empty()) {
        AddPol(layer, AddRingArc(layer, p.hole.pts), id);
        codes.push_back(0);
      }
    }
    db->AddRecords(int32_t(codes.size()), -1);
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i]) db->SetValueText(0, int32_t(i) + 1, KwUtf8ToUtf16(std::to_string(codes[i])).c_str(), 0);
    std::vector<PolBrush> brushes(kCodes);
    for (int c = 0; c < kCodes; ++c) {
      brushes[size_t(c)].Range0 = brushes[size_t(c)].Range1 = c + 1;
      brushes[size_t(c)].Color = CodeColour(c + 1);
    }
    params.AddPolBrushes(brushes.data(), kCodes, 0);
    LayerDispMode entry;
    entry.LayerTitle = u"pol";
    entry.RenderNames[size_t(kPolIndex)] = u"style";
    for (int set = 0; set < 2; ++set) entry.Disps[size_t(2 * kPolIndex + set)].LDShape[0] = 1;
    mode.AddLayerDispMode(entry);
    project.layer = &layer;
    project.params = &params;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The painter: fills through the polygon pass, then the boundary arcs through the line
// output in black one-pixel lines.
void PaintOurs(gfx::CairoDC& dc, KwGdiContext* gdip) {
  Scene& s = TheScene();
  VltPaint paint;
  paint.Setup(gdip, &dc, &s.project, _ROTRECT{kSize / 2.0, kSize / 2.0, kSize, kSize, 0}, _FRECT{0, 0, kSize, kSize},
              _FRECT{0, 0, kSize, kSize}, 0, 96, 1000);
  paint.SetDisplayMode(&s.mode);
  paint.UpdateViewTransform();
  paint.SetCurrentLayer(&s.layer);
  const uint8_t flags[4] = {1, 0, 0, 0};
  std::vector<_FPOINT>* slot = nullptr;
  paint.DrawPolygons(flags, 0, 301, &slot);
  delete slot;
  dc.SelectObject(gfx::Stock::BlackPen());
  paint.ClearLineBuffer();
  for (int32_t a = 1; a <= s.layer.Arcs().Count; ++a) {
    const VltArc& arc = s.layer.Arcs().Items[a];
    paint.ResetCurrentPos();
    paint.MoveToBuffered(arc.Points[0].x, arc.Points[0].y);
    for (int32_t k = 1; k < arc.PointCount; ++k) paint.LineToBuffered(arc.Points[k].x, arc.Points[k].y);
  }
  paint.FlushLineBuffer();
}

// Raw Cairo on the same device polygons: even-odd fills with holes as sub-paths, then
// one-pixel outlines, no anti-aliasing.
void PaintCairo(cairo_t* cr, bool antialias) {
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  auto ring = [cr](const Ring& r) {
    for (size_t k = 0; k < r.pts.size(); ++k) {
      const double x = std::round(r.pts[k].x), y = std::round(kSize - r.pts[k].y);
      k ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
  };
  for (const Poly& p : Polys()) {
    const COLORREF c = CodeColour(p.code);
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    ring(p.outer);
    if (!p.hole.pts.empty()) ring(p.hole);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  for (const Poly& p : Polys()) {
    for (const Ring* r : {&p.outer, &p.hole}) {
      for (size_t k = 0; k < r->pts.size(); ++k) {
        const double x = std::round(r->pts[k].x) + 0.5, y = std::round(kSize - r->pts[k].y) + 0.5;
        k ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
      }
    }
  }
  cairo_stroke(cr);
}

// Our image and the context for one path; Paint clears it and draws every polygon, with
// any lines still collected by the anti-aliased path stroked before it returns.
class OurCanvas {
 public:
  explicit OurCanvas(bool antiAliased)
      : m_bitmap(std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24)),
        m_dc(m_bitmap, 96),
        m_gdip(antiAliased ? KwGdiLib::CreateContext(m_dc) : nullptr) {
    TheScene();
  }
  void Paint() {
    m_bitmap->Fill(0xFFFFFF);
    PaintOurs(m_dc, m_gdip.get());
    if (m_gdip) m_gdip->Flush();
    cairo_surface_flush(m_bitmap->Surface());
  }

 private:
  std::shared_ptr<gfx::Bitmap> m_bitmap;
  gfx::CairoDC m_dc;
  std::unique_ptr<KwGdiContext> m_gdip;
};

void BM_PolygonPaint(benchmark::State& state) {
  const bool gdiPlus = state.range(0) != 0;
  OurCanvas ours(gdiPlus);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  bench_peer::RunInterleaved(
      state, gdiPlus ? "polygons, anti-aliased vs Cairo" : "polygons, device-context vs Cairo", 3,
      [&] { ours.Paint(); },
      [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PaintCairo(cr, gdiPlus);
        cairo_surface_flush(surface);
      });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_PolygonPaint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TRH_HAVE_MAPNIK
// The same polygons for Mapnik, holes as interior rings (wound against the outer ring, so
// they are cut under either fill rule). Fills come first as one pass, one rule per code,
// then the outlines of every ring as a second pass, the order ours draws in.
const mapnik_peer::Scene& MapnikPolygons() {
  static const mapnik_peer::Scene scene = [] {
    mapnik_peer::Scene out(kSize);
    auto ring = [](const Ring& r, bool reverse) {
      mapnik::geometry::linear_ring<double> lr;
      for (size_t k = 0; k < r.pts.size(); ++k) {
        const _FPOINT& p = r.pts[reverse ? r.pts.size() - 1 - k : k];
        lr.add_coord(p.x, p.y);
      }
      return lr;
    };
    for (const Poly& p : Polys()) {
      mapnik::geometry::polygon<double> g;
      g.set_exterior_ring(ring(p.outer, false));
      if (!p.hole.pts.empty()) g.add_hole(ring(p.hole, true));
      out.AddFeature(std::move(g)).put_new("code", mapnik::value_integer(p.code));
    }
    mapnik::feature_type_style fills;
    fills.set_filter_mode(mapnik::FILTER_FIRST);
    for (int code = 1; code <= kCodes; ++code) {
      const COLORREF c = CodeColour(code);
      mapnik::polygon_symbolizer fill;
      mapnik::put(fill, mapnik::keys::fill, mapnik::color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      mapnik::rule rule;
      rule.set_filter(mapnik::parse_expression("[code] = " + std::to_string(code)));
      rule.append(std::move(fill));
      fills.add_rule(std::move(rule));
    }
    out.AddStyle(std::move(fills));
    out.AddStyle(mapnik_peer::OneRuleStyle(mapnik_peer::LineSymbolizer(mapnik::color(0, 0, 0), 1)));
    out.Finish();
    return out;
  }();
  return scene;
}
#endif

void BM_PolygonPaintMapnik(benchmark::State& state) {
  const bool gdiPlus = state.range(0) != 0;
  const char* label = gdiPlus ? "polygons, anti-aliased vs Mapnik" : "polygons, device-context vs Mapnik";
#ifdef TRH_HAVE_MAPNIK
  OurCanvas ours(gdiPlus);
  const mapnik_peer::Scene& peer = MapnikPolygons();
  mapnik::image_rgba8 image(kSize, kSize);
  bench_peer::RunInterleaved(
      state, label, 3, [&] { ours.Paint(); }, [&] { peer.Draw(image); });
  state.counters["polygons"] = kPolygons;
#else
  // Ours alone is already timed beside Cairo above.
  std::printf("%s: Mapnik is not installed; skipped\n", label);
  state.SkipWithError("Mapnik is not installed");
#endif
}
BENCHMARK(BM_PolygonPaintMapnik)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
