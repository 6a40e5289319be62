// Generates the binary standard icon set from its sources:
//   trh_gen_icons <StandardIcons.vltpex> <resources/data/RenderParams-CPZ/TrHound2>
// The output replaces the old one only when whole.
#include <cstdio>

#include "foundation/KwStartup.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwReplaceFile.h"
#include "platform/Runtime.h"
#include "resources/icons/StandardIconsCompile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source.vltpex> <output>\n", argv[0]);
    return 2;
  }
  Runtime runtime;
  KwFoundationStartup(runtime);
  VltModelStartup(runtime);
  const std::vector<uint8_t> body = CompileStandardIconsBody(KwUtf8ToUtf16(argv[1]));
  if (body.empty()) {
    std::fprintf(stderr, "%s: cannot read the icon source %s\n", argv[0], argv[1]);
    return 1;
  }
  if (!KwReplaceFileContents(argv[2], std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
