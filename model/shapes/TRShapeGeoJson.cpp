// The GeoJSON form of a drawing-shape set: its stored body, its drawing files, its
// clipboard and byte-buffer form. The writer follows one fixed template (features one to
// a line, CR LF line ends, properties in the web map's drawing vocabulary); the reader
// takes any FeatureCollection.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "foundation/KwAngleText.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwProgress.h"
#include "model/base/CoordConvert.h"
#include "model/base/VltFileError.h"
#include "model/shapes/TRShape.h"

namespace {

constexpr char kText1[] = "{ \"type\": \"FeatureCollection\", \"features\": [ ";
constexpr char kText2[] = ",\r\n";
constexpr char kText3[] = "{ \"type\": \"Feature\", ";
constexpr char kText4[] = " \"geometry\": { \"type\": \"Point\", \"coordinates\": %s } }\r\n";
constexpr char kText5[] = " \"geometry\": { \"type\": \"LineString\", \"coordinates\": [ %s ] } }\r\n";
constexpr char kText6[] = " \"geometry\": { \"type\": \"MultiLineString\", \"coordinates\": [ %s ] } }\r\n";
constexpr char kText7[] = " \"geometry\": { \"type\": \"Polygon\", \"coordinates\": [ [ %s ] ] } }\r\n";
constexpr char kText8[] = "]\r\n}\r\n";

// A number that is not finite is written as 0: the text must stay JSON.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

std::string Fmt(const char* format, double v) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, Finite(v));
  return n > 0 && size_t(n) < sizeof buffer ? std::string(buffer, size_t(n)) : std::string("0");
}

std::string Rounded(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%" PRId64, RoundHalfAway(Finite(v)));
  return buffer;
}

// Replaces the one "%s" of a template.
std::string Fill(const char* tmpl, const std::string& inner) {
  std::string out(tmpl);
  const size_t at = out.find("%s");
  return out.replace(at, 2, inner);
}

std::string Position(const _FPOINT& p) { return "[" + Fmt("%.10f", p.x) + ", " + Fmt("%.10f", p.y) + "]"; }

std::string Positions(const TRPointList& points) {
  std::string out;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i) out += ", ";
    out += Position(points[i]);
  }
  return out;
}

std::string WebColor(AbgrColor c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06x", unsigned(ColorrefToRgb(c)));
  return buffer;
}

std::string Opacity(AbgrColor c) { return Fmt("%.2f", (c >> 24) / 255.0); }

// The members of one feature's "properties" object.
class Members {
 public:
  void String(const char* key, KwStringView value) {
    Key(key);
    m_text += '"';
    JsonEscapeInto(m_text, value);
    m_text += '"';
  }
  void String(KwStringView key, KwStringView value) {
    Next();
    m_text += '"';
    JsonEscapeInto(m_text, key);
    m_text += "\": \"";
    JsonEscapeInto(m_text, value);
    m_text += '"';
  }
  void Ascii(const char* key, const std::string& value, bool quoted) {
    Key(key);
    if (quoted) m_text += '"';
    m_text += value;
    if (quoted) m_text += '"';
  }
  std::string Text() const { return "\"properties\": {" + m_text + " },"; }

 private:
  void Next() {
    if (!m_text.empty()) m_text += ',';
  }
  void Key(const char* key) {
    Next();
    m_text += '"';
    m_text += key;
    m_text += "\": ";
  }
  std::string m_text;
};

void Outline(Members& m, AbgrColor line, double width, AbgrColor fill) {
  m.Ascii("_color", WebColor(line), true);
  m.Ascii("_opacity", Opacity(line), false);
  m.Ascii("_weight", Rounded(width), false);
  m.Ascii("_fillColor", WebColor(fill), true);
  m.Ascii("_fillOpacity", Opacity(fill), false);
}

