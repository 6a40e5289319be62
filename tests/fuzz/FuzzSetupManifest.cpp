// The install manifest: any text gives either nothing or entries that stay inside the install
// folder, each once, and that read back the same after writing.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "app/shell/AppSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = AppReadManifest(text);
  if (!entries) return 0;
  std::set<std::string> seen;
  for (const std::string& e : *entries) {
    if (e.empty() || e.front() == '/' || e.back() == '/') __builtin_trap();
    size_t start = 0;
    while (start <= e.size()) {
      const size_t end = std::min(e.find('/', start), e.size());
      const std::string_view part = std::string_view(e).substr(start, end - start);
      if (part.empty() || part == "." || part == "..") __builtin_trap();
      start = end + 1;
    }
    if (!seen.insert(e).second) __builtin_trap();
  }
  if (AppReadManifest(AppWriteManifest(*entries)) != entries) __builtin_trap();
  return 0;
}
