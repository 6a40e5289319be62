#include "platform/gfx/FontResolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {


struct FontOptions {
  cairo_font_options_t* opts;
  explicit FontOptions(cairo_antialias_t aa) : opts(cairo_font_options_create()) {
    // Hinting off keeps extents independent of size rounding, so tests and layout agree.
    cairo_font_options_set_antialias(opts, aa);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  }
  ~FontOptions() { cairo_font_options_destroy(opts); }
};

PangoFontDescription* MakeDescription(const ResolvedFont& f) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, f.family.c_str());
  pango_font_description_set_absolute_size(d, std::max(1.0, f.emPixels) * PANGO_SCALE);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(f.weight, 100, 1000)));
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

PangoFontMetrics* LoadMetrics(const ResolvedFont& f) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* ctx = pango_font_map_create_context(map);
  FontOptions o(CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, o.opts);
  PangoFontDescription* d = MakeDescription(f);
  PangoFontMetrics* m = pango_context_get_metrics(ctx, d, pango_language_from_string("ja"));
  pango_font_description_free(d);
  g_object_unref(ctx);
  return m;
}

}  // namespace

FontResolver& FontResolver::Instance() {
  static FontResolver r;
  return r;
}

FontResolver::FontResolver() {
  const char* gothic = "Noto Sans CJK JP";
  const char* mincho = "Noto Serif CJK JP";
  const char* sans = "DejaVu Sans";
  const char* serif = "DejaVu Serif";
  const char* mono = "DejaVu Sans Mono";
  const std::pair<const char16_t*, const char*> table[] = {
      {u"ＭＳ ゴシック", gothic},   {u"ＭＳ Ｐゴシック", gothic}, {u"MS Gothic", gothic},
      {u"MS PGothic", gothic},      {u"MS UI Gothic", gothic},   {u"メイリオ", gothic},
      {u"Meiryo", gothic},          {u"Meiryo UI", gothic},      {u"游ゴシック", gothic},
      {u"Yu Gothic", gothic},       {u"Yu Gothic UI", gothic},   {u"ＭＳ 明朝", mincho},
      {u"ＭＳ Ｐ明朝", mincho},     {u"MS Mincho", mincho},      {u"MS PMincho", mincho},
      {u"游明朝", mincho},          {u"Yu Mincho", mincho},      {u"System", sans},
      {u"MS Shell Dlg", sans},      {u"MS Shell Dlg 2", sans},   {u"MS Sans Serif", sans},
      {u"Microsoft Sans Serif", sans}, {u"Arial", sans},        {u"Tahoma", sans},
      {u"Segoe UI", sans},          {u"Verdana", sans},          {u"Times New Roman", serif},
      {u"Century", serif},          {u"MS Serif", serif},        {u"Courier New", mono},
      {u"Courier", mono},           {u"Terminal", mono},         {u"Consolas", mono},
      {u"", sans},
  };
  for (const auto& [face, family] : table) m_faces[KwAsciiLower(face)] = family;
}

std::string FontResolver::FamilyFor(KwStringView face) const {
  if (!face.empty() && face.front() == u'@') face.remove_prefix(1);
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_faces.find(KwAsciiLower(face));
  if (it != m_faces.end()) return it->second;
  return KwUtf16ToUtf8(face);
}

void FontResolver::SetSubstitute(KwStringView face, const std::string& family) {
  if (!face.empty() && face.front() == u'@') face.remove_prefix(1);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_faces[KwAsciiLower(face)] = family;
  m_cellRatio.clear();
  m_metrics.clear();
  m_generation.fetch_add(1, std::memory_order_relaxed);
}

FontResolver::FontMetricsUnits FontResolver::Metrics(const ResolvedFont& f) const {
  MetricsKey key{f.family, f.emPixels, f.weight, f.italic};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_metrics.find(key);
    if (it != m_metrics.end()) return it->second;
  }
  PangoFontMetrics* m = LoadMetrics(f);
  FontMetricsUnits u;
  u.ascent = pango_font_metrics_get_ascent(m);
  u.descent = pango_font_metrics_get_descent(m);
  u.approximateCharWidth = pango_font_metrics_get_approximate_char_width(m);
  pango_font_metrics_unref(m);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_metrics.emplace(std::move(key), u);
  return u;
}

