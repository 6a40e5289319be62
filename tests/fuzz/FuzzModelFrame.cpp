// The container frame of binary model files from outside: the information block in both
// forms, the frame reader's fallback, the legacy header check, and the sections an object
// header points at (fixed, text, object and key/value sections), with entries taken from
// the input so that offsets, counts and sizes are as hostile as the bytes make them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltKeyList.h"
#include "model/base/VltSection.h"
#include "platform/Runtime.h"

namespace {

// A record that reads what its section holds, never more than the section's size.
class BoundedRecord : public VltSectionRecord {
 public:
  int ReadBlock(CFile& file, int64_t size) override {
    if (size <= 0 || size > 4096) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    return VltReadExact(file, bytes.data(), bytes.size()) ? 1 : 0;
  }
  int WriteBlock(CFile&) override { return 1; }
};

_FILEPTR EntryAt(const std::vector<uint8_t>& bytes, size_t at) {
  _FILEPTR e;
  if (at + _FILEPTR::kSize > bytes.size()) return e;
  KwBinaryReader in(std::span<const uint8_t>(bytes.data() + at, _FILEPTR::kSize));
  e.Read(in);
  return e;
}

_FILEPTR_S EntrySAt(const std::vector<uint8_t>& bytes, size_t at) {
  _FILEPTR_S e;
  if (at + _FILEPTR_S::kSize > bytes.size()) return e;
  KwBinaryReader in(std::span<const uint8_t>(bytes.data() + at, _FILEPTR_S::kSize));
  e.Read(in);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);

  VltInfoBlock block;
  int32_t error = 0;
  block.Read(&file, &error);
  file.Seek(0, CFile::begin);
  VltInfoBlockV6 older;
  older.Read(&file, &error);
  file.Seek(0, CFile::begin);
  const uint32_t kind = size > 4 ? bytes[4] : VltInfoBlock::kKindLayer;
  VltInfoBlock any;
  const int form = VltReadInfoBlockAny(file, kind, any, &error);

  // Behind the block: an object header whose first entries the input chooses.
  const size_t header = form == kVltFrameNone ? 0 : size_t(file.GetPosition());
  const _FILEPTR e0 = EntryAt(bytes, header);
  const _FILEPTR e1 = EntryAt(bytes, header + 24);
  const _FILEPTR e2 = EntryAt(bytes, header + 48);
  const _FILEPTR_S s0 = EntrySAt(bytes, header + 72);
  uint8_t fixed[64];
  ReadSection(file, e0, fixed, 4, 16, 0, kVltSectionScrambled);
  ReadSectionV6(file, s0, fixed, 8, 8, 0, 0);
  KwString text;
  ReadSectionString(file, e1, text, 0, kVltSectionScrambled);
  ReadSectionStringV6Key7(file, s0, text, 0, 0);
  BoundedRecord record;
  ReadSectionObject(file, e2, &record, 0, kVltSectionScrambled);
  ReadSectionObjectV6(file, s0, &record, 0, 0);
  VltKeyList keys;
  keys.ReadKeyPairsSection(file, e0, 0);
  keys.ReadKeyPairsSectionV6(file, s0, 0);
  file.Seek(int64_t(header), CFile::begin);
  ReadString(file, text, 0);

  VltFileHeader legacy;
  if (legacy.FromBytes(bytes)) {
    VltFileHeader copy = legacy;
    legacy.Check(&error, nullptr);
    copy.Check(&error, "pw");
  }
  return 0;
}
