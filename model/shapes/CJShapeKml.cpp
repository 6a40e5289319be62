// The stored form of the older drawing-shape set: one KML document whose Folder holds a
// Placemark per element, styles derived from the elements, and the fields KML has no place
// for as ExtendedData values. The reader takes an element's kind from the table its style
// was found in.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwFile.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwDirectory.h"
#include "model/base/VltFileError.h"
#include "model/shapes/CJShape.h"
#include "model/shapes/KmlCoordinates.h"
#include "model/shapes/KmlDocument.h"
#include "platform/KwFormat.h"
#include "xml/KwXmlReader.h"
#include "xml/KwXmlWrite.h"

namespace {

// ---- writer ------------------------------------------------------------------------------

struct Style {
  KwString id;
  const CJShape::CJElm* first = nullptr;  // the element the style was made from
};

KwString Rgb(uint32_t c) { return KwFormat(u"%d,%d,%d", int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF)); }

KwString Coordinates(const std::vector<_FPOINT>& points) {
  KwString out;
  for (const _FPOINT& p : points) out += KwFormat(u"%.10f,%.10f ", p.x, p.y);
  if (!out.empty()) out.pop_back();
  return out;
}

void Text(KwXmlWrite& w, const char16_t* name, const KwString& text) { w.WriteElement(name, u"%s", text); }

void Data(KwXmlWrite& w, const KwString& name, const KwString& value) {
  w.BeginElement(u"Data");
  w.AddAttr(u"name", u"%s", name);
  Text(w, u"value", value);
  w.EndElement();
}

// What polygons and circles share of their look (they share one style list).
struct PolygonLook {
  double width = 0;
  uint32_t line = 0, fill = 0;
  int32_t style = 0;
};

PolygonLook LookOf(const CJShape::CJElm& e) {
  if (auto* p = dynamic_cast<const CJShape::CJPolygon*>(&e)) return {p->width, p->lineColor, p->fillColor, p->fillStyle};
  if (auto* c = dynamic_cast<const CJShape::CJCircle*>(&e)) return {c->width, c->lineColor, c->fillColor, c->fillStyle};
  return {};
}

// The fields that decide an element's style, as bytes: equal looks give equal keys, so a
// look finds its style at once however many styles there are (0 and -0 count as one, as
// they compare equal).
class LookKey {
 public:
  LookKey& operator<<(double v) {
    if (v == 0) v = 0;
    return Add(&v, sizeof v);
  }
  LookKey& operator<<(uint32_t v) { return Add(&v, sizeof v); }
  LookKey& operator<<(int32_t v) { return Add(&v, sizeof v); }
  LookKey& operator<<(const KwString& v) { return Add(v.data(), v.size() * sizeof(char16_t)); }
  std::string Take() { return std::move(m_bytes); }