// One feature's text, or empty for an element of no known kind.
std::string FeatureText(const TRShape::TRElm& elm) {
  Members m;
  if (!elm.name.empty()) m.String("name", elm.name);
  if (!elm.description.empty()) m.String("description", elm.description);
  for (const auto& [key, value] : elm.properties)
    if (!key.empty()) m.String(KwStringView(key), KwStringView(value));
  std::string geometry;
  if (auto* point = dynamic_cast<const TRShape::TRPoint*>(&elm)) {
    if (point->html.empty()) {
      m.Ascii("_markerType", "Icon", true);
      if (!point->iconUrl.empty()) m.String("_iconUrl", point->iconUrl);
      if (point->iconScale > 0) {
        const std::string size = Rounded(20 * point->iconScale), anchor = Rounded(10 * point->iconScale);
        m.Ascii("_iconSize", "[ " + size + ", " + size + " ]", false);
        m.Ascii("_iconAnchor", "[ " + anchor + ", " + anchor + " ]", false);
      }
      if (point->textScale >= 0) m.Ascii("_textFactor", Rounded(20 * point->textScale) + " ", false);
      m.Ascii("_textColor", WebColor(point->textColor), true);
    } else {
      m.Ascii("_markerType", "DivIcon", true);
      m.String("_html", point->html);
    }
    geometry = Fill(kText4, Position(point->position));
  } else if (auto* marker = dynamic_cast<const TRShape::TRCircleMarker*>(&elm)) {
    m.Ascii("_markerType", "CircleMarker", true);
    Outline(m, marker->lineColor, marker->width, marker->fillColor);
    m.Ascii("_radius", Fmt("%.0f", marker->radius), false);
    geometry = Fill(kText4, Position(marker->center));
  } else if (auto* circle = dynamic_cast<const TRShape::TRCircle*>(&elm)) {
    m.Ascii("_markerType", "Circle", true);
    Outline(m, circle->lineColor, circle->width, circle->fillColor);
    m.Ascii("_radius", Fmt("%.1f", circle->radius), false);
    geometry = Fill(kText4, Position(circle->center));
  } else if (auto* line = dynamic_cast<const TRShape::TRLine*>(&elm)) {
    m.Ascii("_color", WebColor(line->color), true);
    m.Ascii("_opacity", Opacity(line->color), false);
    m.Ascii("_weight", Rounded(line->width), false);
    geometry = Fill(kText5, Positions(line->points));
  } else if (auto* mline = dynamic_cast<const TRShape::TRMLine*>(&elm)) {
    m.Ascii("_color", WebColor(mline->colorF), true);
    m.Ascii("_colorB", WebColor(mline->colorB), true);
    m.Ascii("_opacity", Opacity(mline->colorF), false);
    m.Ascii("_opacityB", Opacity(mline->colorB), false);
    m.Ascii("_weight", Rounded(mline->widthF), false);
    m.Ascii("_weightB", Rounded(mline->widthB), false);
    if (mline->parts.size() == 1) {
      geometry = Fill(kText5, Positions(mline->parts[0]));
    } else {
      std::string parts;
      for (size_t i = 0; i < mline->parts.size(); ++i) {
        if (i) parts += ",";
        parts += "[ " + Positions(mline->parts[i]) + " ]";
      }
      geometry = Fill(kText6, parts);
    }
  } else if (auto* polygon = dynamic_cast<const TRShape::TRPolygon*>(&elm)) {
    Outline(m, polygon->lineColor, polygon->width, polygon->fillColor);
    geometry = Fill(kText7, Positions(polygon->points));
  } else {
    return {};
  }
  return kText3 + m.Text() + geometry;
}

// ---- reading -----------------------------------------------------------------------------

// The recognised style keys, in the slots of the style record.
enum Slot {
  kName, kDescription, kMarkerType, kIconUrl, kIconSize, kIconAnchor, kHtml, kTextColor, kTextFactor, kRadius,
  kColor, kOpacity, kWeight, kFillColor, kFillOpacity, kStroke, kDashArray, kLineCap, kLineJoin, kSlotCount
};
constexpr const char16_t* kSlotKeys[kSlotCount] = {
    u"name",    u"description", u"_markerType", u"_iconUrl", u"_iconSize",   u"_iconAnchor", u"_html",
    u"_textColor", u"_textFactor", u"_radius", u"_color",   u"_opacity",    u"_weight",     u"_fillColor",
    u"_fillOpacity", u"_stroke", u"_dashArray", u"_lineCap", u"_lineJoin"};

