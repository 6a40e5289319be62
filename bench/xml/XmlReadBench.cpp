// Reading a generated 100 MB GML-like file: the streaming pull reader, interleaved with
// libxml2's text reader (the same node work, and the bare loop of `xmllint --stream`), and
// the event parser in streaming mode handing over each record as it completes, interleaved
// with libxml2's SAX2 parser building the same record (names, attributes and texts, kept
// in UTF-8 as libxml2 gives them) and dropping it. Each side sums what it read (elements,
// nodes, coordinates, record contents) and the check wants the sums equal. The file is
// made once per run in a private temporary folder and removed at exit; set
// TRH_BENCH_XML_FILE to keep it at a path of your choice (for comparing with other tools);
// an existing file of at least 100 MB there is read as it is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include "bench/PeerTiming.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlReader.h"
#include "xml/XmlStreamCompare.h"

namespace {

constexpr uint64_t kTargetBytes = 100ull << 20;

struct GeneratedFile {
  std::filesystem::path path;
  bool remove = false;
  uint64_t size = 0;

  GeneratedFile() {
    if (const char* keep = std::getenv("TRH_BENCH_XML_FILE")) {
      path = keep;
      std::error_code ec;
      if (std::filesystem::file_size(path, ec) >= kTargetBytes && !ec) {  // made by an earlier run
        size = std::filesystem::file_size(path);
        return;
      }
    } else {
      char folder[] = "/tmp/trh-bench-XXXXXX";
      if (!mkdtemp(folder)) std::abort();
      path = std::filesystem::path(folder) / "features.gml";
      remove = true;
    }
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ksj:Dataset xmlns:ksj=\"http://nlftp.mlit.go.jp/ksj/schemas/ksj-app\" "
           "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "gml:id=\"Dataset1\">\n";
    std::string record;
    uint64_t written = 0;
    for (int i = 0; written < kTargetBytes; ++i) {
      record.clear();
      record += "  <gml:Curve gml:id=\"cv" + std::to_string(i) +
                "\" srsName=\"fguuid:jgd2011.bl\">\n    <gml:segments><gml:LineStringSegment><gml:posList>";
      for (int k = 0; k < 20; ++k) {
        char pos[48];
        std::snprintf(pos, sizeof pos, "%.8f %.8f ", 35.0 + (i % 1000) * 1e-4 + k * 1e-6,
                      139.0 + (i % 777) * 1e-4 + k * 1e-6);
        record += pos;
      }
      record += "</gml:posList></gml:LineStringSegment></gml:segments>\n  </gml:Curve>\n"
                "  <ksj:River gml:id=\"rv" + std::to_string(i) + "\">\n    <ksj:location xlink:href=\"#cv" +
                std::to_string(i) + "\"/>\n    <ksj:riverName>多摩川" + std::to_string(i % 50) +
                "</ksj:riverName>\n    <ksj:code>8303" + std::to_string(i % 10) + "</ksj:code>\n  </ksj:River>\n";
      out << record;
      written += record.size();
    }
    out << "</ksj:Dataset>\n";
    out.close();
    size = std::filesystem::file_size(path);
  }
  ~GeneratedFile() {
    if (!remove) return;
    std::error_code ec;
    std::filesystem::remove_all(path.parent_path(), ec);
  }
};

const GeneratedFile& File() {
  static GeneratedFile file;
  return file;
}

// A typical importer: looks at each element and reads the coordinates and names.
class GmlReader : public KwXmlReader {
 public:
  int64_t elements = 0;
  int64_t coordinates = 0;

