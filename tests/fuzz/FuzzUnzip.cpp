// ZIP archives: the entry list, extraction of every entry (and of nested archives one
// level down) into the temporary folder, extraction to a path and to a memory file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwUnzip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  const KwString archive = env.WriteFile("input.zip", data, size);
  {
    KwUnzip zip;
    if (zip.Open(archive) > 0) {
      std::vector<KwString> names;
      zip.GetEntryNames(names);
      if (!names.empty()) zip.ExtractEntry(names.front(), env.Path("entry.out"));
      std::vector<KwString> paths;
      zip.ExtractToTemp(paths, 1);
    }
  }
  {
    KwUnzip zip;
    zip.ExtractToMemFile(archive);
  }
  return 0;
}
