// 10,000 Japanese labels with a 5-pixel disc edge and 3 shadow steps, drawn as text blocks
// through the device context and through the anti-aliased run drawer, beside Pango and
// Cairo drawing the same labels with the same effects as anyone would with them: the
// shadow as the text shown 3, 2 and 1 pixels down and right in our three shades, the
// edge as the text's outline stroked in white as wide as ours comes out (the text stamped
// at offsets up to 5 pixels: 9 pixels with round joins on the device path, 10 with sharp
// ones on the anti-aliased path, where ours stamps within a square), then the text in
// black. Rounds of ours and the peer alternate in one run; labels per second and
// the ratio are printed. The timed labels overlap, so the check draws the first 400 of
// them apart from one another on a blue ground on both sides and compares the pictures:
// our edge is the text stamped at every whole-pixel offset within the disc (within a
// square, every other pixel, on the anti-aliased path) and the peer's a stroke, so their
// rims differ by a pixel here and there.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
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
constexpr int kEdge = 5;
constexpr uint32_t kEffects = (uint32_t(kEdgeDisc) << kEffectEdgeModeShift) | (4u << 24) | 0xFFFFFF;

// Text drawn by two routes (glyphs stamped or composed through a bitmap against glyph
// outlines stroked): rims and anti-aliasing differ, the labels' places, sizes and colours
// may not.
const bench_peer::PictureTolerance kTextTolerance{32, 0.15, 32, 24, 0.10};

// The first n labels at the given places.
void DrawOurs(gfx::CairoDC& dc, KwGdiContext* gp, const std::vector<POINT>& at, int n) {
  VltTextPainter painter;
  painter.edgeWidthOverride = kEdge;
  painter.gdip = gp;
  const LOGFONTW lf = LabelFont();
  const Labels& l = TheLabels();
  dc.SetBkMode(gfx::TRANSPARENT);
  for (int i = 0; i < n; ++i)
    painter.DrawTextBlock(dc, at[i], l.texts[i], lf, 0, 0, 0, 0, 0, 0, 1, nullptr, kEffects, 0, 0, 0, 0, nullptr);
  if (gp) gp->Flush();
}

// Our shadow shades from the far step to the near one: grey 192, 149 and 106.
constexpr double kShades[3] = {192 / 255.0, 149 / 255.0, 106 / 255.0};

// The anti-aliased run drawer composes a run with its edge inside a bitmap and lays that
// down 2e + h/6 left of and 2e above the anchor (e the edge width, h the run's height),
// so the run's text lands e + h/6 left and e above it.
void DrawPango(cairo_t* cr, const std::vector<POINT>& at, int n, bool antiAliased) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_from_string("IPAGothic");
  pango_font_description_set_absolute_size(d, kHeight * PANGO_SCALE);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  // Ours stamps the edge within a disc on the device path, within a square on the
  // anti-aliased one: round joins for the one, sharp for the other.
  cairo_set_line_width(cr, antiAliased ? 2 * kEdge : 2 * kEdge - 1);
  cairo_set_line_join(cr, antiAliased ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
  const Labels& l = TheLabels();
  for (int i = 0; i < n; ++i) {
    pango_layout_set_text(layout, l.utf8[i].c_str(), static_cast<int>(l.utf8[i].size()));
    int x = at[i].x, y = at[i].y;
    if (antiAliased) {
      int w = 0, h = 0;
      pango_layout_get_pixel_size(layout, &w, &h);
      x -= kEdge + h / 6;
      y -= kEdge;
    }
    for (int step = 3; step >= 1; --step) {
      cairo_set_source_rgb(cr, kShades[3 - step], kShades[3 - step], kShades[3 - step]);
      cairo_move_to(cr, x + step, y + step);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
}

// A picture of the labels' size on each side on a ground the white edge shows on (COLORREF),
// ours with its drawing contexts.
constexpr COLORREF kGround = RGB(40, 110, 200);
struct OursPicture {
  std::shared_ptr<gfx::Bitmap> bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Argb32);
  gfx::CairoDC dc{bitmap};
  std::unique_ptr<KwGdiContext> gp;
  explicit OursPicture(bool antiAliased) {
    bitmap->Fill(kGround);
    if (antiAliased) gp = KwGdiLib::CreateContext(dc);
  }
};

struct PeerPicture {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  PeerPicture() {
    cairo_set_source_rgb(cr, (kGround & 0xFF) / 255.0, (kGround >> 8 & 0xFF) / 255.0, (kGround >> 16 & 0xFF) / 255.0);
    cairo_paint(cr);
  }
  ~PeerPicture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

constexpr int kChecked = 400;

// The first labels on a grid of cells larger than any of them, with their edges and shadows.
std::vector<POINT> ApartPlaces() {
  std::vector<POINT> at;
  for (int i = 0; i < kChecked; ++i) at.push_back(POINT{20 + (i % 12) * 168, 20 + (i / 12) * 56});
  return at;
}

void Run(benchmark::State& state, bool antiAliased) {
  if (antiAliased) KwGdiLib::GetInstance()->SetUseAntiAliasFont(1);
  OursPicture ours(antiAliased);
  PeerPicture peer;
  const Labels& l = TheLabels();
  double oursSeconds = 0;
  const char* label = antiAliased ? "labels, anti-aliased runs" : "labels, device context";
  bench_peer::RunInterleaved(
      state, label, 2,
      [&] { oursSeconds = bench_peer::SecondsOf([&] { DrawOurs(ours.dc, ours.gp.get(), l.at, kLabels); }); },
      [&] {
        DrawPango(peer.cr, l.at, kLabels, antiAliased);
        cairo_surface_flush(peer.surface);
      },
      [&] {
        OursPicture o(antiAliased);
        PeerPicture p;
        const std::vector<POINT> at = ApartPlaces();
        DrawOurs(o.dc, o.gp.get(), at, kChecked);
        DrawPango(p.cr, at, kChecked, antiAliased);
        return bench_peer::ComparePictures(bench_peer::Picture::OfCairo(o.bitmap->Surface()),
                                           bench_peer::Picture::OfCairo(p.surface), kTextTolerance, label,
                                           uint32_t(GetRValue(kGround)) << 16 | GetGValue(kGround) << 8 | GetBValue(kGround));
      });
  state.counters["labels_per_s"] = kLabels / oursSeconds;
  std::printf("  %s: %.0f labels/s (edge 5, shadow 3)\n", antiAliased ? "anti-aliased" : "device context",
              kLabels / oursSeconds);
}

void BM_LabelsDeviceContext(benchmark::State& state) { Run(state, false); }
void BM_LabelsAntiAliased(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_LabelsDeviceContext)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsAntiAliased)->Iterations(1)->Unit(benchmark::kMillisecond);
