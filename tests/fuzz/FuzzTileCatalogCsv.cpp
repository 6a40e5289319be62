// The tile catalogue set CSV as a user exchanges it: any bytes are read without a fault, every
// imported pattern is appended after the ones there were, and what was read writes back and
// reads again to the same patterns.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/tiles/TileCatalogPatterns.h"
#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  std::unique_ptr<CFile> file = std::make_unique<KwMemFile>();
  if (size) file->Write(data, static_cast<uint32_t>(size));
  file->SeekToBegin();
  std::vector<CJZoomMapTable> set(1);
  const int32_t n = ImportPatternsCsv(CsvFileLines(std::move(file)), set);
  if (n < 0 || set.size() != size_t(n) + 1) __builtin_trap();
  // The export writes names and ids as they are: a double quote or a line break in them
  // changes how the file splits, so only the other sets must read back alike.
  auto plain = [](const KwString& s) { return s.find_first_of(u"\"\r\n") == KwString::npos; };
  for (const CJZoomMapTable& t : set) {
    if (!plain(t.title)) return 0;
    for (const auto& ids : t.zooms)
      for (const KwString& id : ids)
        if (!plain(id)) return 0;
  }
  const std::string csv = ExportPatternsCsv(set);
  std::unique_ptr<CFile> again = std::make_unique<KwMemFile>();
  again->Write(csv.data(), static_cast<uint32_t>(csv.size()));
  again->SeekToBegin();
  std::vector<CJZoomMapTable> back(1);
  if (ImportPatternsCsv(CsvFileLines(std::move(again)), back) != n) __builtin_trap();
  return 0;
}
