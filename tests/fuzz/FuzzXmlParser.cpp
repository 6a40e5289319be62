// The tolerant XML event parser: a whole buffer, and the same bytes streamed from a file
// in decoded chunks, with a hook that drops finished children as streaming readers do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "xml/KwXmlParser.h"

namespace {

class DroppingParser : public KwXmlParserEx {
 public:
  int OnElement(COXParserElement*, int depth) override { return depth > 1 ? 1 : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  {
    std::vector<uint8_t> bytes(data, data + size);
    KwXmlParserEx parser;
    parser.ParseBuffer(bytes.data(), bytes.size());
  }
  {
    const KwString path = env.WriteFile("input.xml", data, size);
    DroppingParser parser;
    parser.ParseFileStream(path);
  }
  return 0;
}
