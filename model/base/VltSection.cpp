#include "model/base/VltSection.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwScrambler.h"
#include "platform/KwLastError.h"

void _FILEPTR::Write(KwBinaryWriter& out) const {
  out.WriteI32(count);
  out.WriteI32(reserved);
  out.WriteI64(size);
  out.WriteI64(offset);
}

bool _FILEPTR::Read(KwBinaryReader& in) {
  if (in.Remaining() < kSize) return false;
  count = in.I32();
  reserved = in.I32();
  size = in.I64();
  offset = in.I64();
  return in.ok();
}

_FILEPTR _FILEPTR_S::ToFilePtr() const {
  _FILEPTR e;
  e.count = count;
  e.size = size;
  e.offset = offset;
  return e;
}

void _FILEPTR_S::Write(KwBinaryWriter& out) const {
  out.WriteI32(size);
  out.WriteI32(count);
  out.WriteI64(offset);
}

bool _FILEPTR_S::Read(KwBinaryReader& in) {
  if (in.Remaining() < kSize) return false;
  size = in.I32();
  count = in.I32();
  offset = in.I64();
  return in.ok();
}

uint64_t VltBytesLeft(const CFile& file) {
  uint64_t length = file.GetLength();
  uint64_t pos = file.GetPosition();
  return pos < length ? length - pos : 0;
}

bool VltReadExact(CFile& file, void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    uint32_t piece = count > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(count);
    uint32_t got = file.Read(p, piece);
    if (got != piece) return false;
    p += got;
    count -= got;
  }
  return true;
}