 private:
  LookKey& Add(const void* p, size_t n) {
    m_bytes.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string m_bytes;
};

std::string KeyOf(const CJShape::CJElm& e) {
  // The kind leads, so that looks of two kinds never meet; polygons and circles share one.
  LookKey key;
  key << (e.type == CJShape::kCircle ? int32_t(CJShape::kPolygon) : e.type);
  switch (e.type) {
    case CJShape::kPoint: {
      auto& x = static_cast<const CJShape::CJPoint&>(e);
      key << x.scale << x.icon;
      break;
    }
    case CJShape::kText: {
      auto& x = static_cast<const CJShape::CJText&>(e);
      key << x.size << x.color;
      break;
    }
    case CJShape::kLine: {
      auto& x = static_cast<const CJShape::CJLine&>(e);
      key << x.width << x.color;
      break;
    }
    default: {
      const PolygonLook look = LookOf(e);
      key << look.width << look.line << look.fill << look.style;
    }
  }
  return key.Take();
}

// ---- reader ------------------------------------------------------------------------------

bool Is(const KwXmlReader& r, const char* name) {
  const char* qualified = r.GetQualifiedNameUtf8();
  return qualified && std::strcmp(qualified, name) == 0;
}

// Only plain text is taken: a CDATA section leaves the value empty.
KwString PlainText(KwXmlReader& r) {
  KwString text;
  r.ReadElementText(text, false);
  return text;
}

using ExtendedData = std::map<KwString, KwString>;

bool GetInt(const ExtendedData& d, const char16_t* key, int32_t& out) {
  auto it = d.find(key);
  if (it == d.end()) return false;
  out = KwWtol(it->second);
  return true;
}
bool GetColor(const ExtendedData& d, const char16_t* key, uint32_t& out) {
  auto it = d.find(key);
  if (it == d.end()) return false;
  out = KwHexToInt(it->second.c_str());
  return true;
}
bool GetDouble(const ExtendedData& d, const char16_t* key, double& out) {
  auto it = d.find(key);
  if (it == d.end()) return false;
  out = KwWtof(it->second);
  return true;
}
bool GetPair(const ExtendedData& d, const char16_t* key, double& a, double& b) {
  auto it = d.find(key);
  if (it == d.end()) return false;
  const size_t comma = it->second.find(u',');
  a = KwWtof(KwStringView(it->second).substr(0, comma));
  b = comma == KwString::npos ? 0 : KwWtof(KwStringView(it->second).substr(comma + 1));
  return true;
}
bool GetText(const ExtendedData& d, const char16_t* key, KwString& out) {
  auto it = d.find(key);
  if (it == d.end()) return false;
  out = it->second;
  return true;
}

template <class Take>
int32_t ReadPart(KwXmlReader& r, const char* end, Take take) {
  return KmlReadUntilEnd(r, [&] { return Is(r, end); }, take);
}

int32_t ReadKmlExtendedData(KwXmlReader& r, ExtendedData& data) {
  KwString name;
  return ReadPart(r, "ExtendedData", [&] {
    if (Is(r, "Data")) {
      name.clear();
      r.GetAttribute(u"name", name);
    } else if (Is(r, "value")) {
      KwString value = PlainText(r);
      data.emplace(name, std::move(value));
    }
  });
}

}  // namespace

// ---- writing ------------------------------------------------------------------------------

bool CJShape::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  try {
    CMemFile memory(65536);
    WriteKmlDocument(memory);
    memory.SeekToBegin();
    KwCopyFileData(&memory, &file, -1);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrWriteFailed);
  }
  return true;
}