struct StyleRecord {
  KwString slot[kSlotCount];
  bool present[kSlotCount] = {};
  TRPropertyList rest;
  const KwString& operator[](Slot s) const { return slot[s]; }
};

void ParseStyleProperties(StyleRecord& record, const JsonPropertyList& list) {
  for (const JsonProperty& property : list) {
    if (property.key.empty()) continue;
    bool matched = false;
    for (int s = 0; s < kSlotCount && !matched; ++s)
      if (property.key == kSlotKeys[s]) {
        record.slot[s] = property.text;
        record.present[s] = true;
        matched = true;
      }
    if (!matched) record.rest.emplace_back(property.key, property.text);
  }
}

void TakeBase(TRShape::TRElm& elm, const StyleRecord& style) {
  elm.description = style[kDescription];
  elm.name = style[kName];
  elm.properties = style.rest;
}

// Fills the position from the array; accepted when element 1 is a number.
bool ReadPosition(const KwJsonValue& value, _FPOINT& p) {
  if (!value.is_array()) return false;
  double* slots[3] = {&p.x, &p.y, &p.z};
  for (size_t i = 0; i < 3 && i < value.size(); ++i)
    if (KwJsonIsNumber(value[i])) *slots[i] = KwJsonNumber(value[i]);
  return value.size() > 1 && KwJsonIsNumber(value[1]);
}

// One position reused along the list: a missing member keeps the previous one's value.
TRPointList ReadPositions(const KwJsonValue& value) {
  TRPointList points;
  if (!value.is_array()) return points;
  _FPOINT p;
  for (const auto& item : value)
    if (ReadPosition(item, p)) points.push_back(p);
  return points;
}

std::vector<TRPointList> ReadPositionLists(const KwJsonValue& value) {
  std::vector<TRPointList> lists;
  if (!value.is_array()) return lists;
  for (const auto& item : value)
    if (TRPointList points = ReadPositions(item); !points.empty()) lists.push_back(std::move(points));
  return lists;
}

void AddPointElm(TRShape& set, const _FPOINT& p, const StyleRecord& style) {
  const KwString& kind = style[kMarkerType];
  if (kind == u"CircleMarker" || kind == u"Circle") {
    std::unique_ptr<TRShape::TRCircle> circle;
    if (kind == u"CircleMarker")
      circle = std::make_unique<TRShape::TRCircleMarker>();
    else
      circle = std::make_unique<TRShape::TRCircle>();
    TakeBase(*circle, style);
    circle->center = p;
    circle->radius = KwLeadingNumber(style[kRadius]);
    circle->width = KwLeadingNumber(style[kWeight]);
    circle->lineColor = ParseWebColor(style[kColor], &style[kOpacity]);
    circle->fillColor = ParseWebColor(style[kFillColor], &style[kFillOpacity]);
    set.AddElement(std::move(circle));
    return;
  }
  auto point = std::make_unique<TRShape::TRPoint>();
  TakeBase(*point, style);
  point->position = p;
  if (!style[kIconUrl].empty()) point->iconUrl = style[kIconUrl];
  int32_t w = 0, h = 0;
  if (!style[kIconSize].empty() && ParseIconSizeText(style[kIconSize], w, h)) point->iconScale = w / 20.0;
  if (!style[kTextColor].empty()) point->textColor = ParseWebColor(style[kTextColor], nullptr);
  if (!style[kTextFactor].empty()) point->textScale = KwLeadingNumber(style[kTextFactor]) / 20.0;
  point->html = style[kHtml];
  set.AddElement(std::move(point));
}

void AddLineElm(TRShape& set, TRPointList points, const StyleRecord& style) {
  auto line = std::make_unique<TRShape::TRLine>();
  TakeBase(*line, style);
  line->points = std::move(points);
  line->width = KwLeadingNumber(style[kWeight]);
  line->color = ParseWebColor(style[kColor], &style[kOpacity]);
  set.AddElement(std::move(line));
}

