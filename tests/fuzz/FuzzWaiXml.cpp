// The XML form of the wide-area raster set over outside documents: the document is read
// into a set, which is then written back in its XML form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzRasterSupport.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "raster/widearea/VltWai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  std::vector<uint8_t> bytes(data, data + size);
  VltWai set;
  VltBaseParser parser(1);
  parser.PushTarget(&set);
  parser.ParseBuffer(bytes.data(), bytes.size());
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetFile(&out);
  set.WriteXmlElement(writer, 0, nullptr);
  return 0;
}
