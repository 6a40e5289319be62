// Writes the guide to the 19 plane rectangular coordinate systems of Japan that the
// coordinate field setup opens (resource "CoordHint" of type "PDF"): one A4 page drawn with
// Cairo and Pango, the systems' origins taken from the geometry library, with the axes and
// units the setup expects. Usage: trh_gen_coordhint <output.pdf>; the output is kept as
// resources/data/PDF/CoordHint.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/georef/PlaneZoneLookup.h"

namespace {

constexpr double kWidth = 595.0, kHeight = 842.0;  // A4 in points

void Text(cairo_t* cr, double x, double y, const std::string& text, double size, bool bold = false) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(bold ? "Noto Sans CJK JP Bold" : "Noto Sans CJK JP");
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

std::string Dms(double degrees) {
  const double total = std::round(degrees * 3600.0);
  const int d = int(total / 3600), m = int(std::fmod(total, 3600.0) / 60), s = int(std::fmod(total, 60.0));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d°%02d′%02d″", d, m, s);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output.pdf\n", argv[0]);
    return 2;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[1], kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, 50, 40, "座標系について（平面直角座標系 19系）", 18, true);
  const char* lines[] = {
      "平面直角座標系は、日本を19の区域に分け、区域ごとの原点からの距離で位置を表す座標系です。",
      "X 座標は原点から北向きの距離、Y 座標は東向きの距離で、単位はメートルです。",
      "楕円体は GRS80、縮尺係数は原点で 0.9999 です。原点の座標は X = 0、Y = 0 です。",
      "座標データ設定では、X・Y の値と系の番号から緯度・経度を求めます。"};
  double y = 80;
  for (const char* line : lines) {
    Text(cr, 50, y, line, 10);
    y += 18;
  }
  y += 10;
  Text(cr, 60, y, "系", 11, true);
  Text(cr, 110, y, "原点の緯度", 11, true);
  Text(cr, 230, y, "原点の経度", 11, true);
  y += 20;
  cairo_set_line_width(cr, 0.5);
  for (int zone = 1; zone <= 19; ++zone) {
    double lon = 0, lat = 0;
    if (!PlaneZoneOriginDegrees(zone, lon, lat)) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%2d 系", zone);
    Text(cr, 60, y, number, 10);
    Text(cr, 110, y, "北緯 " + Dms(lat), 10);
    Text(cr, 230, y, "東経 " + Dms(lon), 10);
    cairo_move_to(cr, 55, y + 16);
    cairo_line_to(cr, 340, y + 16);
    cairo_stroke(cr);
    y += 19;
  }
  // The origins as points on a plain longitude/latitude frame (122 to 155 E, 20 to 46 N).
  const double left = 360, top = 200, w = 200, h = 320;
  auto px = [&](double lon) { return left + (lon - 122.0) / 33.0 * w; };
  auto py = [&](double lat) { return top + (46.0 - lat) / 26.0 * h; };
  cairo_new_path(cr);
  cairo_rectangle(cr, left, top, w, h);
  cairo_stroke(cr);
  Text(cr, left, top - 18, "原点の位置", 10, true);
  for (int zone = 1; zone <= 19; ++zone) {
    double lon = 0, lat = 0;
    if (!PlaneZoneOriginDegrees(zone, lon, lat)) continue;
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_new_path(cr);
    cairo_arc(cr, px(lon), py(lat), 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, px(lon) + 3, py(lat) - 6, std::to_string(zone), 7);
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}
