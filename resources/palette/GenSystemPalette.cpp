// Generates the binary system palette from its source:
//   trh_gen_palette <SystemPalette.vltpex> <resources/data/RenderParams-CPZ/SystemPalette>
// The output replaces the old one only when whole.
#include <cstdio>

#include "foundation/KwStartup.h"
#include "platform/KwReplaceFile.h"
#include "platform/Runtime.h"
#include "resources/palette/SystemPaletteCompile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source.vltpex> <output>\n", argv[0]);
    return 2;
  }
  Runtime runtime;
  KwFoundationStartup(runtime);
  const std::vector<uint8_t> body = CompileSystemPalette(KwUtf8ToUtf16(argv[1]));
  if (body.empty()) {
    std::fprintf(stderr, "%s: cannot read the palette source %s\n", argv[0], argv[1]);
    return 1;
  }
  if (!KwReplaceFileContents(argv[2], std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