int32_t CJShape::WriteKmlDocument(CFile& file) const {
  // Styles per kind in the order made; an element takes the one of its look.
  std::vector<Style> icons, labels, lines, polygons;
  std::map<std::string, std::pair<const std::vector<Style>*, size_t>> byLook;
  std::vector<std::pair<const std::vector<Style>*, size_t>> styleOf;
  for (const auto& elm : m_elements) {
    std::vector<Style>& list = elm->type == kPoint  ? icons
                               : elm->type == kText ? labels
                               : elm->type == kLine ? lines
                                                    : polygons;
    auto [at, made] = byLook.emplace(KeyOf(*elm), std::make_pair(&list, list.size()));
    if (made) {
      const char16_t* pattern = &list == &icons    ? u"ICON%d_%I64u"
                                : &list == &labels ? u"LABEL%d_%I64u"
                                : &list == &lines  ? u"LINE%d_%I64u"
                                                   : u"POLY%d_%I64u";
      list.push_back({KwFormat(pattern, int32_t(list.size() + 1), KwMakeUniqueId()), elm.get()});
    }
    styleOf.push_back(at->second);
  }

  KwXmlWrite w;
  w.SetFile(&file);
  w.SetEncoding(2);
  w.WriteLine(0, kKmlDeclaration);
  w.WriteLine(0, kKmlStartTag);
  w.WriteLine(0, u"<Document>");
  for (const Style& s : icons) {
    const auto& p = static_cast<const CJPoint&>(*s.first);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"%s", s.id);
    w.BeginElement(u"IconStyle");
    Text(w, u"scale", KwFormatDouble(p.scale, 2));
    Text(w, u"heading", u"0.0");
    w.BeginElement(u"Icon");
    Text(w, u"href", p.icon);
    Text(w, u"refreshInterval", u"0.0");
    Text(w, u"viewRefreshTime", u"0.0");
    Text(w, u"viewBoundScale", u"0.0");
    w.EndElement();
    w.EndElement();
    w.EndElement();
  }
  for (const Style& s : labels) {
    const auto& t = static_cast<const CJText&>(*s.first);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"%s", s.id);
    w.BeginElement(u"LabelStyle");
    Text(w, u"color", KwFormat(u"%08x", t.color));
    Text(w, u"scale", KwFormatDouble(t.size, 2));
    w.EndElement();
    w.EndElement();
  }
  for (const Style& s : lines) {
    const auto& l = static_cast<const CJLine&>(*s.first);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"%s", s.id);
    w.BeginElement(u"LineStyle");
    Text(w, u"color", KwFormat(u"%08x", l.color));
    Text(w, u"width", KwFormatDouble(l.width, 2));
    w.EndElement();
    w.EndElement();
  }
  for (const Style& s : polygons) {
    const PolygonLook look = LookOf(*s.first);
    w.BeginElement(u"Style");
    w.AddAttr(u"id", u"%s", s.id);
    w.BeginElement(u"LineStyle");
    Text(w, u"color", KwFormat(u"%08x", look.line));
    Text(w, u"width", KwFormatDouble(look.width, 2));
    w.EndElement();
    w.BeginElement(u"PolyStyle");
    Text(w, u"color", KwFormat(u"%08x", look.fill));
    Text(w, u"fill", KwFormat(u"%d", look.style));
    w.EndElement();
    w.EndElement();
  }

  // Each style described for the web map's drawing vocabulary (written only).
  w.BeginElement(u"ExtendedData");
  for (const Style& s : icons) {
    const auto& p = static_cast<const CJPoint&>(*s.first);
    Data(w, s.id,
         KwFormat(u"{\"name\":\"symbolStyle\",\"type\":\"SYMBOL\",\"symbol\":{\"size\":\"%s,%s\",\"uri\":\"%s\"},"
                  u"\"display\":\"ON\",\"displaylevel\":\"all\",\"selection\":\"ON\",\"transparent\":\"OFF\"}",
                  KwFormatDouble(p.scale * 20, 1), u"static", p.icon));
  }
  for (const Style& s : labels) {
    const auto& t = static_cast<const CJText&>(*s.first);
    Data(w, s.id,
         KwFormat(u"{\"name\":\"textStyle\",\"type\":\"TEXT\",\"display\":\"ON\",\"displaylevel\":\"all\","
                  u"\"selection\":\"ON\",\"transparent\":\"OFF\",\"rgb\":\"%s\",\"paint\":\"ON\",\"mode\":\"%s\","
                  u"\"font\":{\"name\":\"%s\",\"style\":\"標準\", \"size\":\"%d,%s\" } }",
                  Rgb(t.color), u"LT", u"ＭＳ ゴシック", KwRound(std::fabs(t.size * 6 * 96 / 25.4)), u"static"));
  }
  for (const Style& s : lines) {
    const auto& l = static_cast<const CJLine&>(*s.first);
    Data(w, s.id,
         KwFormat(u"{\"name\":\"lineStringStyle\",\"type\":\"STRING\",\"width\":\"%s,%s\",\"style\":{\"value\":"
                  u"\"solid\",\"kind\":\"SYSTEM\"},\"rgb\":\"%s\",\"display\":\"ON\",\"displaylevel\":\"all\","
                  u"\"selection\":\"ON\",\"transparent\":\"ON\"}",
                  KwFormatDouble(l.width, 2), u"static", Rgb(l.color)));
  }
  for (const Style& s : polygons) {
    const uint32_t fill = LookOf(*s.first).fill;
    Data(w, s.id,
         KwFormat(u"{\"name\":\"polygonStyle\",\"type\":\"POLYGON\",\"display\":\"ON\",\"displaylevel\":\"all\","
                  u"\"selection\":\"ON\",\"transparent\":\"ON\",\"width\":\"0.0,static\",\"brgb\":\"%s\","
                  u"\"brush\":\"SOLID\",\"rgb\":\"%s\",\"hrgb\":\"%s\",\"style\":{\"value\":\"SOLID\",\"kind\":"
                  u"\"SYSTEM\"},\"paint\":\"ON\"}",
                  Rgb(0x00FFFFFF), Rgb(fill), Rgb(fill)));
  }
  w.EndElement();

  w.WriteLine(0, u"<Folder>");
  Text(w, u"name", GetName());
  Text(w, u"visibility", KwFormat(u"%d", GetStatus()));
  Text(w, u"description", GetMemo());
  for (size_t i = 0; i < m_elements.size(); ++i) {
    const CJElm& e = *m_elements[i];
    w.BeginElement(u"Placemark");
    Text(w, u"name", e.name);
    Text(w, u"visibility", e.visible == 1 ? u"1" : u"0");
    Text(w, u"description", e.description);
    Text(w, u"styleUrl", u"#" + (*styleOf[i].first)[styleOf[i].second].id);
    w.BeginElement(u"ExtendedData");
    Data(w, u"type", KwFormat(u"%d", e.type));
    Data(w, u"valid", KwFormat(u"%d", e.visible));
    Data(w, u"cflag", KwFormat(u"%d", e.cflag));
    Data(w, u"cflag2", KwFormat(u"%d", e.cflag2));
    if (auto* t = dynamic_cast<const CJText*>(&e)) {
      Data(w, u"bkcolor", KwFormat(u"%08x", t->bkColor));
      Data(w, u"tflag", KwFormat(u"%d", t->tflag));
    } else if (auto* l = dynamic_cast<const CJLine*>(&e)) {
      Data(w, u"linestyle", KwFormat(u"%d", l->lineStyle));
    } else if (auto* g = dynamic_cast<const CJPolygon*>(&e)) {
      Data(w, u"linestyle", KwFormat(u"%d", g->lineStyle));
      Data(w, u"fillstyle", KwFormat(u"%d", g->fillStyle));
    } else if (auto* c = dynamic_cast<const CJCircle*>(&e)) {
      Data(w, u"linestyle", KwFormat(u"%d", c->lineStyle));
      Data(w, u"fillstyle", KwFormat(u"%d", c->fillStyle));
      Data(w, u"radius", KwFormatDouble(c->radius, 2));
      Data(w, u"center", KwFormat(u"%.10f,%.10f", c->center.x, c->center.y));
    }
    Data(w, u"attrs", e.attrs);
    w.EndElement();
    auto ring = [&](const std::vector<_FPOINT>& points) {
      w.BeginElement(u"Polygon");
      w.BeginElement(u"outerBoundaryIs");
      w.BeginElement(u"LinearRing");
      Text(w, u"coordinates", Coordinates(points));
      w.EndElement();
      w.EndElement();
      w.EndElement();
    };
    if (auto* p = dynamic_cast<const CJPoint*>(&e)) {
      w.BeginElement(u"Point");
      Text(w, u"coordinates", p->position.z != 0
                                  ? KwFormat(u"%.10f,%.10f,%.1f", p->position.x, p->position.y, p->position.z)
                                  : KwFormat(u"%.10f,%.10f", p->position.x, p->position.y));
      w.EndElement();
    } else if (auto* t = dynamic_cast<const CJText*>(&e)) {
      w.BeginElement(u"Point");
      Text(w, u"coordinates", KwFormat(u"%.10f,%.10f", t->position.x, t->position.y));
      w.EndElement();
    } else if (auto* l = dynamic_cast<const CJLine*>(&e)) {
      w.BeginElement(u"LineString");
      Text(w, u"coordinates", Coordinates(l->points));
      w.EndElement();
    } else if (auto* g = dynamic_cast<const CJPolygon*>(&e)) {
      ring(g->ring);
    } else if (auto* c = dynamic_cast<const CJCircle*>(&e)) {
      ring(c->ring);
    }
    w.EndElement();
  }
  w.WriteLine(0, u"</Folder>");
  w.WriteLine(0, u"</Document>");
  w.WriteLine(0, u"</kml>");
  return 1;
}

