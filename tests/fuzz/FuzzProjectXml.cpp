// The project XML reader over outside documents: the document is read into a new project
// (layers, tables, folder shapes, rendering parameters, display modes, palette, script),
// which is then written back in its XML form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzModelSupport.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/project/VltMgr.h"
#include "render/view/VltQShapeStartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ProjectEnv(VltQShapeStartup);
  std::vector<uint8_t> bytes(data, data + size);
  VltMgr project(1);
  {
    VltNotifyLevelScope quiet(0);
    VltBaseParser parser(1);
    parser.PushTarget(&project);
    parser.ParseBuffer(bytes.data(), bytes.size());
  }
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetFile(&out);
  project.WriteXmlElement(writer, 0, nullptr);
  return 0;
}