 protected:
  int32_t OnElement() override {
    ++elements;
    const char* name = GetLocalNameUtf8();
    if (std::strcmp(name, "posList") == 0) {
      if (ReadNode() == kXmlReaderOk && GetNodeType() == kXmlNodeText)
        for (const char* p = GetValueUtf8(); *p; ++p) coordinates += *p == ' ';
    } else if (std::strcmp(name, "riverName") == 0) {
      KwString text;
      ReadText(text);
    }
    return 0;
  }
};

// What a reader found: elements and coordinates (or nodes), -1 when it failed.
struct Found {
  int64_t elements = -1, count = -1;
  bool operator==(const Found&) const = default;
  std::string Text() const { return std::to_string(elements) + " / " + std::to_string(count); }
};

bench_peer::Check SameFound(const char* what, const Found& ours, const Found& peer) {
  const std::string text = std::string(what) + ": ours " + ours.Text() + ", libxml2 " + peer.Text();
  return ours == peer && ours.elements > 0 ? bench_peer::Passed(text) : bench_peer::Failed(text);
}

Found ReadWithOurs(const GeneratedFile& file) {
  GmlReader reader;
  reader.Create();
  if (!reader.Open(KwUtf8ToUtf16(file.path.string())) || reader.Parse() != 1) return {};
  return {reader.elements, reader.coordinates};
}

// libxml2's own text reader doing the same node work as GmlReader.
Found ReadWithLibxml2(const GeneratedFile& file) {
  xmlTextReaderPtr reader = xmlReaderForFile(file.path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_COMPACT);
  if (!reader) return {};
  int64_t elements = 0, coordinates = 0;
  int r;
  while ((r = xmlTextReaderRead(reader)) == 1) {
    if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
    ++elements;
    const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    if (std::strcmp(name, "posList") == 0) {
      if (xmlTextReaderRead(reader) == 1 && xmlTextReaderNodeType(reader) == XML_READER_TYPE_TEXT)
        for (const char* p = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)); *p; ++p)
          coordinates += *p == ' ';
    } else if (std::strcmp(name, "riverName") == 0) {
      if (xmlTextReaderRead(reader) == 1 && xmlTextReaderNodeType(reader) == XML_READER_TYPE_TEXT) {
        KwString text = KwUtf8ToUtf16(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
        benchmark::DoNotOptimize(text);
      }
    }
  }
  xmlFreeTextReader(reader);
  if (r != 0) return {};
  return {elements, coordinates};
}

