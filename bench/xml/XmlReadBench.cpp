// Reading a generated 100 MB GML-like file: the streaming pull reader, and the event
// parser in streaming mode dropping each record as it completes, each interleaved with
// libxml2's text reader (the same node work, and the bare loop of `xmllint --stream`). The file is made once
// per run in a private temporary folder and removed at exit; set TRH_BENCH_XML_FILE to
// keep it at a path of your choice (for comparing with other tools); an existing file of
// at least 100 MB there is read as it is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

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

bool ReadWithOurs(const GeneratedFile& file, int64_t& sink) {
  GmlReader reader;
  reader.Create();
  if (!reader.Open(KwUtf8ToUtf16(file.path.string())) || reader.Parse() != 1) return false;
  sink += reader.coordinates + reader.elements;
  return true;
}

// libxml2's own text reader doing the same node work as GmlReader.
bool ReadWithLibxml2(const GeneratedFile& file, int64_t& sink) {
  xmlTextReaderPtr reader = xmlReaderForFile(file.path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_COMPACT);
  if (!reader) return false;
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
  sink += coordinates + elements;
  return r == 0;
}

// The bare read loop of `xmllint --stream`: every node read, nothing looked at.
bool BareLibxml2Loop(const GeneratedFile& file, int64_t& sink) {
  xmlTextReaderPtr reader = xmlReaderForFile(file.path.c_str(), nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
  if (!reader) return false;
  int r;
  int64_t nodes = 0;
  while ((r = xmlTextReaderRead(reader)) == 1) ++nodes;
  xmlFreeTextReader(reader);
  sink += nodes;
  return r == 0;
}

void BM_KwXmlReaderVsLibxml2Reader(benchmark::State& state) {
  const GeneratedFile& file = File();
  int64_t sink = 0;
  bool ok = true;
  bench_peer::RunInterleaved(
      state, "KwXmlReader vs xmlTextReader", 5, [&] { ok &= ReadWithOurs(file, sink); },
      [&] { ok &= ReadWithLibxml2(file, sink); });
  if (!ok) state.SkipWithError("read failed");
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_KwXmlReaderVsLibxml2Reader)->Unit(benchmark::kMillisecond)->Iterations(1);

// Both bare: every node read and typed, nothing looked at. (The importer above adds its
// own work, name comparisons and a pass over every coordinate text, that this loop has not.)
void BM_KwXmlReaderVsBareLoop(benchmark::State& state) {
  const GeneratedFile& file = File();
  int64_t sink = 0;
  bool ok = true;
  bench_peer::RunInterleaved(
      state, "KwXmlReader bare vs xmllint --stream", 5,
      [&] {
        KwXmlReader reader;
        reader.Create();
        ok &= reader.Open(KwUtf8ToUtf16(file.path.string())) && reader.Parse() == 1;
        sink += reader.GetNodeCount();
      },
      [&] { ok &= BareLibxml2Loop(file, sink); });
  if (!ok) state.SkipWithError("read failed");
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_KwXmlReaderVsBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

// The event parser keeps memory flat by dropping every record once it is complete.
class DroppingParser : public KwXmlParserEx {
 public:
  int64_t records = 0;
  int OnElement(COXParserElement*, int depth) override {
    if (depth != 2) return 0;
    ++records;
    return 1;
  }
};

void BM_KwXmlParserExVsBareLoop(benchmark::State& state) {
  const GeneratedFile& file = File();
  int64_t sink = 0;
  bool ok = true;
  bench_peer::RunInterleaved(
      state, "KwXmlParserEx stream vs xmllint", 5,
      [&] {
        DroppingParser parser;
        ok &= parser.ParseFileStream(KwUtf8ToUtf16(file.path.string())) != 0;
        sink += parser.records;
      },
      [&] { ok &= BareLibxml2Loop(file, sink); });
  if (!ok) state.SkipWithError("parse failed");
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_KwXmlParserExVsBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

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
