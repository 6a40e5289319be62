#include "net/KwSectionString.h"

#include <vector>

#include "foundation/KwScrambler.h"
#include "platform/CFile.h"

namespace {

void Put(uint8_t* at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t Get(const uint8_t* at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
  return v;
}

}  // namespace

void KwSectionEntry::Write(uint8_t* at) const {
  Put(at, static_cast<uint32_t>(size), 4);
  Put(at + 4, static_cast<uint32_t>(count), 4);
  Put(at + 8, static_cast<uint64_t>(offset), 8);
}

void KwSectionEntry::Read(const uint8_t* at) {
  size = static_cast<int32_t>(Get(at, 4));
  count = static_cast<int32_t>(Get(at + 4, 4));
  offset = static_cast<int64_t>(Get(at + 8, 8));
}

void WriteSectionStringV6(CFile& file, KwSectionEntry& entry, KwStringView text, uint64_t blockStart, int32_t flags) {
  entry = KwSectionEntry();
  if (text.empty()) return;
  const uint64_t position = file.GetPosition();
  std::vector<uint8_t> bytes(4 + 2 * text.size());
  Put(bytes.data(), static_cast<uint32_t>(text.size()), 4);
  for (size_t i = 0; i < text.size(); ++i) Put(bytes.data() + 4 + 2 * i, text[i], 2);
  if (flags & kKwSectionScrambled) KwScrambleCore(bytes.data() + 4, bytes.size() - 4, kKwSectionKey, sizeof(kKwSectionKey) - 1, 1);
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  entry.size = static_cast<int32_t>(bytes.size());
  entry.count = static_cast<int32_t>(text.size());
  entry.offset = static_cast<int64_t>(position - blockStart);
}

bool ReadSectionStringV6Key7(CFile& file, const KwSectionEntry& entry, KwString& text, uint64_t blockStart,
                             int32_t flags) {
  text.clear();
  if (entry.count <= 0 || entry.size <= 0 || entry.offset < 0) return false;
  if (file.Seek(static_cast<int64_t>(blockStart) + entry.offset, CFile::begin) < 0) return false;
  uint8_t countBytes[4];
  if (file.Read(countBytes, 4) != 4) return false;
  const auto count = static_cast<int32_t>(Get(countBytes, 4));
  if (count < 1 || count > kKwSectionStringMaxCount) return false;
  // Never trust the count beyond what the file holds.
  if (static_cast<uint64_t>(count) * 2 > file.GetLength() - file.GetPosition()) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
  if (file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) return false;
  if (flags & kKwSectionScrambled) KwScrambleCore(bytes.data(), bytes.size(), kKwSectionKey, sizeof(kKwSectionKey) - 1, 0);
  text.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(Get(bytes.data() + 2 * i, 2));
  return true;
}
