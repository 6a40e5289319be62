// The geocoding table's delimited text reader, with every header row choice that matters
// (none, the first line, a later line), and the CSV writer round trip: what was read, written
// and read again must give the same fields and cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/attrdb/AttrDbText.h"
#include "foundation/KwTempFile.h"
#include "fuzz/FuzzSupport.h"
#include "model/db/VltDb.h"

namespace {

std::unique_ptr<CFile> Copy(const uint8_t* data, size_t size) {
  auto file = std::make_unique<CMemFile>();
  if (size) file->Write(data, static_cast<uint32_t>(size));
  file->SeekToBegin();
  return file;
}

KwString Text(VltDb& db, int32_t field, int32_t record) {
  KwString t;
  db.GetValueText(field, record, t, 0x10000, true);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  for (int32_t header : {0, 1, 3}) {
    VltDb db;
    if (!ImportDelimitedText(db, Copy(data, size), header, nullptr)) continue;
    if (db.GetFieldCount() > kAttrTextMaxFields) std::abort();
    if (header != 1) continue;
    const KwString path = KwGetTempFolder() + u"roundtrip.csv";
    if (!ExportTableCsv(db, path)) std::abort();
    VltDb back;
    if (!ImportDelimitedFile(back, path, 1, nullptr)) std::abort();
    if (back.GetFieldCount() < db.GetFieldCount() || back.GetRecordCount() != db.GetRecordCount()) std::abort();
    for (int32_t f = 0; f < db.GetFieldCount(); ++f) {
      if (back.GetField(f)->Name != db.GetField(f)->Name) std::abort();
      for (int32_t r = 1; r <= db.GetRecordCount(); ++r)
        if (Text(back, f, r) != Text(db, f, r)) std::abort();
    }
  }
  return 0;
}
