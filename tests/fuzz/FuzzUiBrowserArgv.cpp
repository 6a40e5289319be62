// The browser command line of a desktop entry (outside text): any line splits into an
// argument vector that ends with the target as one argument, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/KwString.h"
#include "ui/html/CPPHtmlDrawer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const KwString line = KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<KwString> argv = CPPHtmlDrawer::BrowserArgv(line, u"https://t/");
  if (argv.empty() || argv.back() != u"https://t/") __builtin_trap();
  return 0;
}
