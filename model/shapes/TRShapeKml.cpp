// The KML form of a drawing-shape set: a document of shared styles and one folder per
// element, and the reader of such documents (not a general KML reader: placemarks take
// their look from shared styles named by styleUrl).
#include <map>

#include "foundation/KwFile.h"
#include "foundation/KwNumFormat.h"
#include "model/shapes/KmlCoordinates.h"
#include "model/shapes/KmlDocument.h"
#include "model/shapes/TRShape.h"
#include "platform/KwFormat.h"
#include "xml/KwXmlReader.h"
#include "xml/KwXmlWrite.h"

namespace {

// ---- export --------------------------------------------------------------------------

// Key -> the style's number and the first element with that key, in key order
// (std::u16string compares UTF-16 code units).
struct StyleEntry {
  int32_t number = 0;
  size_t first = 0;
};
using StyleMap = std::map<KwString, StyleEntry>;

void Number(StyleMap& map, int32_t& next) {
  for (auto& [key, entry] : map) entry.number = next++;
}

KwString PointList(const TRPointList& points, const char16_t* format) {
  KwString out;
  for (const _FPOINT& p : points) {
    out += KwFormat(format, p.x, p.y);
    out += u' ';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

void WriteText(KwXmlWrite& w, const char16_t* name, const KwString& text) { w.WriteElement(name, u"%s", text); }

// Opens Folder and Placemark; the caller writes the geometry and closes both.
void BeginPlacemark(KwXmlWrite& w, const TRShape::TRElm& elm, const KwString& folder, const KwString* html,
                    const KwString& styleUrl) {
  w.BeginElement(u"Folder");
  WriteText(w, u"name", folder);
  WriteText(w, u"visibility", u"1");
  WriteText(w, u"open", u"1");
  w.BeginElement(u"Placemark");
  WriteText(w, u"name", elm.name);
  TRShape::WriteKmlDescription(w, elm, html);
  WriteText(w, u"styleUrl", styleUrl);
}

void EndPlacemark(KwXmlWrite& w) {
  w.EndElement();  // Placemark
  w.EndElement();  // Folder
}

void WriteLineString(KwXmlWrite& w, const TRPointList& points) {
  w.BeginElement(u"LineString");
  WriteText(w, u"coordinates", PointList(points, u"%.12f,%.12f"));
  w.EndElement();
}

// ---- import --------------------------------------------------------------------------

bool Is(const KwXmlReader& r, const char* name) {
  const char* local = r.GetLocalNameUtf8();
  return local && KwAsciiEqualNoCase(std::string_view(local), std::string_view(name));
}

KwString Text(KwXmlReader& r) {
  KwString text;
  r.ReadElementText(text);
  return text;
}

// Hexadecimal digits up to the first other character, as the 32-bit word aabbggrr.
AbgrColor HexColor(KwStringView text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    uint32_t digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    value = (value << 4) | digit;
  }
  return value;
}

template <class Take>
int32_t ReadUntilEnd(KwXmlReader& r, const char* end, Take take) {
  return KmlReadUntilEnd(r, [&] { return Is(r, end); }, take);
}

int32_t AddStyle(std::map<KwString, TRShapeKmlStyle>& styles, KwXmlReader& reader) {
  TRShapeKmlStyle style;
  if (TRShape::ReadKmlStyle(style, reader) != 1) return 0;
  styles.emplace(style.id, std::move(style));
  return 1;
}

}  // namespace

// ---- style keys ---------------------------------------------------------------------------

KwString TRShape::TRPoint::GetKmlStyleKey() const {
  return iconUrl + KwFormat(u"_%.1f_%08x_%.0f", iconScale, textColor, textScale * 100);
}
KwString TRShape::TRLine::GetKmlStyleKey() const { return KwFormat(u"%.1f_%08x", width, color); }
KwString TRShape::TRMLine::GetKmlStyleKey() const {
  return KwFormat(u"%.1f_%08x_%.1f_%08x", widthF, colorF, widthB, colorB);
}
KwString TRShape::TRPolygon::GetKmlStyleKey() const {
  return KwFormat(u"%.1f_%08x_%08x", width, lineColor, fillColor);
}

// ---- export -------------------------------------------------------------------------------

int32_t TRShape::ExportKml(const KwString& path) {
  const int32_t result = KwWriteFileReplacing(path, [&](KwFile& file) { return WriteKml(file) == 1; });
  return result > 0 ? 1 : 0;
}

int32_t TRShape::WriteKml(CFile& file) {
  CMemFile memory(65536);
  WriteKmlDocument(*this, memory);
  memory.SeekToBegin();
  KwCopyFileData(&memory, &file, -1);
  return 1;
}

void TRShape::WriteKmlDescription(KwXmlWrite& w, const TRElm& elm, const KwString* html) {
  KwString text;
  if (html && !html->empty()) text = *html;
  if (!elm.description.empty()) {
    text += elm.description;
  } else if (!elm.properties.empty()) {
    text += u"<table>";
    for (const auto& [key, value] : elm.properties)
      text += u"<tr><td style=\"color:#0000FF;padding-right:1em;\">" + key + u"</td><td>" + value + u"</td></tr>";
    text += u"</table>";
  }
  w.BeginElement(u"description");
  w.SetCData(text);
  w.EndElement();
}

int32_t TRShape::WriteKmlDocument(TRShape& set, CFile& memory) {
  KwXmlWrite w;
  w.SetFile(&memory);
  w.SetEncoding(2);
  w.SetLongEmptyElements(true);
  w.WriteLine(0, kKmlDeclaration);
  w.WriteLine(0, kKmlStartTag);
  w.WriteLine(0, u"<Document>");
  WriteText(w, u"name", set.GetName());

  // Visible circles go out as polygons placed after the set's own elements.
  std::vector<std::unique_ptr<TRPolygon>> extra;
  for (const auto& elm : set.m_elements)
    if (elm->visible != 0 && elm->type == kCircle)
      if (auto polygon = static_cast<const TRCircle&>(*elm).ToPolygon()) extra.push_back(std::move(polygon));
  std::vector<const TRElm*> all;
  for (const auto& elm : set.m_elements) all.push_back(elm.get());
  for (const auto& polygon : extra) all.push_back(polygon.get());

  StyleMap pointStyles, lineStyles, mlineStyles, polygonStyles;
  std::vector<size_t> points, lines, mlines, polygons;
  for (size_t t = 0; t < all.size(); ++t) {
    const TRElm& elm = *all[t];
    if (elm.visible == 0) continue;
    switch (elm.type) {
      case kPoint:
        if (static_cast<const TRPoint&>(elm).iconUrl.empty()) break;
        pointStyles.emplace(static_cast<const TRPoint&>(elm).GetKmlStyleKey(), StyleEntry{0, t});
        points.push_back(t);
        break;
      case kLine:
        lineStyles.emplace(static_cast<const TRLine&>(elm).GetKmlStyleKey(), StyleEntry{0, t});
        lines.push_back(t);
        break;
      case kMLine:
        mlineStyles.emplace(static_cast<const TRMLine&>(elm).GetKmlStyleKey(), StyleEntry{0, t});
        mlines.push_back(t);
        break;
      case kPolygon:
        polygonStyles.emplace(static_cast<const TRPolygon&>(elm).GetKmlStyleKey(), StyleEntry{0, t});
        polygons.push_back(t);
        break;
      default: break;
    }
  }
  int32_t next = 1;
  Number(pointStyles, next);
  next = 1;
  Number(lineStyles, next);
  Number(mlineStyles, next);
  next = 1;
  Number(polygonStyles, next);

  // Each style is written from the first element that has its key.
  for (const auto& [key, style] : pointStyles) {
    const auto& p = static_cast<const TRPoint&>(*all[style.first]);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"TEXT%d", style.number);
    w.BeginElement(u"IconStyle");
    WriteText(w, u"scale", KwFormat(u"%.1f", p.iconScale));
    WriteText(w, u"heading", u"0.0");
    w.BeginElement(u"Icon");
    WriteText(w, u"href", p.iconUrl);
    WriteText(w, u"refreshInterval", u"0.0");
    WriteText(w, u"viewRefreshTime", u"0.0");
    WriteText(w, u"viewBoundScale", u"0.0");
    w.EndElement();
    w.EndElement();
    w.BeginElement(u"LabelStyle");
    WriteText(w, u"color", KwFormat(u"%08x", p.textColor));
    WriteText(w, u"scale", KwFormat(u"%.1f", p.textScale));
    w.EndElement();
    w.EndElement();
  }
  for (const auto& [key, style] : lineStyles) {
    const auto& l = static_cast<const TRLine&>(*all[style.first]);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"STRING%d", style.number);
    w.BeginElement(u"LineStyle");
    WriteText(w, u"color", KwFormat(u"%08x", l.color));
    WriteText(w, u"width", KwFormat(u"%.0f", l.width));
    w.EndElement();
    w.EndElement();
  }
  for (const auto& [key, style] : mlineStyles) {
    const auto& m = static_cast<const TRMLine&>(*all[style.first]);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"STRING%d", style.number);
    w.BeginElement(u"LineStyle");
    WriteText(w, u"color", KwFormat(u"%08x", m.colorF));
    WriteText(w, u"width", KwFormat(u"%.0f", m.widthF));
    // The back line only when it can be seen.
    if (m.colorB > 0x00FFFFFFu && m.widthB > 0) {
      WriteText(w, u"colorB", KwFormat(u"%08x", m.colorB));
      WriteText(w, u"widthB", KwFormat(u"%.0f", m.widthB));
    }
    w.EndElement();
    w.EndElement();
  }
  for (const auto& [key, style] : polygonStyles) {
    const auto& g = static_cast<const TRPolygon&>(*all[style.first]);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"POLYGON%d", style.number);
    w.BeginElement(u"LineStyle");
    WriteText(w, u"color", KwFormat(u"%08x", g.lineColor));
    WriteText(w, u"width", KwFormat(u"%.0f", g.width));
    w.EndElement();
    w.BeginElement(u"PolyStyle");
    WriteText(w, u"color", KwFormat(u"%08x", g.fillColor));
    WriteText(w, u"fill", u"1");
    w.EndElement();
    w.EndElement();
  }

  for (size_t t : points) {
    const auto& p = static_cast<const TRPoint&>(*all[t]);
    BeginPlacemark(w, p, KwFormat(u"SYMBOL%d", int32_t(t)), &p.html,
                   KwFormat(u"#TEXT%d", pointStyles[p.GetKmlStyleKey()].number));
    w.BeginElement(u"Point");
    WriteText(w, u"coordinates", KwFormat(u"%.12f,%.12f", p.position.x, p.position.y));
    w.EndElement();
    EndPlacemark(w);
  }
  for (size_t t : lines) {
    const auto& l = static_cast<const TRLine&>(*all[t]);
    BeginPlacemark(w, l, KwFormat(u"STRING%d", int32_t(t)), nullptr,
                   KwFormat(u"#STRING%d", lineStyles[l.GetKmlStyleKey()].number));
    WriteLineString(w, l.points);
    EndPlacemark(w);
  }
  for (size_t t : mlines) {
    const auto& m = static_cast<const TRMLine&>(*all[t]);
    BeginPlacemark(w, m, KwFormat(u"STRING%d", int32_t(t)), nullptr,
                   KwFormat(u"#STRING%d", mlineStyles[m.GetKmlStyleKey()].number));
    w.BeginElement(u"MultiGeometry");
    for (const TRPointList& part : m.parts) WriteLineString(w, part);
    w.EndElement();
    EndPlacemark(w);
  }
  for (size_t t : polygons) {
    const auto& g = static_cast<const TRPolygon&>(*all[t]);
    const char16_t* folder = g.origin == 1 ? u"CIRCLE%d" : g.origin == 2 ? u"CIRCLEMARKER%d" : u"POLY%d";
    BeginPlacemark(w, g, KwFormat(folder, int32_t(t)), nullptr,
                   KwFormat(u"#POLYGON%d", polygonStyles[g.GetKmlStyleKey()].number));
    w.BeginElement(u"Polygon");
    w.BeginElement(u"outerBoundaryIs");
    w.BeginElement(u"LinearRing");
    WriteText(w, u"coordinates", PointList(g.points, u"%.10f,%.10f"));
    w.EndElement();
    w.EndElement();
    w.EndElement();
    EndPlacemark(w);
  }
  w.WriteLine(0, u"</Document>");
  w.WriteLine(0, u"</kml>");
  return 1;
}

