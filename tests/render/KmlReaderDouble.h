#pragma once
// A stand-in for the KML reader in the link drawing tests. Its documents are lines of text:
//   link <minx> <miny> <maxx> <maxy> <lod pixels> <href>
//   overlay <minx> <miny> <maxx> <maxy> <x> <y> <w> <h> <href> <name>
//   feature
// A document with a "feature" line asks for its project when drawn (counted, nothing drawn).
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Runtime.h"
#include "render/background/tiles/CJKmlReaderPort.h"

namespace kml_test {

class ReaderDouble : public CJKmlReaderPort {
 public:
  struct Counters {
    int reads = 0;
    int projects = 0;  // features asked for, as drawn over the map
  };

  explicit ReaderDouble(std::shared_ptr<Counters> counters) : m_counters(std::move(counters)) {}

  std::unique_ptr<CJKmlDocument> Read(const KwString& path) override {
    std::ifstream in(KwUtf16ToUtf8(path), std::ios::binary);
    if (!in) return nullptr;
    ++m_counters->reads;
    auto doc = std::make_unique<Document>(m_counters);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "link") {
        CJKmlNestedLink l;
        std::string href;
        words >> l.region.minx >> l.region.miny >> l.region.maxx >> l.region.maxy >> l.lodMinPixels >> href;
        l.href = KwUtf8ToUtf16(href);
        doc->links.push_back(l);
      } else if (kind == "overlay") {
        CJKmlGroundOverlay o;
        std::string href, name;
        words >> o.box.minx >> o.box.miny >> o.box.maxx >> o.box.maxy >> o.x >> o.y >> o.w >> o.h >> href >> name;
        o.href = KwUtf8ToUtf16(href);
        o.name = KwUtf8ToUtf16(name);
        doc->overlays.push_back(o);
      } else if (kind == "feature") {
        doc->features = true;
      } else if (!kind.empty()) {
        return nullptr;  // not a document
      }
    }
    return doc;
  }

 private:
  class Document : public CJKmlDocument {
   public:
    explicit Document(std::shared_ptr<Counters> counters) : m_counters(std::move(counters)) {}
    std::unique_ptr<VltPaintProject> BuildProject(int32_t) override {
      if (features) ++m_counters->projects;
      return nullptr;
    }
    bool features = false;

   private:
    std::shared_ptr<Counters> m_counters;
  };

  std::shared_ptr<Counters> m_counters;
};

// Registers the double with the runtime; the counters it fills.
inline std::shared_ptr<ReaderDouble::Counters> InstallReader(Runtime& runtime) {
  auto counters = std::make_shared<ReaderDouble::Counters>();
  runtime.Add<CJKmlReaderPort>(std::make_unique<ReaderDouble>(counters));
  return counters;
}

}  // namespace kml_test
