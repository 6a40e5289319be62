// The older attribute-table bodies from outside: the reader chain from the v6 body down to
// the oldest, the oldest reader on its own, and the text forms of whatever cells came in
// (the widened compound cells among them).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "platform/Runtime.h"

namespace {

void Touch(VltDb& db) {
  KwString text;
  for (int32_t f = 0; f < db.GetFieldCount() && f < 8; ++f)
    for (int32_t r = -2; r <= db.GetRecordCount() && r < 8; ++r) db.GetValueText(f, r, text, 256, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  static const bool started = (KwFoundationStartup(runtime), true);
  (void)started;
  std::vector<uint8_t> bytes(data, data + size);
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltDb db;
    int32_t error = 0;
    db.ReadRazV6(file, &error, nullptr, 255);
    Touch(db);
  }
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltDb db;
    db.ReadRazOldest(file, nullptr, nullptr);
    Touch(db);
  }
  return 0;
}
