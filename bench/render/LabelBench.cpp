// 10,000 Japanese labels with a 5-pixel disc edge and 3 shadow steps, drawn as text blocks
// through the device context and through the anti-aliased run drawer, beside Pango
// drawing the same texts plainly (pango_cairo_show_layout). Rounds of ours and the peer
// alternate in one run; labels per second and the ratio are printed.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/KwString.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr int kLabels = 10000;
constexpr int kSize = 2048;
constexpr int kHeight = 20;

struct Labels {
  std::vector<KwString> texts;
  std::vector<std::string> utf8;
  std::vector<POINT> at;
  Labels() {
    const char16_t* names[] = {u"東京都", u"大阪市中央区", u"富士山", u"国道246号", u"霞ヶ浦", u"北海道札幌市"};
    for (int i = 0; i < kLabels; ++i) {
      KwString t = names[i % 6];
      t += KwUtf8ToUtf16(std::to_string(i % 100));
      utf8.push_back(KwUtf16ToUtf8(t));
      texts.push_back(std::move(t));
      at.push_back(POINT{(i * 197) % (kSize - 200), (i * 131) % (kSize - 40)});
    }
  }
};

const Labels& TheLabels() {
  static const Labels labels;
  return labels;
}

LOGFONTW LabelFont() {
  LOGFONTW lf;
  lf.lfHeight = -kHeight;
  lf.lfWeight = 400;
  lf.SetFaceName(u"IPAGothic");
  return lf;
}

// Disc edge in white, shadow level 4 (int(20 x 4 x 0.02 + 1.5) = 3 steps); the painter's
// edge width is pinned to 5 pixels.
constexpr uint32_t kEffects = (uint32_t(kEdgeDisc) << kEffectEdgeModeShift) | (4u << 24) | 0xFFFFFF;

void DrawOurs(gfx::CairoDC& dc, KwGdiContext* gp) {
  VltTextPainter painter;
  painter.edgeWidthOverride = 5;
  painter.gdip = gp;
  const LOGFONTW lf = LabelFont();
  const Labels& l = TheLabels();
  dc.SetBkMode(gfx::TRANSPARENT);
  for (int i = 0; i < kLabels; ++i)
    painter.DrawTextBlock(dc, l.at[i], l.texts[i], lf, 0, 0, 0, 0, 0, 0, 1, nullptr, kEffects, 0, 0, 0, 0, nullptr);
}

void DrawPango(cairo_t* cr) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_from_string("IPAGothic");
  pango_font_description_set_absolute_size(d, kHeight * PANGO_SCALE);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  const Labels& l = TheLabels();
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (int i = 0; i < kLabels; ++i) {
    pango_layout_set_text(layout, l.utf8[i].c_str(), static_cast<int>(l.utf8[i].size()));
    cairo_move_to(cr, l.at[i].x, l.at[i].y);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
}

void Run(benchmark::State& state, bool antiAliased) {
  auto ours = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Argb32);
  gfx::CairoDC dc(ours);
  std::unique_ptr<KwGdiContext> gp;
  if (antiAliased) {
    KwGdiLib::GetInstance()->SetUseAntiAliasFont(1);
    gp = KwGdiLib::CreateContext(dc);
  }
  cairo_surface_t* peer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(peer);
  double oursSeconds = 0;
  bench_peer::RunInterleaved(
      state, antiAliased ? "labels, anti-aliased runs" : "labels, device context", 2,
      [&] { oursSeconds = bench_peer::SecondsOf([&] { DrawOurs(dc, gp.get()); }); }, [&] { DrawPango(cr); });
  state.counters["labels_per_s"] = kLabels / oursSeconds;
  std::printf("  %s: %.0f labels/s (edge 5, shadow 3)\n", antiAliased ? "anti-aliased" : "device context",
              kLabels / oursSeconds);
  cairo_destroy(cr);
  cairo_surface_destroy(peer);
}

void BM_LabelsDeviceContext(benchmark::State& state) { Run(state, false); }
void BM_LabelsAntiAliased(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_LabelsDeviceContext)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsAntiAliased)->Iterations(1)->Unit(benchmark::kMillisecond);
