// HTML map labels as the label painter draws them: for each of 10,000 labels (bold spans,
// coloured spans, a class span, and a small bordered table in one label of ten) a new drawer
// measures the text and draws it at its place on a 1024 x 1024 image. The peer: Pango's own
// markup (pango_layout_set_markup) of the same texts, a new layout per label, measured and
// drawn at the same places; Pango has no tables, so a table label becomes its cells on one
// line. The check: both sides laid out every label, their summed widths and heights agree
// within a quarter, and both put ink on the image.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "ui/html/CPPHtmlDrawer.h"

namespace {

struct Label {
  KwString html;
  std::string pango;
};

std::vector<Label> Labels() {
  std::vector<Label> labels;
  for (int i = 0; i < 10000; ++i) {
    const std::string n = std::to_string(i);
    Label l;
    if (i % 10 == 0) {
      l.html = KwUtf8ToUtf16("<table border=1 bgcolor=#ffffe0><tr><td><b>No.</b></td><td>" + n +
                             "</td></tr><tr><td>Name</td><td><font color=#c00000>Station</font></td></tr></table>");
      l.pango = "<b>No.</b> " + n + " Name <span foreground=\"#c00000\">Station</span>";
    } else {
      l.html = KwUtf8ToUtf16("<b>Station " + n + "</b> <font color=#0000c0>line " + std::to_string(i % 37) +
                             "</font> <span class=cpp-comment>exit</span>");
      l.pango = "<b>Station " + n + "</b> <span foreground=\"#0000c0\">line " + std::to_string(i % 37) +
                "</span> <span foreground=\"green\" style=\"italic\">exit</span>";
    }
    labels.push_back(std::move(l));
  }
  return labels;
}

POINT PlaceOf(int i) { return POINT{(i * 37) % 900, (i * 53) % 980}; }

int InkCount(const gfx::Bitmap& b) {
  int ink = 0;
  for (int y = 0; y < b.Height(); y += 2)
    for (int x = 0; x < b.Width(); x += 2) ink += (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

void BM_HtmlLabels(benchmark::State& state) {
  const std::vector<Label> labels = Labels();
  LOGFONTW font;
  font.lfHeight = -14;
  font.lfWeight = 400;
  font.SetFaceName(u"MS UI Gothic");

  // The label font's height of 14 is a cell height (ascent + descent): the peer gets the em
  // size that gives the same cell.
  double emPixels = 14;
  {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* desc = pango_font_description_from_string("Noto Sans CJK JP");
    pango_font_description_set_absolute_size(desc, 14 * PANGO_SCALE);
    PangoFontMetrics* m = pango_context_get_metrics(context, desc, nullptr);
    const double cell = double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    if (cell > 0) emPixels = 14 * 14 / cell;
    pango_font_metrics_unref(m);
    pango_font_description_free(desc);
    g_object_unref(context);
  }
  auto ourImage = std::make_shared<gfx::Bitmap>(1024, 1024, gfx::BitmapFormat::Rgb24);
  gfx::Bitmap peerImage(1024, 1024, gfx::BitmapFormat::Rgb24);
  int64_t ourW = 0, ourH = 0, peerW = 0, peerH = 0;
  int ourCount = 0, peerCount = 0;

  auto ours = [&] {
    ourImage->Fill(RGB(255, 255, 255));
    gfx::CairoDC dc(ourImage);
    ourW = ourH = ourCount = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      CPPHtmlDrawer drawer;
      drawer.SetDefaultFont(font);
      const SIZE s = drawer.DrawHtml(dc, labels[i].html, RECT{}, 3);
      const POINT p = PlaceOf(int(i));
      drawer.DrawHtml(dc, labels[i].html, RECT{p.x, p.y, p.x + s.cx, p.y + s.cy}, 2);
      ourW += s.cx, ourH += s.cy, ++ourCount;
    }
  };
  auto peer = [&] {
    peerImage.Fill(RGB(255, 255, 255));
    cairo_t* cr = cairo_create(peerImage.Surface());
    PangoFontDescription* desc = pango_font_description_from_string("Noto Sans CJK JP");
    pango_font_description_set_absolute_size(desc, emPixels * PANGO_SCALE);
    peerW = peerH = peerCount = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, desc);
      pango_layout_set_markup(layout, labels[i].pango.c_str(), -1);
      PangoRectangle ink, logical;
      pango_layout_get_pixel_extents(layout, &ink, &logical);
      const POINT p = PlaceOf(int(i));
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, p.x, p.y);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
      peerW += logical.width + 1, peerH += logical.height + 1, ++peerCount;
    }
    pango_font_description_free(desc);
    cairo_destroy(cr);
    peerImage.MarkDirty();
  };
  auto check = [&] {
    const int ourInk = InkCount(*ourImage), peerInk = InkCount(peerImage);
    char text[256];
    std::snprintf(text, sizeof text, "%d/%d labels, widths %lld/%lld, heights %lld/%lld, ink %d/%d", ourCount,
                  peerCount, static_cast<long long>(ourW), static_cast<long long>(peerW),
                  static_cast<long long>(ourH), static_cast<long long>(peerH), ourInk, peerInk);
    auto near = [](double a, double b) { return a > 0 && b > 0 && a / b > 0.75 && a / b < 1.0 / 0.75; };
    const bool ok = ourCount == peerCount && ourCount == int(labels.size()) && near(double(ourW), double(peerW)) &&
                    near(double(ourH), double(peerH)) && ourInk > 1000 && peerInk > 1000;
    return ok ? bench_peer::Passed(text) : bench_peer::Failed(text);
  };
  bench_peer::RunInterleaved(state, "html labels 10000 (measure + draw)", 3, ours, peer, check);
}
BENCHMARK(BM_HtmlLabels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