// ---- import -------------------------------------------------------------------------------

int32_t TRShape::TRElm::ParseDescriptionTable() {
  if (description.empty()) return 0;
  const size_t lt = description.find(u'<');
  if (lt == KwString::npos || description.compare(lt, 6, u"<table") != 0) return 1;
  const KwString& d = description;
  auto cell = [&d](size_t& at, KwString& out) {
    const size_t td = d.find(u"<td", at);
    if (td == KwString::npos) return false;
    const size_t gt = d.find(u'>', td);
    if (gt == KwString::npos) return false;
    const size_t end = d.find(u"</td>", gt);
    if (end == KwString::npos) return false;
    out = d.substr(gt + 1, end - gt - 1);
    at = end + 5;
    return true;
  };
  TRPropertyList found;
  for (size_t at = lt;;) {
    const size_t tr = d.find(u"<tr", at);
    if (tr == KwString::npos) break;
    at = tr;
    KwString key, value;
    if (!cell(at, key) || !cell(at, value)) break;
    found.emplace_back(std::move(key), std::move(value));
  }
  if (found.empty()) return 1;
  properties.insert(properties.end(), found.begin(), found.end());
  description.clear();
  return 2;
}

int32_t TRShape::ImportKml(const KwString& path) {
  KwXmlReader reader;
  if (!reader.Create() || !reader.Open(path, -1)) return 0;
  m_kmlStyles.clear();
  reader.SetEmptyElementEnds(true);
  for (;;) {
    const int32_t kind = reader.ReadToNextElement();
    if (kind < 0) break;
    if (kind == 1 && ReadKml(*this, reader) < 0) break;
  }
  SetModified(0);
  return 1;
}