double FontResolver::CellToEmRatio(const std::string& family, int weight, bool italic) const {
  const std::string key = family + "/" + std::to_string(weight) + (italic ? "i" : "");
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cellRatio.find(key);
    if (it != m_cellRatio.end()) return it->second;
  }
  ResolvedFont f;
  f.family = family;
  f.emPixels = 1000;
  f.weight = weight;
  f.italic = italic;
  const FontMetricsUnits m = Metrics(f);
  const double cell = (m.ascent + m.descent) / double(PANGO_SCALE);
  const double ratio = cell > 0 ? 1000.0 / cell : 1.0;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_cellRatio[key] = ratio;
  return ratio;
}

ResolvedFont FontResolver::Resolve(const LOGFONTW& lf, int dpi) const {
  ResolvedFont f;
  const KwString face = lf.FaceName();
  f.vertical = !face.empty() && face.front() == u'@';
  f.family = FamilyFor(face);
  f.weight = lf.lfWeight <= 0 ? 400 : lf.lfWeight;
  f.italic = lf.lfItalic != 0;
  f.underline = lf.lfUnderline != 0;
  f.strikeOut = lf.lfStrikeOut != 0;
  f.escapementDeg = lf.lfEscapement / 10.0;
  if (lf.lfHeight < 0) {
    f.emPixels = -static_cast<double>(lf.lfHeight);  // character (em) height
  } else if (lf.lfHeight > 0) {
    f.emPixels = lf.lfHeight * CellToEmRatio(f.family, f.weight, f.italic);  // cell height
  } else {
    f.emPixels = std::round(12.0 * (dpi > 0 ? dpi : 96) / 96.0);
  }
  if (lf.lfQuality == 3 /* NONANTIALIASED_QUALITY */) f.antialias = CAIRO_ANTIALIAS_NONE;
  if (lf.lfWidth > 0) {
    const double ave = Metrics(f).approximateCharWidth / double(PANGO_SCALE);
    if (ave > 0) f.xScale = lf.lfWidth / ave;
  }
  return f;
}

// ---------------------------------------------------------------------------------------

