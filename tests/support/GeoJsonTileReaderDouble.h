#pragma once
// A stand-in for the interchange importer's GeoJSON reader, installed as the vector-tile
// reader: it reads the features of a small GeoJSON text (Point, LineString and Polygon with
// holes; every property a text field of the item's table) into a layer in degrees. Enough
// for the tile loader's data-set rules; the real importer reads far more. `Feature` and
// `Collection` write such texts.
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/KwJson.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "online/tiles/CJVectorTile.h"
#include "platform/KwString.h"

namespace trh_test {

class GeoJsonTileReaderDouble : public CJVectorTileReader {
 public:
  bool ReadFile(const KwString& path, std::unique_ptr<VltLayer>& out) override {
    ++reads;
    std::ifstream in(KwUtf16ToUtf8(path), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Read(text, out);
  }

  // The layer of a GeoJSON text; false (with what was read so far in `out`) when the text is
  // not a feature collection or a feature is broken.
  static bool Read(const std::string& text, std::unique_ptr<VltLayer>& out) {
    out = std::make_unique<VltLayer>();
    out->SetCoordType(CoordInfoData::kTypeDegrees);
    for (int32_t kind = 1; kind <= 5; ++kind)
      if (!out->GetDb(kind)) out->SetDb(kind, new VltDb(), 0);
    KwJsonValue root;
    if (!KwJsonParse(text, root) || !root.is_object()) return false;
    const auto features = root.find("features");
    if (features == root.end() || !features->is_array()) return false;
    for (const KwJsonValue& f : *features)
      if (!ReadFeature(*out, f)) return false;
    return true;
  }

  int reads = 0;

 private:
  static bool Point(const KwJsonValue& v, _FPOINT& p) {
    if (!v.is_array() || v.size() < 2 || !KwJsonIsNumber(v[0]) || !KwJsonIsNumber(v[1])) return false;
    p = {KwJsonNumber(v[0]), KwJsonNumber(v[1]), 0};
    return true;
  }
  static bool Line(const KwJsonValue& v, std::vector<_FPOINT>& line) {
    if (!v.is_array() || v.size() < 2) return false;
    for (const KwJsonValue& c : v) {
      _FPOINT p;
      if (!Point(c, p)) return false;
      line.push_back(p);
    }
    return true;
  }
  static void Properties(VltLayer& layer, int32_t kind, int32_t record, const KwJsonValue& feature) {
    const auto props = feature.find("properties");
    if (props == feature.end() || !props->is_object()) return;
    VltDb& db = *layer.GetDb(kind);
    for (auto it = props->begin(); it != props->end(); ++it) {
      const KwString key = KwUtf8ToUtf16(it.key());
      int32_t field = db.FindField(key.c_str());
      if (field < 0) {
        field = db.GetFieldCount();
        if (!db.AddFieldNamed(kVltTypeString, key.c_str(), 0, 16)) continue;
      }
      db.SetValueText(field, record, KwJsonScalarText(it.value()).c_str(), 0);
    }
  }
  static bool ReadFeature(VltLayer& layer, const KwJsonValue& f) {
    if (!f.is_object()) return false;
    const auto g = f.find("geometry");
    if (g == f.end() || !g->is_object() || g->find("type") == g->end() || g->find("coordinates") == g->end())
      return false;
    const std::string type = KwUtf16ToUtf8(KwJsonString((*g)["type"]));
    const KwJsonValue& c = (*g)["coordinates"];
    if (type == "Point") {
      _FPOINT p;
      if (!Point(c, p)) return false;
      const int32_t id = layer.AddPnt(1, &p, -999);
      if (id > 0) Properties(layer, kVltKindPnt, id, f);
      return id > 0;
    }
    if (type == "LineString") {
      std::vector<_FPOINT> line;
      if (!Line(c, line)) return false;
      const int32_t id = layer.AddArc(line.data(), int32_t(line.size()), -999);
      if (id > 0) Properties(layer, kVltKindArc, id, f);
      return id > 0;
    }
    if (type == "Polygon") {
      if (!c.is_array() || c.empty()) return false;
      int32_t outer = 0;
      for (const KwJsonValue& ringValue : c) {
        std::vector<_FPOINT> ring;
        if (!Line(ringValue, ring) || ring.size() < 4) return false;
        int32_t arc = layer.AddArc(ring.data(), int32_t(ring.size()), -999);
        if (arc <= 0) return false;
        const int32_t pol = layer.AddPol(&arc, 1, -999, outer);
        if (pol <= 0) return false;
        if (!outer) {
          outer = pol;
          Properties(layer, kVltKindPol, pol, f);
        }
      }
      return true;
    }
    return false;
  }
};

// A feature's GeoJSON text: geometry type, coordinates as JSON, properties as key/value
// texts (values written as JSON strings).
inline std::string Feature(const std::string& type, const std::string& coordinates,
                           std::initializer_list<std::pair<std::string, std::string>> properties) {
  std::string props;
  for (const auto& [k, v] : properties) {
    if (!props.empty()) props += ",";
    props += "\"" + k + "\":\"" + v + "\"";
  }
  return "{\"type\":\"Feature\",\"geometry\":{\"type\":\"" + type + "\",\"coordinates\":" + coordinates +
         "},\"properties\":{" + props + "}}";
}
inline std::string Collection(const std::vector<std::string>& features) {
  std::string body;
  for (const std::string& f : features) body += (body.empty() ? "" : ",") + f;
  return "{\"type\":\"FeatureCollection\",\"features\":[" + body + "]}";
}

}  // namespace trh_test
