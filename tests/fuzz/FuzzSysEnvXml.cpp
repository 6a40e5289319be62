// The <SystemEnvParams> reader over outside documents: the document's root element is
// read into a fresh environment, which is then written out again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/project/VltSysEnv.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  std::vector<uint8_t> bytes(data, data + size);
  KwXmlParser parser;
  if (!parser.ParseBuffer(bytes.data(), bytes.size()) || !parser.Root()) return 0;
  const COXParserElement* root = nullptr;
  for (size_t i = 0; i < parser.Root()->NumObjects() && !root; ++i)
    if (parser.Root()->GetObject(i)->GetType() == kOxElement)
      root = static_cast<const COXParserElement*>(parser.Root()->GetObject(i));
  VltSysEnv env;
  if (!env.ReadXml(root)) return 0;
  KwMemFile out;
  KwXmlWrite writer;
  writer.SetFile(&out);
  writer.SetEncoding(2);
  env.WriteXml(writer, 0);
  return 0;
}
