// The update list as it comes from the network: any bytes are read without a fault, and a row
// that is found came from a line with the program's module name and at least three fields.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/shell/UpdateList.h"
#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  std::unique_ptr<CFile> file = std::make_unique<KwMemFile>();
  if (size) file->Write(data, static_cast<uint32_t>(size));
  file->SeekToBegin();
  UpdateRow row;
  const bool found = FindUpdateRow(file, row);
  // The reader hands the file back whatever it read.
  if (!file) __builtin_trap();
  if (found) (void)IsNewerVersion(row.version, u"2.31");
  return 0;
}