void VltWriteBuffer(CFile& file, const KwBinaryWriter& out) {
  const auto& bytes = out.Buffer();
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

namespace {

void Scramble(void* data, size_t length, std::string_view key, int direction) {
  KwScrambleCore(data, length, key.data(), key.size(), direction);
}

bool SeekTo(CFile& file, int64_t base, int64_t offset) {
  if (offset < 0 || base < 0 || offset > std::numeric_limits<int64_t>::max() - base) return false;
  return file.Seek(base + offset, CFile::begin) == base + offset;
}

// Writes `size` bytes, through a scrambled copy when asked.
void WriteMaybeScrambled(CFile& file, const void* data, uint32_t size, uint32_t flags) {
  if (!(flags & kVltSectionScrambled)) {
    file.Write(data, size);
    return;
  }
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  Scramble(copy.data(), copy.size(), kVltSectionKey, 1);
  file.Write(copy.data(), size);
}

// elementSize x count as the 32-bit size the entry stores; -1 when it does not fit.
int64_t SectionBytes(int32_t elementSize, int32_t count) {
  int64_t product = int64_t(elementSize) * int64_t(count);
  return product > std::numeric_limits<int32_t>::max() ? -1 : product;
}

// Fills the entry's fields; shared by both entry forms.
struct EntryFields {
  int32_t count;
  int64_t size;
  int64_t offset;
};

void Store(_FILEPTR& e, const EntryFields& f) {
  e.Clear();
  e.count = f.count;
  e.size = f.size;
  e.offset = f.offset;
}

void Store(_FILEPTR_S& e, const EntryFields& f) {
  e.Clear();
  e.count = f.count;
  e.size = static_cast<int32_t>(f.size);
  e.offset = f.offset;
}

template <class Entry>
int WriteSectionT(CFile& file, Entry& entry, const void* data, int32_t elementSize, int32_t count, int64_t base,
                  uint32_t flags) {
  entry.Clear();
  if (!data || elementSize <= 0 || count <= 0) return 0;
  int64_t size = SectionBytes(elementSize, count);
  if (size < 0) {
    KwSetLastError(kKwErrTooLarge, u"section larger than 2 GiB");
    return 0;
  }
  int64_t offset = int64_t(file.GetPosition()) - base;
  WriteMaybeScrambled(file, data, static_cast<uint32_t>(size), flags);
  Store(entry, {count, size, offset});
  return 1;
}

int ReadSectionImpl(CFile& file, const _FILEPTR& entry, void* buffer, int32_t elementSize, int32_t count, int64_t base,
                    uint32_t flags, std::string_view key) {
  if (!buffer || elementSize <= 0 || count <= 0) return 0;
  int64_t size = SectionBytes(elementSize, count);
  if (size < 0 || entry.count != count || entry.size != size) return 0;
  if (!SeekTo(file, base, entry.offset) || !VltReadExact(file, buffer, static_cast<size_t>(size))) {
    std::fill_n(static_cast<uint8_t*>(buffer), static_cast<size_t>(size), uint8_t(0));
    return 0;
  }
  if (flags & kVltSectionScrambled) Scramble(buffer, static_cast<size_t>(size), key, 0);
  return 1;
}

int32_t ReadStringImpl(CFile& file, KwString& out, uint32_t flags, std::string_view key) {
  out.clear();
  uint8_t head[4];
  if (!VltReadExact(file, head, 4)) return 0;
  int32_t count =
      int32_t(uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24);
  if (count < 1 || count > kVltMaxStringUnits) return 0;
  size_t bytes = size_t(count) * 2;
  if (bytes > VltBytesLeft(file)) return 0;
  std::vector<uint8_t> raw(bytes);
  if (!VltReadExact(file, raw.data(), bytes)) return 0;
  if (flags & kVltSectionScrambled) Scramble(raw.data(), bytes, key, 0);
  out.resize(size_t(count));
  for (size_t i = 0; i < size_t(count); ++i) out[i] = char16_t(raw[2 * i] | raw[2 * i + 1] << 8);
  return count;
}

template <class Entry>
int WriteSectionStringT(CFile& file, Entry& entry, KwStringView text, int64_t base, uint32_t flags) {
  entry.Clear();
  if (text.empty()) return 0;
  int64_t offset = int64_t(file.GetPosition()) - base;
  int32_t count = WriteString(file, text, flags);
  Store(entry, {count, 4 + 2 * int64_t(count), offset});
  return 1;
}

int ReadSectionStringImpl(CFile& file, const _FILEPTR& entry, KwString& out, int64_t base, uint32_t flags,
                          std::string_view key) {
  out.clear();
  if (entry.count <= 0 || entry.size <= 0) return 0;
  if (!SeekTo(file, base, entry.offset)) return 0;
  return ReadStringImpl(file, out, flags, key) > 0 ? 1 : 0;
}

template <class Entry>
int WriteSectionObjectT(CFile& file, Entry& entry, VltSectionRecord* record, int64_t base, uint32_t flags) {
  entry.Clear();
  if (!record) return 0;
  int64_t offset = int64_t(file.GetPosition()) - base;
  int64_t size = 0;
  if (!(flags & kVltSectionScrambled)) {
    record->WriteBlock(file);
    size = int64_t(file.GetPosition()) - base - offset;
    if (std::is_same_v<Entry, _FILEPTR_S> && size > std::numeric_limits<int32_t>::max()) {
      KwSetLastError(kKwErrTooLarge, u"section larger than 2 GiB");
      throw CFileException(CFileException::genericException, -1, file.GetFilePath());
    }
  } else {
    KwMemFile memory;
    record->WriteBlock(memory);
    size = int64_t(memory.GetLength());
    if (size > std::numeric_limits<int32_t>::max()) {
      KwSetLastError(kKwErrTooLarge, u"section larger than 2 GiB");
      throw CFileException(CFileException::genericException, -1, file.GetFilePath());
    }
    std::vector<uint8_t> copy(memory.GetBuffer(), memory.GetBuffer() + size);
    Scramble(copy.data(), copy.size(), kVltSectionKey, 1);
    if (!copy.empty()) file.Write(copy.data(), static_cast<uint32_t>(copy.size()));
  }
  Store(entry, {1, size, offset});
  return 1;
}

int ReadSectionObjectImpl(CFile& file, const _FILEPTR& entry, VltSectionRecord* record, int64_t base, uint32_t flags,
                          std::string_view key) {
  if (!record || entry.count <= 0 || entry.size <= 0) return 0;
  if (!SeekTo(file, base, entry.offset)) return 0;
  if (uint64_t(entry.size) > VltBytesLeft(file)) return 0;
  if (!(flags & kVltSectionScrambled)) return record->ReadBlock(file, entry.size) ? 1 : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(entry.size));
  if (!VltReadExact(file, bytes.data(), bytes.size())) return 0;
  Scramble(bytes.data(), bytes.size(), key, 0);
  KwMemFile memory(bytes.data(), bytes.size(), 0, false);
  return record->ReadBlock(memory, entry.size) ? 1 : 0;
}

}  // namespace

