// The XML reader of rendering parameters over outside documents: the document is read into
// a set, which is then written back in its XML form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/render/RenderParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  std::vector<uint8_t> bytes(data, data + size);
  RenderParams set;
  VltBaseParser parser(1);
  parser.PushTarget(&set);
  parser.ParseBuffer(bytes.data(), bytes.size());
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetFile(&out);
  set.WriteXmlElement(writer, 0, nullptr);
  std::vector<int> entries, heights;
  int subColumns = 0, rows = 0;
  set.LayoutPaletteWindow(entries, subColumns, rows, heights, 0);
  return 0;
}