// The bare read loop of `xmllint --stream`: every node read, nothing looked at but the
// element count.
Found BareLibxml2Loop(const GeneratedFile& file) {
  xmlTextReaderPtr reader = xmlReaderForFile(file.path.c_str(), nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
  if (!reader) return {};
  int r;
  int64_t nodes = 0, elements = 0;
  while ((r = xmlTextReaderRead(reader)) == 1) {
    ++nodes;
    elements += xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT;
  }
  xmlFreeTextReader(reader);
  if (r != 0) return {};
  return {elements, nodes};
}

void BM_KwXmlReaderVsLibxml2Reader(benchmark::State& state) {
  const GeneratedFile& file = File();
  Found ours, peer;
  bench_peer::RunInterleaved(
      state, "KwXmlReader vs xmlTextReader", 5, [&] { ours = ReadWithOurs(file); },
      [&] { peer = ReadWithLibxml2(file); }, [&] { return SameFound("elements / coordinates", ours, peer); });
}
BENCHMARK(BM_KwXmlReaderVsLibxml2Reader)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both bare: every node read and typed, nothing looked at. (The importer above adds its
// own work, name comparisons and a pass over every coordinate text, that this loop has not.)
// Counts the elements and every node, as the bare loop does.
class CountingReader : public KwXmlReader {
 public:
  int64_t elements = 0;

 protected:
  int32_t OnElement() override {
    ++elements;
    return 0;
  }
};

void BM_KwXmlReaderVsBareLoop(benchmark::State& state) {
  const GeneratedFile& file = File();
  Found ours, peer;
  bench_peer::RunInterleaved(
      state, "KwXmlReader bare vs xmllint --stream", 5,
      [&] {
        CountingReader reader;
        reader.Create();
        ours = reader.Open(KwUtf8ToUtf16(file.path.string())) && reader.Parse() == 1
                   ? Found{reader.elements, int64_t(reader.GetNodeCount())}
                   : Found{};
      },
      [&] { peer = BareLibxml2Loop(file); },
      [&] {
        // Ours counts the XML declaration and the line break after the document element as
        // nodes too, which the text reader passes over: only the elements must agree.
        const std::string text = "elements: ours " + std::to_string(ours.elements) + ", libxml2 " +
                                 std::to_string(peer.elements) + " (nodes " + std::to_string(ours.count) + " / " +
                                 std::to_string(peer.count) + ")";
        return ours.elements == peer.elements && ours.elements > 0 ? bench_peer::Passed(text)
                                                                   : bench_peer::Failed(text);
      });
}
BENCHMARK(BM_KwXmlReaderVsBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a record holds, summed over the records: elements, attributes and characters of
// names, attribute values and texts (code points; every one here is in the BMP, one UTF-16
// unit or one UTF-8 lead byte). Texts of white space alone are not content.
struct RecordSums {
  int64_t records = 0, elements = 0, attributes = 0, characters = 0;
  bool operator==(const RecordSums&) const = default;
  std::string Text() const {
    return std::to_string(records) + " / " + std::to_string(elements) + " / " + std::to_string(attributes) + " / " +
           std::to_string(characters);
  }
};

// The event parser keeps memory flat by dropping every record once it is complete.
class DroppingParser : public KwXmlParserEx {
 public:
  RecordSums sums;
  int OnElement(COXParserElement* record, int depth) override {
    if (depth != 2) return 0;
    ++sums.records;
    Add(*record);
    return 1;
  }

 private:
  void Add(const COXParserElement& e) {
    ++sums.elements;
    sums.characters += int64_t(e.GetName().size());
    for (size_t i = 0; i < e.NumAttributes(); ++i) {
      const COXAttribute* a = e.GetAttribute(i);
      ++sums.attributes;
      sums.characters += int64_t(a->GetName().size() + a->GetText().size());
    }
    for (size_t i = 0; i < e.NumObjects(); ++i) {
      const COXParserObject* o = e.GetObject(i);
      if (o->GetType() == kOxElement) Add(*static_cast<const COXParserElement*>(o));
      else if (o->GetType() == kOxText) sums.characters += int64_t(o->GetText().size());
    }
  }
};

// libxml2's SAX2 parser building each record as a small tree of its own (qualified names,
// attributes and texts in UTF-8) and dropping it once complete, as a streaming importer
// written on SAX2 would.
class Sax2Records {
 public:
  RecordSums sums;

  bool Parse(const std::string& path) {
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &Sax2Records::Start;
    handler.endElementNs = &Sax2Records::End;
    handler.characters = &Sax2Records::Characters;
    handler.ignorableWhitespace = &Sax2Records::Characters;
    // libxml2 pulls the file through read callbacks, as it reads a file it opens itself
    // (past the entity loader our pull reader installs, which refuses every file).
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    auto read = [](void* f, char* buffer, int length) { return int(std::fread(buffer, 1, size_t(length), static_cast<FILE*>(f))); };
    auto close = [](void* f) { return std::fclose(static_cast<FILE*>(f)); };
    // The parser closes the file through `close`, also when it cannot be made.
    xmlParserCtxtPtr parser = xmlCreateIOParserCtxt(&handler, this, read, close, file, XML_CHAR_ENCODING_NONE);
    if (!parser) return false;
    const bool ok = xmlParseDocument(parser) == 0 && parser->wellFormed;
    xmlFreeParserCtxt(parser);
    return ok && m_depth == 0;
  }

 private:
  struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // of the text run being read
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<Element>> children;
  };

  static std::string Qualified(const xmlChar* prefix, const xmlChar* local) {
    std::string name;
    if (prefix) (name = reinterpret_cast<const char*>(prefix)) += ':';
    return name += reinterpret_cast<const char*>(local);
  }

  static void Start(void* self, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int nNamespaces,
                    const xmlChar** namespaces, int nAttributes, int, const xmlChar** attributes) {
    auto& r = *static_cast<Sax2Records*>(self);
    ++r.m_depth;
    if (r.m_depth < 2) return;  // the document element is not a record
    auto e = std::make_unique<Element>();
    e->name = Qualified(prefix, localname);
    for (int i = 0; i < nNamespaces; ++i)
      e->attributes.emplace_back(namespaces[2 * i] ? "xmlns:" + std::string(reinterpret_cast<const char*>(namespaces[2 * i])) : "xmlns",
                                 reinterpret_cast<const char*>(namespaces[2 * i + 1]));
    for (int i = 0; i < nAttributes; ++i) {
      const xmlChar** a = attributes + 5 * i;  // local name, prefix, URI, value, end
      e->attributes.emplace_back(Qualified(a[1], a[0]),
                                 std::string(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4])));
    }
    if (!r.m_open.empty()) r.CloseText(*r.m_open.back());
    Element* raw = e.get();
    if (r.m_open.empty()) r.m_record = std::move(e);
    else r.m_open.back()->children.push_back(std::move(e));
    r.m_open.push_back(raw);
  }

  static void End(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto& r = *static_cast<Sax2Records*>(self);
    if (r.m_depth-- < 2) return;
    r.CloseText(*r.m_open.back());
    r.m_open.pop_back();
    if (!r.m_open.empty()) {
      r.CloseText(*r.m_open.back());
      return;
    }
    ++r.sums.records;
    r.Add(*r.m_record);
    r.m_record.reset();
  }

  static void Characters(void* self, const xmlChar* text, int length) {
    auto& r = *static_cast<Sax2Records*>(self);
    if (!r.m_open.empty()) r.m_open.back()->text.append(reinterpret_cast<const char*>(text), size_t(length));
  }

  // A text run ends at a tag; white space alone is dropped.
  static void CloseText(Element& e) {
    if (e.text.find_first_not_of(" \t\r\n") != std::string::npos) e.texts.push_back(std::move(e.text));
    e.text.clear();
  }

  static int64_t CodePoints(const std::string& s) {
    int64_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }

  void Add(const Element& e) {
    ++sums.elements;
    sums.characters += CodePoints(e.name);
    for (const auto& [name, value] : e.attributes) {
      ++sums.attributes;
      sums.characters += CodePoints(name) + CodePoints(value);
    }
    for (const std::string& t : e.texts) sums.characters += CodePoints(t);
    for (const auto& c : e.children) Add(*c);
  }

  int m_depth = 0;
  std::unique_ptr<Element> m_record;
  std::vector<Element*> m_open;
};