// ---- reading ------------------------------------------------------------------------------

int32_t ShapeReadThroughTempFile(VltBase& object, CFile& file, int64_t size, const char16_t* prefix, int32_t* error,
                                 KwProgress* progress) {
  KwString path;
  std::unique_ptr<CFile> temp = KwCreateNamedTempFile(prefix, u".kml", path, 0);
  if (!temp || path.empty()) return 0;
  bool copied = true;
  try {
    std::vector<uint8_t> block(65536);
    for (int64_t left = size; left > 0;) {
      const uint32_t want = uint32_t(std::min<int64_t>(left, int64_t(block.size())));
      const uint32_t got = file.Read(block.data(), want);
      if (got == 0) break;
      temp->Write(block.data(), got);
      left -= got;
    }
    temp->Close();
  } catch (const CFileException&) {
    copied = false;
  }
  temp.reset();
  const int32_t result = copied && object.LoadFile(path, error, progress) ? 1 : 0;
  KwDeleteFile(path, kKwDeleteOutright);
  return result;
}

int32_t CJShape::ReadFromProject(VltBase& object, CFile& file, int64_t size, int32_t* error, KwProgress* progress) {
  return ShapeReadThroughTempFile(object, file, size, u"cjs", error, progress);
}

bool CJShape::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  const uint64_t length = file.GetLength(), position = file.GetPosition();
  return ReadFromProject(*this, file, int64_t(length > position ? length - position : 0), error, progress) == 1;
}

