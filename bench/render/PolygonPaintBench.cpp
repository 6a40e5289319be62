// 100,000 polygons (every tenth with a hole whose child has no brush, so the hole is cut)
// filled by the painter's polygon pass and their boundary arcs stroked through its line
// output in black one-pixel lines, into a 2048 x 2048 image, through the device-context
// path (nothing anti-aliased) and the anti-aliased path (fills anti-aliased; the outlines
// stay one-pixel device lines, as the line output draws them there too). Both sides run
// on this thread, confined to one processor, interleaved.
//
// Peers: raw Cairo filling the same device polygons (one fill per polygon, holes as
// sub-paths, even-odd, anti-aliased exactly where ours is) and stroking the same outlines
// in batches of 1000 polylines per stroke. Outlines that touch come out of Cairo's aliased
// stroker differently when they share one stroke (a bar joins them: 5 % of this image
// differs), so each stroke takes only rings that cannot touch, from cells two apart.
// Mapnik's AGG renderer fills the same device polygons from a memory datasource (one
// PolygonSymbolizer per code) beside our anti-aliased fills alone: it anti-aliases every
// line it draws, so it has no like output for the one-pixel outlines.
//
// The output check compares the two images pixel by pixel: against Cairo at most 0.5 % of
// the pixels may differ by more than 8 levels in a channel (the fills and lines are the
// same pixels; the few that differ are where the painter's hole bridges run); against
// Mapnik, whose anti-aliasing is its own, at most 0.5 % by more than 16 levels.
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