int32_t TRShape::ReadKml(TRShape& set, KwXmlReader& reader) {
  if (!reader.GetLocalNameUtf8()) return -1;
  if (Is(reader, "Style")) return AddStyle(set.m_kmlStyles, reader);
  if (Is(reader, "Folder")) return ReadKmlFolder(set, reader);
  if (Is(reader, "Document")) return ReadKmlDocument(set, reader);
  return 1;
}

int32_t TRShape::ReadKmlDocument(TRShape& set, KwXmlReader& reader) {
  return ReadUntilEnd(reader, "Document", [&] {
    if (Is(reader, "name")) set.SetName(Text(reader).c_str());
    else if (Is(reader, "Style")) AddStyle(set.m_kmlStyles, reader);
    else if (Is(reader, "Folder")) ReadKmlFolder(set, reader);
    else if (Is(reader, "Placemark")) ReadKmlPlacemark(set, reader, nullptr);
  });
}

int32_t TRShape::ReadKmlFolder(TRShape& set, KwXmlReader& reader) {
  KwString folderName;
  return ReadUntilEnd(reader, "Folder", [&] {
    if (Is(reader, "name")) folderName = Text(reader);
    else if (Is(reader, "Placemark")) ReadKmlPlacemark(set, reader, &folderName);
  });
}