void BM_KwXmlParserExVsSax2(benchmark::State& state) {
  const GeneratedFile& file = File();
  RecordSums ours, peer;
  bool oursOk = false, peerOk = false;
  bench_peer::RunInterleaved(
      state, "KwXmlParserEx stream vs SAX2", 5,
      [&] {
        DroppingParser parser;
        oursOk = parser.ParseFileStream(KwUtf8ToUtf16(file.path.string())) != 0;
        ours = parser.sums;
      },
      [&] {
        Sax2Records records;
        peerOk = records.Parse(file.path.string());
        peer = records.sums;
      },
      [&] {
        const std::string text =
            "records / elements / attributes / characters: ours " + ours.Text() + ", SAX2 " + peer.Text();
        return oursOk && peerOk && ours == peer && ours.records > 0 ? bench_peer::Passed(text)
                                                                    : bench_peer::Failed(text);
      });
}
BENCHMARK(BM_KwXmlParserExVsSax2)->Unit(benchmark::kMillisecond)->Iterations(1);

// Not a timing: both readers checked node by node against libxml2 on the whole file.
void BM_ReadersAgreeWithLibxml2(benchmark::State& state) {
  const GeneratedFile& file = File();
  for (auto _ : state) {
    xml_test::StreamComparison pull, events;
    xml_test::ComparePullReader(file.path.string(), pull);
    xml_test::CompareEventParser(file.path.string(), events);
    std::printf("pull reader: %lld nodes, %s; event parser: %lld records, %s\n", static_cast<long long>(pull.nodes),
                pull.firstDifference.empty() ? "all agree" : pull.firstDifference.substr(0, 300).c_str(),
                static_cast<long long>(events.records),
                events.firstDifference.empty() ? "all agree" : events.firstDifference.substr(0, 300).c_str());
    if (!pull.firstDifference.empty() || !events.firstDifference.empty()) state.SkipWithError("readers disagree");
  }
}
BENCHMARK(BM_ReadersAgreeWithLibxml2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