void AddPolygonElm(TRShape& set, TRPointList ring, const StyleRecord& style) {
  auto polygon = std::make_unique<TRShape::TRPolygon>();
  TakeBase(*polygon, style);
  polygon->points = std::move(ring);
  polygon->width = KwLeadingNumber(style[kWeight]);
  polygon->lineColor = ParseWebColor(style[kColor], &style[kOpacity]);
  polygon->fillColor = ParseWebColor(style[kFillColor], &style[kFillOpacity]);
  set.AddElement(std::move(polygon));
}

}  // namespace

uint32_t ColorrefToRgb(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

AbgrColor ParseWebColor(const KwString& color, const KwString* opacity) {
  AbgrColor c = color.empty() ? 0 : KwParseHtmlColor(color.c_str());
  if (opacity) {
    const double scaled = KwLeadingNumber(*opacity) * 255.0;
    const int64_t whole = std::fabs(scaled) < 9.2e18 ? int64_t(scaled) : 0;
    c |= uint32_t(whole & 0xFF) << 24;
  } else {
    c |= 0xFF000000u;
  }
  return c;
}

int32_t ParseIconSizeText(const KwString& text, int32_t& w, int32_t& h) {
  const KwString cut = text.substr(0, 255);
  std::vector<KwString> pieces;
  KwString piece;
  for (char16_t c : cut) {
    if (c == u' ' || c == u',' || c == u'\t' || c == u'\r' || c == u'\n') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  if (pieces.size() < 2) return 0;
  w = KwLeadingInt(pieces[0]);
  h = KwLeadingInt(pieces[1]);
  return w > 0 && h > 0 ? 1 : 0;
}

std::string TRShape::GeoJsonText() const {
  KwMemFile file;
  WriteGeoJson(file);
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), size_t(file.GetLength()));
}

int32_t TRShape::WriteGeoJson(CFile& file) const {
  // One feature at a time, so a large set never stands twice in memory.
  auto put = [&](const std::string& text) { file.Write(text.data(), uint32_t(text.size())); };
  put(kText1);
  bool first = true;
  for (const auto& elm : m_elements) {
    if (!elm->IsVisible()) continue;
    const std::string feature = FeatureText(*elm);
    if (feature.empty()) continue;
    if (!first) put(kText2);
    first = false;
    put(feature);
  }
  put(kText8);
  return 1;
}

bool TRShape::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  try {
    if (file.GetPosition() == 0) file.Write("\xEF\xBB\xBF", 3);
    WriteGeoJson(file);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrWriteFailed);
  }
  return true;
}

bool TRShape::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  const uint64_t length = file.GetLength(), position = file.GetPosition();
  if (ReadJson(file, int64_t(length > position ? length - position : 0), 0, progress)) return true;
  return VltFail(error, kVltErrBroken);
}

bool TRShape::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  std::unique_ptr<CFile> file = path.empty() ? nullptr : KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return VltFail(error, kVltErrCannotOpen);
  try {
    if (ReadJson(*file, int64_t(file->GetLength()), 0, progress)) return true;
  } catch (const CFileException&) {
    return VltFail(error, kVltErrReadFailed);
  }
  return VltFail(error, kVltErrBroken);
}

int32_t TRShape::ReadJson(CFile& file, int64_t size, int32_t, KwProgress* progress) {
  if (size < 0) return 0;
  // The whole text is parsed at once: a text beyond the cap is refused before it is read.
  if (uint64_t(size) > KwGetSizeLimit(kKwLimitJsonKey, kKwLimitJsonDefault)) return 0;
  std::string text;
  text.reserve(size_t(size));
  char block[65536];
  for (int64_t left = size; left > 0;) {
    const uint32_t got = file.Read(block, uint32_t(std::min<int64_t>(left, sizeof block)));
    if (got == 0) break;
    text.append(block, got);
    left -= got;
  }
  return ReadJsonText(text, progress);
}