int32_t TRShape::ReadKmlStyle(TRShapeKmlStyle& style, KwXmlReader& reader) {
  reader.GetAttribute(u"id", style.id);
  return ReadUntilEnd(reader, "Style", [&] {
    if (Is(reader, "LabelStyle")) ReadKmlLabelStyle(style, reader);
    else if (Is(reader, "IconStyle")) ReadKmlIconStyle(style, reader);
    else if (Is(reader, "LineStyle")) ReadKmlLineStyle(style, reader);
    else if (Is(reader, "PolyStyle")) ReadKmlPolyStyle(style, reader);
  });
}

int32_t TRShape::ReadKmlLabelStyle(TRShapeKmlStyle& style, KwXmlReader& reader) {
  return ReadUntilEnd(reader, "LabelStyle", [&] {
    if (Is(reader, "color")) style.labelColor = HexColor(Text(reader));
    else if (Is(reader, "scale")) style.labelScale = KwWtof(Text(reader));
  });
}

int32_t TRShape::ReadKmlIconStyle(TRShapeKmlStyle& style, KwXmlReader& reader) {
  return ReadUntilEnd(reader, "IconStyle", [&] {
    if (Is(reader, "href")) style.href = Text(reader);
    else if (Is(reader, "scale")) style.scale = KwWtof(Text(reader));
  });
}

