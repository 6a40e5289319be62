// Generates the built-in system project:
//   trh_gen_sysproject <resources/data/VltMgr-CPZ/TRHOUND_VLT>
// The file is replaced only when whole.
#include <cstdio>
#include <string>

#include "foundation/KwStartup.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwReplaceFile.h"
#include "platform/Runtime.h"
#include "resources/TrhResources.h"
#include "resources/sysproject/SystemProjectTemplate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  Runtime runtime;
  KwFoundationStartup(runtime, {}, &TrhBuiltInResources());
  VltModelStartup(runtime);
  const std::vector<uint8_t> body = BuildSystemProjectBody();
  if (body.empty() ||
      !KwReplaceFileContents(argv[1], std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
