// The layer's XML form from outside text: parsed into a layer, then written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/KwFile.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/layer/VltLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  std::vector<uint8_t> bytes(data, data + size);
  VltLayer layer;
  {
    VltBaseParser parser(1);
    parser.PushTarget(&layer);
    parser.ParseBuffer(bytes.data(), bytes.size());
  }
  layer.XmlEndObject(nullptr);
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetFile(&out);
  layer.WriteXmlElement(writer, 0, nullptr);
  return 0;
}
