// The XML reader of display modes over outside documents: the document is read into a
// mode, which is then written back in its XML form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/render/VltDispMode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  std::vector<uint8_t> bytes(data, data + size);
  VltDispMode mode;
  VltBaseParser parser(1);
  parser.PushTarget(&mode);
  parser.ParseBuffer(bytes.data(), bytes.size());
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetFile(&out);
  mode.WriteXmlElement(writer, 0, nullptr);
  return 0;
}
