// The binary body of an attribute table as it comes from a ".raz" file or from inside a
// layer or project file: the whole read, the information-only read, and streamed mode
// with a few records loaded on demand.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltDb db;
    db.ReadRaz(file, nullptr, nullptr, -1);
    KwString text;
    for (int32_t f = 0; f < db.GetFieldCount() && f < 8; ++f)
      for (int32_t r = -2; r <= db.GetRecordCount() && r < 8; ++r) db.GetValueText(f, r, text, 256, false);
  }
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltDb db;
    db.ReadBodyInfo(file, nullptr);
  }
  // Streamed mode reads from a file of its own.
  static const std::string path = "/tmp/FuzzDbFile-" + std::to_string(getpid()) + ".raz";
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    VltDb db;
    if (written && db.OpenStreamed(KwUtf8ToUtf16(path), nullptr)) {
      for (int32_t r : {1, 2, 0, db.GetRecordCount(), 1}) db.LoadStreamRecord(r);
      KwString text;
      for (int32_t f = 0; f < db.GetFieldCount() && f < 8; ++f) db.GetValueText(f, 1, text, 256, false);
    }
  }
  return 0;
}
