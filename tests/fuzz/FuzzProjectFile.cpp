// The binary project reader over outside bytes: a whole project read with every section,
// then written back and read once more, so the writer sees whatever the reader kept.
#include <cstddef>
#include <cstdint>

#include "foundation/KwFile.h"
#include "fuzz/FuzzModelSupport.h"
#include "model/project/VltMgr.h"
#include "render/view/VltQShapeStartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ProjectEnv(VltQShapeStartup);
  trh_fuzz::InputFile input(data, size);
  VltMgr project(1);
  int32_t error = 0;
  if (!project.ReadBody(*input.get(), &error, nullptr)) return 0;
  CMemFile out;
  if (!project.WriteBody(out, &error, nullptr)) return 0;
  out.SeekToBegin();
  VltMgr again(1);
  again.ReadBody(out, &error, nullptr);
  return 0;
}
