// Generates the built-in display modes into a folder:
//   trh_gen_dispmodes <resources/data/VLTDISPMODE>
// Each file replaces the old one only when whole.
#include <cstdio>
#include <string>

#include "foundation/KwStartup.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwReplaceFile.h"
#include "platform/Runtime.h"
#include "resources/dispmode/DispModeTemplates.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  for (const DispModeTemplate& t : BuildDispModeTemplates()) {
    const std::string path = std::string(argv[1]) + "/" + t.resourceName;
    if (t.body.empty() ||
        !KwReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(t.body.data()), t.body.size()))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  return 0;
}