TextLayout::TextLayout(cairo_t* cr, const LOGFONTW& lf, int dpi, KwStringView text)
    : m_font(FontResolver::Instance().Resolve(lf, dpi)) {
  if (cr) {
    m_context = pango_cairo_create_context(cr);
  } else {
    m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  }
  FontOptions o(m_font.antialias);
  pango_cairo_context_set_font_options(m_context, o.opts);
  if (m_font.vertical) {
    // "@" faces lay full-width characters on their side along the line, so that a
    // line turned by 270 degrees reads top to bottom with upright characters.
    pango_context_set_base_gravity(m_context, PANGO_GRAVITY_EAST);
    pango_context_set_gravity_hint(m_context, PANGO_GRAVITY_HINT_STRONG);
  }
  m_layout = pango_layout_new(m_context);
  PangoFontDescription* d = MakeDescription(m_font);
  pango_layout_set_font_description(m_layout, d);
  pango_font_description_free(d);
  const std::string utf8 = KwUtf16ToUtf8(text);
  pango_layout_set_text(m_layout, utf8.c_str(), static_cast<int>(utf8.size()));
  if (m_font.underline || m_font.strikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (m_font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (m_font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(m_layout, attrs);
    pango_attr_list_unref(attrs);
  }
}

TextLayout::~TextLayout() {
  if (m_layout) g_object_unref(m_layout);
  if (m_context) g_object_unref(m_context);
}

SIZE TextLayout::Extent() const {
  PangoRectangle logical;
  pango_layout_get_extents(m_layout, nullptr, &logical);
  SIZE s;
  s.cx = static_cast<int32_t>(std::lround(logical.width / double(PANGO_SCALE) * m_font.xScale));
  s.cy = static_cast<int32_t>(std::lround(logical.height / double(PANGO_SCALE)));
  return s;
}

int TextLayout::Baseline() const { return static_cast<int>(std::lround(pango_layout_get_baseline(m_layout) / double(PANGO_SCALE))); }

TextMetrics TextLayout::Metrics() const {
  const FontResolver::FontMetricsUnits m = FontResolver::Instance().Metrics(m_font);
  TextMetrics t;
  t.ascent = static_cast<int>(std::lround(m.ascent / double(PANGO_SCALE)));
  t.descent = static_cast<int>(std::lround(m.descent / double(PANGO_SCALE)));
  t.height = t.ascent + t.descent;
  t.internalLeading = std::max(0, t.height - static_cast<int>(std::lround(m_font.emPixels)));
  t.aveCharWidth = static_cast<int>(std::lround(m.approximateCharWidth / double(PANGO_SCALE) * m_font.xScale));
  t.maxCharWidth = static_cast<int>(std::lround(m_font.emPixels * m_font.xScale));
  return t;
}

void TextLayout::SetWrapWidth(int width) {
  if (width < 0) {
    pango_layout_set_width(m_layout, -1);
    return;
  }
  pango_layout_set_width(m_layout, static_cast<int>(width / m_font.xScale * PANGO_SCALE));
  pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
}

void TextLayout::SetAlignment(PangoAlignment a) { pango_layout_set_alignment(m_layout, a); }

void TextLayout::FollowCairo(cairo_t* cr) const {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const PangoMatrix wanted{m.xx, m.xy, m.yx, m.yy, 0, 0};
  const PangoMatrix* current = pango_context_get_matrix(m_context);
  if (current && std::memcmp(current, &wanted, sizeof wanted) == 0) return;
  pango_cairo_update_context(cr, m_context);
}

TextLayout& TextLayoutCache::Get(cairo_t* cr, const LOGFONTW& lf, int dpi, KwStringView text) {
  const unsigned generation = FontResolver::Instance().Generation();
  const bool onCairo = cr != nullptr;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& e = m_entries[i];
    if (e.dpi != dpi || e.onCairo != onCairo || e.generation != generation || e.text != text || !(e.lf == lf))
      continue;
    if (i > 0) std::rotate(m_entries.begin(), m_entries.begin() + i, m_entries.begin() + i + 1);
    TextLayout& layout = *m_entries.front().layout;
    if (cr) layout.FollowCairo(cr);
    return layout;
  }
  if (m_entries.size() >= kCapacity) m_entries.pop_back();
  Entry e;
  e.lf = lf;
  e.dpi = dpi;
  e.onCairo = onCairo;
  e.generation = generation;
  e.text = KwString(text);
  e.layout = std::make_unique<TextLayout>(cr, lf, dpi, text);
  m_entries.insert(m_entries.begin(), std::move(e));
  return *m_entries.front().layout;
}

// ---------------------------------------------------------------------------------------

SIZE PangoTextMeasurer::Extent(const LOGFONTW& lf, KwStringView text) const {
  return TextLayout(nullptr, lf, m_dpi, text).Extent();
}

TextMetrics PangoTextMeasurer::Metrics(const LOGFONTW& lf) const {
  return TextLayout(nullptr, lf, m_dpi, u"").Metrics();
}

bool FakeTextMeasurer::IsHalfWidth(char16_t c) { return c < 0x100 || (c >= 0xFF61 && c <= 0xFF9F); }

SIZE FakeTextMeasurer::Extent(const LOGFONTW& lf, KwStringView text) const {
  const int h = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
  SIZE s;
  s.cy = h;
  for (char16_t c : text) s.cx += IsHalfWidth(c) ? h / 2 : h;
  return s;
}

TextMetrics FakeTextMeasurer::Metrics(const LOGFONTW& lf) const {
  const int h = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
  TextMetrics t;
  t.height = h;
  t.ascent = h * 4 / 5;
  t.descent = h - t.ascent;
  t.aveCharWidth = h / 2;
  t.maxCharWidth = h;
  return t;
}

}  // namespace gfx