bool CJShape::LoadFile(const KwString& path, int32_t* error, KwProgress*) {
  KwXmlReader reader;
  if (!reader.Create() || !reader.Open(path, -1)) return VltFail(error, kVltErrCannotOpen);
  m_labelStyles.clear();
  m_iconStyles.clear();
  m_lineStyles.clear();
  m_polyStyles.clear();
  // "<Folder/>" and its kin end where they stand instead of running into what follows.
  reader.SetEmptyElementEnds(true);
  for (;;) {
    const int32_t kind = reader.ReadToNextElement();
    if (kind < 0) break;
    if (kind == 1 && ReadKmlNode(reader) < 0) break;
  }
  SetModified(0);
  return true;
}

int32_t CJShape::ReadKmlNode(KwXmlReader& r) {
  if (!r.GetQualifiedNameUtf8()) return -1;
  if (Is(r, "Style")) return ReadKmlStyle(r);
  if (Is(r, "Folder")) return ReadKmlFolder(r);
  return 1;
}

int32_t CJShape::ReadKmlStyle(KwXmlReader& r) {
  KwString id;
  r.GetAttribute(u"id", id);
  return ReadPart(r, "Style", [&] {
    if (Is(r, "LabelStyle")) {
      LabelStyle s;
      ReadPart(r, "LabelStyle", [&] {
        if (Is(r, "color")) s.color = KwHexToInt(PlainText(r).c_str());
        else if (Is(r, "scale")) s.scale = KwWtof(PlainText(r));
      });
      m_labelStyles.emplace(id, s);
    } else if (Is(r, "IconStyle")) {
      IconStyle s;
      ReadPart(r, "IconStyle", [&] {
        if (Is(r, "href")) s.href = PlainText(r);
        else if (Is(r, "scale")) s.scale = KwWtof(PlainText(r));
      });
      m_iconStyles.emplace(id, s);
    } else if (Is(r, "LineStyle")) {
      LineStyle s;
      ReadPart(r, "LineStyle", [&] {
        if (Is(r, "color")) s.color = KwHexToInt(PlainText(r).c_str());
        else if (Is(r, "width")) s.width = KwWtof(PlainText(r));
      });
      m_lineStyles.emplace(id, s);
    } else if (Is(r, "PolyStyle")) {
      PolyStyle s;
      ReadPart(r, "PolyStyle", [&] {
        if (Is(r, "color")) s.color = KwHexToInt(PlainText(r).c_str());
        else if (Is(r, "fill")) s.fill = KwWtol(PlainText(r));
      });
      m_polyStyles.emplace(id, s);
    }
  });
}