int32_t WriteString(CFile& file, KwStringView text, uint32_t flags) {
  if (text.size() > size_t(kVltMaxStringUnits)) {
    KwSetLastError(kKwErrTooLarge, u"text too long to store");
    throw CFileException(CFileException::genericException, -1, file.GetFilePath());
  }
  int32_t count = static_cast<int32_t>(text.size());
  KwBinaryWriter out;
  out.WriteI32(count);
  for (char16_t c : text) out.WriteU16(c);
  std::vector<uint8_t> bytes = out.TakeBuffer();
  if (flags & kVltSectionScrambled) Scramble(bytes.data() + 4, bytes.size() - 4, kVltSectionKey, 1);
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return count;
}

int32_t ReadString(CFile& file, KwString& out, uint32_t flags) {
  return ReadStringImpl(file, out, flags, kVltSectionKey);
}

int32_t ReadStringV6(CFile& file, KwString& out, uint32_t flags) {
  return ReadStringImpl(file, out, flags, kVltSectionKeyV6);
}

int WriteSection(CFile& file, _FILEPTR& entry, const void* data, int32_t elementSize, int32_t count, int64_t base,
                 uint32_t flags) {
  return WriteSectionT(file, entry, data, elementSize, count, base, flags);
}

int WriteSectionV6(CFile& file, _FILEPTR_S& entry, const void* data, int32_t elementSize, int32_t count, int64_t base,
                   uint32_t flags) {
  return WriteSectionT(file, entry, data, elementSize, count, base, flags);
}

int ReadSection(CFile& file, const _FILEPTR& entry, void* buffer, int32_t elementSize, int32_t count, int64_t base,
                uint32_t flags) {
  return ReadSectionImpl(file, entry, buffer, elementSize, count, base, flags, kVltSectionKey);
}

int ReadSectionV6Key7(CFile& file, const _FILEPTR_S& entry, void* buffer, int32_t elementSize, int32_t count,
                      int64_t base, uint32_t flags) {
  return ReadSectionImpl(file, entry.ToFilePtr(), buffer, elementSize, count, base, flags, kVltSectionKey);
}

int ReadSectionV6(CFile& file, const _FILEPTR_S& entry, void* buffer, int32_t elementSize, int32_t count, int64_t base,
                  uint32_t flags) {
  return ReadSectionImpl(file, entry.ToFilePtr(), buffer, elementSize, count, base, flags, kVltSectionKeyV6);
}

int WriteSectionString(CFile& file, _FILEPTR& entry, KwStringView text, int64_t base, uint32_t flags) {
  return WriteSectionStringT(file, entry, text, base, flags);
}

int WriteSectionStringV6(CFile& file, _FILEPTR_S& entry, KwStringView text, int64_t base, uint32_t flags) {
  return WriteSectionStringT(file, entry, text, base, flags);
}

int ReadSectionString(CFile& file, const _FILEPTR& entry, KwString& out, int64_t base, uint32_t flags) {
  return ReadSectionStringImpl(file, entry, out, base, flags, kVltSectionKey);
}

int ReadSectionStringV6Key7(CFile& file, const _FILEPTR_S& entry, KwString& out, int64_t base, uint32_t flags) {
  return ReadSectionStringImpl(file, entry.ToFilePtr(), out, base, flags, kVltSectionKey);
}

int ReadSectionStringV6(CFile& file, const _FILEPTR_S& entry, KwString& out, int64_t base, uint32_t flags) {
  return ReadSectionStringImpl(file, entry.ToFilePtr(), out, base, flags, kVltSectionKeyV6);
}

int WriteSectionObject(CFile& file, _FILEPTR& entry, VltSectionRecord* record, int64_t base, uint32_t flags) {
  return WriteSectionObjectT(file, entry, record, base, flags);
}

int WriteSectionObjectV6(CFile& file, _FILEPTR_S& entry, VltSectionRecord* record, int64_t base, uint32_t flags) {
  return WriteSectionObjectT(file, entry, record, base, flags);
}

int ReadSectionObject(CFile& file, const _FILEPTR& entry, VltSectionRecord* record, int64_t base, uint32_t flags) {
  return ReadSectionObjectImpl(file, entry, record, base, flags, kVltSectionKey);
}

int ReadSectionObjectV6Key7(CFile& file, const _FILEPTR_S& entry, VltSectionRecord* record, int64_t base,
                            uint32_t flags) {
  return ReadSectionObjectImpl(file, entry.ToFilePtr(), record, base, flags, kVltSectionKey);
}

int ReadSectionObjectV6(CFile& file, const _FILEPTR_S& entry, VltSectionRecord* record, int64_t base, uint32_t flags) {
  return ReadSectionObjectImpl(file, entry.ToFilePtr(), record, base, flags, kVltSectionKeyV6);
}