int32_t TRShape::ReadKmlLineStyle(TRShapeKmlStyle& style, KwXmlReader& reader) {
  return ReadUntilEnd(reader, "LineStyle", [&] {
    if (Is(reader, "color")) style.lineColor = HexColor(Text(reader));
    else if (Is(reader, "width")) style.width = KwWtof(Text(reader));
    else if (Is(reader, "colorB")) style.colorB = HexColor(Text(reader));
    else if (Is(reader, "widthB")) style.widthB = KwWtof(Text(reader));
  });
}

int32_t TRShape::ReadKmlPolyStyle(TRShapeKmlStyle& style, KwXmlReader& reader) {
  return ReadUntilEnd(reader, "PolyStyle", [&] {
    if (Is(reader, "color")) style.fillColor = HexColor(Text(reader));
  });
}

int32_t TRShape::ReadKmlPlacemark(TRShape& set, KwXmlReader& reader, const KwString* folderName) {
  TRElm scratch;
  KwString styleUrl;
  bool multi = false, ring = false;
  TRMLine* multiLine = nullptr;  // owned by the set once added
  auto take = [&](TRElm& elm) {
    elm.name = scratch.name;
    elm.description = scratch.description;
    elm.properties = scratch.properties;
  };
  return ReadUntilEnd(reader, "Placemark", [&] {
    if (Is(reader, "name")) scratch.name = Text(reader);
    else if (Is(reader, "description")) scratch.description = Text(reader);
    else if (Is(reader, "styleUrl")) styleUrl = Text(reader);
    else if (Is(reader, "MultiGeometry")) multi = true;
    else if (Is(reader, "LinearRing")) ring = true;
    else if (Is(reader, "coordinates")) {
      TRPointList points;
      KmlParseCoordinates(Text(reader), points);
      if (points.empty()) return;
      const auto found = set.m_kmlStyles.find(styleUrl.empty() ? KwString() : styleUrl.substr(1));
      if (styleUrl.empty() || found == set.m_kmlStyles.end()) return;
      const TRShapeKmlStyle& style = found->second;
      scratch.ParseDescriptionTable();
      if (points.size() == 1) {
        auto point = std::make_unique<TRPoint>();
        take(*point);
        point->iconUrl = style.href;
        point->iconScale = style.scale;
        point->textColor = style.labelColor;
        point->textScale = style.labelScale;
        point->position = points.front();
        if (point->iconUrl.empty() && point->name.empty()) {
          point->html = point->description;
          point->description.clear();
        }
        set.AddElement(std::move(point));
      } else if (multi) {
        if (!multiLine) {
          auto made = std::make_unique<TRMLine>();
          take(*made);
          made->colorF = style.lineColor;
          made->widthF = style.width;
          made->colorB = style.colorB;
          made->widthB = style.widthB;
          multiLine = made.get();
          set.AddElement(std::move(made));
        }
        multiLine->parts.push_back(std::move(points));
      } else if (ring) {
        auto polygon = std::make_unique<TRPolygon>();
        take(*polygon);
        polygon->lineColor = style.lineColor;
        polygon->width = style.width;
        polygon->fillColor = style.fillColor;
        polygon->points = std::move(points);
        const KwString folder = folderName ? *folderName : KwString();
        polygon->origin = folder.find(u"CIRCLEMARKER") != KwString::npos ? 2
                          : folder.find(u"CIRCLE") != KwString::npos     ? 1
                                                                         : 0;
        set.AddElement(std::move(polygon));
      } else {
        auto line = std::make_unique<TRLine>();
        take(*line);
        line->color = style.lineColor;
        line->width = style.width;
        line->points = std::move(points);
        set.AddElement(std::move(line));
      }
    }
  });
}
