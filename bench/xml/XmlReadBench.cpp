// Reading a generated 100 MB GML-like file: the streaming pull reader, and the event
// parser in streaming mode dropping each record as it completes. The file is made once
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

#include "xml/KwXmlParser.h"
#include "xml/KwXmlReader.h"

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

void BM_KwXmlReaderGml(benchmark::State& state) {
  const GeneratedFile& file = File();
  for (auto _ : state) {
    GmlReader reader;
    reader.Create();
    if (!reader.Open(KwUtf8ToUtf16(file.path.string())) || reader.Parse() != 1) {
      state.SkipWithError("read failed");
      return;
    }
    benchmark::DoNotOptimize(reader.coordinates);
    state.counters["elements"] = static_cast<double>(reader.elements);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_KwXmlReaderGml)->Unit(benchmark::kMillisecond)->Iterations(3);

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

void BM_KwXmlParserExStream(benchmark::State& state) {
  const GeneratedFile& file = File();
  for (auto _ : state) {
    DroppingParser parser;
    if (!parser.ParseFileStream(KwUtf8ToUtf16(file.path.string()))) {
      state.SkipWithError("parse failed");
      return;
    }
    benchmark::DoNotOptimize(parser.records);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_KwXmlParserExStream)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
