// The plane-rectangular and the longitude/latitude grids with their labels over a
// 1920 x 1080 view of all Japan in degrees (the plane grid's lines are curved there and drawn
// in pieces), beside raw Cairo stroking the same device polylines (1-pixel aliased lines,
// pixel centre to pixel centre, as the device context draws thin lines). The peer draws no
// labels, so the check compares the lines: our picture drawn without labels against the
// peer's.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/layout/grid/GridDraw.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

class GridProject : public VltPaintProject {
 public:
  VltLayer* GetCurrentLayer() const override { return layer; }
  VltDispMode* GetDispMode() const override { return mode; }
  const RenderParams* GetDefaultRenderParams() const override { return params; }
  const RenderParams* FindRenderParams(KwStringView) const override { return nullptr; }
  VltDispModeProject* GetLayerTree() const override { return nullptr; }
  VltPaintSysEnv GetSysEnv() const override { return {}; }
  int32_t GetKeyInt(const char16_t*, int32_t def) const override { return def; }
  double GetKeyDouble(const char16_t*, double def) const override { return def; }
  void SetPaintScale(double) override {}
  void SetPaintRotation(double) override {}
  VltLayer* layer = nullptr;
  VltDispMode* mode = nullptr;
  const RenderParams* params = nullptr;
};

struct Fixture {
  Runtime runtime;
  VltLayer layer;
  VltDispMode mode;
  RenderParams params;
  GridProject project;
  Fixture() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    KwSetProfilePath(u"@None");
    layer.SetCoordType(CoordInfoData::kTypeDegrees);
    layer.SetJGD(2);
    layer.Recalc();
    ArcPen pen;
    pen.Range0 = pen.Range1 = kGridLinePen;
    pen.Width = 0;  // one device pixel
    params.AddArcPens(&pen, 1, 0);
    project.layer = &layer;
    project.mode = &mode;
    project.params = &params;
  }
  void Grids(int coord) {
    GridBlock g;
    g.Grid = 1, g.GridAuto = 0, g.GridCoord = uint8_t(coord), g.GridType = 1;
    g.GridSpace[0] = g.GridSpace[1] = 100000;
    StoreGridParams(mode, 0, g);
    g.GridType = 2;
    g.GridSpace[0] = g.GridSpace[1] = 1;
    StoreGridParams(mode, 1, g);
  }
  void Draw(gfx::DC& dc) {
    VltPaint paint;
    paint.Setup(nullptr, &dc, &project, _ROTRECT{138, 33, 32, 18, 0}, _FRECT{0, 0, kWidth, kHeight},
                _FRECT{0, 0, kWidth, kHeight}, 0, 96, 5000000);
    paint.UpdateViewTransform();
    paint.SetDisplayMode(&mode);
    DrawGrids(paint);
  }
};

// The device polylines of the lines alone, as the painter sent them.
std::vector<std::vector<POINT>> RecordLines(Fixture& f) {
  gfx::RecordingDC rec;
  f.Grids(0);
  f.Draw(rec);
  std::vector<std::vector<POINT>> out;
  for (const auto& c : rec.Calls())
    if (c.name == "PolyPolyline" || c.name == "Polyline") {
      const char* s = c.args.c_str();
      std::vector<POINT> line;
      while (*s) {
        int x, y, n = 0;
        if (std::sscanf(s, " (%d,%d)%n", &x, &y, &n) == 2) {
          line.push_back(POINT{x, y});
          s += n;
        } else if (std::sscanf(s, " /%n", &n) >= 0 && n > 0) {
          if (line.size() > 1) out.push_back(line);
          line.clear();
          s += n;
        } else {
          break;
        }
      }
      if (line.size() > 1) out.push_back(line);
    }
  return out;
}

void BM_GridDraw(benchmark::State& state) {
  Fixture f;
  const std::vector<std::vector<POINT>> device = RecordLines(f);
  auto ours = std::make_shared<gfx::Bitmap>(kWidth, kHeight, gfx::BitmapFormat::Rgb24);
  cairo_surface_t* peer = nullptr;
  int coord = 1;
  auto drawOurs = [&] {
    ours->Fill(0xFFFFFF);
    gfx::CairoDC dc(ours, 96);
    f.Grids(coord);
    f.Draw(dc);
    cairo_surface_flush(ours->Surface());
  };
  bench_peer::RunInterleaved(
      state, "plane and lon/lat grids with labels vs cairo lines", 5, drawOurs,
      [&] {
        if (peer) cairo_surface_destroy(peer);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1);
        for (const auto& l : device) {
          cairo_move_to(cr, l[0].x + 0.5, l[0].y + 0.5);
          for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr, l[i].x + 0.5, l[i].y + 0.5);
        }
        cairo_stroke(cr);
        cairo_surface_flush(s);
        cairo_destroy(cr);
        peer = s;
      },
      [&] {
        coord = 0;  // the lines alone for the comparison
        drawOurs();
        return bench_peer::ComparePictures(bench_peer::Picture::OfCairo(ours->Surface()),
                                           bench_peer::Picture::OfCairo(peer), {}, "grid lines");
      });
  if (peer) cairo_surface_destroy(peer);
  state.counters["polylines"] = double(device.size());
}

BENCHMARK(BM_GridDraw)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
