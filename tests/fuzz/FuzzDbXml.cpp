// The XML form of an attribute table (a ".ndvex" document) read into a table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "platform/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  static const bool started = (KwFoundationStartup(runtime), true);
  (void)started;
  std::vector<uint8_t> bytes(data, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  VltDb db;
  db.ReadXmlFileStream(file, static_cast<int64_t>(size), nullptr, nullptr);
  KwString text;
  for (int32_t f = 0; f < db.GetFieldCount() && f < 8; ++f)
    for (int32_t r = -2; r <= db.GetRecordCount() && r < 8; ++r) db.GetValueText(f, r, text, 256, false);
  return 0;
}