int32_t TRShape::ReadJsonText(std::string_view raw, KwProgress* progress) {
  if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
  // Line ends inside a string are taken out, so that a text broken over lines is joined
  // again; elsewhere they stay, where they end line comments and are white space.
  std::string text(raw.size(), '\0');
  char* out = text.data();
  enum { kCode, kString, kLineComment, kBlockComment } state = kCode;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '"') state = kString;
        else if (c == '/' && next == '/') state = kLineComment;
        else if (c == '/' && next == '*') state = kBlockComment;
        break;
      case kString:
        if (c == '\n' || (c == '\r' && next == '\n')) continue;
        if (c == '\\' && i + 1 < raw.size() && next != '\n' && next != '\r') {
          *out++ = c;
          *out++ = next;
          ++i;
          continue;
        }
        if (c == '"') state = kCode;
        break;
      case kLineComment:
        if (c == '\n') state = kCode;
        break;
      case kBlockComment:
        if (c == '*' && next == '/') {
          *out++ = '*';
          *out++ = '/';
          ++i;
          state = kCode;
          continue;
        }
        break;
    }
    *out++ = c;
  }
  text.resize(size_t(out - text.data()));
  KwJsonValue root;
  if (!KwJsonParse(text, root)) return 0;
  text.clear();
  text.shrink_to_fit();
  if (!root.is_object()) return 1;
  // Of the root's members only the features are read; a TopoJSON topology ("objects"),
  // a single feature or a bare geometry gives no elements.
  if (auto it = root.find("features"); it != root.end()) ReadGeoJsonFeatures(*it, progress);
  return 1;
}

int32_t TRShape::ReadGeoJsonFeatures(const KwJsonValue& features, KwProgress* progress) {
  if (!features.is_array()) return 0;
  const int64_t n = int64_t(features.size());
  int32_t made = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (progress && progress->SetPos(i, n)) break;
    made += ReadGeoJsonFeature(features[size_t(i)]);
  }
  return made;
}

int32_t TRShape::ReadGeoJsonFeature(const KwJsonValue& feature) {
  if (!feature.is_object()) return 0;
  auto type = feature.find("type");
  if (type == feature.end() || !type->is_string() || type->get_ref<const std::string&>() != "Feature") return 0;
  JsonPropertyList list;
  if (auto properties = feature.find("properties"); properties != feature.end()) ReadJsonProperties(*properties, list, 1);
  auto geometry = feature.find("geometry");
  if (geometry == feature.end() || !geometry->is_object()) return 0;
  return ReadGeoJsonGeometry(*geometry, list);
}

int32_t TRShape::ReadGeoJsonGeometry(const KwJsonValue& geometry, const JsonPropertyList& list, int depth) {
  if (geometry.is_array()) {
    if (depth > kKwJsonMaxDepth) return 0;
    int32_t made = 0;
    for (const auto& item : geometry) made += ReadGeoJsonGeometry(item, list, depth + 1);
    return made;
  }
  if (!geometry.is_object()) return 0;
  auto typeIt = geometry.find("type");
  if (typeIt == geometry.end() || !typeIt->is_string()) return 0;
  JsonPropertyList own = list;
  ReadJsonProperties(geometry, own, 0);
  if (auto properties = geometry.find("properties"); properties != geometry.end()) ReadJsonProperties(*properties, own, 1);
  auto coordinates = geometry.find("coordinates");
  if (coordinates == geometry.end() || !coordinates->is_array()) return 0;
  StyleRecord style;
  ParseStyleProperties(style, own);
  const std::string& type = typeIt->get_ref<const std::string&>();
  const int32_t before = GetElementCount();
  if (type == "Point") {
    _FPOINT p;
    if (ReadPosition(*coordinates, p)) AddPointElm(*this, p, style);
  } else if (type == "MultiPoint") {
    for (const _FPOINT& p : ReadPositions(*coordinates)) AddPointElm(*this, p, style);
  } else if (type == "LineString") {
    AddLineElm(*this, ReadPositions(*coordinates), style);
  } else if (type == "MultiLineString") {
    for (TRPointList& points : ReadPositionLists(*coordinates)) AddLineElm(*this, std::move(points), style);
  } else if (type == "Polygon") {
    std::vector<TRPointList> rings = ReadPositionLists(*coordinates);
    if (!rings.empty()) AddPolygonElm(*this, std::move(rings.front()), style);
  } else if (type == "MultiPolygon") {
    for (const auto& polygon : *coordinates) {
      std::vector<TRPointList> rings = ReadPositionLists(polygon);
      if (!rings.empty()) AddPolygonElm(*this, std::move(rings.front()), style);
    }
  }
  return GetElementCount() - before;
}