// The painter: fills through the polygon pass, then (when asked) the boundary arcs through
// the line output in black one-pixel lines.
void PaintOurs(gfx::CairoDC& dc, KwGdiContext* gdip, bool outlines) {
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
  if (!outlines) return;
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

// Raw Cairo on the same device polygons: one fill per polygon (holes as sub-paths,
// even-odd), then the one-pixel outlines of every ring, aliased, stroked in batches.
constexpr size_t kOutlinesPerStroke = 1000;

void PaintCairo(cairo_t* cr, bool antialiasFills) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_antialias(cr, antialiasFills ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  auto ring = [cr](const Ring& r, double offset) {
    double lastX = 0, lastY = 0;
    for (size_t k = 0; k < r.pts.size(); ++k) {
      const double x = std::round(r.pts[k].x) + offset, y = std::round(kSize - r.pts[k].y) + offset;
      if (k && x == lastX && y == lastY) continue;  // as repeated device points are dropped by ours
      k ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
      lastX = x, lastY = y;
    }
  };
  for (const Poly& p : Polys()) {
    const COLORREF c = CodeColour(p.code);
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    ring(p.outer, 0);
    cairo_close_path(cr);
    if (!p.hole.pts.empty()) {
      ring(p.hole, 0);
      cairo_close_path(cr);
    }
    cairo_fill(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  // Rings whose strokes touch come out of Cairo's aliased stroker differently when they
  // share one stroke (a bar joins them), so one stroke takes either outer rings or holes,
  // and only from cells two apart in both directions.
  size_t inPath = 0;
  for (int group = 0; group < 8; ++group)
    for (size_t i = 0; i < Polys().size(); ++i) {
      const int r = int(i) / kCols, c = int(i) % kCols;
      if ((r % 2) * 2 + c % 2 != group % 4) continue;
      const Ring& outline = group < 4 ? Polys()[i].outer : Polys()[i].hole;
      if (outline.pts.empty()) continue;
      ring(outline, 0.5);
      if (++inPath == kOutlinesPerStroke) {
        cairo_stroke(cr);
        inPath = 0;
      }
    }
  cairo_stroke(cr);
}

// Pixels of two RGB images (the same size) that differ by more than `level` in a channel,
// against the share of all pixels allowed.
bench_peer::Check ComparePixels(const uint8_t* a, int strideA, const uint8_t* b, int strideB, bool bgrxB, int level,
                                double allowedShare) {
  int64_t differ = 0;
  for (int y = 0; y < kSize; ++y) {
    const uint8_t* pa = a + ptrdiff_t(y) * strideA;
    const uint8_t* pb = b + ptrdiff_t(y) * strideB;
    for (int x = 0; x < kSize; ++x, pa += 4, pb += 4) {
      // Cairo stores B, G, R, x; Mapnik R, G, B, A.
      const int r = bgrxB ? pb[2] : pb[0], g = pb[1], bl = bgrxB ? pb[0] : pb[2];
      if (std::abs(pa[2] - r) > level || std::abs(pa[1] - g) > level || std::abs(pa[0] - bl) > level) ++differ;
    }
  }
  const int64_t total = int64_t(kSize) * kSize;
  char text[160];
  std::snprintf(text, sizeof text, "%lld of %lld pixels differ by more than %d levels (%.3f %%, limit %.1f %%)",
                static_cast<long long>(differ), static_cast<long long>(total), level, 100.0 * double(differ) / total,
                100 * allowedShare);
  return double(differ) <= allowedShare * double(total) ? bench_peer::Passed(text) : bench_peer::Failed(text);
}

// Our image and the context for one path; Paint clears it and draws every polygon, with
// any lines still collected by the anti-aliased path stroked before it returns.
class OurCanvas {
 public:
  explicit OurCanvas(bool antiAliased, bool outlines = true)
      : m_bitmap(std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24)),
        m_dc(m_bitmap, 96),
        m_gdip(antiAliased ? KwGdiLib::CreateContext(m_dc) : nullptr),
        m_outlines(outlines) {
    TheScene();
  }
  void Paint() {
    m_bitmap->Fill(0xFFFFFF);
    PaintOurs(m_dc, m_gdip.get(), m_outlines);
    if (m_gdip) m_gdip->Flush();
    cairo_surface_flush(m_bitmap->Surface());
  }
  const uint8_t* Pixels() const { return m_bitmap->Data(); }
  int Stride() const { return m_bitmap->Stride(); }

 private:
  std::shared_ptr<gfx::Bitmap> m_bitmap;
  gfx::CairoDC m_dc;
  std::unique_ptr<KwGdiContext> m_gdip;
  bool m_outlines;
};

void BM_PolygonPaint(benchmark::State& state) {
  const bool gdiPlus = state.range(0) != 0;
  OurCanvas ours(gdiPlus);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  bench_peer::RunInterleaved(
      state, gdiPlus ? "polygons, anti-aliased vs Cairo" : "polygons, device-context vs Cairo", 5,
      [&] { ours.Paint(); },
      [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PaintCairo(cr, gdiPlus);
        cairo_surface_flush(surface);
      },
      [&] {
        return ComparePixels(ours.Pixels(), ours.Stride(), cairo_image_surface_get_data(surface),
                             cairo_image_surface_get_stride(surface), true, 8, 0.005);
      });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_PolygonPaint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TRH_HAVE_MAPNIK
// The same device polygons for Mapnik, holes as interior rings (wound against the outer
// ring, so they are cut under either fill rule), filled in one pass with one rule per code.
const mapnik_peer::Scene& MapnikPolygons() {
  static const mapnik_peer::Scene scene = [] {
    mapnik_peer::Scene out(kSize);
    auto ring = [](const Ring& r, bool reverse) {
      mapnik::geometry::linear_ring<double> lr;
      // The device vertices ours fills, rounded to whole pixels, in Mapnik's y-up units.
      for (size_t k = 0; k < r.pts.size(); ++k) {
        const _FPOINT& p = r.pts[reverse ? r.pts.size() - 1 - k : k];
        lr.add_coord(std::round(p.x), kSize - std::round(kSize - p.y));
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
    out.Finish();
    return out;
  }();
  return scene;
}
#endif

void BM_PolygonPaintMapnik(benchmark::State& state) {
  const char* label = "polygon fills, anti-aliased vs Mapnik";
#ifdef TRH_HAVE_MAPNIK
  // Mapnik anti-aliases every edge and every line with its own rasteriser: fills alone,
  // anti-aliased on both sides, are the like output (the outlines of ours stay one-pixel
  // device lines, which Mapnik does not draw).
  OurCanvas ours(true, false);
  const mapnik_peer::Scene& peer = MapnikPolygons();
  mapnik::image_rgba8 image(kSize, kSize);
  bench_peer::RunInterleaved(
      state, label, 3, [&] { ours.Paint(); }, [&] { peer.Draw(image); },
      [&] {
        return ComparePixels(ours.Pixels(), ours.Stride(), image.bytes(), int(image.row_size()), false, 16, 0.005);
      });
  state.counters["polygons"] = kPolygons;
#else
  // Ours alone is already timed beside Cairo above.
  std::printf("%s: Mapnik is not installed; skipped\n", label);
  state.SkipWithError("Mapnik is not installed");
#endif
}
BENCHMARK(BM_PolygonPaintMapnik)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