int32_t CJShape::ReadKmlFolder(KwXmlReader& r) {
  return ReadPart(r, "Folder", [&] {
    // An element without plain text (empty, or CDATA) changes nothing.
    if (Is(r, "name")) {
      if (const KwString text = PlainText(r); !text.empty()) SetName(text.c_str());
    } else if (Is(r, "visibility")) {
      if (const KwString text = PlainText(r); !text.empty()) SetStatus(KwWtol(text));
    } else if (Is(r, "description")) {
      const KwString text = PlainText(r);
      if (text.empty()) return;
      KwString memo = GetMemo();
      if (!memo.empty()) memo += u"\r\n";
      SetMemo(memo + text);
    } else if (Is(r, "Placemark")) {
      ReadKmlPlacemark(r);
    }
  });
}

int32_t CJShape::ReadKmlPlacemark(KwXmlReader& r) {
  CJElm blank;
  KwString styleUrl;
  ExtendedData data;
  return ReadPart(r, "Placemark", [&] {
    if (Is(r, "name")) {
      blank.name = PlainText(r);
    } else if (Is(r, "description")) {
      blank.description = PlainText(r);
    } else if (Is(r, "visibility")) {
      blank.visible = KwWtol(PlainText(r));
    } else if (Is(r, "styleUrl")) {
      styleUrl = PlainText(r);
    } else if (Is(r, "ExtendedData")) {
      ReadKmlExtendedData(r, data);
    } else if (Is(r, "coordinates")) {
      std::vector<_FPOINT> points;
      KmlParseCoordinates(PlainText(r), points);
      if (points.empty() || styleUrl.empty()) return;
      const KwString id = styleUrl.substr(1);
      GetInt(data, u"valid", blank.visible);
      GetInt(data, u"cflag", blank.cflag);
      GetInt(data, u"cflag2", blank.cflag2);
      GetText(data, u"attrs", blank.attrs);
      std::unique_ptr<CJElm> made;
      if (auto icon = m_iconStyles.find(id); icon != m_iconStyles.end()) {
        auto p = std::make_unique<CJPoint>();
        p->icon = icon->second.href;
        p->scale = icon->second.scale;
        p->position = points.front();
        made = std::move(p);
      } else if (auto label = m_labelStyles.find(id); label != m_labelStyles.end()) {
        auto t = std::make_unique<CJText>();
        t->color = label->second.color;
        t->size = label->second.scale;
        t->position = points.front();
        GetColor(data, u"bkcolor", t->bkColor);
        GetInt(data, u"tflag", t->tflag);
        made = std::move(t);
      } else if (auto poly = m_polyStyles.find(id); poly != m_polyStyles.end()) {
        const auto line = m_lineStyles.find(id);
        auto fill = [&](auto& e) {
          e.fillColor = poly->second.color;
          GetInt(data, u"fillstyle", e.fillStyle);
          if (line != m_lineStyles.end()) {
            e.width = line->second.width;
            e.lineColor = line->second.color;
            GetInt(data, u"linestyle", e.lineStyle);
          }
          e.ring = points;
        };
        if (data.count(u"radius")) {
          auto c = std::make_unique<CJCircle>();
          GetDouble(data, u"radius", c->radius);
          GetPair(data, u"center", c->center.x, c->center.y);
          fill(*c);
          made = std::move(c);
        } else {
          auto g = std::make_unique<CJPolygon>();
          fill(*g);
          made = std::move(g);
        }
      } else if (auto line = m_lineStyles.find(id); line != m_lineStyles.end()) {
        auto l = std::make_unique<CJLine>();
        l->width = line->second.width;
        l->color = line->second.color;
        l->points = points;
        GetInt(data, u"linestyle", l->lineStyle);
        made = std::move(l);
      }
      if (!made) return;
      made->name = blank.name;
      made->description = blank.description;
      made->attrs = blank.attrs;
      made->visible = blank.visible;
      made->cflag = blank.cflag;
      made->cflag2 = blank.cflag2;
      AddElement(std::move(made));
    }
  });
}
