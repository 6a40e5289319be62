// An embedded-table blob read back as a table: the payload is a whole binary table image.
#include "foundation/KwFile.h"
#include "model/db/VltBlob.h"
#include "model/db/VltDb.h"

std::unique_ptr<VltDb> VltBlob::ToDb(const VltBlob& blob) {
  uint32_t size = 0;
  const uint8_t* payload = blob.GetPayload(&size);
  if (!payload || size == 0) return nullptr;
  // The reader only reads: a fixed memory file over the blob's own bytes spares a copy.
  KwMemFile memory(const_cast<uint8_t*>(payload), size, 0, false);
  auto db = std::make_unique<VltDb>();
  int ok = 0;
  try {
    ok = db->ReadRaz(memory, nullptr, nullptr, 0);
  } catch (const CFileException&) {
    ok = 0;
  }
  return ok ? std::move(db) : nullptr;
}
